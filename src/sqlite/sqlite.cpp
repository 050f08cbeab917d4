#include "sqlite/sqlite.h"

#include <sqlite3.h>

namespace Sqlite {
void CloseConnection::operator()(sqlite3* db) const {
    // A handle that goes without close() cannot report anything: the connection is closed as soon
    // as its last statement is done.
    sqlite3_close_v2(db);
}

void FinalizeStatement::operator()(sqlite3_stmt* statement) const {
    sqlite3_finalize(statement);
}

int close(Connection& db) {
    if (!db)
        return SQLITE_OK;
    const int rc = sqlite3_close(db.get());
    if (rc == SQLITE_OK)
        db.release(); // closed already
    return rc;
}

Statement prepare(sqlite3* db, const char* sql, Status* status, bool persistent) {
    sqlite3_stmt* raw = nullptr;
    const int rc = sqlite3_prepare_v3(db, sql, -1, persistent ? SQLITE_PREPARE_PERSISTENT : 0, &raw, nullptr);
    Statement statement(raw);
    if (rc != SQLITE_OK) {
        if (status)
            *status = statusOf(rc, QString(), db);
        return nullptr;
    }
    return statement;
}

sqlite3_stmt* fresh(const Statement& statement) {
    sqlite3_reset(statement.get());
    sqlite3_clear_bindings(statement.get());
    return statement.get();
}

int bindText(sqlite3_stmt* statement, int index, const QString& text) {
    const QByteArray utf8 = text.toUtf8();
    return sqlite3_bind_text(statement, index, utf8.constData(), int(utf8.size()), SQLITE_TRANSIENT);
}

QString columnText(sqlite3_stmt* statement, int column) {
    const auto* bytes = reinterpret_cast<const char*>(sqlite3_column_text(statement, column));
    return QString::fromUtf8(bytes, sqlite3_column_bytes(statement, column));
}

bool isCorruption(int rc) {
    const int primary = rc & 0xff;
    return primary == SQLITE_CORRUPT || primary == SQLITE_NOTADB || primary == SQLITE_FORMAT;
}

Status::Code codeOf(int rc) {
    switch (rc & 0xff) {
    case SQLITE_OK:
    case SQLITE_ROW:
    case SQLITE_DONE:
        return Status::Code::Ok;
    case SQLITE_FULL:
        return Status::Code::NoSpace;
    case SQLITE_BUSY:
    case SQLITE_LOCKED:
        return Status::Code::Busy;
    case SQLITE_CORRUPT:
    case SQLITE_NOTADB:
    case SQLITE_FORMAT:
        return Status::Code::Corrupt;
    case SQLITE_MISUSE:
    case SQLITE_RANGE:
    case SQLITE_MISMATCH:
    case SQLITE_CONSTRAINT:
    case SQLITE_ERROR:
        return Status::Code::InvalidInput;
    default: // I/O, read-only, cannot open, permission, out of memory, protocol
        return Status::Code::IoError;
    }
}

Status statusOf(int rc, const QString& context, sqlite3* db) {
    const Status::Code code = codeOf(rc);
    if (code == Status::Code::Ok)
        return Status::ok();
    // The connection's message is its last error's; rc's own words when the connection has another.
    const bool fromDb = db && (sqlite3_errcode(db) & 0xff) == (rc & 0xff);
    const char* words = fromDb ? sqlite3_errmsg(db) : sqlite3_errstr(rc);
    return Status::error(code, context, QString::fromUtf8(words));
}
} // namespace Sqlite
