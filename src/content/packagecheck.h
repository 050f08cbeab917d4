#pragma once
// The package checker: every problem the launcher would meet with the material as it is now (the edits of
// a PackageContent, which are the files as read until something is changed). An error makes an export fail
// or a game break; a warning lets the game play but spoils it (a missing sound, a text without a code, a
// picture whose key cannot be typed, a line the launcher skips).
#include "content/packagecontent.h"

#include <QList>
#include <QString>

namespace content {

enum class Severity { Error, Warning };

struct Problem {
    Severity severity = Severity::Error;
    QString where; // a package-relative path, with ":N" for the N-th entry of a list
    QString what;
    int game = 0;   // the game whose material it concerns (0: the package as a whole)
    int index = -1; // the entry of that game (line, picture or text), or -1
    // "error: where: what" / "warning: where: what"
    QString line() const;
};

QList<Problem> checkPackage(const PackageContent& content);
bool hasError(const QList<Problem>& problems);

} // namespace content
