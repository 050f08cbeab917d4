#pragma once
// The adaptive question choice: which of a game's entries an export asks, from the pupil's schedules.
//
// Entries due (their time has come: missed ones at once, others when their interval has passed; and any
// dated further ahead than its interval, as a clock that ran ahead leaves them: isDue()) come first, most
// overdue first, but a quarter of the questions is kept for entries never seen, so new
// ones are always mixed in while there are any; the rest is filled with more due or new entries, and
// only then with entries known well, those due soonest first (so they come back rarely). The chosen
// questions are then put in a random order. The same entries, schedules, now and random state give
// the same choice.
//
// A record with nothing for the game (no schedules) is the caller's case: it chooses at random, as
// without a record.
#include "record/schedule.h"

#include <QHash>
#include <QList>
#include <QRandomGenerator>
#include <QStringList>

namespace record {

// Indices into entries (the package's entries of the game, by their record key), at most count, in the
// order to ask them.
QList<qsizetype> choosePractice(const QStringList& entries, const QHash<QString, Schedule>& schedules, qsizetype count,
                                qint64 now, QRandomGenerator& random);

// The index of the entry answered least (counts: answers per entry; an entry missing has none); ties go
// to a random one of them. -1 for no entries.
qsizetype leastPractised(const QStringList& entries, const QHash<QString, qint64>& counts, QRandomGenerator& random);

} // namespace record
