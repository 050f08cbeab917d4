#pragma once
// The answer's fields: the one list of what an answer (record::Answer) holds, as the learning record
// stores it (the record's answer table) and as the school's results server receives it (tamo.answer in
// dist/server/). The record's insert and outbox select and the sender's COPY and INSERT are made from
// this table; a test compares it with the record's schema and with a server set up by dist/server/init.sql,
// so a field added in one place and not the others fails there.
//
// Adding a field: a member of Answer, a row here, a schema step of the record (recordschema.cpp) and a
// numbered step of the server (dist/server/) that add the column.
//
// Columns that are no field of Answer: the record's "id" (the row, the outbox's key) and "day" (the local
// date of answered_at, for the progress screen), the server's "account" and "name" (the pupil, from the
// record's meta), "received_at" (the server's clock) and "verified" (whether the pupil's own login sent it,
// set by the server).
#include "record/answer.h"

#include <QByteArray>

#include <array>
#include <string_view>
#include <variant>

struct sqlite3_stmt;

namespace record {

// Where a field lives in Answer. How it is stored follows from its C++ type: a text as text, a number as
// a number, a truth as 0/1 in the record and t/f on the server, a time as milliseconds since the epoch in
// the record and as an ISO 8601 UTC time on the server.
using AnswerMember =
    std::variant<QString Answer::*, int Answer::*, bool Answer::*, double Answer::*, QDateTime Answer::*>;

struct AnswerField {
    std::string_view name;       // the column, the same in the record and on the server
    std::string_view recordType; // its declared type in the record (SQLite)
    std::string_view serverType; // its type on the server (PostgreSQL), as a cast names it
    AnswerMember member;
};

inline constexpr std::array<AnswerField, 14> AnswerFields{{
    {"uid", "TEXT", "uuid", &Answer::uid},
    {"package", "TEXT", "text", &Answer::package},
    {"game", "INTEGER", "smallint", &Answer::game},
    {"entry", "TEXT", "text", &Answer::entry},
    {"answered_at", "INTEGER", "timestamptz", &Answer::answeredAt},
    {"correct", "INTEGER", "boolean", &Answer::correct},
    {"seconds", "REAL", "real", &Answer::seconds},
    {"chars", "INTEGER", "integer", &Answer::chars},
    {"wrong", "TEXT", "text", &Answer::wrong},
    {"mode", "TEXT", "text", &Answer::mode},
    {"hints", "INTEGER", "boolean", &Answer::hints},
    {"host", "TEXT", "text", &Answer::host},
    {"typed", "TEXT", "text", &Answer::typed},
    {"mistake", "TEXT", "text", &Answer::mistake},
}};

// The fields' names joined by ", ", each after prefix (a table's alias such as "a.").
QByteArray answerColumns(std::string_view prefix = {});

// The record's insert of an answer row: the fields as ?1 to ?N, then the day as ?N+1.
QByteArray answerInsertSql();
// Binds answer to the parameters of answerInsertSql() (the day from answeredAt in local time).
void bindAnswer(sqlite3_stmt* statement, const Answer& answer);
// The answer from the columns first, first + 1, ... of a row selected by answerColumns() (times in UTC).
Answer readAnswer(sqlite3_stmt* statement, int first);

// A field of answer as the server's text form of its type (COPY's text format before escaping, or an
// element of an array literal).
QByteArray serverText(const AnswerField& field, const Answer& answer);

} // namespace record
