#pragma once
// How the launcher takes the fields of its game data, shared by the game lists' reader, the question
// writer and the package library, so that they all read a field one way.
#include <QString>

// Trimming: only U+0020 is removed from both ends; tabs and other white space stay part of the field.
inline QString trimSpaces(const QString& field) {
    qsizetype start = 0, end = field.size();
    while (start < end && field.at(start) == QLatin1Char(' '))
        ++start;
    while (end > start && field.at(end - 1) == QLatin1Char(' '))
        --end;
    return field.mid(start, end - start);
}

// A sound name from a data file becomes part of a source and a destination path: it must name a file in
// the sound folder and nothing else. What could leave the folder is refused: a whole ".." component, a
// separator, a root or a drive ("C:" at the start, alone or before a separator), a wildcard, a NUL.
// Anything else ("a..b", "x:1") is an ordinary name.
inline bool isPlainFileName(const QString& name) {
    if (name.contains(QLatin1Char('/')) || name.contains(QLatin1Char('\\')))
        return false;
    if (name == QLatin1String(".."))
        return false;
    if (name.contains(QLatin1Char('*')) || name.contains(QLatin1Char('?')) || name.contains(QChar(0)))
        return false;
    if (name.size() == 2 && name.at(0).isLetter() && name.at(0).unicode() < 128 && name.at(1) == QLatin1Char(':'))
        return false;
    return true;
}
