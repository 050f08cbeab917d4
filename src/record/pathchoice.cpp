#include "record/pathchoice.h"

#include "record/practicechoice.h"

#include <QSet>

#include <algorithm>

namespace record {
namespace {

void shuffle(QList<qsizetype>& list, QRandomGenerator& random) {
    for (qsizetype j = list.size() - 1; j > 0; --j)
        list.swapItemsAt(qsizetype(random.bounded(quint64(j + 1))), j);
}

// The adaptive choice of count among the entries at indices (into entries), mapped back to entries.
QList<qsizetype> practiceAmong(const QStringList& entries, const QList<qsizetype>& indices,
                               const QHash<QString, Schedule>& schedules, qsizetype count, qint64 now,
                               QRandomGenerator& random) {
    QStringList texts;
    for (const qsizetype i : indices)
        texts << entries.at(i);
    QList<qsizetype> out;
    for (const qsizetype k : choosePractice(texts, schedules, count, now, random))
        out << indices.at(k);
    return out;
}

} // namespace

bool lessonDone(const content::Lesson& lesson, const QHash<QString, QList<RecentAnswer>>& answers) {
    QList<RecentAnswer> all;
    for (const QString& entry : lesson.entries) {
        const auto it = answers.constFind(entry);
        if (it == answers.cend() || it->isEmpty())
            return false;
        all += *it;
    }
    if (all.size() < lesson.answers)
        return false;
    std::stable_sort(all.begin(), all.end(), [](const RecentAnswer& a, const RecentAnswer& b) { return a.at > b.at; });
    all.resize(lesson.answers);
    int right = 0, chars = 0;
    double seconds = 0;
    for (const RecentAnswer& a : std::as_const(all)) {
        if (!a.correct)
            continue;
        ++right;
        chars += std::max(1, a.chars);
        seconds += a.seconds;
    }
    return right * 100 >= lesson.accuracy * int(all.size()) && right > 0 && seconds <= lesson.seconds * chars;
}

int currentLesson(const QList<content::Lesson>& lessons,
                  const std::function<QHash<QString, QList<RecentAnswer>>(const content::Lesson&)>& answersOf) {
    int current = 0;
    while (current < lessons.size() && lessonDone(lessons.at(current), answersOf(lessons.at(current))))
        ++current;
    return current;
}

QList<content::Lesson> lessonsOf(const QStringList& entries, const QList<content::Lesson>& lessons) {
    const QSet<QString> known(entries.cbegin(), entries.cend());
    QList<content::Lesson> out;
    for (content::Lesson lesson : lessons) {
        lesson.entries.removeIf([&](const QString& e) { return !known.contains(e); });
        if (!lesson.entries.isEmpty())
            out << lesson;
    }
    return out;
}

QList<qsizetype> choosePath(const QStringList& entries, const QList<content::Lesson>& lessons, int current,
                            const QHash<QString, Schedule>& schedules, qsizetype count, qint64 now,
                            QRandomGenerator& random) {
    QHash<QString, qsizetype> index;
    for (qsizetype i = entries.size() - 1; i >= 0; --i)
        index.insert(entries.at(i), i);
    auto indicesOf = [&](qsizetype from, qsizetype to, QSet<qsizetype>& seen) {
        QList<qsizetype> out;
        for (qsizetype l = from; l < to; ++l)
            for (const QString& e : lessons.at(l).entries)
                if (const auto it = index.constFind(e); it != index.cend() && !seen.contains(*it)) {
                    seen.insert(*it);
                    out << *it;
                }
        return out;
    };
    QSet<qsizetype> seen;
    if (current >= lessons.size()) // every lesson done: the whole path is practice
        return practiceAmong(entries, indicesOf(0, lessons.size(), seen), schedules, count, now, random);
    const QList<qsizetype> currentIndices = indicesOf(current, current + 1, seen);
    QList<qsizetype> earlier = indicesOf(0, current, seen);

    // The earlier lessons' due entries, most overdue first, up to a quarter.
    QList<qsizetype> due;
    for (const qsizetype i : std::as_const(earlier))
        if (const auto it = schedules.constFind(entries.at(i)); it != schedules.cend() && isDue(*it, now))
            due << i;
    std::stable_sort(due.begin(), due.end(), [&](qsizetype a, qsizetype b) {
        return effectiveDue(schedules.value(entries.at(a)), now) < effectiveDue(schedules.value(entries.at(b)), now);
    });
    QList<qsizetype> chosen = due.mid(0, std::min(due.size(), count / 4));
    chosen += practiceAmong(entries, currentIndices, schedules, count - chosen.size(), now, random);
    if (chosen.size() < count) {
        const QSet<qsizetype> taken(chosen.cbegin(), chosen.cend());
        earlier.removeIf([&](qsizetype i) { return taken.contains(i); });
        chosen += practiceAmong(entries, earlier, schedules, count - chosen.size(), now, random);
    }
    shuffle(chosen, random);
    return chosen;
}

} // namespace record
