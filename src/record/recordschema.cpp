#include "record/recordschema.h"

#include <sqlite3.h>

#include <iterator>

namespace record {
namespace {

// Version 1, from an empty database.
constexpr const char* Version1 = R"sql(
CREATE TABLE meta(
    key TEXT PRIMARY KEY,
    value TEXT NOT NULL
) WITHOUT ROWID;
CREATE TABLE answer(
    id INTEGER PRIMARY KEY,
    uid TEXT NOT NULL UNIQUE,
    package TEXT NOT NULL,
    game INTEGER NOT NULL CHECK (game BETWEEN 1 AND 5),
    entry TEXT NOT NULL,
    day TEXT NOT NULL,
    answered_at INTEGER NOT NULL,
    correct INTEGER NOT NULL CHECK (correct IN (0, 1)),
    seconds REAL NOT NULL,
    chars INTEGER NOT NULL,
    wrong TEXT NOT NULL DEFAULT '',
    mode TEXT NOT NULL DEFAULT '',
    hints INTEGER NOT NULL DEFAULT 0,
    host TEXT NOT NULL DEFAULT ''
);
CREATE INDEX answer_entry ON answer(package, game, entry, answered_at);
CREATE INDEX answer_day ON answer(day, game);
CREATE TABLE schedule(
    package TEXT NOT NULL,
    game INTEGER NOT NULL,
    entry TEXT NOT NULL,
    reps INTEGER NOT NULL,
    ease REAL NOT NULL,
    interval_days REAL NOT NULL,
    due INTEGER NOT NULL,
    seen INTEGER NOT NULL,
    lapses INTEGER NOT NULL,
    PRIMARY KEY (package, game, entry)
) WITHOUT ROWID;
CREATE INDEX schedule_due ON schedule(package, game, due);
CREATE TABLE outbox(
    answer INTEGER PRIMARY KEY REFERENCES answer(id) ON DELETE CASCADE
);
)sql";

// Version 2: the practice choice reads a game's schedules whole, by their key, so an index by due date only
// made every answer write one page more.
constexpr const char* Version2 = R"sql(
DROP INDEX IF EXISTS schedule_due;
)sql";

// Version 3: answers the results server refused for their data, kept out of the outbox's way until they
// are offered again (results/outbox.h). Times in ms since the epoch.
constexpr const char* Version3 = R"sql(
CREATE TABLE refused(
    answer INTEGER PRIMARY KEY REFERENCES answer(id) ON DELETE CASCADE,
    sqlstate TEXT NOT NULL,
    message TEXT NOT NULL,
    first_at INTEGER NOT NULL,
    last_at INTEGER NOT NULL,
    tries INTEGER NOT NULL
);
)sql";

// Each version's step from the one before, in order: Steps[n] brings a record of version n to n + 1.
constexpr const char* Steps[] = {Version1, Version2, Version3};
static_assert(std::size(Steps) == SchemaVersion, "one step per schema version");

QString lastError(sqlite3* db) {
    return QString::fromUtf8(sqlite3_errmsg(db));
}

bool pragmaInt(sqlite3* db, const char* sql, int* value, QString* error) {
    sqlite3_stmt* statement = nullptr;
    if (sqlite3_prepare_v2(db, sql, -1, &statement, nullptr) != SQLITE_OK) {
        if (error)
            *error = lastError(db);
        return false;
    }
    const int step = sqlite3_step(statement);
    *value = step == SQLITE_ROW ? sqlite3_column_int(statement, 0) : 0;
    const bool ok = step == SQLITE_ROW || step == SQLITE_DONE;
    if (!ok && error)
        *error = lastError(db);
    sqlite3_finalize(statement);
    return ok;
}

} // namespace

bool execSql(sqlite3* db, const char* sql, QString* error) {
    char* message = nullptr;
    if (sqlite3_exec(db, sql, nullptr, nullptr, &message) == SQLITE_OK)
        return true;
    if (error)
        *error = QString::fromUtf8(message ? message : sqlite3_errmsg(db));
    sqlite3_free(message);
    return false;
}

SchemaState inspect(sqlite3* db, QString* error) {
    int applicationId = 0;
    int version = 0;
    int tables = 0;
    if (!pragmaInt(db, "PRAGMA application_id", &applicationId, error) ||
        !pragmaInt(db, "PRAGMA user_version", &version, error) ||
        !pragmaInt(db, "SELECT count(*) FROM sqlite_schema", &tables, error))
        return SchemaState::Foreign;
    if (applicationId == 0 && version == 0 && tables == 0)
        return SchemaState::Empty;
    if (applicationId != ApplicationId || version <= 0)
        return SchemaState::Foreign;
    if (version > SchemaVersion)
        return SchemaState::Newer;
    return version == SchemaVersion ? SchemaState::Current : SchemaState::Older;
}

bool createOrUpgrade(sqlite3* db, QString* error) {
    const SchemaState state = inspect(db, error);
    if (state == SchemaState::Current)
        return true;
    if (state != SchemaState::Empty && state != SchemaState::Older) {
        if (error && error->isEmpty())
            *error = QStringLiteral("not a learning record of this version");
        return false;
    }
    if (!execSql(db, "BEGIN IMMEDIATE", error))
        return false;
    // Each version's step from the one before; an empty file takes them all.
    int version = 0;
    bool ok = state == SchemaState::Empty || pragmaInt(db, "PRAGMA user_version", &version, error);
    for (int step = version; ok && step < SchemaVersion; ++step)
        ok = execSql(db, Steps[step], error);
    if (ok) {
        const QByteArray stamp = QStringLiteral("PRAGMA application_id = %1; PRAGMA user_version = %2;")
                                     .arg(ApplicationId)
                                     .arg(SchemaVersion)
                                     .toUtf8();
        ok = execSql(db, stamp.constData(), error);
    }
    if (ok)
        return execSql(db, "COMMIT", error);
    execSql(db, "ROLLBACK", nullptr);
    return false;
}

} // namespace record
