#include "report/reportfigures.h"

#include "content/gameformat.h"
#include "content/games.h"

#include <QCoreApplication>

namespace report {

namespace {
content::SpeedUnit unitOf(int game) {
    const content::GameInfo* g = content::gameInfo(game);
    return g ? g->speedUnit : content::SpeedUnit::SecondsPerCharacter;
}
} // namespace

QString gameName(int game) {
    return content::gameName(game);
}

QString gameColour(int game) {
    const content::GameInfo* g = content::gameInfo(game);
    return g ? QStringLiteral("#%1").arg(g->colour, 6, 16, QLatin1Char('0')) : QStringLiteral("#78788c");
}

double accuracy(const record::Figures& f) {
    if (f.possible > 0)
        return 100.0 * double(f.points) / double(f.possible);
    return f.rounds > 0 ? 100.0 * double(f.correct) / double(f.rounds) : -1;
}

double speed(int game, const record::Figures& f) {
    if (f.rounds <= 0 || f.seconds <= 0)
        return -1;
    if (unitOf(game) == content::SpeedUnit::SecondsPerQuestion)
        return f.seconds / double(f.rounds);
    if (f.chars <= 0)
        return -1;
    return fasterIsMore(game) ? double(f.chars) * 60.0 / f.seconds : f.seconds / double(f.chars);
}

QString speedUnit(int game) {
    if (unitOf(game) == content::SpeedUnit::SecondsPerQuestion)
        return QCoreApplication::translate("report", "秒/題");
    return fasterIsMore(game) ? QCoreApplication::translate("report", "字/分鐘")
                              : QCoreApplication::translate("report", "秒/字");
}

bool fasterIsMore(int game) {
    return unitOf(game) == content::SpeedUnit::CharactersPerMinute;
}

QString oneDecimal(double value) {
    return value < 0 ? QString() : QString::number(value, 'f', 1);
}

} // namespace report
