#include "report/reportfigures.h"

#include <QCoreApplication>

namespace report {

QString gameName(int game) {
    static const char* const Names[] = {
        QT_TRANSLATE_NOOP("ScreenBase", "縱橫筆形"),   QT_TRANSLATE_NOOP("ScreenBase", "單字練習區"),
        QT_TRANSLATE_NOOP("ScreenBase", "詞組訓練營"), QT_TRANSLATE_NOOP("ScreenBase", "句子試煉場"),
        QT_TRANSLATE_NOOP("ScreenBase", "詩文挑戰站"),
    };
    return game >= 1 && game <= 5 ? QCoreApplication::translate("ScreenBase", Names[game - 1]) : QString();
}

double accuracy(const record::Figures& f) {
    if (f.possible > 0)
        return 100.0 * double(f.points) / double(f.possible);
    return f.rounds > 0 ? 100.0 * double(f.correct) / double(f.rounds) : -1;
}

double speed(int game, const record::Figures& f) {
    if (f.rounds <= 0 || f.seconds <= 0)
        return -1;
    if (game == 1)
        return f.seconds / double(f.rounds);
    if (f.chars <= 0)
        return -1;
    return fasterIsMore(game) ? double(f.chars) * 60.0 / f.seconds : f.seconds / double(f.chars);
}

QString speedUnit(int game) {
    if (game == 1)
        return QCoreApplication::translate("report", "秒/題");
    return fasterIsMore(game) ? QCoreApplication::translate("report", "字/分鐘")
                              : QCoreApplication::translate("report", "秒/字");
}

bool fasterIsMore(int game) {
    return game == 4 || game == 5;
}

QString oneDecimal(double value) {
    return value < 0 ? QString() : QString::number(value, 'f', 1);
}

} // namespace report
