#include "record/schedule.h"

#include <algorithm>
#include <cmath>

namespace record {

double secondsPerChar(int game) {
    switch (game) {
    case 1:
        return 2.0; // one key, a three-second round
    case 2:
        return 5.0; // a character's whole code
    case 3:
        return 4.0;
    default:
        return 3.0; // a sentence or a poem's line through an input method
    }
}

int grade(int game, bool correct, double seconds, int chars) {
    if (!correct)
        return 1;
    const double perChar = seconds / std::max(1, chars);
    const double pace = secondsPerChar(game);
    return perChar > pace ? 3 : perChar <= pace / 2 ? 5 : 4;
}

Schedule nextSchedule(const Schedule& before, int grade, qint64 now) {
    Schedule after = before;
    after.seen = now;
    if (grade < 3) {
        if (before.reps > 0)
            after.lapses++;
        after.reps = 0;
        after.intervalDays = 0;
    } else if (grade == 3) {
        after.reps = 1;
        after.intervalDays = 1;
    } else {
        after.reps = before.reps + 1;
        after.intervalDays = after.reps == 1 ? 1 : after.reps == 2 ? 6 : std::round(before.intervalDays * before.ease);
    }
    const int q = grade;
    after.ease = std::max(1.3, before.ease + 0.1 - (5 - q) * (0.08 + (5 - q) * 0.02));
    after.due = now + qint64(after.intervalDays * MsPerDay);
    return after;
}

bool isDue(const Schedule& schedule, qint64 now) {
    return schedule.due <= now || schedule.due - now > qint64(schedule.intervalDays * MsPerDay);
}

qint64 effectiveDue(const Schedule& schedule, qint64 now) {
    return schedule.due <= now ? schedule.due : isDue(schedule, now) ? now : schedule.due;
}

} // namespace record
