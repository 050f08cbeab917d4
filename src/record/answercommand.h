#pragma once
// The "ANSWER" command a game movie sends after each answered round, and the "MODE" command of the code
// games. ANSWER's arguments are URL-query encoded (UTF-8, "%XX" escapes, "+" a space):
//
//   q        the question as the question file gives it (games 1 to 4: its qn value; game 5: the line)
//   ok       1 right, 0 wrong or out of time
//   seconds  time taken, a decimal number
//   chars    characters of the question (game 1: 1)
//   wrong    the wrong keys or characters typed, as typed (may be empty)
//   mode     "cangjie", "quick" or empty
//   hints    1 the code hints were on, else 0
//   typed    the code games: the code typed when the round ended (may be empty)
//   timeout  1 the round ended because the time ran out, else 0 (or absent)
//
// e.g. "q=%E6%97%A5&ok=0&seconds=4.2&chars=1&wrong=ab&mode=cangjie&hints=1". Unknown keys are ignored, so
// a later movie may say more.
#include <QString>
#include <optional>

namespace record {

struct ReportedAnswer {
    QString question;
    bool correct = false;
    double seconds = 0;
    int chars = 0;
    QString wrong;
    QString mode;
    bool hints = false;
    QString typed;
    bool timedOut = false;
    bool operator==(const ReportedAnswer&) const = default;
};

// The answer in args, or nothing when it names no question or its ok, seconds or chars is not a
// number in range (a round that cannot be recorded).
std::optional<ReportedAnswer> parseAnswerCommand(const QString& args);

// The mode and hints of a MODE command's args ("quick,hints", "cangjie,nohints"); nothing for others.
struct ModeChoice {
    QString mode; // "cangjie" or "quick"
    bool hints = false;
    bool operator==(const ModeChoice&) const = default;
};
std::optional<ModeChoice> parseModeCommand(const QString& args);

} // namespace record
