#include "record/recordmerge.h"

#include "record/answerfields.h"
#include "record/schedule.h"
#include "sqlite/sqlite.h"

#include <QFile>
#include <set>

#include <sqlite3.h>

#include <memory>
#include <tuple>

namespace record {
namespace {

using Db = Sqlite::Connection;
using Sqlite::Statement;

Status failure(sqlite3* db, const QString& path) {
    return Sqlite::statusOf(sqlite3_errcode(db), path, db);
}

Status connect(const QString& path, std::chrono::milliseconds busyWait, Db* db) {
    if (!QFile::exists(path))
        return Status::notFound(path);
    sqlite3* raw = nullptr;
    const int rc = sqlite3_open_v2(QFile::encodeName(path).constData(), &raw, SQLITE_OPEN_READWRITE, nullptr);
    db->reset(raw);
    if (rc != SQLITE_OK)
        return failure(raw, path);
    sqlite3_busy_timeout(raw, int(busyWait.count()));
    return Status::ok();
}

Statement prepare(sqlite3* db, const char* sql) {
    return Sqlite::prepare(db, sql);
}

bool exec(sqlite3* db, const char* sql) {
    return sqlite3_exec(db, sql, nullptr, nullptr, nullptr) == SQLITE_OK;
}

using Sqlite::bindText;

using EntryKey = std::tuple<QString, int, QString>; // package, game, entry

// Plays entries' schedules again from their answers, oldest first; the statements are prepared once.
class Replay {
public:
    explicit Replay(sqlite3* db)
        : m_answers(prepare(db, "SELECT correct, seconds, chars, answered_at FROM answer "
                                "WHERE package = ?1 AND game = ?2 AND entry = ?3 ORDER BY answered_at, id")),
          m_upsert(prepare(db, "INSERT INTO schedule(package, game, entry, reps, ease, interval_days, due, seen, "
                               "lapses) VALUES(?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9) "
                               "ON CONFLICT(package, game, entry) DO UPDATE SET reps = ?4, ease = ?5, "
                               "interval_days = ?6, due = ?7, seen = ?8, lapses = ?9")) {}

    bool run(const EntryKey& key) {
        if (!m_answers || !m_upsert)
            return false;
        sqlite3_reset(m_answers.get());
        sqlite3_reset(m_upsert.get());
        const auto& [package, game, entry] = key;
        for (sqlite3_stmt* s : {m_answers.get(), m_upsert.get()}) {
            bindText(s, 1, package);
            sqlite3_bind_int(s, 2, game);
            bindText(s, 3, entry);
        }
        sqlite3_stmt* a = m_answers.get();
        Schedule schedule;
        int rc;
        while ((rc = sqlite3_step(a)) == SQLITE_ROW)
            schedule = nextSchedule(
                schedule,
                grade(game, sqlite3_column_int(a, 0) != 0, sqlite3_column_double(a, 1), sqlite3_column_int(a, 2)),
                sqlite3_column_int64(a, 3));
        if (rc != SQLITE_DONE)
            return false;
        sqlite3_stmt* u = m_upsert.get();
        sqlite3_bind_int(u, 4, schedule.reps);
        sqlite3_bind_double(u, 5, schedule.ease);
        sqlite3_bind_double(u, 6, schedule.intervalDays);
        sqlite3_bind_int64(u, 7, schedule.due);
        sqlite3_bind_int64(u, 8, schedule.seen);
        sqlite3_bind_int(u, 9, schedule.lapses);
        return sqlite3_step(u) == SQLITE_DONE;
    }

private:
    Statement m_answers;
    Statement m_upsert;
};

} // namespace

Status mergeAnswers(const QString& path, const QList<Answer>& answers, int* added, std::chrono::milliseconds busyWait) {
    *added = 0;
    if (answers.isEmpty())
        return Status::ok();
    Db db;
    TAMO_RETURN_IF_ERROR(connect(path, busyWait, &db));
    if (!exec(db.get(), "BEGIN IMMEDIATE"))
        return failure(db.get(), path);
    const QByteArray sql = answerInsertSql().replace("INSERT INTO", "INSERT OR IGNORE INTO");
    const Statement insert = prepare(db.get(), sql.constData());
    if (!insert)
        return failure(db.get(), path);
    std::set<EntryKey> touched;
    int count = 0;
    for (const Answer& answer : answers) {
        sqlite3_reset(insert.get());
        bindAnswer(insert.get(), answer);
        if (sqlite3_step(insert.get()) != SQLITE_DONE) {
            const Status status = failure(db.get(), path);
            exec(db.get(), "ROLLBACK");
            return status;
        }
        if (sqlite3_changes(db.get()) > 0) {
            ++count;
            touched.insert({answer.package, answer.game, answer.entry});
        }
    }
    Replay replay(db.get());
    for (const EntryKey& key : touched) {
        if (!replay.run(key)) {
            const Status status = failure(db.get(), path);
            exec(db.get(), "ROLLBACK");
            return status;
        }
    }
    if (!exec(db.get(), "COMMIT")) {
        const Status status = failure(db.get(), path);
        exec(db.get(), "ROLLBACK");
        return status;
    }
    *added = count;
    return Status::ok();
}

QString recordMeta(const QString& path, const QString& key) {
    Db db;
    if (!connect(path, std::chrono::seconds(5), &db).isOk())
        return {};
    const Statement select = prepare(db.get(), "SELECT value FROM meta WHERE key = ?1");
    if (!select)
        return {};
    bindText(select.get(), 1, key);
    if (sqlite3_step(select.get()) != SQLITE_ROW)
        return {};
    return Sqlite::columnText(select.get(), 0);
}

Status setRecordMeta(const QString& path, const QString& key, const QString& value) {
    Db db;
    TAMO_RETURN_IF_ERROR(connect(path, std::chrono::seconds(5), &db));
    const Statement upsert = prepare(db.get(), "INSERT OR REPLACE INTO meta(key, value) VALUES(?1, ?2)");
    if (!upsert)
        return failure(db.get(), path);
    bindText(upsert.get(), 1, key);
    bindText(upsert.get(), 2, value);
    return sqlite3_step(upsert.get()) == SQLITE_DONE ? Status::ok() : failure(db.get(), path);
}

} // namespace record
