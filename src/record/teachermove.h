#pragma once
// A teacher's move of a pupil to a lesson of the path of games 2 and 3, as the pupil's launcher fetches it
// from the results server (results/placement.h) into the learning record, and how it is taken into the
// pupil's path placement (record/pathplacement.h, the one override of the current lesson): once, when
// the export first sees a move newer than the last one taken, as record::movedTo(..., "teacher") at the
// lesson the pupil has reached then. A move on is a start (the lessons before it placed past), a move
// back the pupil's lesson until the pupil or the teacher chooses another.
#include "content/lessonpath.h"
#include "record/pathplacement.h"

#include <QList>
#include <QString>

#include <functional>
#include <optional>

namespace record {

struct TeacherMove {
    int game = 0;
    QString lesson;   // the lesson's name
    int number = 0;   // its place among the game's lessons, from 1: used when no lesson has the name any more
    qint64 since = 0; // when the teacher moved the pupil (the server's clock), ms since the epoch
    bool operator==(const TeacherMove&) const = default;
};

// The record's meta key of the fetched moves, and their text there (JSON), and back (a move of no game 2
// or 3, without a lesson or not read is left out).
inline const QString TeacherMovesMeta = QStringLiteral("teacher-moves");
QString teacherMovesText(const QList<TeacherMove>& moves);
QList<TeacherMove> teacherMovesOf(const QString& text);
std::optional<TeacherMove> teacherMoveOf(const QList<TeacherMove>& moves, int game);
// The meta key of the time (ms, as text) of the last move of game taken into the placement.
QString teacherMoveTakenKey(int game);

// The index into lessons of move's lesson: the lesson of its name, else the number-th (the last one for a
// number past the end); -1 for no lesson (an empty path, neither name nor number).
int moveIndex(const QList<content::Lesson>& lessons, const TeacherMove& move);

// placement with move taken in when move is newer than taken (the time of the last move taken in): *changed
// then says so (the caller keeps the placement and move->since).
PathPlacement
withTeacherMove(PathPlacement placement, const std::optional<TeacherMove>& move, qint64 taken,
                const QList<content::Lesson>& lessons,
                const std::function<QHash<QString, QList<RecentAnswer>>(const content::Lesson&)>& answersOf,
                bool* changed);

} // namespace record
