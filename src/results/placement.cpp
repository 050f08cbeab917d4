#include "results/placement.h"

#include "record/recordmerge.h"
#include "results/pgconnection.h"

#include <QCoreApplication>

namespace results {
namespace {

QString tr(const char* text) {
    return QCoreApplication::translate("results::Placement", text);
}

// Rows of the placement views in this column order: the place's time in ms since the epoch.
constexpr const char* Columns = "account, game, lesson, number, (extract(epoch FROM placed_at) * 1000)::bigint";

record::TeacherMove fromRow(const QList<QByteArray>& row) {
    return {row[1].toInt(), QString::fromUtf8(row[2]), row[3].toInt(), row[4].toLongLong()};
}

Status refused(const Status& ran) {
    return Status::error(Status::Code::Refused, tr("成績伺服器"), ran.detail());
}

} // namespace

Status placePupil(const QString& conninfo, const QString& account, int game, const QString& lesson, int number,
                  std::chrono::milliseconds timeout) {
    if (game != 2 && game != 3)
        return Status::invalid(tr("遊戲 %1").arg(game), tr("只有遊戲二和遊戲三有課程"));
    if (lesson.trimmed().isEmpty() || lesson.size() > 80 || number < 1 || number > 1000)
        return Status::invalid(tr("課程"), tr("沒有這一課"));
    PgConnection server;
    if (const Status opened = server.open(conninfo, timeout); !opened)
        return Status::error(Status::Code::Unavailable, tr("成績伺服器"), opened.detail());
    PgRows known;
    if (const Status ran =
            server.exec("SELECT 1 FROM tamo.class_pupil WHERE account = $1", {account.toUtf8()}, timeout, &known);
        !ran)
        return refused(ran);
    if (known.rows.isEmpty())
        return Status::notFound(account, tr("你任教的班別裏沒有這位學生"));
    PgRows placed;
    const Status ran = server.exec(
        "INSERT INTO tamo.class_placement(account, game, lesson, number) VALUES ($1, $2, $3, $4) "
        "ON CONFLICT (account, game) DO UPDATE SET lesson = EXCLUDED.lesson, number = EXCLUDED.number "
        "RETURNING account",
        {account.toUtf8(), QByteArray::number(game), lesson.toUtf8(), QByteArray::number(number)}, timeout, &placed);
    if (!ran)
        return refused(ran);
    return Status::ok();
}

Status unplacePupil(const QString& conninfo, const QString& account, int game, std::chrono::milliseconds timeout) {
    PgConnection server;
    if (const Status opened = server.open(conninfo, timeout); !opened)
        return Status::error(Status::Code::Unavailable, tr("成績伺服器"), opened.detail());
    if (const Status ran = server.exec("DELETE FROM tamo.class_placement WHERE account = $1 AND game = $2",
                                       {account.toUtf8(), QByteArray::number(game)}, timeout);
        !ran)
        return refused(ran);
    return Status::ok();
}

Status readClassPlacements(PgConnection& server, const QString& className, std::chrono::milliseconds timeout,
                           QHash<QString, QList<record::TeacherMove>>* placements) {
    placements->clear();
    PgRows rows;
    TAMO_RETURN_IF_ERROR(server.exec(QByteArray("SELECT ") + Columns +
                                         " FROM tamo.class_placement pl WHERE EXISTS (SELECT FROM tamo.class_pupil p "
                                         "WHERE p.account = pl.account AND p.class = $1) ORDER BY account, game",
                                     {className.toUtf8()}, timeout, &rows));
    for (const QList<QByteArray>& row : std::as_const(rows.rows))
        (*placements)[QString::fromUtf8(row[0])].append(fromRow(row));
    return Status::ok();
}

Status fetchPlacements(PgConnection& server, std::chrono::milliseconds timeout, QList<record::TeacherMove>* moves,
                       bool* available) {
    moves->clear();
    *available = false;
    PgRows rows;
    const Status read =
        server.exec(QByteArray("SELECT ") + Columns + " FROM tamo.my_placement ORDER BY game", {}, timeout, &rows);
    if (!read) {
        // An older server, or a login that reads no pupil's view: nothing to fetch.
        if (server.sqlState() == "42P01" || server.sqlState() == "42501")
            return Status::ok();
        return read;
    }
    *available = true;
    for (const QList<QByteArray>& row : std::as_const(rows.rows))
        if (row.size() == 5)
            *moves << fromRow(row);
    return Status::ok();
}

Status storePlacements(const QString& recordPath, const QList<record::TeacherMove>& moves) {
    const QString text = record::teacherMovesText(moves);
    if (record::recordMeta(recordPath, record::TeacherMovesMeta) == text)
        return Status::ok();
    return record::setRecordMeta(recordPath, record::TeacherMovesMeta, text);
}

} // namespace results
