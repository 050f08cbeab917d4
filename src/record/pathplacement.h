#pragma once
// Where a pupil stands on the lesson path (content/lessonpath.h) beyond what the answers say: the one
// place that keeps a "current lesson override" for a game, whoever sets it (the placement round, the
// pupil choosing an earlier lesson, a teacher moving the pupil).
//
// PathPlacement is kept in the learning record's meta under placementKey(game) as placementText(); a
// lesson is named by its name, so a path whose lessons are edited, reordered or removed keeps what
// still matches and ignores the rest. Two things can be set:
//   start   the lessons before it count as done (placed past): the path goes on from there;
//   chosen  an earlier lesson, open already, that the next rounds take instead of the path's current one.
// pathProgress() turns the lessons, their latest answers and the placement into each lesson's stars and
// state and the lesson the next round takes. The placement round's questions and its decision are here
// too (placementQuestions(), placementStart()): pure code, no record needed.
#include "content/lessonpath.h"
#include "record/pathchoice.h"

#include <QHash>
#include <QList>
#include <QRandomGenerator>
#include <QString>
#include <QStringList>

#include <functional>

namespace record {

struct PathPlacement {
    QString start;        // name of the lesson the path goes on from; empty: lesson 1
    QString chosen;       // name of an earlier lesson the pupil practises now; empty: the path's current one
    QString by;           // who set it last: "placement", "pupil", "teacher"
    bool offered = false; // the placement round has been offered (once per pupil and game)
    bool operator==(const PathPlacement&) const = default;
};

// The meta key of game's placement ("path.game2").
QString placementKey(int game);
// The meta value, "key=value" lines, and back; an empty or unreadable value is the empty placement.
QString placementText(const PathPlacement& placement);
PathPlacement parsePlacement(const QString& text);

// Stars of a lesson by how near its target the latest answers are: 3 when done (lessonDone), 2 when the
// latest answers are within ten points of the target's accuracy and at most half as slow again as its
// time, over at least half of the answers the target looks at, 1 when it has any answers, else 0.
int lessonStars(const content::Lesson& lesson, const QHash<QString, QList<RecentAnswer>>& answers);

struct LessonState {
    QString name;
    int stars = 0;           // 0 to 3; 3 when done
    bool done = false;       // by its answers, or placed past
    bool placedPast = false; // before the placement's start
    bool open = false;       // may be practised: up to the first lesson not done
};

struct PathProgress {
    QList<LessonState> lessons;
    int reached = 0;   // the first lesson not done from the start on (lessons.size() when all are)
    int practised = 0; // the lesson the next round takes: the chosen earlier one, else reached
    bool chosenEarlier() const { return practised < reached; }
};

// Each lesson's state, answersOf giving a lesson's latest answers (at most lesson.answers per entry).
PathProgress pathProgress(const QList<content::Lesson>& lessons,
                          const std::function<QHash<QString, QList<RecentAnswer>>(const content::Lesson&)>& answersOf,
                          const PathPlacement& placement);

// The pupil picks lesson index: an open one before the reached lesson is chosen, the reached lesson
// (or a later one, which is not open) clears the choice.
PathPlacement pupilChoice(PathPlacement placement, const QList<content::Lesson>& lessons, int index, int reached);
// A teacher (or the placement round) moves the pupil to lesson index: a later lesson than the one
// reached places the lessons before it past; an earlier one is chosen as the pupil's lesson.
PathPlacement movedTo(PathPlacement placement, const QList<content::Lesson>& lessons, int index, int reached,
                      const QString& by);

// The placement round: perLesson entries of each lesson drawn at random, lesson by lesson in path
// order, so the round grows harder as it goes.
QStringList placementQuestions(const QList<content::Lesson>& lessons, int perLesson, QRandomGenerator& random);

struct PlacementAnswer {
    QString entry;
    bool correct = false;
    double seconds = 0;
    int chars = 1;
};

// The lesson the placement round shows, from its answers in the order given: lessons are passed in path
// order while every answer of the lesson is right within the lesson's time per character; the first
// lesson with a miss, a slow answer or no answer is the start (lessons.size() when every one passed).
int placementStart(const QList<content::Lesson>& lessons, const QList<PlacementAnswer>& answers);

} // namespace record
