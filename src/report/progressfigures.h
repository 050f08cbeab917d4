#pragma once
// The figures of a pupil's progress as the pupil's own progress screen shows them, and the teacher's desk
// beside it, from the same code: the stars and the level of a game's figures, and a game's last weeks.
// Qt Core only; the level's words are translated in the progress screen's context.
#include "record/recordsummary.h"

#include <QDate>
#include <QList>
#include <QString>

namespace progress {

// Weeks in the progress screen's chart.
inline constexpr int ChartWeeks = 8;

// Stars for a game's figures: 0 without rounds, else 3 from 90 % right, 2 from 75 %, else 1.
int starsFor(const record::Figures& figures);

// The level a number of rounds reaches: 初學者 (under 20), 小學徒 (under 100), 小能手 (under 300),
// 打字高手 (under 1000), 打字大師.
QString levelFor(qint64 rounds);

// The game's figures of the count weeks ending with today's, oldest first (a week without answers has
// none).
QList<record::WeekFigures> lastWeeks(const record::PupilReport& pupil, int game, QDate today, int count = ChartWeeks);

} // namespace progress
