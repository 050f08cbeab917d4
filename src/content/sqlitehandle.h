#pragma once
// Owning handles of SQLite objects: a statement finalizes itself and a connection closes itself
// when its handle goes, on every path. Sqlite::close closes a connection where its result
// matters (it fails while statements of the connection are still open).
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
} // namespace Sqlite
