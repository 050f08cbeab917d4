#include "content/sqlitehandle.h"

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
} // namespace Sqlite
