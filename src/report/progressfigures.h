#pragma once
// The figures of a pupil's progress as the pupil's own progress screen shows them, and the teacher's desk
// beside it, from the same code: the stars of a game's figures, the level a pupil's skill reaches, and a
// game's last weeks.
// Qt Core only; the level's words are translated in the progress screen's context.
#include "content/lessonpath.h"
#include "content/practicesettings.h"
#include "record/recordsummary.h"

#include <QDate>
#include <QList>
#include <QMap>
#include <QString>

namespace progress {

// Weeks in the progress screen's chart.
inline constexpr int ChartWeeks = 8;

// Stars for a game's figures: 0 without rounds, else 3 from 90 % right, 2 from 75 %, else 1.
int starsFor(const record::Figures& figures);

// What a pupil's level is measured against: the package's bands ([Levels] of tamo.ini) and its lesson
// path (games 2 and 3).
struct LevelScale {
    content::LevelSettings settings = content::levelSettingsOf({});
    QList<content::Lesson> lessons; // the path's lessons of games 2 and 3
};
// The scale of the package at packageRoot.
LevelScale levelScale(const QString& packageRoot);

// The figures a level is reached with.
struct Skill {
    double speed = 0; // characters per minute: the best week of game 4 or 5 right enough (0: none)
    int lessons = 0;  // lessons of games 2 and 3 done
    bool operator==(const Skill&) const = default;
};

// The least a week of game 4 or 5 has to type for its speed to count (a line or two says little).
inline constexpr qint64 LevelWeekCharacters = 100;

// The pupil's skill: the best speed among the weeks of games 4 and 5 with at least LevelWeekCharacters
// characters and at least the scale's accuracy per cent right, and the lessons done (summed over games).
Skill skillOf(const record::PupilReport& pupil, const QMap<int, int>& lessonsDone, const LevelScale& scale);
// The index of the highest band of the scale whose speed and lessons the skill reaches (0: the first).
// A band that asks more lessons than the path has asks for all of them; without a path, lessons ask
// nothing.
int bandOf(const Skill& skill, const LevelScale& scale);
// The name of that band.
QString levelFor(const Skill& skill, const LevelScale& scale);

// The game's figures of the count weeks ending with today's, oldest first (a week without answers has
// none).
QList<record::WeekFigures> lastWeeks(const record::PupilReport& pupil, int game, QDate today, int count = ChartWeeks);

} // namespace progress
