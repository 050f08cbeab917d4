#pragma once
// What the teacher's desk shows, gathered from the school's results server (with the teacher's own login,
// through the views tamo.class_pupil and tamo.class_answer, which give only the classes the teacher
// teaches) or from the learning records of a folder. Each class is a record::ClassReport as tamo-report
// makes it, with the pupils' class numbers, each pupil's most missed entries, and the class's hardest
// entries with how many pupils missed each. The per-pupil figures (stars, level) are those of the pupil's
// own progress screen (report/progressfigures.h). Qt Core only.
#include "record/classreport.h"
#include "record/keymastery.h"
#include "record/teachermove.h"
#include "report/progressfigures.h"
#include "services/status.h"

#include <QDate>
#include <QDateTime>
#include <QHash>
#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>

#include <chrono>

namespace desk {

// A pupil of the roster (or of a class list).
struct RosterEntry {
    QString account;
    QString className;
    int number = -1; // -1: none
    QString name;
};

// An entry the class misses most, with how many of its pupils missed it at least once.
struct HardEntry {
    int game = 0;
    QString entry;
    qint64 misses = 0;
    qint64 rounds = 0; // the rounds of the pupils who missed it
    int pupils = 0;
};

// One class as the desk shows it.
struct ClassData {
    QString className;
    record::ClassReport report;                             // the pupils in class-number order
    QHash<QString, int> numbers;                            // account -> class number
    QHash<QString, QList<record::MissedEntry>> pupilMissed; // account -> most missed first (games 2 to 4)
    QList<HardEntry> hardest; // most missed first, then missed by most pupils, then most rounds (games 2 to 4)
    QHash<QString, record::KeyMastery> pupilKeys; // account -> each Cangjie key's radical (the code games)
    QHash<QString, QStringList> recordFiles;      // account -> its record files (a folder of records only)
    // The lesson path (desk/deskpath.h), by account: game -> entry -> latest answers; the teacher's moves;
    // from records, each game's placement and the time of the last move taken into it.
    QHash<QString, QHash<int, QHash<QString, QList<record::RecentAnswer>>>> pupilRecent;
    QHash<QString, QList<record::TeacherMove>> pupilMoves;
    QHash<QString, QHash<int, record::PathPlacement>> pupilPlacements;
    QHash<QString, QHash<int, qint64>> pupilMovesTaken;
    QDate today;
    progress::LevelScale scale;                  // the bands the pupils' levels are measured against
    QHash<QString, QMap<int, int>> pupilLessons; // account -> game -> lessons done (none known: 0)
};

// A pupil's line of the class page.
struct PupilRow {
    QString account, name;
    int number = -1;
    qint64 rounds = 0;
    double accuracy = -1; // per cent, -1: no rounds
    int game = 2;         // the game the pupil played most (its speed, stars and level are shown)
    double speed = -1;    // in report::speedUnit(game)
    double seconds = 0;   // time practised
    QDate lastDay;
    QList<double> trend;    // accuracy of each of the last four weeks, oldest first (-1: no answers that week)
    double trendChange = 0; // last week with answers less the first one, in points
    int stars = 0;
    progress::Skill skill; // the pupil's, over every game
    int band = 0;          // index into the scale's bands
    QString level;         // its name
};

// The game a pupil played most (most rounds; game 2 when none), as the progress screen opens on.
int mostPlayedGame(const record::PupilReport& pupil);
PupilRow pupilRow(const ClassData& data, const record::PupilReport& pupil);
QList<PupilRow> pupilRows(const ClassData& data);
// Every game's figures of each of the count weeks ending with today's, oldest first (the pupil's chart).
QList<record::Figures> weeksOf(const record::PupilReport& pupil, QDate today, int count);
// The trend as a line of little bars (▁▂▃▄▅▆▇█, a dot for a week without answers).
QString trendText(const QList<double>& trend);

// The teacher's classes: the roster rows the login may read, by class and number.
Status readRoster(const QString& conninfo, QList<RosterEntry>* roster,
                  std::chrono::milliseconds timeout = std::chrono::seconds(30));
// The class's figures from the server, for the days from..to (null: no bound), its pupils from roster.
Status readServerClass(const QString& conninfo, const QString& className, const QList<RosterEntry>& roster, QDate from,
                       QDate to, ClassData* data, std::chrono::milliseconds timeout = std::chrono::minutes(5));

// Reads a class list as tamo-report takes it (report/classlist.h); a failure's detail is the line to say.
Status readClassList(const QString& path, QList<RosterEntry>* pupils);
// The classes of the records in folder (every "*.sqlite" at any depth, read with its -wal beside it): with
// a class list, its classes and pupils in its order; without, one class of every record's pupil, named as
// the folder. *problems: a line for each record that could not be read or is not on the list. The pupils'
// lessons done are counted along scale's lessons.
Status readRecordClasses(const QString& folder, const QList<RosterEntry>& classList, QDate from, QDate to,
                         QList<ClassData>* classes, QStringList* problems, const progress::LevelScale& scale = {});

// A pupil with answers today, as "the lab now" shows them: the game of their last answer and how it goes.
struct LabRow {
    QString account, name, className, host;
    int number = -1;
    int game = 0;
    qint64 rounds = 0, correct = 0; // today, in that game
    double lastReceived = 0;        // the server's time of their last answer (seconds since 1970)
};
struct LabNow {
    QList<LabRow> pupils;  // by class and number
    double serverTime = 0; // the server's clock when read (seconds since 1970)
};
// The answers given today (this computer's day, by the answers' own time) that the login may read, grouped
// per pupil and game; $1 the time zone.
QByteArray labNowStatement();
// A lab computer and its last answer.
struct HostRow {
    QString host;
    double lastReceived = 0;
    qint64 answers = 0;
};
// Every lab computer (host) of the classes the login reads, the one whose last answer is oldest first;
// *serverTime: the server's clock.
Status readHosts(const QString& conninfo, QList<HostRow>* hosts, double* serverTime,
                 std::chrono::milliseconds timeout = std::chrono::minutes(1));

} // namespace desk
