#pragma once
// The 重溫錯字 round of the code games (2 and 3): the questions that go back over the pupil's mistakes.
// Pure functions of (entries, their codes, the pupil's history, the clock, a random source), so the choice
// is pinned in tables.
//
// The round asks, in a random order:
//   1. the entries the pupil missed most: each wrong answer weighs 1, halved for every week of its age, so
//      a miss of yesterday counts for more than two of last month (ties: the latest miss first);
//   2. entries that need the keys the pupil confuses: for the confusions that cost most
//      (KeyMastery::topConfusions, ReviewConfusions of them), the entries whose code uses the key that
//      was needed, those needing the costliest confusions' keys first;
//   3. when those are fewer than count, other entries of the list, at random.
// A quarter of the round is kept for 2 while it has entries enough, so a pupil with many misses still
// meets the confused keys; whichever of 1 and 2 runs short leaves its places to the other.
#include "record/keymastery.h"

#include <QHash>
#include <QList>
#include <QRandomGenerator>
#include <QStringList>

namespace record {

// How many of the costliest confusions the round practises (the progress screen shows as many).
constexpr int ReviewConfusions = 3;
// A miss weighs half as much after each of these (ms: a week).
constexpr qint64 ReviewHalfLifeMs = 7LL * 24 * 3600 * 1000;

// What the record holds for a round of one game: the times (ms since the epoch) of each entry's wrong
// answers, and the keys of the code games' answers.
struct ReviewHistory {
    QHash<QString, QList<qint64>> missedAt;
    KeyMastery keys;
    // Whether there is anything to go back over: a wrong answer, or a key confused with another.
    bool hasMistakes() const;
};

// The weight of misses at the times at, seen at now (a time after now counts as now).
double missWeight(const QList<qint64>& at, qint64 now);

struct ReviewChoice {
    QList<qsizetype> chosen; // indices into entries, at most count, in the order to ask them
    qsizetype missed = 0;    // how many of them were chosen for their misses (1 above)
    qsizetype forKeys = 0;   // for the confused keys (2); the rest topped up (3)
};

// The round of count questions from entries (the game's list, by record key) and codes (codes[i]: the
// code the pupil types for entries[i], any case; a phrase's parts a space apart).
ReviewChoice chooseReview(const QStringList& entries, const QStringList& codes, const ReviewHistory& history,
                          qsizetype count, qint64 now, QRandomGenerator& random);

} // namespace record
