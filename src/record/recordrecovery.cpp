#include "record/recordrecovery.h"

#include "record/answerfields.h"
#include "record/recordschema.h"
#include "record/schedule.h"
#include "sqlite/sqlite.h"

#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QSet>
#include <QString>
#include <QStringList>

#include <functional>
#include <limits>
#include <sqlite3.h>
#include <tuple>

namespace record {
namespace {

// Past a page that cannot be read, keys this far apart are tried, doubling each time, up to this far.
constexpr qint64 FarthestSkip = qint64(1) << 40;

// Reads the rows of sql (its ?1 the lowest key to read, its first column the key, a row id, in key order)
// and gives each to take. Where a row cannot be read, the read starts again further on; once a start
// past the damage reads, the rows between it and the last start that failed are read backwards by
// backSql (?1 below, ?2 above), so that the jump loses none that can be read. False when the table cannot
// be read at all; whole is set false when rows were skipped.
bool readTolerant(sqlite3* db, const char* sql, const char* backSql, const std::function<void(sqlite3_stmt*)>& take,
                  bool* whole) {
    const Sqlite::Statement s = Sqlite::prepare(db, sql);
    const Sqlite::Statement back = Sqlite::prepare(db, backSql);
    if (!s || !back)
        return false;
    qint64 from = 0;      // row ids start at 1
    qint64 failedAt = -1; // the last start that failed, while the damage is being jumped
    bool any = false;
    for (qint64 skip = 1; skip <= FarthestSkip;) {
        sqlite3_stmt* st = Sqlite::fresh(s);
        sqlite3_bind_int64(st, 1, from);
        int rc = sqlite3_step(st);
        if (rc == SQLITE_ROW && failedAt >= 0) {
            sqlite3_stmt* b = Sqlite::fresh(back);
            sqlite3_bind_int64(b, 1, failedAt);
            sqlite3_bind_int64(b, 2, from);
            while (sqlite3_step(b) == SQLITE_ROW)
                take(b);
            failedAt = -1;
        }
        for (; rc == SQLITE_ROW; rc = sqlite3_step(st)) {
            any = true;
            skip = 1;
            from = sqlite3_column_int64(st, 0) + 1;
            take(st);
        }
        if (rc == SQLITE_DONE)
            return true;
        *whole = false;
        failedAt = from;
        from += skip;
        skip *= 2;
    }
    return any;
}

void recoverMeta(sqlite3* from, sqlite3* into) {
    const Sqlite::Statement read = Sqlite::prepare(from, "SELECT key, value FROM meta");
    const Sqlite::Statement write = Sqlite::prepare(into, "INSERT OR IGNORE INTO meta(key, value) VALUES(?1, ?2)");
    if (!read || !write)
        return;
    while (sqlite3_step(read.get()) == SQLITE_ROW) {
        const QString key = Sqlite::columnText(read.get(), 0);
        if (key == QLatin1String("account") || key == QLatin1String("name"))
            continue;
        sqlite3_stmt* w = Sqlite::fresh(write);
        Sqlite::bindText(w, 1, key);
        Sqlite::bindText(w, 2, Sqlite::columnText(read.get(), 1));
        sqlite3_step(w);
    }
}

// The schedule of every entry met, replayed from the record's answers in time order.
void replaySchedules(sqlite3* db) {
    using Key = std::tuple<QString, int, QString>;
    QHash<QString, Schedule> schedules; // by package, game and entry joined with NUL characters
    QList<Key> order;
    const Sqlite::Statement answers = Sqlite::prepare(
        db, "SELECT package, game, entry, correct, seconds, chars, answered_at FROM answer ORDER BY answered_at, id");
    if (!answers)
        return;
    sqlite3_stmt* a = answers.get();
    while (sqlite3_step(a) == SQLITE_ROW) {
        const Key key{Sqlite::columnText(a, 0), sqlite3_column_int(a, 1), Sqlite::columnText(a, 2)};
        const QString joined =
            std::get<0>(key) + QChar(0) + QString::number(std::get<1>(key)) + QChar(0) + std::get<2>(key);
        auto it = schedules.find(joined);
        if (it == schedules.end()) {
            it = schedules.insert(joined, Schedule{});
            order.append(key);
        }
        *it = nextSchedule(*it,
                           grade(std::get<1>(key), sqlite3_column_int(a, 3) != 0, sqlite3_column_double(a, 4),
                                 sqlite3_column_int(a, 5)),
                           sqlite3_column_int64(a, 6));
    }
    const Sqlite::Statement write = Sqlite::prepare(
        db, "INSERT OR REPLACE INTO schedule(package, game, entry, reps, ease, interval_days, due, seen, lapses) "
            "VALUES(?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9)");
    if (!write)
        return;
    for (const Key& key : std::as_const(order)) {
        const Schedule& s =
            schedules[std::get<0>(key) + QChar(0) + QString::number(std::get<1>(key)) + QChar(0) + std::get<2>(key)];
        sqlite3_stmt* w = Sqlite::fresh(write);
        Sqlite::bindText(w, 1, std::get<0>(key));
        sqlite3_bind_int(w, 2, std::get<1>(key));
        Sqlite::bindText(w, 3, std::get<2>(key));
        sqlite3_bind_int(w, 4, s.reps);
        sqlite3_bind_double(w, 5, s.ease);
        sqlite3_bind_double(w, 6, s.intervalDays);
        sqlite3_bind_int64(w, 7, s.due);
        sqlite3_bind_int64(w, 8, s.seen);
        sqlite3_bind_int(w, 9, s.lapses);
        sqlite3_step(w);
    }
}

qint64 recoverAnswers(sqlite3* from, sqlite3* into) {
    // The old outbox first: which of the old answers were still to be sent.
    QSet<qint64> unsent;
    bool outboxWhole = true;
    const bool outboxRead = readTolerant(
        from, "SELECT answer FROM outbox WHERE answer >= ?1 ORDER BY answer",
        "SELECT answer FROM outbox WHERE answer >= ?1 AND answer < ?2 ORDER BY answer DESC",
        [&](sqlite3_stmt* s) { unsent.insert(sqlite3_column_int64(s, 0)); }, &outboxWhole);
    const bool sendAll = !outboxRead || !outboxWhole;

    const QByteArray insertSql = answerInsertSql().replace("INSERT INTO", "INSERT OR IGNORE INTO");
    const Sqlite::Statement insert = Sqlite::prepare(into, insertSql.constData());
    const Sqlite::Statement queue = Sqlite::prepare(into, "INSERT OR IGNORE INTO outbox(answer) VALUES(?1)");
    if (!insert || !queue)
        return -1;
    const QByteArray columns = answerColumns();
    const QByteArray forward = "SELECT id, " + columns + " FROM answer WHERE id >= ?1 ORDER BY id";
    const QByteArray backward = "SELECT id, " + columns + " FROM answer WHERE id >= ?1 AND id < ?2 ORDER BY id DESC";
    qint64 taken = 0;
    bool whole = true;
    const bool read = readTolerant(
        from, forward.constData(), backward.constData(),
        [&](sqlite3_stmt* s) {
            sqlite3_stmt* w = Sqlite::fresh(insert);
            bindAnswer(w, readAnswer(s, 1));
            if (sqlite3_step(w) != SQLITE_DONE || sqlite3_changes(into) != 1)
                return; // a row whose fields were damaged, or an answer already there
            ++taken;
            if (sendAll || unsent.contains(sqlite3_column_int64(s, 0))) {
                sqlite3_bind_int64(Sqlite::fresh(queue), 1, sqlite3_last_insert_rowid(into));
                sqlite3_step(queue.get());
            }
        },
        &whole);
    return read ? taken : -1;
}

qint64 recoverFrom(sqlite3* into, const QString& path) {
    sqlite3* raw = nullptr;
    const int rc = sqlite3_open_v2(QFile::encodeName(path).constData(), &raw, SQLITE_OPEN_READONLY, nullptr);
    Sqlite::Connection from(raw);
    if (rc != SQLITE_OK)
        return -1;
    if (!execSql(into, "BEGIN IMMEDIATE").isOk())
        return -1;
    const qint64 taken = recoverAnswers(from.get(), into);
    if (taken > 0) {
        recoverMeta(from.get(), into);
        replaySchedules(into);
    }
    if (!execSql(into, "COMMIT").isOk()) {
        execSql(into, "ROLLBACK");
        return -1;
    }
    return taken;
}

} // namespace

qint64 recoverInto(sqlite3* into, const QString& path) {
    // Reading makes the write-ahead files a WAL database needs; those made here go again afterwards.
    QStringList made;
    for (const char* suffix : {"-wal", "-shm"})
        if (!QFileInfo::exists(path + QLatin1String(suffix)))
            made << path + QLatin1String(suffix);
    const qint64 taken = recoverFrom(into, path);
    for (const QString& file : std::as_const(made))
        QFile::remove(file);
    return taken;
}

} // namespace record
