#pragma once
// One answered round of a game, as the learning record keeps it and the results server receives it.
#include <QDateTime>
#include <QString>

namespace record {

struct Answer {
    QString uid;          // 32 lower-case hex digits, random: the answer's identity everywhere (a resend is harmless)
    QString package;      // the package's identity (PackageIdentity)
    int game = 0;         // 1 to 5
    QString entry;        // the package entry: game 1 the picture's file name, games 2 to 4 the entry's text,
                          // game 5 the text's file name
    QDateTime answeredAt; // when the round ended, by this computer's clock
    bool correct = false; // right; wrong or out of time is false
    double seconds = 0;   // time taken
    int chars = 0;        // characters of the question (speed = chars / seconds)
    QString wrong;        // wrong keys or characters typed, as typed
    QString mode;         // "cangjie", "quick" or "" (a game without codes)
    bool hints = false;   // the code hints were on
    QString host;         // the computer's name
    QString typed;        // games 2 and 3: the code typed when the round ended, lower case ("" for others)
    QString mistake;      // games 2 and 3, a wrong answer: its kind in record::mistakeText's form (mistake.h)
    bool operator==(const Answer&) const = default;
};

// A fresh random uid for an answer.
QString newAnswerUid();

} // namespace record
