#include "desk/deskpath.h"

#include "content/gameformat.h"
#include "content/textfile.h"
#include "desk/deskdata.h"
#include "results/pgconnection.h"
#include "results/placement.h"
#include "services/contentroot.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

namespace desk {
namespace {

QString tr(const char* text) {
    return QCoreApplication::translate("desk", text);
}

} // namespace

PackagePath readPackagePath(const QString& packageFolder) {
    PackagePath out;
    if (packageFolder.isEmpty() || !QFileInfo(packageFolder).isDir())
        return out;
    QString folder = QDir::cleanPath(packageFolder);
    if (!folder.endsWith(QLatin1Char('/')))
        folder += QLatin1Char('/');
    const QString root = ContentRoot::of(folder);
    const content::LessonPath path = content::readLessonPath(root);
    for (const int game : {2, 3}) {
        const QList<content::Lesson> ofGame = path.ofGame(game);
        if (ofGame.isEmpty())
            continue;
        QStringList entries;
        for (const content::Entry& e :
             content::questionEntries(content::linesOf(content::readTextFile(root + content::listPath(game)).text)))
            entries << e.text;
        const QList<content::Lesson> lessons = record::lessonsOf(entries, ofGame);
        if (!lessons.isEmpty())
            out.lessons.insert(game, lessons);
    }
    return out;
}

PupilLesson pupilLesson(const QList<content::Lesson>& lessons, const RecentByEntry& recent,
                        const record::PathPlacement& placement, const std::optional<record::TeacherMove>& move,
                        qint64 taken) {
    // At most the lesson's number of answers per entry, as the launcher reads them.
    const auto answersOf = [&](const content::Lesson& lesson) {
        RecentByEntry answers;
        for (const QString& e : lesson.entries)
            if (const auto it = recent.constFind(e); it != recent.cend())
                answers.insert(e, it->mid(0, lesson.answers));
        return answers;
    };
    bool changed = false;
    const record::PathPlacement now = record::withTeacherMove(placement, move, taken, lessons, answersOf, &changed);
    const record::PathProgress progress = record::pathProgress(lessons, answersOf, now);
    PupilLesson out;
    out.lesson = progress.practised;
    out.reached = progress.reached;
    out.by = now.by;
    if (move && record::moveIndex(lessons, *move) >= 0) {
        out.moved = true;
        out.move = *move;
    }
    return out;
}

ClassPath classPathOf(const PackagePath& path, const ClassData& data) {
    ClassPath out;
    out.path = path;
    for (const record::PupilReport& p : data.report.pupils) {
        const QHash<int, RecentByEntry> recent = data.pupilRecent.value(p.account);
        const QList<record::TeacherMove> moves = data.pupilMoves.value(p.account);
        const QHash<int, record::PathPlacement> placements = data.pupilPlacements.value(p.account);
        const QHash<int, qint64> taken = data.pupilMovesTaken.value(p.account);
        for (auto g = path.lessons.cbegin(); g != path.lessons.cend(); ++g)
            out.pupils[p.account].insert(g.key(),
                                         pupilLesson(g.value(), recent.value(g.key()), placements.value(g.key()),
                                                     record::teacherMoveOf(moves, g.key()), taken.value(g.key())));
    }
    return out;
}

QList<int> lessonSpread(const ClassPath& path, int game) {
    const qsizetype lessons = path.path.lessons.value(game).size();
    QList<int> counts(lessons + 1, 0);
    if (lessons == 0)
        return {};
    for (const QMap<int, PupilLesson>& games : path.pupils)
        if (const auto it = games.constFind(game); it != games.cend())
            ++counts[std::clamp<qsizetype>(it->lesson, 0, lessons)];
    return counts;
}

QString lessonName(const QList<content::Lesson>& lessons, int lesson) {
    if (lesson >= 0 && lesson < lessons.size())
        return lessons.at(lesson).name;
    return tr("全部完成");
}

Status readServerPath(const QString& conninfo, ClassData* data, std::chrono::milliseconds timeout) {
    results::PgConnection server;
    TAMO_RETURN_IF_ERROR(server.open(conninfo, std::min(timeout, std::chrono::milliseconds(10000))));
    results::PgRows rows;
    TAMO_RETURN_IF_ERROR(server.exec(R"sql(
SELECT account, game, entry, correct, seconds, chars, (extract(epoch FROM answered_at) * 1000)::bigint
FROM (SELECT account, game, entry, correct, seconds, chars, answered_at,
             row_number() OVER (PARTITION BY account, game, entry ORDER BY answered_at DESC) AS latest
      FROM tamo.class_answer WHERE class = $1 AND game IN (2, 3)) a
WHERE latest <= $2
ORDER BY account, game, entry, answered_at DESC
)sql",
                                     {data->className.toUtf8(), QByteArray::number(RecentPerEntry)}, timeout, &rows));
    data->pupilRecent.clear();
    for (const QList<QByteArray>& r : std::as_const(rows.rows))
        data->pupilRecent[QString::fromUtf8(r[0])][r[1].toInt()][QString::fromUtf8(r[2])].append(
            {r[3] == "t", r[4].toDouble(), r[5].toInt(), r[6].toLongLong()});
    QHash<QString, QList<record::TeacherMove>> moves;
    const Status placed = results::readClassPlacements(server, data->className, timeout, &moves);
    // A server without the step of placements has none to give.
    if (!placed && server.sqlState() != "42P01")
        return placed;
    data->pupilMoves = moves;
    return Status::ok();
}

} // namespace desk
