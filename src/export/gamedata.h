#pragma once
// The five program-wide game tables (namespace modMain's home in the export core) and their loading
// from the package folder (modMain::AppPath).
// A table keeps its content until the next load of the same game replaces it; the question writers
// shuffle it in place. Games 2 to 4 hold records "first field|second field"; with no kept line their
// count is 0 and the table holds one empty entry.
#include <QString>
#include <QStringList>

class ExportProgress;

namespace modMain {
inline QStringList Game1Files; // names of the game-1 content files, ascending
inline QStringList Game2Items; // sound name|character
inline int Game2Count = 0;
inline QStringList Game3Items; // sound name|phrase
inline int Game3Count = 0;
inline QStringList Game4Items; // unused field|question text
inline int Game4Count = 0;
inline QStringList Game5Numbers; // "1" .. "n", one per text file of the game-5 folder
inline int Game5Count = 0;
} // namespace modMain

// Package-relative sources of the games' material.
namespace GameSources {
inline const QString Game1Content = QStringLiteral("data/game1/data/content/");
inline const QString Game5Folder = QStringLiteral("data/GameData/game5");
// "data/GameData/game2.txt" .. "game4.txt"
QString textFile(int game);
} // namespace GameSources

// Fills the table of game (1 to 5) from the package; shows the game's critical message and returns false
// when its material is missing. Any other game number returns false without a message.
bool LoadGameData(int game);

// Game 1's load from a listing already taken (names in ascending order), one progress step per entry
// when progress is given. Shows the game-1 message and returns false for fewer than 20 names.
bool LoadGame1Files(const QStringList& names, ExportProgress* progress);
