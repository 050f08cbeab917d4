#include "results/outbox.h"

#include "record/answerfields.h"
#include "record/recordschema.h"
#include "sqlite/sqlite.h"

#include <QFile>
#include <QSysInfo>

#include <algorithm>
#include <memory>
#include <pwd.h>
#include <sqlite3.h>
#include <unistd.h>

namespace results {
namespace {

QString loginName() {
    if (const passwd* entry = ::getpwuid(::geteuid()))
        return QString::fromLocal8Bit(entry->pw_name);
    return qEnvironmentVariable("USER");
}

// Opens path with flags; the failure in SQLite's words.
Status openFile(const QString& path, int flags, sqlite3** db) {
    if (!QFile::exists(path))
        return Status::notFound(path, QStringLiteral("no record yet"));
    if (sqlite3_open_v2(QFile::encodeName(path).constData(), db, flags | SQLITE_OPEN_NOMUTEX, nullptr) == SQLITE_OK)
        return Status::ok();
    const QString error = *db ? QString::fromUtf8(sqlite3_errmsg(*db)) : QStringLiteral("out of memory");
    sqlite3_close_v2(*db);
    *db = nullptr;
    return Status::ioError(path, error);
}

} // namespace

Outbox::~Outbox() {
    close();
}

void Outbox::close() {
    if (m_db) {
        sqlite3_close_v2(m_db);
        m_db = nullptr;
    }
}

Status Outbox::fail(const QString& detail) const {
    return Status::ioError(m_path, detail);
}

Status Outbox::exec(const char* sql) const {
    if (sqlite3_exec(m_db, sql, nullptr, nullptr, nullptr) == SQLITE_OK)
        return Status::ok();
    return fail(QString::fromUtf8(sqlite3_errmsg(m_db)));
}

Status Outbox::open(const QString& path) {
    close();
    m_path = path;
    TAMO_RETURN_IF_ERROR(openFile(path, SQLITE_OPEN_READWRITE, &m_db));
    // The launcher writes answers into the same file: wait a moment for its short transactions.
    sqlite3_busy_timeout(m_db, 1000);
    // Clearing the outbox need not reach the disk at once: in a record kept with a write-ahead log (where
    // this is safe for the file), a clearing lost to a power cut only sends those answers once more,
    // which the server ignores.
    sqlite3_stmt* mode = nullptr;
    const bool wal = sqlite3_prepare_v2(m_db, "PRAGMA journal_mode", -1, &mode, nullptr) == SQLITE_OK &&
                     sqlite3_step(mode) == SQLITE_ROW &&
                     Sqlite::columnText(mode, 0).compare(QLatin1String("wal"), Qt::CaseInsensitive) == 0;
    sqlite3_finalize(mode);
    if (wal)
        sqlite3_exec(m_db, "PRAGMA synchronous = NORMAL", nullptr, nullptr, nullptr);
    Status why;
    if (record::inspect(m_db, &why) != record::SchemaState::Current) {
        close();
        return Status::corrupt(path,
                               (QStringLiteral("not a learning record of this version ") + why.detail()).trimmed());
    }
    m_account = loginName();
    m_name.clear();
    const Sqlite::Statement meta =
        Sqlite::prepare(m_db, "SELECT key, value FROM meta WHERE key IN ('account', 'name')");
    while (bool(meta) && sqlite3_step(meta.get()) == SQLITE_ROW) {
        const QString value = Sqlite::columnText(meta.get(), 1);
        if (value.isEmpty())
            continue;
        if (Sqlite::columnText(meta.get(), 0) == QLatin1String("account"))
            m_account = value;
        else
            m_name = value;
    }
    return Status::ok();
}

Status Outbox::take(int limit, QList<OutgoingAnswer>* answers) {
    answers->clear();
    if (!m_db)
        return fail(QStringLiteral("no record open"));
    const QByteArray select = "SELECT a.id, " + record::answerColumns("a.") +
                              " FROM outbox o JOIN answer a ON a.id = o.answer ORDER BY o.answer LIMIT ?";
    const Sqlite::Statement statement = Sqlite::prepare(m_db, select.constData());
    if (!statement)
        return fail(QString::fromUtf8(sqlite3_errmsg(m_db)));
    sqlite3_bind_int(statement.get(), 1, limit);
    const QString thisHost = QSysInfo::machineHostName();
    int step;
    while ((step = sqlite3_step(statement.get())) == SQLITE_ROW) {
        OutgoingAnswer out;
        out.id = sqlite3_column_int64(statement.get(), 0);
        out.answer = record::readAnswer(statement.get(), 1);
        if (out.answer.host.isEmpty())
            out.answer.host = thisHost;
        answers->append(std::move(out));
    }
    if (step != SQLITE_DONE) {
        answers->clear();
        return fail(QString::fromUtf8(sqlite3_errmsg(m_db)));
    }
    return Status::ok();
}

Status Outbox::remove(const QList<qint64>& ids) {
    if (!m_db)
        return fail(QStringLiteral("no record open"));
    TAMO_RETURN_IF_ERROR(exec("BEGIN IMMEDIATE"));
    bool ok = true;
    {
        const Sqlite::Statement outbox = Sqlite::prepare(m_db, "DELETE FROM outbox WHERE answer = ?");
        const Sqlite::Statement refused = Sqlite::prepare(m_db, "DELETE FROM refused WHERE answer = ?");
        ok = bool(outbox) && bool(refused);
        for (qint64 id : ids) {
            for (const Sqlite::Statement* statement : {&outbox, &refused}) {
                if (!ok)
                    break;
                sqlite3_bind_int64(statement->get(), 1, id);
                ok = sqlite3_step(statement->get()) == SQLITE_DONE;
                sqlite3_reset(statement->get());
            }
        }
    }
    if (ok && exec("COMMIT").isOk())
        return Status::ok();
    const Status failed = fail(QString::fromUtf8(sqlite3_errmsg(m_db)));
    exec("ROLLBACK");
    return failed;
}

Status Outbox::refuse(qint64 id, const QByteArray& sqlState, const QString& message, const QDateTime& at) {
    if (!m_db)
        return fail(QStringLiteral("no record open"));
    TAMO_RETURN_IF_ERROR(exec("BEGIN IMMEDIATE"));
    bool ok;
    {
        const Sqlite::Statement keep =
            Sqlite::prepare(m_db, "INSERT INTO refused(answer, sqlstate, message, first_at, last_at, tries) "
                                  "VALUES(?1, ?2, ?3, ?4, ?4, 1) ON CONFLICT(answer) DO UPDATE SET sqlstate = ?2, "
                                  "message = ?3, last_at = ?4, tries = tries + 1");
        const Sqlite::Statement leave = Sqlite::prepare(m_db, "DELETE FROM outbox WHERE answer = ?1");
        ok = bool(keep) && bool(leave);
        if (ok) {
            const QByteArray words = message.toUtf8();
            sqlite3_bind_int64(keep.get(), 1, id);
            sqlite3_bind_text(keep.get(), 2, sqlState.constData(), int(sqlState.size()), SQLITE_TRANSIENT);
            sqlite3_bind_text(keep.get(), 3, words.constData(), int(words.size()), SQLITE_TRANSIENT);
            sqlite3_bind_int64(keep.get(), 4, at.toMSecsSinceEpoch());
            sqlite3_bind_int64(leave.get(), 1, id);
            ok = sqlite3_step(keep.get()) == SQLITE_DONE && sqlite3_step(leave.get()) == SQLITE_DONE;
        }
    }
    if (ok && exec("COMMIT").isOk())
        return Status::ok();
    const Status failed = fail(QString::fromUtf8(sqlite3_errmsg(m_db)));
    exec("ROLLBACK");
    return failed;
}

Status Outbox::offerRefusedAgain(qint64* offered) {
    if (!m_db)
        return fail(QStringLiteral("no record open"));
    TAMO_RETURN_IF_ERROR(exec("INSERT OR IGNORE INTO outbox(answer) SELECT answer FROM refused"));
    if (offered)
        *offered = sqlite3_changes(m_db);
    return Status::ok();
}

qint64 OutboxSummary::refusedAnswers() const {
    qint64 n = 0;
    for (const RefusedAnswers& kind : refused)
        n += kind.answers;
    return n;
}

Status readOutboxSummary(const QString& path, OutboxSummary* summary) {
    *summary = {};
    sqlite3* db = nullptr;
    TAMO_RETURN_IF_ERROR(openFile(path, SQLITE_OPEN_READONLY, &db));
    sqlite3_busy_timeout(db, 1000);
    const std::unique_ptr<sqlite3, decltype(&sqlite3_close_v2)> owner(db, &sqlite3_close_v2);
    Status read;
    const record::SchemaState state = record::inspect(db, &read);
    if (!read.isOk())
        return read.withContext(path);
    if (state != record::SchemaState::Current && state != record::SchemaState::Older)
        return Status::corrupt(path, QStringLiteral("not a learning record of this version"));
    const bool hasRefused = [db] {
        const Sqlite::Statement table =
            Sqlite::prepare(db, "SELECT 1 FROM sqlite_schema WHERE type = 'table' AND name = 'refused'");
        return bool(table) && sqlite3_step(table.get()) == SQLITE_ROW;
    }();
    const Sqlite::Statement waiting =
        Sqlite::prepare(db, hasRefused ? "SELECT count(*) FROM outbox WHERE answer NOT IN (SELECT answer FROM refused)"
                                       : "SELECT count(*) FROM outbox");
    if (!waiting || sqlite3_step(waiting.get()) != SQLITE_ROW)
        return Status::ioError(path, QString::fromUtf8(sqlite3_errmsg(db)));
    summary->waiting = sqlite3_column_int64(waiting.get(), 0);
    if (!hasRefused)
        return Status::ok();
    const Sqlite::Statement kinds =
        Sqlite::prepare(db, "SELECT sqlstate, message, count(*), min(first_at), max(last_at) FROM refused "
                            "GROUP BY sqlstate, message ORDER BY count(*) DESC, sqlstate, message");
    int step = SQLITE_ERROR;
    while (bool(kinds) && (step = sqlite3_step(kinds.get())) == SQLITE_ROW)
        summary->refused.append({Sqlite::columnText(kinds.get(), 0).toLatin1(), Sqlite::columnText(kinds.get(), 1),
                                 sqlite3_column_int64(kinds.get(), 2),
                                 QDateTime::fromMSecsSinceEpoch(sqlite3_column_int64(kinds.get(), 3)),
                                 QDateTime::fromMSecsSinceEpoch(sqlite3_column_int64(kinds.get(), 4))});
    if (step != SQLITE_DONE)
        return Status::ioError(path, QString::fromUtf8(sqlite3_errmsg(db)));
    return Status::ok();
}

} // namespace results
