#pragma once
// The lesson path of games 2 and 3 on the teacher's desk: the package's lessons as the launcher's export
// follows them (content/lessonpath.h, limited to the entries of the game's own list), where each pupil of a
// class stands on them (record::currentLesson over the pupil's latest answers and the lesson their teacher
// moved them to: the same lesson the pupil's launcher asks), and the class's spread over the lessons. The
// pupil's lesson is where they stand now: the desk's days do not limit it. Qt Core only.
#include "content/lessonpath.h"
#include "record/teachermove.h"
#include "services/status.h"

#include <QHash>
#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>

#include <chrono>
#include <optional>

namespace desk {

struct ClassData;

// Each entry's latest answers of one game (newest first).
using RecentByEntry = QHash<QString, QList<record::RecentAnswer>>;
// How many of each entry's latest answers are read: more than any lesson's target looks at.
inline constexpr int RecentPerEntry = 100;

// The lessons of games 2 and 3 that the launcher's export follows, by game (a game without lessons is
// left out).
struct PackagePath {
    QMap<int, QList<content::Lesson>> lessons;
};
// The path of the package at packageFolder, read from its content root (its school folder once that holds
// material), each lesson limited to the entries of its game's own list; empty for no folder or no path.
PackagePath readPackagePath(const QString& packageFolder);

// Where a pupil stands on one game's path.
struct PupilLesson {
    int lesson = 0;     // the lesson their next round takes (an index into the game's lessons; lessons.size():
                        // every lesson done)
    int reached = 0;    // the first lesson not done (later than lesson when an earlier one was chosen)
    bool moved = false; // their teacher moved them (the move is in move)
    record::TeacherMove move;
    QString by; // who set the placement last: "placement", "pupil", "teacher"; "" for none
};
// As the pupil's launcher decides it (record/pathplacement.h, record/teachermove.h): the record's placement
// (none from the server, which keeps none), the teacher's move taken in when newer than taken.
PupilLesson pupilLesson(const QList<content::Lesson>& lessons, const RecentByEntry& recent,
                        const record::PathPlacement& placement, const std::optional<record::TeacherMove>& move,
                        qint64 taken);

// Where every pupil of a class stands.
struct ClassPath {
    PackagePath path;
    QHash<QString, QMap<int, PupilLesson>> pupils; // account -> game -> where
};
// The class's path from its pupils' latest answers, moves and placements (ClassData::pupilRecent ...);
// every pupil of the class's report is in it.
ClassPath classPathOf(const PackagePath& path, const ClassData& data);
// How many of the class's pupils stand at each lesson of game: one count per lesson, then those past
// every lesson.
QList<int> lessonSpread(const ClassPath& path, int game);
// A lesson as the desk names it: "第2課 …" (its name), or 全部完成 past the last.
QString lessonName(const QList<content::Lesson>& lessons, int lesson);

// Fills data's pupilRecent and pupilMoves from the server: the latest answers of games 2 and 3 of the
// class's pupils and the lessons their teachers moved them to.
Status readServerPath(const QString& conninfo, ClassData* data,
                      std::chrono::milliseconds timeout = std::chrono::minutes(2));

} // namespace desk
