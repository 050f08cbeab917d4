#pragma once
// The package checker: every problem the launcher would meet with the material as it is now (the edits of
// a PackageMaterial, which are the files as read until something is changed). An error makes an export fail
// or a game break; a warning lets the game play but spoils it (a missing sound, a text without a code, a
// picture whose key cannot be typed, a line the launcher skips).
#include "content/packagematerial.h"

#include <QList>
#include <QMap>
#include <QString>

namespace content {

enum class Severity { Error, Warning };

struct Problem {
    Severity severity = Severity::Error;
    QString where; // a package-relative path, with ":N" for the N-th entry of a list
    QString what;
    int game = 0;    // the game whose material it concerns (0: the package as a whole)
    int index = -1;  // the entry of that game (line, picture or text), or -1
    QString subject; // what the teacher knows the entry by: its text, or a picture's or poem's file name
    // "error: where: what" / "warning: where: what", on one line: a control character in where is
    // written as "\n", "\r" or "\xNN".
    QString line() const;
    bool operator==(const Problem&) const = default;
};

// The problems of the whole package: the settings', then each game's, in report order. What tamo-check
// prints and what the editor shows.
QList<Problem> checkPackage(const PackageMaterial& content);
// The problems of the package as a whole (game 0): the dictionaries' key in tamo.ini, read when it opens.
QList<Problem> checkSettings(const PackageMaterial& content);
// The problems of one game's material (content/games.h): its engine and data folder, its pictures, list, dictionary
// or texts. They depend on that game's part of the edits only (Edits::sameGame), so a program that keeps
// each game's problems checks again only the game a change touched.
QList<Problem> checkGame(const PackageMaterial& content, int game);
// The problems of the settings (key 0) and the games (their numbers) in the order a report gives them:
// the errors first, then the warnings, each in that order of games and of the checks within a game.
QList<Problem> reportOrder(const QMap<int, QList<Problem>>& byGame);
bool hasError(const QList<Problem>& problems);

} // namespace content
