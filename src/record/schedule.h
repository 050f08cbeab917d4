#pragma once
// The spaced-repetition state of one entry (SM-2, as in the schedule table) and its step after an answer.
//
// Each answer is graded: wrong (or out of time) 1, right but slow 3, right 4, right and quick 5, where
// slow and quick go by the seconds per character against the game's pace (secondsPerChar). A wrong answer
// makes the entry due at once (interval 0: the next export asks it again) and counts a lapse when the
// entry had been known; a slow one brings it back the next day; a good one lengthens the interval
// 1 day, 6 days, then by the ease factor, which the grade moves (SM-2's rule, never below 1.3).
#include <QtGlobal>

namespace record {

struct Schedule {
    int reps = 0;            // good answers in a row
    double ease = 2.5;       // SM-2's ease factor
    double intervalDays = 0; // days until it is due again
    qint64 due = 0;          // when it is due, ms since the epoch
    qint64 seen = 0;         // when last answered, ms since the epoch
    int lapses = 0;          // misses after it had been known
    bool operator==(const Schedule&) const = default;
};

// The pace of a game, seconds per character: at most half of it is quick, more than it is slow.
double secondsPerChar(int game);

// The grade 1, 3, 4 or 5 of an answer (above).
int grade(int game, bool correct, double seconds, int chars);

// The state after an answer of that grade at now (ms). before is the state so far (a default Schedule for
// an entry never seen).
Schedule nextSchedule(const Schedule& before, int grade, qint64 now);

inline constexpr qint64 MsPerDay = 24LL * 60 * 60 * 1000;

// Whether the entry is to be asked at now (ms): its due time has come, or it lies further ahead than its
// own interval from now, which no answer at now could have made (the schedule was written by a clock
// that ran ahead, say ten years): such an entry is not left unasked for years.
bool isDue(const Schedule& schedule, qint64 now);

// When the practice choice takes the entry to be due: its due time, or now for one isDue() takes as
// due although its due time lies ahead.
qint64 effectiveDue(const Schedule& schedule, qint64 now);

} // namespace record
