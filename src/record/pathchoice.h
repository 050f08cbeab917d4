#pragma once
// The question choice along the lesson path (content/lessonpath.h): a lesson is done when the pupil's
// latest answers in it reach its target; the lessons up to the first one not done are open, and an
// export asks mostly that current lesson, with the due entries of the earlier ones mixed in, so the
// spaced repetition (record/practicechoice.h) keeps working inside the path. An empty record has lesson 1
// as its current lesson.
#include "content/lessonpath.h"
#include "record/schedule.h"

#include <QHash>
#include <QList>
#include <QRandomGenerator>
#include <QStringList>

#include <functional>

namespace record {

// One answer as the lesson target looks at it.
struct RecentAnswer {
    bool correct = false;
    double seconds = 0;
    int chars = 1;
    qint64 at = 0; // ms since the epoch
};

// Whether lesson is done by answers (each entry's latest answers, newest first): every entry has been
// answered, there are at least lesson.answers answers, and the latest lesson.answers of them are at
// least lesson.accuracy per cent right, the right ones taking at most lesson.seconds per character on
// average.
bool lessonDone(const content::Lesson& lesson, const QHash<QString, QList<RecentAnswer>>& answers);

// The current lesson: the index of the first of lessons that is not done (lessons.size() when all are),
// answersOf giving each lesson's latest answers (at most lesson.answers per entry), asked in order and
// only up to that lesson.
int currentLesson(const QList<content::Lesson>& lessons,
                  const std::function<QHash<QString, QList<RecentAnswer>>(const content::Lesson&)>& answersOf);

// lessons with only the entries that are among entries (the game's list), the empty lessons left out.
QList<content::Lesson> lessonsOf(const QStringList& entries, const QList<content::Lesson>& lessons);

// Indices into entries, at most count, in the order to ask them: lessons[current] (every lesson when
// current is past the last) gives most; the due entries of the earlier lessons, most overdue first, take
// up to a quarter; entries of the earlier lessons fill a current lesson too small for count.
QList<qsizetype> choosePath(const QStringList& entries, const QList<content::Lesson>& lessons, int current,
                            const QHash<QString, Schedule>& schedules, qsizetype count, qint64 now,
                            QRandomGenerator& random);

} // namespace record
