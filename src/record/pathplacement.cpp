#include "record/pathplacement.h"

#include <algorithm>

namespace record {
namespace {

int indexOf(const QList<content::Lesson>& lessons, const QString& name) {
    if (name.isEmpty())
        return -1;
    for (qsizetype i = 0; i < lessons.size(); ++i)
        if (lessons.at(i).name == name)
            return int(i);
    return -1;
}

// The latest count answers of lesson's entries, newest first.
QList<RecentAnswer> latest(const content::Lesson& lesson, const QHash<QString, QList<RecentAnswer>>& answers,
                           int count) {
    QList<RecentAnswer> all;
    for (const QString& entry : lesson.entries)
        all += answers.value(entry);
    std::stable_sort(all.begin(), all.end(), [](const RecentAnswer& a, const RecentAnswer& b) { return a.at > b.at; });
    if (all.size() > count)
        all.resize(count);
    return all;
}

} // namespace

QString placementKey(int game) {
    return QStringLiteral("path.game%1").arg(game);
}

QString placementText(const PathPlacement& p) {
    return QStringLiteral("start=%1\nchosen=%2\nby=%3\noffered=%4\n")
        .arg(p.start, p.chosen, p.by, p.offered ? QStringLiteral("1") : QStringLiteral("0"));
}

PathPlacement parsePlacement(const QString& text) {
    PathPlacement p;
    for (const QString& line : text.split(QLatin1Char('\n'), Qt::SkipEmptyParts)) {
        const qsizetype eq = line.indexOf(QLatin1Char('='));
        if (eq < 1)
            continue;
        const QString key = line.left(eq).trimmed();
        const QString value = line.mid(eq + 1).trimmed();
        if (key == QLatin1String("start"))
            p.start = value;
        else if (key == QLatin1String("chosen"))
            p.chosen = value;
        else if (key == QLatin1String("by"))
            p.by = value;
        else if (key == QLatin1String("offered"))
            p.offered = value == QLatin1String("1");
    }
    return p;
}

int lessonStars(const content::Lesson& lesson, const QHash<QString, QList<RecentAnswer>>& answers) {
    if (lessonDone(lesson, answers))
        return 3;
    const QList<RecentAnswer> recent = latest(lesson, answers, lesson.answers);
    if (recent.isEmpty())
        return 0;
    int right = 0, chars = 0;
    double seconds = 0;
    for (const RecentAnswer& a : recent) {
        if (!a.correct)
            continue;
        ++right;
        chars += std::max(1, a.chars);
        seconds += a.seconds;
    }
    const bool enough = recent.size() * 2 >= lesson.answers;
    const bool accurate = right * 100 >= (lesson.accuracy - 10) * int(recent.size());
    const bool quick = right > 0 && seconds <= lesson.seconds * 1.5 * chars;
    return enough && accurate && quick ? 2 : 1;
}

PathProgress pathProgress(const QList<content::Lesson>& lessons,
                          const std::function<QHash<QString, QList<RecentAnswer>>(const content::Lesson&)>& answersOf,
                          const PathPlacement& placement) {
    PathProgress progress;
    const int start = std::max(0, indexOf(lessons, placement.start));
    progress.reached = int(lessons.size());
    for (qsizetype i = 0; i < lessons.size(); ++i) {
        LessonState state;
        state.name = lessons.at(i).name;
        const QHash<QString, QList<RecentAnswer>> answers = answersOf(lessons.at(i));
        state.stars = lessonStars(lessons.at(i), answers);
        state.placedPast = i < start;
        state.done = state.placedPast || state.stars == 3;
        if (state.placedPast)
            state.stars = 3;
        if (!state.done && progress.reached == lessons.size())
            progress.reached = int(i);
        progress.lessons << state;
    }
    for (qsizetype i = 0; i < progress.lessons.size(); ++i)
        progress.lessons[i].open = i <= progress.reached;
    const int chosen = indexOf(lessons, placement.chosen);
    progress.practised = chosen >= 0 && chosen < progress.reached ? chosen : progress.reached;
    return progress;
}

PathPlacement pupilChoice(PathPlacement placement, const QList<content::Lesson>& lessons, int index, int reached) {
    if (index >= 0 && index < reached && index < lessons.size())
        placement.chosen = lessons.at(index).name;
    else
        placement.chosen.clear();
    placement.by = QStringLiteral("pupil");
    return placement;
}

PathPlacement movedTo(PathPlacement placement, const QList<content::Lesson>& lessons, int index, int reached,
                      const QString& by) {
    if (lessons.isEmpty())
        return placement;
    index = std::clamp(index, 0, int(lessons.size()) - 1);
    if (index > reached) {
        placement.start = lessons.at(index).name;
        placement.chosen.clear();
    } else {
        placement = pupilChoice(placement, lessons, index, reached);
    }
    placement.by = by;
    return placement;
}

QStringList placementQuestions(const QList<content::Lesson>& lessons, int perLesson, QRandomGenerator& random) {
    QStringList out;
    for (const content::Lesson& lesson : lessons) {
        QStringList pool = lesson.entries;
        pool.removeIf([&](const QString& e) { return out.contains(e); });
        for (int k = 0; k < perLesson && !pool.isEmpty(); ++k)
            out << pool.takeAt(qsizetype(random.bounded(quint64(pool.size()))));
    }
    return out;
}

int placementStart(const QList<content::Lesson>& lessons, const QList<PlacementAnswer>& answers) {
    QHash<QString, int> lessonOf;
    for (qsizetype i = lessons.size() - 1; i >= 0; --i)
        for (const QString& e : lessons.at(i).entries)
            lessonOf.insert(e, int(i));
    QList<bool> answered(lessons.size(), false), failed(lessons.size(), false);
    for (const PlacementAnswer& a : answers) {
        const auto it = lessonOf.constFind(a.entry);
        if (it == lessonOf.cend())
            continue;
        answered[*it] = true;
        if (!a.correct || a.seconds > lessons.at(*it).seconds * std::max(1, a.chars))
            failed[*it] = true;
    }
    for (qsizetype i = 0; i < lessons.size(); ++i)
        if (!answered.at(i) || failed.at(i))
            return int(i);
    return int(lessons.size());
}

} // namespace record
