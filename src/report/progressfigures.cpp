#include "report/progressfigures.h"

#include "report/reportfigures.h"

#include "content/games.h"

#include <algorithm>

namespace progress {

int starsFor(const record::Figures& figures) {
    if (figures.rounds <= 0)
        return 0;
    const double a = report::accuracy(figures);
    return a >= 90 ? 3 : a >= 75 ? 2 : 1;
}

LevelScale levelScale(const QString& packageRoot) {
    LevelScale scale;
    scale.settings = content::levelSettings(packageRoot);
    const content::LessonPath path = content::readLessonPath(packageRoot);
    for (const int game : {2, 3})
        scale.lessons += path.ofGame(game);
    return scale;
}

Skill skillOf(const record::PupilReport& pupil, const QMap<int, int>& lessonsDone, const LevelScale& scale) {
    Skill skill;
    for (const record::WeekFigures& w : pupil.weeks) {
        if (!content::typesLines(w.game) || w.figures.chars < LevelWeekCharacters)
            continue;
        if (report::accuracy(w.figures) < scale.settings.accuracy)
            continue;
        skill.speed = std::max(skill.speed, report::speed(w.game, w.figures));
    }
    for (const int done : lessonsDone)
        skill.lessons += done;
    return skill;
}

int bandOf(const Skill& skill, const LevelScale& scale) {
    const int pathLessons = int(scale.lessons.size());
    int band = 0;
    for (int i = 1; i < scale.settings.bands.size(); ++i) {
        const content::LevelBand& b = scale.settings.bands.at(i);
        const int lessons = std::min(b.lessons, pathLessons);
        if (skill.speed + 1e-9 >= b.speed && skill.lessons >= lessons)
            band = i;
    }
    return band;
}

QString levelFor(const Skill& skill, const LevelScale& scale) {
    return scale.settings.bands.at(bandOf(skill, scale)).name;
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
