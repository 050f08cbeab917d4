#include "report/progressfigures.h"

#include "report/reportfigures.h"

#include <QCoreApplication>

namespace progress {

int starsFor(const record::Figures& figures) {
    if (figures.rounds <= 0)
        return 0;
    const double a = report::accuracy(figures);
    return a >= 90 ? 3 : a >= 75 ? 2 : 1;
}

QString levelFor(qint64 rounds) {
    const auto tr = [](const char* text) { return QCoreApplication::translate("ProgressPanel", text); };
    if (rounds < 20)
        return tr("初學者");
    if (rounds < 100)
        return tr("小學徒");
    if (rounds < 300)
        return tr("小能手");
    if (rounds < 1000)
        return tr("打字高手");
    return tr("打字大師");
}

QList<record::WeekFigures> lastWeeks(const record::PupilReport& pupil, int game, QDate today, int count) {
    const QDate last = record::weekOf(today);
    QList<record::WeekFigures> out;
    for (int i = count - 1; i >= 0; --i)
        out.append({game, last.addDays(-7 * i), {}});
    for (const record::WeekFigures& w : pupil.weeks) {
        if (w.game != game)
            continue;
        const qint64 back = w.week.daysTo(last) / 7;
        if (back >= 0 && back < count)
            out[count - 1 - back].figures = w.figures;
    }
    return out;
}

} // namespace progress
