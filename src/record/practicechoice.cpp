#include "record/practicechoice.h"

#include <algorithm>

namespace record {
namespace {
// Fisher-Yates from the top, one draw per place: the same random state gives the same order on every
// system (std::shuffle's draws are the library's own).
void shuffle(QList<qsizetype>& list, QRandomGenerator& random) {
    for (qsizetype j = list.size() - 1; j > 0; --j)
        list.swapItemsAt(qsizetype(random.bounded(quint64(j + 1))), j);
}
} // namespace

QList<qsizetype> choosePractice(const QStringList& entries, const QHash<QString, Schedule>& schedules, qsizetype count,
                                qint64 now, QRandomGenerator& random) {
    QList<qsizetype> due, fresh, later;
    for (qsizetype i = 0; i < entries.size(); ++i) {
        const auto it = schedules.constFind(entries.at(i));
        if (it == schedules.cend())
            fresh << i;
        else if (isDue(*it, now))
            due << i;
        else
            later << i;
    }
    auto byDue = [&](qsizetype a, qsizetype b) {
        const qint64 da = effectiveDue(schedules.value(entries.at(a)), now);
        const qint64 db = effectiveDue(schedules.value(entries.at(b)), now);
        return da != db ? da < db : a < b;
    };
    std::sort(due.begin(), due.end(), byDue);
    std::sort(later.begin(), later.end(), byDue);
    shuffle(fresh, random);

    const qsizetype newSlots = std::min(fresh.size(), count / 4);
    const qsizetype dueTaken = std::min(due.size(), count - newSlots);
    QList<qsizetype> chosen = due.mid(0, dueTaken);
    chosen += fresh.mid(0, std::min(fresh.size(), count - chosen.size()));
    chosen += later.mid(0, std::max<qsizetype>(0, count - chosen.size()));
    shuffle(chosen, random);
    return chosen;
}

qsizetype leastPractised(const QStringList& entries, const QHash<QString, qint64>& counts, QRandomGenerator& random) {
    QList<qsizetype> least;
    qint64 fewest = 0;
    for (qsizetype i = 0; i < entries.size(); ++i) {
        const qint64 n = counts.value(entries.at(i), 0);
        if (least.isEmpty() || n < fewest) {
            least = {i};
            fewest = n;
        } else if (n == fewest) {
            least << i;
        }
    }
    return least.isEmpty() ? -1 : least.at(qsizetype(random.bounded(quint64(least.size()))));
}

} // namespace record
