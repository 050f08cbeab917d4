#include "results/assignment.h"

#include "content/games.h"
#include "content/namedlists.h"
#include "record/recordmerge.h"
#include "results/pgconnection.h"

#include <QCoreApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QStringList>

namespace results {
namespace {

QString tr(const char* text) {
    return QCoreApplication::translate("results::Assignment", text);
}

// Rows of tamo.my_assignment and tamo.assignment in this column order.
constexpr const char* Columns =
    "id, class, game, list, starts_on::text, ends_on::text, target_kind, target_count, target_accuracy";

Assignment fromRow(const QList<QByteArray>& row) {
    Assignment a;
    a.id = row[0].toLongLong();
    a.className = QString::fromUtf8(row[1]);
    a.game = row[2].toInt();
    a.list = QString::fromUtf8(row[3]);
    a.from = QDate::fromString(QString::fromLatin1(row[4]), Qt::ISODate);
    a.to = QDate::fromString(QString::fromLatin1(row[5]), Qt::ISODate);
    a.target.kind = row[6] == "rounds" ? AssignmentTarget::Rounds : AssignmentTarget::EveryEntry;
    a.target.count = row[7].toInt();
    a.target.accuracy = row[8].toInt();
    return a;
}

Status openServer(PgConnection& server, const QString& conninfo, std::chrono::milliseconds timeout) {
    if (const Status opened = server.open(conninfo, timeout); !opened)
        return Status::error(Status::Code::Unavailable, tr("成績伺服器"), opened.detail());
    return Status::ok();
}

bool isNumberIn(const QString& text, int low, int high, int* value) {
    bool ok = false;
    *value = text.toInt(&ok);
    return ok && *value >= low && *value <= high;
}

} // namespace

bool parseTarget(const QString& text, AssignmentTarget* target) {
    const QStringList parts = text.trimmed().split(QLatin1Char(':'));
    AssignmentTarget t;
    if (parts.size() == 2 && parts[0] == QLatin1String("entries")) {
        t.kind = AssignmentTarget::EveryEntry;
        if (!isNumberIn(parts[1], 1, 100, &t.count))
            return false;
    } else if ((parts.size() == 2 || parts.size() == 3) && parts[0] == QLatin1String("rounds")) {
        t.kind = AssignmentTarget::Rounds;
        if (!isNumberIn(parts[1], 1, 100, &t.count))
            return false;
        if (parts.size() == 3 && !isNumberIn(QString(parts[2]).remove(QLatin1Char('%')), 0, 100, &t.accuracy))
            return false;
    } else {
        return false;
    }
    *target = t;
    return true;
}

QString targetText(const AssignmentTarget& target) {
    if (target.kind == AssignmentTarget::EveryEntry)
        return QStringLiteral("entries:%1").arg(target.count);
    return QStringLiteral("rounds:%1:%2").arg(target.count).arg(target.accuracy);
}

QString describeTarget(const AssignmentTarget& target) {
    if (target.kind == AssignmentTarget::EveryEntry)
        return tr("每一項答對 %1 次").arg(target.count);
    if (target.accuracy == 0)
        return tr("練習 %1 回").arg(target.count);
    return tr("練習 %1 回，每回答對 %2%").arg(target.count).arg(target.accuracy);
}

Status addAssignment(const QString& conninfo, Assignment* a, std::chrono::milliseconds timeout) {
    const content::GameInfo* game = content::gameInfo(a->game);
    if (!game || (game->material != content::Material::List && game->material != content::Material::Texts))
        return Status::invalid(tr("遊戲 %1").arg(a->game), tr("這個遊戲沒有可以指定的清單"));
    if (!content::isListName(a->list))
        return Status::invalid(a->list, tr("不能當清單的名稱"));
    if (!a->from.isValid() || !a->to.isValid() || a->to < a->from)
        return Status::invalid(tr("日期"), tr("結束的日期在開始之前"));
    if (a->target.count < 1 || a->target.count > 100 || a->target.accuracy < 0 || a->target.accuracy > 100)
        return Status::invalid(tr("目標"), targetText(a->target));
    PgConnection server;
    TAMO_RETURN_IF_ERROR(openServer(server, conninfo, timeout));
    // The owner writes the table; a teacher the view of their classes, which refuses any other class.
    PgRows owner;
    if (const Status ran = server.exec("SELECT has_table_privilege('tamo.assignment', 'INSERT')", {}, timeout, &owner);
        !ran)
        return Status::error(Status::Code::Refused, tr("成績伺服器"), ran.detail());
    const bool writesTable = !owner.rows.isEmpty() && owner.rows[0][0] == "t";
    PgRows known;
    const QByteArray classQuery =
        writesTable ? "SELECT 1 FROM tamo.class WHERE name = $1" : "SELECT 1 WHERE tamo.reads_class($1)";
    if (const Status ran = server.exec(classQuery, {a->className.toUtf8()}, timeout, &known); !ran)
        return Status::error(Status::Code::Refused, tr("成績伺服器"), ran.detail());
    if (known.rows.isEmpty())
        return writesTable ? Status::notFound(a->className, tr("名單裏沒有這一班"))
                           : Status::error(Status::Code::Refused, a->className, tr("你不是這一班的老師"));
    PgRows made;
    const Status ran =
        server.exec(QByteArray("INSERT INTO ") + (writesTable ? "tamo.assignment" : "tamo.class_assignment") +
                        "(class, game, list, starts_on, ends_on, target_kind, target_count, target_accuracy) "
                        "VALUES ($1, $2, $3, $4, $5, $6, $7, $8) RETURNING id",
                    {a->className.toUtf8(), QByteArray::number(a->game), a->list.toUtf8(),
                     a->from.toString(Qt::ISODate).toLatin1(), a->to.toString(Qt::ISODate).toLatin1(),
                     a->target.kind == AssignmentTarget::Rounds ? QByteArray("rounds") : QByteArray("entries"),
                     QByteArray::number(a->target.count), QByteArray::number(a->target.accuracy)},
                    timeout, &made);
    if (!ran) {
        if (server.sqlState() == "44000") // the view's check: a class the teacher does not teach
            return Status::error(Status::Code::Refused, a->className, tr("你不是這一班的老師"));
        if (server.sqlState() == "23503") // a class the roster lacks
            return Status::notFound(a->className, tr("名單裏沒有這一班"));
        return Status::error(Status::Code::Refused, tr("成績伺服器"), ran.detail());
    }
    a->id = made.rows.isEmpty() ? 0 : made.rows[0][0].toLongLong();
    return Status::ok();
}

Status classAssignments(const QString& conninfo, const QString& className, QList<Assignment>* assignments,
                        std::chrono::milliseconds timeout) {
    assignments->clear();
    PgConnection server;
    TAMO_RETURN_IF_ERROR(openServer(server, conninfo, timeout));
    PgRows rows;
    if (const Status read = server.exec(QByteArray("SELECT ") + Columns +
                                            " FROM tamo.class_assignment WHERE class = $1 "
                                            "ORDER BY ends_on DESC, starts_on DESC, id DESC",
                                        {className.toUtf8()}, timeout, &rows);
        !read)
        return Status::error(Status::Code::Refused, tr("成績伺服器"), read.detail());
    for (const QList<QByteArray>& row : std::as_const(rows.rows))
        if (row.size() == 9)
            *assignments << fromRow(row);
    return Status::ok();
}

Status endAssignment(const QString& conninfo, qint64 id, QDate lastDay, std::chrono::milliseconds timeout) {
    PgConnection server;
    TAMO_RETURN_IF_ERROR(openServer(server, conninfo, timeout));
    PgRows rows;
    if (const Status read =
            server.exec("SELECT starts_on::text, ends_on::text FROM tamo.class_assignment WHERE id = $1",
                        {QByteArray::number(id)}, timeout, &rows);
        !read)
        return Status::error(Status::Code::Refused, tr("成績伺服器"), read.detail());
    if (rows.rows.isEmpty())
        return Status::notFound(tr("功課"), tr("這份功課已經不在，或你不能改它"));
    const QDate from = QDate::fromString(QString::fromLatin1(rows.rows[0][0]), Qt::ISODate);
    const QDate to = QDate::fromString(QString::fromLatin1(rows.rows[0][1]), Qt::ISODate);
    if (lastDay < from)
        return Status::invalid(tr("功課"), tr("這份功課還沒開始，不能提早結束；可以刪除"));
    if (lastDay >= to)
        return Status::ok(); // it ends by then anyway
    PgRows changed;
    if (const Status ran =
            server.exec("UPDATE tamo.class_assignment SET ends_on = $2 WHERE id = $1",
                        {QByteArray::number(id), lastDay.toString(Qt::ISODate).toLatin1()}, timeout, &changed);
        !ran)
        return Status::error(Status::Code::Refused, tr("成績伺服器"), ran.detail());
    return changed.affected ? Status::ok() : Status::notFound(tr("功課"), tr("這份功課已經不在，或你不能改它"));
}

Status deleteAssignment(const QString& conninfo, qint64 id, std::chrono::milliseconds timeout) {
    PgConnection server;
    TAMO_RETURN_IF_ERROR(openServer(server, conninfo, timeout));
    PgRows changed;
    if (const Status ran =
            server.exec("DELETE FROM tamo.class_assignment WHERE id = $1", {QByteArray::number(id)}, timeout, &changed);
        !ran)
        return Status::error(Status::Code::Refused, tr("成績伺服器"), ran.detail());
    return changed.affected ? Status::ok() : Status::notFound(tr("功課"), tr("這份功課已經不在，或你不能改它"));
}

Status fetchAssignments(PgConnection& server, std::chrono::milliseconds timeout, QList<Assignment>* assignments,
                        bool* available) {
    assignments->clear();
    *available = false;
    PgRows rows;
    const Status read =
        server.exec(QByteArray("SELECT ") + Columns + " FROM tamo.my_assignment ORDER BY ends_on, id LIMIT 1000", {},
                    timeout, &rows);
    if (!read) {
        // An older server, or a login that reads no pupil's view: nothing to fetch.
        if (server.sqlState() == "42P01" || server.sqlState() == "42501")
            return Status::ok();
        return read;
    }
    *available = true;
    for (const QList<QByteArray>& row : rows.rows)
        if (row.size() == 9)
            *assignments << fromRow(row);
    return Status::ok();
}

QString assignmentsText(const QList<Assignment>& assignments) {
    QJsonArray array;
    for (const Assignment& a : assignments)
        array.append(QJsonObject{{QStringLiteral("id"), double(a.id)},
                                 {QStringLiteral("class"), a.className},
                                 {QStringLiteral("game"), a.game},
                                 {QStringLiteral("list"), a.list},
                                 {QStringLiteral("from"), a.from.toString(Qt::ISODate)},
                                 {QStringLiteral("to"), a.to.toString(Qt::ISODate)},
                                 {QStringLiteral("target"), targetText(a.target)}});
    return QString::fromUtf8(QJsonDocument(array).toJson(QJsonDocument::Compact));
}

QList<Assignment> assignmentsOf(const QString& text) {
    QList<Assignment> assignments;
    const QJsonArray array = QJsonDocument::fromJson(text.toUtf8()).array();
    for (const QJsonValue& value : array) {
        const QJsonObject o = value.toObject();
        Assignment a;
        a.id = qint64(o.value(QStringLiteral("id")).toDouble());
        a.className = o.value(QStringLiteral("class")).toString();
        a.game = o.value(QStringLiteral("game")).toInt();
        a.list = o.value(QStringLiteral("list")).toString();
        a.from = QDate::fromString(o.value(QStringLiteral("from")).toString(), Qt::ISODate);
        a.to = QDate::fromString(o.value(QStringLiteral("to")).toString(), Qt::ISODate);
        if (!parseTarget(o.value(QStringLiteral("target")).toString(), &a.target) || !content::isGame(a.game) ||
            !a.from.isValid() || !a.to.isValid() || a.list.isEmpty())
            continue;
        assignments << a;
    }
    return assignments;
}

QList<Assignment> storedAssignments(const QString& recordPath) {
    return assignmentsOf(record::recordMeta(recordPath, AssignmentsMetaKey));
}

Status storeAssignments(const QString& recordPath, const QList<Assignment>& assignments) {
    const QString text = assignmentsText(assignments);
    if (record::recordMeta(recordPath, AssignmentsMetaKey) == text)
        return Status::ok();
    return record::setRecordMeta(recordPath, AssignmentsMetaKey, text);
}

} // namespace results
