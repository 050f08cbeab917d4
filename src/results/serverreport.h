#pragma once
// The class report from the school's results server: the same record::ClassReport that tamo-report makes
// from record files, summed by PostgreSQL in one statement (one pass over the answers, grouped per pupil
// and game, per pupil, game and week, and per entry for the most missed), so a year of a thousand pupils
// stays on the server and only the figures travel. Needs a role that may read (tamo_teacher).
//
// Days and weeks are counted in this computer's time zone from each answer's own time (the lab computer's
// clock), as the record files count them; the server's receive time plays no part.
#include "record/classreport.h"
#include "services/status.h"

#include <QDate>
#include <QList>
#include <QString>

#include <chrono>

namespace results {

// A pupil of the teacher's class list.
struct ClassMember {
    QString account;
    QString className;
    QString name; // "" : the name the pupil's computer sent, if any
};

struct ServerReportQuery {
    QList<ClassMember> pupils; // the class list, in its order (an account listed twice: its first place);
                               // empty: every account on the server
    QDate from, to;            // days to cover, both included; a null date: no bound
    int game = 0;              // 1 to 5, or 0 for every game
    int missedLimit = 20;      // how many of the most missed entries
    // The games whose entries count as missed (tamo-report names the typed text of games 2 to 4; game 1's
    // pictures and game 5's whole texts are files).
    int missedFirstGame = 2, missedLastGame = 4;
};

// Fills report from the server of conninfo. Pupils of the list with no answers are in the report with
// zero figures. Fails (PgConnection's Status: the server's words, or the time-out) when the server cannot
// be reached or refuses (wrong password, a pupils' role that may not read).
Status readServerReport(const QString& conninfo, const ServerReportQuery& query, record::ClassReport* report,
                        std::chrono::milliseconds timeout = std::chrono::minutes(5));

// The aggregate statement readServerReport runs, with its parameters $1 accounts (text[] or NULL), $2 first
// day, $3 last day (date or NULL), $4 game (0: all), $5 time zone, $6 how many missed entries, $7 and $8
// the first and last game whose entries count as missed. For the benchmark that runs the same statement
// in psql.
QByteArray serverReportStatement();

} // namespace results
