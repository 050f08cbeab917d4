#pragma once
// The launcher's trimming of a game-data field: only U+0020 is removed from both ends; tabs and other
// white space stay part of the field. The game lists' reader, the question writer and the package
// library all trim this one way.
#include <QString>

inline QString trimSpaces(const QString& field) {
    qsizetype start = 0, end = field.size();
    while (start < end && field.at(start) == QLatin1Char(' '))
        ++start;
    while (end > start && field.at(end - 1) == QLatin1Char(' '))
        --end;
    return field.mid(start, end - start);
}
