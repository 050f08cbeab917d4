#pragma once
// The one way Tamo uses SQLite: owning handles, prepared statements with Qt text in and out, and SQLite's
// result codes as Status values. The content library (code dictionaries), the learning record and its
// readers all go through it.
//
// A Statement finalizes itself and a Connection closes itself when its handle goes, on every path;
// Sqlite::close closes a connection where its result matters (it fails while statements of the
// connection are still open). Text is bound and read as UTF-8 (bytes copied, so temporaries are safe).
#include "services/status.h"

#include <QString>
#include <memory>

struct sqlite3;
struct sqlite3_stmt;

namespace Sqlite {
struct CloseConnection {
    void operator()(sqlite3* db) const;
};
struct FinalizeStatement {
    void operator()(sqlite3_stmt* statement) const;
};
using Connection = std::unique_ptr<sqlite3, CloseConnection>;
using Statement = std::unique_ptr<sqlite3_stmt, FinalizeStatement>;

// Closes db now and lets go of it; returns SQLite's result (SQLITE_OK for no connection). On
// failure db stays open and held.
int close(Connection& db);

// Prepares sql on db; null (with status set, when given) on failure. persistent: a statement kept for
// many uses.
Statement prepare(sqlite3* db, const char* sql, Status* status = nullptr, bool persistent = false);

// The statement reset and its bindings cleared, for its next use.
sqlite3_stmt* fresh(const Statement& statement);

// Binds text (UTF-8, copied) to parameter index (from 1).
int bindText(sqlite3_stmt* statement, int index, const QString& text);
// The text of a result column (empty for NULL).
QString columnText(sqlite3_stmt* statement, int column);

// Whether SQLite's result code (primary or extended) says the file's content is damaged or is no
// database at all, as opposed to a disk, a lock or memory failing.
bool isCorruption(int rc);

// The Status kind of SQLite's result code: NoSpace for a full disk or quota, Busy for a lock another
// connection holds, Corrupt for a damaged file or no database, IoError for the rest of the disk's
// refusals (read-only, I/O, cannot open, permission), Ok for SQLITE_OK/ROW/DONE.
Status::Code codeOf(int rc);

// rc as a Status with context (a file), in SQLite's words for db's last error (or rc's own words).
Status statusOf(int rc, const QString& context, sqlite3* db = nullptr);
} // namespace Sqlite
