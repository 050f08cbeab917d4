#pragma once
// ShuffleArray: permutes a list in place from the top, one draw per position. For j from the last index
// down to the first (both included) it draws r uniform in [0, 1), takes k = int((j + 1) * r) and exchanges
// the entries at k and j; the last pass exchanges the first entry with itself. Every permutation is
// equally likely.
#include <QList>
#include <QRandomGenerator>

template <typename T> void ShuffleArray(QList<T>& array, QRandomGenerator& random) {
    for (qsizetype j = array.size() - 1; j >= 0; --j) {
        const double r = random.generateDouble();
        const auto k = qsizetype(double(j + 1) * r);
        array.swapItemsAt(k, j);
    }
}
