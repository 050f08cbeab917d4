#include "results/outbox.h"

#include "record/answerfields.h"
#include "record/recordschema.h"

#include <QDateTime>
#include <QFile>
#include <QSysInfo>
#include <QTimeZone>

#include <pwd.h>
#include <sqlite3.h>
#include <unistd.h>

namespace results {
namespace {

QString text(sqlite3_stmt* statement, int column) {
    const auto* bytes = reinterpret_cast<const char*>(sqlite3_column_text(statement, column));
    return bytes ? QString::fromUtf8(bytes, sqlite3_column_bytes(statement, column)) : QString();
}

QString loginName() {
    if (const passwd* entry = ::getpwuid(::geteuid()))
        return QString::fromLocal8Bit(entry->pw_name);
    return qEnvironmentVariable("USER");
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

bool Outbox::fail(const QString& error) {
    m_error = error;
    return false;
}

bool Outbox::open(const QString& path) {
    close();
    if (!QFile::exists(path))
        return fail(QStringLiteral("%1: no record yet").arg(path));
    const QByteArray name = QFile::encodeName(path);
    if (sqlite3_open_v2(name.constData(), &m_db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX, nullptr) != SQLITE_OK) {
        const QString error = m_db ? QString::fromUtf8(sqlite3_errmsg(m_db)) : QStringLiteral("out of memory");
        close();
        return fail(QStringLiteral("%1: %2").arg(path, error));
    }
    // The launcher writes answers into the same file: wait a moment for its short transactions.
    sqlite3_busy_timeout(m_db, 1000);
    // Clearing the outbox need not reach the disk at once: in a record kept with a write-ahead log (where
    // this is safe for the file), a clearing lost to a power cut only sends those answers once more,
    // which the server ignores.
    sqlite3_stmt* mode = nullptr;
    const bool wal = sqlite3_prepare_v2(m_db, "PRAGMA journal_mode", -1, &mode, nullptr) == SQLITE_OK &&
                     sqlite3_step(mode) == SQLITE_ROW &&
                     text(mode, 0).compare(QLatin1String("wal"), Qt::CaseInsensitive) == 0;
    sqlite3_finalize(mode);
    if (wal)
        sqlite3_exec(m_db, "PRAGMA synchronous = NORMAL", nullptr, nullptr, nullptr);
    QString error;
    if (record::inspect(m_db, &error) != record::SchemaState::Current) {
        close();
        return fail(QStringLiteral("%1: not a learning record of this version %2").arg(path, error).trimmed());
    }
    m_account = loginName();
    m_name.clear();
    sqlite3_stmt* statement = nullptr;
    if (sqlite3_prepare_v2(m_db, "SELECT key, value FROM meta WHERE key IN ('account', 'name')", -1, &statement,
                           nullptr) == SQLITE_OK) {
        while (sqlite3_step(statement) == SQLITE_ROW) {
            const QString value = text(statement, 1);
            if (value.isEmpty())
                continue;
            if (text(statement, 0) == QLatin1String("account"))
                m_account = value;
            else
                m_name = value;
        }
    }
    sqlite3_finalize(statement);
    return true;
}

bool Outbox::take(int limit, QList<OutgoingAnswer>* answers) {
    answers->clear();
    if (!m_db)
        return fail(QStringLiteral("no record open"));
    const QByteArray select = "SELECT a.id, " + record::answerColumns("a.") +
                              " FROM outbox o JOIN answer a ON a.id = o.answer ORDER BY o.answer LIMIT ?";
    sqlite3_stmt* statement = nullptr;
    if (sqlite3_prepare_v2(m_db, select.constData(), -1, &statement, nullptr) != SQLITE_OK)
        return fail(QString::fromUtf8(sqlite3_errmsg(m_db)));
    sqlite3_bind_int(statement, 1, limit);
    const QString thisHost = QSysInfo::machineHostName();
    int step;
    while ((step = sqlite3_step(statement)) == SQLITE_ROW) {
        OutgoingAnswer out;
        out.id = sqlite3_column_int64(statement, 0);
        out.answer = record::readAnswer(statement, 1);
        record::Answer& a = out.answer;
        if (a.host.isEmpty())
            a.host = thisHost;
        answers->append(std::move(out));
    }
    if (step != SQLITE_DONE) {
        fail(QString::fromUtf8(sqlite3_errmsg(m_db)));
        sqlite3_finalize(statement);
        answers->clear();
        return false;
    }
    sqlite3_finalize(statement);
    return true;
}

bool Outbox::remove(const QList<qint64>& ids) {
    if (!m_db)
        return fail(QStringLiteral("no record open"));
    if (sqlite3_exec(m_db, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr) != SQLITE_OK)
        return fail(QString::fromUtf8(sqlite3_errmsg(m_db)));
    sqlite3_stmt* statement = nullptr;
    bool ok = sqlite3_prepare_v2(m_db, "DELETE FROM outbox WHERE answer = ?", -1, &statement, nullptr) == SQLITE_OK;
    for (qint64 id : ids) {
        if (!ok)
            break;
        sqlite3_bind_int64(statement, 1, id);
        ok = sqlite3_step(statement) == SQLITE_DONE;
        sqlite3_reset(statement);
    }
    sqlite3_finalize(statement);
    if (ok && sqlite3_exec(m_db, "COMMIT", nullptr, nullptr, nullptr) == SQLITE_OK)
        return true;
    fail(QString::fromUtf8(sqlite3_errmsg(m_db)));
    sqlite3_exec(m_db, "ROLLBACK", nullptr, nullptr, nullptr);
    return false;
}

} // namespace results
