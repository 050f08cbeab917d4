#include "record/reviewchoice.h"

#include <algorithm>
#include <cmath>
#include <random>

namespace record {

bool ReviewHistory::hasMistakes() const {
    return !missedAt.isEmpty() || !keys.topConfusions(1).isEmpty();
}

double missWeight(const QList<qint64>& at, qint64 now) {
    double weight = 0;
    for (const qint64 t : at)
        weight += std::exp2(-double(std::max<qint64>(0, now - t)) / double(ReviewHalfLifeMs));
    return weight;
}

namespace {

// The missed entries of entries, most missed first (by weight, then the latest miss, then the list's order).
QList<qsizetype> missedFirst(const QStringList& entries, const QHash<QString, QList<qint64>>& missedAt, qint64 now) {
    struct Missed {
        qsizetype index;
        double weight;
        qint64 latest;
    };
    QList<Missed> missed;
    for (qsizetype i = 0; i < entries.size(); ++i) {
        const auto it = missedAt.constFind(entries.at(i));
        if (it == missedAt.constEnd() || it->isEmpty())
            continue;
        missed.append({i, missWeight(*it, now), *std::max_element(it->cbegin(), it->cend())});
    }
    std::sort(missed.begin(), missed.end(), [](const Missed& a, const Missed& b) {
        if (a.weight != b.weight)
            return a.weight > b.weight;
        return a.latest != b.latest ? a.latest > b.latest : a.index < b.index;
    });
    QList<qsizetype> out;
    for (const Missed& m : missed)
        out << m.index;
    return out;
}

// The entries whose code needs a key of the costliest confusions, those needing the costliest first; among
// equals in a random order.
QList<qsizetype> forConfusedKeys(const QStringList& codes, const KeyMastery& keys, QRandomGenerator& random) {
    const QList<Confusion> confusions = keys.topConfusions(ReviewConfusions);
    QList<QPair<qsizetype, qint64>> scored; // index, the cost of the confusions it practises
    for (qsizetype i = 0; i < codes.size(); ++i) {
        const QString code = codes.at(i).toLower();
        qint64 score = 0;
        for (const Confusion& c : confusions)
            if (code.contains(c.right))
                score += c.times;
        if (score > 0)
            scored.append({i, score});
    }
    std::shuffle(scored.begin(), scored.end(), random);
    std::stable_sort(scored.begin(), scored.end(), [](const auto& a, const auto& b) { return a.second > b.second; });
    QList<qsizetype> out;
    for (const auto& s : scored)
        out << s.first;
    return out;
}

} // namespace

ReviewChoice chooseReview(const QStringList& entries, const QStringList& codes, const ReviewHistory& history,
                          qsizetype count, qint64 now, QRandomGenerator& random) {
    ReviewChoice choice;
    count = std::min(count, entries.size());
    if (count <= 0)
        return choice;
    QList<bool> taken(entries.size(), false);
    const auto take = [&](qsizetype i) {
        if (taken[i] || choice.chosen.size() >= count)
            return false;
        taken[i] = true;
        choice.chosen << i;
        return true;
    };
    const QList<qsizetype> missed = missedFirst(entries, history.missedAt, now);
    QList<bool> isMissed(entries.size(), false);
    for (const qsizetype i : missed)
        isMissed[i] = true;
    QList<qsizetype> forKeys;
    for (const qsizetype i : forConfusedKeys(codes.mid(0, entries.size()), history.keys, random))
        if (!isMissed[i])
            forKeys << i;
    // A quarter of the round waits for the confused keys, as far as they have entries of their own.
    const qsizetype keysKept = std::min(count / 4, forKeys.size());
    for (const qsizetype i : missed) {
        if (choice.chosen.size() >= count - keysKept)
            break;
        choice.missed += take(i) ? 1 : 0;
    }
    for (const qsizetype i : forKeys)
        choice.forKeys += take(i) ? 1 : 0;
    // The misses the keys left room for, then the rest of the list at random.
    for (const qsizetype i : missed)
        choice.missed += take(i) ? 1 : 0;
    QList<qsizetype> rest;
    for (qsizetype i = 0; i < entries.size(); ++i)
        if (!taken[i])
            rest << i;
    std::shuffle(rest.begin(), rest.end(), random);
    for (const qsizetype i : rest)
        take(i);
    std::shuffle(choice.chosen.begin(), choice.chosen.end(), random);
    return choice;
}

} // namespace record
