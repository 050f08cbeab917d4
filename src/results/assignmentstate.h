#pragma once
// How far a pupil has got with a piece of homework (results/assignment.h): not started, under way or done.
// The one place that judges it, from the pupil's answers, for the teacher's desk over the results server
// and over a folder of learning records alike.
//
// Only the answers of the assignment's game, on an entry of the assigned list (game 5: the poem's file),
// given on a day from the first to the last day (this computer's local date) count; when the package
// lacks the list, every answer of the game on those days does, and no pupil is done. Under way: at least one
// such answer. Done:
//   - target "every entry right N times": each entry of the list answered right at least N times;
//   - target "N rounds at P %": N rounds each at least P % right. A round (回) is what one play of the
//     homework asks: the list's QuestionsPerExport questions (fewer when the list is shorter; game 5 the
//     poem's lines). The counted answers, in time order, make rounds of that many; a pause of more than
//     RoundPause between two answers starts a new round, and a round cut short counts for nothing.
//     A round's accuracy is the game's own (right answers; games 4 and 5 right characters).
#include "results/assignment.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>

#include <chrono>

namespace results {

enum class HomeworkState { NotStarted, UnderWay, Done };
// 未開始, 進行中, 完成.
QString stateName(HomeworkState state);

// The list an assignment names, as the package holds it.
struct AssignmentList {
    bool known = false;  // the package has the list (else no entry is known and no list can be done)
    QStringList entries; // as the answers name them: the entries' texts (games 2 to 4), the poem's file name (5)
    int roundSize = 1;   // the answers of one play of the list
};
// The list called name of game in the content root (content/namedlists.h; ends in '/').
AssignmentList assignmentList(const QString& contentRoot, int game, const QString& name);

// One answer of the pupil, of the assignment's game.
struct HomeworkAnswer {
    QString entry;
    QDateTime answeredAt;
    bool correct = false;
    int chars = 0;
    QString wrong;
};

inline constexpr std::chrono::minutes RoundPause{20};

struct HomeworkProgress {
    HomeworkState state = HomeworkState::NotStarted;
    int answers = 0;     // answers that count
    int entriesDone = 0; // entries of the list answered right enough times (every-entry target)
    int entries = 0;     // entries of the list
    int roundsDone = 0;  // rounds at the accuracy asked (rounds target)
    bool operator==(const HomeworkProgress&) const = default;
};
// The progress of one pupil with the answers given (any order, any game: the others are passed over).
HomeworkProgress homeworkProgress(const Assignment& assignment, const AssignmentList& list,
                                  QList<HomeworkAnswer> answers);
// The progress in a teacher's words: "12/20 項", "2/3 回".
QString progressText(const Assignment& assignment, const HomeworkProgress& progress);

} // namespace results
