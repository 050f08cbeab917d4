#pragma once
// The teacher's practice settings: the [Practice] group of the package's tamo.ini. How an export chooses
// its questions and each game's time per question are read here, in one place, for the export (which writes it into the
// question file), the editor (which shows and sets it) and the checker (which warns about a value it cannot use).
//
//   [Practice]
//   Choice=adaptive    questions from the pupil's learning record (also for a missing or unknown value);
//                      Choice=random: twenty random questions, exactly as without a record
//   Path=on            adaptive questions of games 2 and 3 follow the package's lessons (content/lessonpath.h):
//                      the open lessons only, mostly the current one; Path=off: over the whole list
//   Game1Seconds=3     game 1: seconds per picture
//   Game2Seconds=10    game 2: seconds per character
//   Game3Seconds=15    game 3: seconds per phrase
//   Game4Seconds=120   game 4: seconds per sentence
//   Game5Seconds=10    game 5: seconds per character of a poem's line (a line gets at least three times it)
//
// A missing key is its game's default; a value that is not a whole number from 1 to MaxSeconds (0, a
// negative, text, a huge number) is the default too, with a warning. Other keys and groups of tamo.ini are
// never touched by a write.
#include "services/status.h"

#include <QList>
#include <QMap>
#include <QString>

namespace content {

inline constexpr int MaxSeconds = 999;
// Each game's time per question, keyed by game number (content/games.h), one for every game.
using GameSeconds = QMap<int, int>;
// The times the games had before they could be set (the games table's).
GameSeconds defaultSeconds();
int defaultSeconds(int game);

// A value of the group that could not be used: the key, the value as written, and why.
struct SettingProblem {
    QString key;
    QString value;
    QString what;
};

struct PracticeSettings {
    bool adaptive = true; // Choice=
    bool path = true;     // Path=
    GameSeconds seconds = defaultSeconds();
    QList<SettingProblem> problems;
};

// "Game1Seconds" … "Game5Seconds".
QString secondsKey(int game);
// Whether seconds is a time a game can take (1 to MaxSeconds).
bool isUsableSeconds(int seconds);

// The settings of the package whose folder is packageRoot (its tamo.ini); the defaults when the file or
// the group is missing.
PracticeSettings practiceSettings(const QString& packageRoot);
// The settings of the INI text iniText (as tamo.ini holds it).
PracticeSettings practiceSettingsOf(const QByteArray& iniText);

// iniText with the [Practice] group's GameNSeconds set to seconds[N] (every game): a key already there is
// changed in its line, a missing one is added at the group's end, a missing group is added at the end of
// the text. Every other line (comments, other keys and groups) stays as it was, byte for byte, and so do
// its line ends (a text of CR LF lines gets CR LF lines).
QByteArray withPracticeSeconds(const QByteArray& iniText, const GameSeconds& seconds);
// Writes seconds into packageRoot's tamo.ini that way, replacing the file whole (AtomicFile) or not at all.
// The failure names the file.
Status writePracticeSeconds(const QString& packageRoot, const GameSeconds& seconds);

// The levels a pupil's skill reaches: the [Levels] group of tamo.ini, the bands from the first (every
// pupil's start) up. A band is reached with both its speed and its lessons:
//
//   [Levels]
//   Accuracy=95        a week of game 4 or 5 shows a speed when at least this percentage was right
//   Level1=初學者
//   Level2=小學徒
//   Level2Speed=5      characters per minute in games 4 and 5 (the best such week)
//   Level2Lessons=1    lessons of games 2 and 3 done along the lesson path
//   ...
//
// Any LevelN key replaces the default bands whole; the bands go by N (1 to MaxLevels). A missing
// LevelNSpeed or LevelNLessons asks nothing of that figure. A value that cannot be used (not a number,
// out of range, thresholds of the first band, a threshold without its LevelN, an unknown key) is left out
// with a problem; so is a band that asks less than the one before it.
inline constexpr int MaxLevels = 20;
inline constexpr int MaxLevelSpeed = 999;
inline constexpr int MaxLevelLessons = 999;

struct LevelBand {
    QString name;
    int speed = 0;   // characters per minute
    int lessons = 0; // lessons done
    bool operator==(const LevelBand&) const = default;
};

struct LevelSettings {
    int accuracy = 95;
    QList<LevelBand> bands; // never empty
    QList<SettingProblem> problems;
};

// 初學者, 小學徒 (5 characters a minute, 1 lesson), 小能手 (10, 3), 打字高手 (20, 6), 打字大師 (35, 10).
QList<LevelBand> defaultLevelBands();
LevelSettings levelSettingsOf(const QByteArray& iniText);
LevelSettings levelSettings(const QString& packageRoot);

} // namespace content
