#include "record/recordschema.h"

#include "sqlite/sqlite.h"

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

// Version 4: the code games' typed code and the kind of a wrong one (record/mistake.h); answers recorded
// before have neither.
constexpr const char* Version4 = R"sql(
ALTER TABLE answer ADD COLUMN typed TEXT NOT NULL DEFAULT '';
ALTER TABLE answer ADD COLUMN mistake TEXT NOT NULL DEFAULT '';
)sql";

// Each version's step from the one before, in order: Steps[n] brings a record of version n to n + 1.
constexpr const char* Steps[] = {Version1, Version2, Version3, Version4};
// A step added without raising SchemaVersion would never run, and the reverse would read past the
// array.
static_assert(std::size(Steps) == SchemaVersion, "one step per schema version");

// The first column of sql's first row as a number (0 for no row).
Status pragmaInt(sqlite3* db, const char* sql, int* value) {
    Status status;
    const Sqlite::Statement statement = Sqlite::prepare(db, sql, &status);
    if (!statement)
        return status;
    const int step = sqlite3_step(statement.get());
    *value = step == SQLITE_ROW ? sqlite3_column_int(statement.get(), 0) : 0;
    return Sqlite::statusOf(step, QString(), db);
}

} // namespace

Status execSql(sqlite3* db, const char* sql) {
    char* message = nullptr;
    const int rc = sqlite3_exec(db, sql, nullptr, nullptr, &message);
    Status status = Sqlite::statusOf(rc, QString(), db);
    if (message && !status.isOk())
        status = Status::error(status.code(), QString(), QString::fromUtf8(message));
    sqlite3_free(message);
    return status;
}

SchemaState inspect(sqlite3* db, Status* status) {
    int applicationId = 0;
    int version = 0;
    int tables = 0;
    Status read = pragmaInt(db, "PRAGMA application_id", &applicationId);
    if (read.isOk())
        read = pragmaInt(db, "PRAGMA user_version", &version);
    if (read.isOk())
        read = pragmaInt(db, "SELECT count(*) FROM sqlite_schema", &tables);
    if (status)
        *status = read;
    if (!read.isOk())
        return SchemaState::Foreign;
    if (applicationId == 0 && version == 0 && tables == 0)
        return SchemaState::Empty;
    if (applicationId != ApplicationId || version <= 0)
        return SchemaState::Foreign;
    if (version > SchemaVersion)
        return SchemaState::Newer;
    return version == SchemaVersion ? SchemaState::Current : SchemaState::Older;
}

Status createOrUpgrade(sqlite3* db) {
    Status status;
    const SchemaState state = inspect(db, &status);
    if (state == SchemaState::Current)
        return status;
    if (state != SchemaState::Empty && state != SchemaState::Older)
        return status.isOk() ? Status::corrupt(QString(), QStringLiteral("not a learning record of this version"))
                             : status;
    TAMO_RETURN_IF_ERROR(execSql(db, "BEGIN IMMEDIATE"));
    // Looked at again under the write lock: another launcher of the pupil (at another computer, with the
    // record in a shared home folder) may have made or upgraded the record while this one waited for it.
    const SchemaState locked = inspect(db, &status);
    if (status.isOk() && locked == SchemaState::Current) {
        execSql(db, "ROLLBACK");
        return status;
    }
    if (status.isOk() && locked != SchemaState::Empty && locked != SchemaState::Older)
        status = Status::corrupt(QString(), QStringLiteral("not a learning record of this version"));
    // Each version's step from the one before; an empty file takes them all.
    int version = 0;
    if (status.isOk() && locked == SchemaState::Older)
        status = pragmaInt(db, "PRAGMA user_version", &version);
    for (int step = version; status.isOk() && step < SchemaVersion; ++step)
        status = execSql(db, Steps[step]);
    if (status.isOk()) {
        const QByteArray stamp = QStringLiteral("PRAGMA application_id = %1; PRAGMA user_version = %2;")
                                     .arg(ApplicationId)
                                     .arg(SchemaVersion)
                                     .toUtf8();
        status = execSql(db, stamp.constData());
    }
    if (status.isOk())
        status = execSql(db, "COMMIT");
    if (!status.isOk())
        execSql(db, "ROLLBACK");
    return status;
}

} // namespace record
