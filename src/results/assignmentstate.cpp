#include "results/assignmentstate.h"

#include "content/gameformat.h"
#include "content/games.h"
#include "content/namedlists.h"
#include "content/packagepath.h"
#include "content/poemtext.h"
#include "content/textfile.h"
#include "record/recordsummary.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QHash>

#include <algorithm>

namespace results {
namespace {

QString tr(const char* text) {
    return QCoreApplication::translate("results::Assignment", text);
}

// Rounds of roundSize answers in time order, a long pause breaking one off; those at the accuracy asked.
int roundsReached(const Assignment& a, int roundSize, const QList<HomeworkAnswer>& answers) {
    int done = 0, inRound = 0;
    qint64 points = 0, possible = 0;
    QDateTime previous;
    for (const HomeworkAnswer& answer : answers) {
        if (previous.isValid() &&
            previous.secsTo(answer.answeredAt) > std::chrono::duration_cast<std::chrono::seconds>(RoundPause).count()) {
            inRound = 0;
            points = possible = 0;
        }
        previous = answer.answeredAt;
        const record::Figures f = record::figuresOf(a.game, answer.correct, 0, answer.chars, answer.wrong);
        points += f.points;
        possible += f.possible;
        if (++inRound < roundSize)
            continue;
        if (points * 100 >= qint64(a.target.accuracy) * possible)
            ++done;
        inRound = 0;
        points = possible = 0;
    }
    return done;
}

} // namespace

QString stateName(HomeworkState state) {
    switch (state) {
    case HomeworkState::NotStarted:
        return tr("未開始");
    case HomeworkState::UnderWay:
        return tr("進行中");
    case HomeworkState::Done:
        return tr("完成");
    }
    return {};
}

AssignmentList assignmentList(const QString& contentRoot, int game, const QString& name) {
    AssignmentList list;
    const content::NamedList found = content::findList(contentRoot, game, name);
    if (found.path.isEmpty() || !content::isInsidePackage(contentRoot, contentRoot + found.path))
        return list;
    const content::TextFile file = content::readTextFile(contentRoot + found.path);
    if (!file.exists || !file.readable || !file.validUtf8)
        return list;
    const content::GameInfo* info = content::gameInfo(game);
    if (info && info->material == content::Material::Texts) {
        // A poem: its file is the answers' entry, its lines one play.
        list.entries << QFileInfo(found.path).fileName();
        list.roundSize = std::max<int>(1, int(content::linesOf(content::splitPoem(file.text).body).size()));
    } else {
        for (const content::Entry& e : content::questionEntries(content::linesOf(file.text)))
            if (!list.entries.contains(e.text))
                list.entries << e.text;
        list.roundSize = std::max(1, std::min<int>(content::QuestionsPerExport, int(list.entries.size())));
    }
    list.known = !list.entries.isEmpty();
    return list;
}

HomeworkProgress homeworkProgress(const Assignment& a, const AssignmentList& list, QList<HomeworkAnswer> answers) {
    answers.removeIf([&](const HomeworkAnswer& answer) {
        return !a.isOpen(answer.answeredAt.toLocalTime().date()) ||
               (list.known && !list.entries.contains(answer.entry));
    });
    std::stable_sort(answers.begin(), answers.end(),
                     [](const HomeworkAnswer& x, const HomeworkAnswer& y) { return x.answeredAt < y.answeredAt; });
    HomeworkProgress progress;
    progress.answers = int(answers.size());
    progress.entries = int(list.entries.size());
    bool done = false;
    if (a.target.kind == AssignmentTarget::EveryEntry) {
        QHash<QString, int> right;
        for (const HomeworkAnswer& answer : std::as_const(answers))
            if (answer.correct)
                ++right[answer.entry];
        for (const QString& entry : list.entries)
            progress.entriesDone += right.value(entry) >= a.target.count ? 1 : 0;
        done = list.known && progress.entriesDone == progress.entries;
    } else {
        progress.roundsDone = roundsReached(a, list.roundSize, answers);
        done = list.known && progress.roundsDone >= a.target.count;
    }
    progress.state = done                   ? HomeworkState::Done
                     : progress.answers > 0 ? HomeworkState::UnderWay
                                            : HomeworkState::NotStarted;
    return progress;
}

QString progressText(const Assignment& a, const HomeworkProgress& progress) {
    if (a.target.kind == AssignmentTarget::EveryEntry)
        return tr("%1/%2 項").arg(progress.entriesDone).arg(progress.entries);
    return tr("%1/%2 回").arg(std::min(progress.roundsDone, a.target.count)).arg(a.target.count);
}

} // namespace results
