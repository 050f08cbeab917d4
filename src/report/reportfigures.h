#pragma once
// The words and numbers a report shows for figures, shared by the CSV, the HTML page and the progress
// screen, so that all three say the same: accuracy in per cent, speed in each game's own measure (the
// games table's speed unit: characters per minute, seconds per character or seconds per question), and
// the Chinese names of the games.
#include "record/classreport.h"

#include <QString>

namespace report {

// The game's name ("縱橫筆形" ...), from the games table (content/games.h); empty for any other number.
QString gameName(int game);
// The game's colour as "#rrggbb", from the games table; a grey for any other number.
QString gameColour(int game);

// What the games scored in per cent of what they could have, as each game's result screen says it
// (right rounds in games 1 to 3, right characters in games 4 and 5: record::figuresOf); figures without
// points are right rounds in per cent of rounds; -1 without rounds.
double accuracy(const record::Figures& f);

// The game's speed figure: characters per minute (games 4, 5), seconds per character (2, 3) or seconds
// per question (1); -1 when it cannot be told (no rounds, no time or no characters).
double speed(int game, const record::Figures& f);

// The unit of speed(game, ...): "字/分鐘", "秒/字" or "秒/題".
QString speedUnit(int game);

// True when a larger speed figure is better (characters per minute).
bool fasterIsMore(int game);

// A number with one decimal, or the empty text for a negative (unknown) figure.
QString oneDecimal(double value);

} // namespace report
