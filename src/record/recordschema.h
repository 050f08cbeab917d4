#pragma once
// The learning record's schema: the one place that knows its tables. A record is an SQLite file marked
// with Tamo's application id and a schema version (PRAGMA user_version); upgrades run step by step from
// the version a file has. Version 3:
//
//   meta(key, value)       "account": the pupil's login name; "name": the pupil's full name when the system
//                          knows one; "created": ISO 8601 time the record was made; "pref.gameN.mode"
//                          ("cangjie"/"quick") and "pref.gameN.hints" ("1"/"0"): what the pupil chose last
//   answer                 one row per answered round (record::Answer); day is the local date
//                          "YYYY-MM-DD" of answered_at (ms since the epoch, this computer's clock)
//   schedule               the spaced-repetition state of each entry met: repetitions in a row answered
//                          well, ease factor, interval in days, when it is due (ms), when last seen (ms),
//                          how often it was missed after being known
//   outbox(answer)         answers not yet on the school's results server
//   refused(answer, ...)   answers that server refused for their data: its SQLSTATE and words, the first
//                          and latest refusal (ms), how often; offered again later (results/outbox.h)
#include "services/status.h"

#include <QString>

struct sqlite3;

namespace record {

inline constexpr int SchemaVersion = 4;
inline constexpr int ApplicationId = 0x54616D6F; // "Tamo"

enum class SchemaState {
    Empty,   // a new, empty database: create() makes the tables
    Current, // a record of this version
    Older,   // a record of an earlier version: upgrade() brings it up to date
    Newer,   // a record of a later version of Tamo: not to be touched
    Foreign, // some other SQLite database, or not a database at all
};

// Runs sql (one statement or several) on db; a failure in SQLite's words and with its kind (a full disk,
// a lock, a damaged file...).
Status execSql(sqlite3* db, const char* sql);

// What db holds. When the file cannot be read, Foreign with status set to why: a damaged file or no
// database (Status::Code::Corrupt), or the disk, a lock or memory failing (any other code), which says
// nothing about the file's content.
SchemaState inspect(sqlite3* db, Status* status = nullptr);

// Makes the tables of an empty database, or brings an older record up to SchemaVersion, in one
// transaction; on failure the file is as it was.
Status createOrUpgrade(sqlite3* db);

} // namespace record
