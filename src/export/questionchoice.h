#pragma once
// The question choice: which of a game's entries go into one question file. The game's table is only
// read; the choice works on a copy, so every export draws from the package's own order.
#include "export/shufflearray.h"

#include <QList>
#include <QRandomGenerator>

// The entries for a question file: the first count of a copy of entries shuffled by ShuffleArray with
// random (all of them when there are fewer).
template <typename T> QList<T> ChooseQuestions(const QList<T>& entries, qsizetype count, QRandomGenerator& random) {
    QList<T> chosen = entries;
    ShuffleArray(chosen, random);
    if (chosen.size() > count)
        chosen.resize(count);
    return chosen;
}
