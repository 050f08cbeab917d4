#include "record/learningrecord.h"

#include "record/answerfields.h"
#include "record/recordrecovery.h"
#include "record/recordschema.h"
#include "record/recordstorage.h"
#include "sqlite/sqlite.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <pwd.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>

namespace record {
namespace {

using Sqlite::bindText;
using Sqlite::columnText;

// Renames the record's file and the write-ahead files beside it to target (and target-wal, target-shm).
Status setAsideFiles(const QString& path, const QString& target) {
    if (::rename(QFile::encodeName(path).constData(), QFile::encodeName(target).constData()) != 0)
        return Status::ioError(
            path, QStringLiteral("cannot rename to %1: %2").arg(target, QString::fromLocal8Bit(strerror(errno))));
    for (const char* suffix : {"-wal", "-shm"}) {
        const QString side = path + QLatin1String(suffix);
        if (QFileInfo::exists(side))
            QFile::rename(side, target + QLatin1String(suffix));
    }
    return Status::ok();
}

// A record of this version or an earlier one whose pages read back whole; Corrupt when SQLite finds them
// damaged, another code when the disk fails while reading.
Status quickCheck(sqlite3* db, const QString& path) {
    Status status;
    const Sqlite::Statement check = Sqlite::prepare(db, "PRAGMA quick_check(1)", &status);
    if (!check)
        return status.withContext(path);
    const int rc = sqlite3_step(check.get());
    if (rc != SQLITE_ROW)
        return Sqlite::statusOf(rc, path, db);
    const QString result = columnText(check.get(), 0);
    return result == QLatin1String("ok") ? Status::ok() : Status::corrupt(path, result);
}

} // namespace

struct LearningRecord::Impl {
    Sqlite::Connection db;
    QString path;
    int busyMs = 2000;
    Sqlite::Statement begin, commit, rollback, insertAnswer, insertOutbox, selectSchedule, upsertSchedule, selectMeta,
        upsertMeta;

    ~Impl() { close(); }
    void finalizeAll() {
        for (Sqlite::Statement* s : {&begin, &commit, &rollback, &insertAnswer, &insertOutbox, &selectSchedule,
                                     &upsertSchedule, &selectMeta, &upsertMeta})
            s->reset();
    }
    void close() {
        finalizeAll();
        db.reset();
    }
    Status failure(int rc) const { return Sqlite::statusOf(rc, path, db.get()); }

    // Opens path (which exists) read-write, without making it.
    Status connect() {
        sqlite3* raw = nullptr;
        const int rc = sqlite3_open_v2(QFile::encodeName(path).constData(), &raw, SQLITE_OPEN_READWRITE, nullptr);
        db.reset(raw);
        if (rc != SQLITE_OK) {
            const Status status = failure(rc);
            close();
            return status;
        }
        sqlite3_busy_timeout(db.get(), busyMs);
        sqlite3_extended_result_codes(db.get(), 1);
        return Status::ok();
    }

    Status prepare(Sqlite::Statement& statement, const char* sql) {
        Status status;
        statement = Sqlite::prepare(db.get(), sql, &status, true);
        return status.withContext(path);
    }

    Status prepareAll() {
        TAMO_RETURN_IF_ERROR(prepare(begin, "BEGIN IMMEDIATE"));
        TAMO_RETURN_IF_ERROR(prepare(commit, "COMMIT"));
        TAMO_RETURN_IF_ERROR(prepare(rollback, "ROLLBACK"));
        TAMO_RETURN_IF_ERROR(prepare(insertAnswer, answerInsertSql().constData()));
        TAMO_RETURN_IF_ERROR(prepare(insertOutbox, "INSERT INTO outbox(answer) VALUES(?1)"));
        TAMO_RETURN_IF_ERROR(prepare(selectSchedule, "SELECT reps, ease, interval_days, due, seen, lapses FROM "
                                                     "schedule WHERE package = ?1 AND game = ?2 AND entry = ?3"));
        TAMO_RETURN_IF_ERROR(prepare(upsertSchedule,
                                     "INSERT INTO schedule(package, game, entry, reps, ease, interval_days, "
                                     "due, seen, lapses) VALUES(?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9) "
                                     "ON CONFLICT(package, game, entry) DO UPDATE SET reps = ?4, ease = ?5, "
                                     "interval_days = ?6, due = ?7, seen = ?8, lapses = ?9"));
        TAMO_RETURN_IF_ERROR(prepare(selectMeta, "SELECT value FROM meta WHERE key = ?1"));
        return prepare(upsertMeta, "INSERT OR REPLACE INTO meta(key, value) VALUES(?1, ?2)");
    }

    // Steps a statement that gives no rows (or whose rows are not read); its status.
    Status run(const Sqlite::Statement& s) {
        const int rc = sqlite3_step(s.get());
        sqlite3_reset(s.get());
        return rc == SQLITE_DONE || rc == SQLITE_ROW ? Status::ok() : failure(rc);
    }

    // What the file at path holds, with its pages read back: Current or Older when it is a usable
    // record, else why not. A disk's or a lock's failure comes back as a failed status, with the state
    // unknown (Foreign).
    Status examine(SchemaState* state) {
        Status status;
        *state = inspect(db.get(), &status);
        if (!status.isOk())
            return status.withContext(path);
        if (*state == SchemaState::Current || *state == SchemaState::Older) {
            status = quickCheck(db.get(), path);
            if (status.is(Status::Code::Corrupt))
                *state = SchemaState::Foreign;
        }
        return status;
    }

    Status insertTheAnswer(const Answer& answer);
    Status updateTheSchedule(const Answer& answer);
    Status setUp();
};

Status LearningRecord::Impl::insertTheAnswer(const Answer& answer) {
    bindAnswer(Sqlite::fresh(insertAnswer), answer);
    TAMO_RETURN_IF_ERROR(run(insertAnswer));
    sqlite3_bind_int64(Sqlite::fresh(insertOutbox), 1, sqlite3_last_insert_rowid(db.get()));
    return run(insertOutbox);
}

Status LearningRecord::Impl::updateTheSchedule(const Answer& answer) {
    Schedule before;
    sqlite3_stmt* s = Sqlite::fresh(selectSchedule);
    bindText(s, 1, answer.package);
    sqlite3_bind_int(s, 2, answer.game);
    bindText(s, 3, answer.entry);
    const int rc = sqlite3_step(s);
    if (rc == SQLITE_ROW)
        before = Schedule{sqlite3_column_int(s, 0),   sqlite3_column_double(s, 1), sqlite3_column_double(s, 2),
                          sqlite3_column_int64(s, 3), sqlite3_column_int64(s, 4),  sqlite3_column_int(s, 5)};
    sqlite3_reset(s);
    if (rc != SQLITE_ROW && rc != SQLITE_DONE)
        return failure(rc);
    const qint64 at = answer.answeredAt.toMSecsSinceEpoch();
    const Schedule after = nextSchedule(before, grade(answer.game, answer.correct, answer.seconds, answer.chars), at);
    s = Sqlite::fresh(upsertSchedule);
    bindText(s, 1, answer.package);
    sqlite3_bind_int(s, 2, answer.game);
    bindText(s, 3, answer.entry);
    sqlite3_bind_int(s, 4, after.reps);
    sqlite3_bind_double(s, 5, after.ease);
    sqlite3_bind_double(s, 6, after.intervalDays);
    sqlite3_bind_int64(s, 7, after.due);
    sqlite3_bind_int64(s, 8, after.seen);
    sqlite3_bind_int(s, 9, after.lapses);
    return run(upsertSchedule);
}

// The connection made ready for answers: WAL (a rollback journal on a network file system, see
// recordstorage.h), the tables of this version, the statements.
Status LearningRecord::Impl::setUp() {
    TAMO_RETURN_IF_ERROR(
        execSql(db.get(), (journalPragmas(path) + " PRAGMA foreign_keys=ON;").constData()).withContext(path));
    TAMO_RETURN_IF_ERROR(createOrUpgrade(db.get()).withContext(path));
    return prepareAll();
}

LearningRecord::LearningRecord() : d(std::make_unique<Impl>()) {}
LearningRecord::~LearningRecord() = default;

bool LearningRecord::isOpen() const {
    return d->db != nullptr;
}

QString LearningRecord::path() const {
    return d->path;
}

void LearningRecord::setBusyTimeout(int ms) {
    d->busyMs = ms;
    if (d->db)
        sqlite3_busy_timeout(d->db.get(), ms);
}

LearningRecord::OpenResult LearningRecord::open(const QString& path, const QDateTime& now) {
    OpenResult result;
    d->close();
    d->path = path;
    const QString folder = QFileInfo(path).absolutePath();
    if (!QDir().mkpath(folder)) {
        result.status = Status::ioError(path, QStringLiteral("cannot make the folder %1").arg(folder));
        return result;
    }
    // The pupil's own answers: for the pupil's eyes (and the teacher's, through the pupil's account) only.
    ::chmod(QFile::encodeName(folder).constData(), 0700);

    bool damaged = false;
    if (QFileInfo::exists(path)) {
        SchemaState state = SchemaState::Foreign;
        Status status = d->connect();
        if (status.isOk())
            status = d->examine(&state);
        if (!status.isOk() && !status.is(Status::Code::Corrupt)) {
            // The disk or a lock, not the file: the record stays as it is, to be used again later.
            d->close();
            result.status = status;
            return result;
        }
        damaged = status.is(Status::Code::Corrupt) && state != SchemaState::Newer;
        if (state != SchemaState::Current && state != SchemaState::Older && state != SchemaState::Empty) {
            d->close();
            result.newer = state == SchemaState::Newer;
            result.reason = !status.isOk() ? status
                            : result.newer ? Status(Status::error(Status::Code::Unsupported, path,
                                                                  QStringLiteral("a record of a newer version")))
                                           : Status::corrupt(path, QStringLiteral("not a learning record"));
            const QString target = path + (result.newer ? QLatin1String(".newer-") : QLatin1String(".broken-")) +
                                   now.toString(QStringLiteral("yyyyMMdd-hhmmss"));
            result.status = setAsideFiles(path, target);
            if (!result.status.isOk())
                return result;
            result.setAside = target;
        }
    }
    if (!d->db) {
        // Made here with the pupil-only mode; SQLite gives its -wal and -shm files the same.
        const int fd = ::open(QFile::encodeName(path).constData(), O_WRONLY | O_CREAT | O_CLOEXEC, 0600);
        if (fd < 0) {
            const int error = errno;
            result.status =
                Status::error(error == ENOSPC || error == EDQUOT ? Status::Code::NoSpace : Status::Code::IoError, path,
                              QString::fromLocal8Bit(strerror(error)));
            return result;
        }
        ::close(fd);
        result.status = d->connect();
        if (!result.status.isOk())
            return result;
    }
    ::chmod(QFile::encodeName(path).constData(), 0600);

    result.status = d->setUp();
    if (result.status.is(Status::Code::InvalidInput) && result.setAside.isEmpty()) {
        // A record of this version whose tables are not what the version makes (one missing, say):
        // its schema is damaged. Set aside like a damaged file, and what can be read taken over.
        d->close();
        const QString target = path + QLatin1String(".broken-") + now.toString(QStringLiteral("yyyyMMdd-hhmmss"));
        const Status reason = Status::corrupt(path, result.status.detail());
        result.status = setAsideFiles(path, target);
        if (!result.status.isOk())
            return result;
        OpenResult fresh = open(path, now);
        fresh.setAside = target;
        fresh.reason = reason;
        if (fresh.status.isOk())
            fresh.recovered = recoverInto(d->db.get(), target);
        return fresh;
    }
    if (!result.status.isOk()) {
        d->close();
        return result;
    }
    if (damaged)
        result.recovered = recoverInto(d->db.get(), result.setAside);
    // The stamps below wait for no other program's lock: a record held elsewhere opens at once, its
    // answers waiting (recorder.h), and the stamps are made at a later open.
    sqlite3_busy_timeout(d->db.get(), std::min(d->busyMs, 100));
    if (meta(QStringLiteral("created")).isEmpty())
        setMeta(QStringLiteral("created"), now.toString(Qt::ISODate));
    if (meta(QStringLiteral("account")) != systemAccount())
        setMeta(QStringLiteral("account"), systemAccount());
    const QString name = systemFullName();
    if (!name.isEmpty() && meta(QStringLiteral("name")) != name)
        setMeta(QStringLiteral("name"), name);
    sqlite3_busy_timeout(d->db.get(), d->busyMs);
    return result;
}

Status LearningRecord::add(const Answer& answer) {
    if (!d->db)
        return Status::ioError(d->path, QStringLiteral("the record is not open"));
    TAMO_RETURN_IF_ERROR(d->run(d->begin));
    Status status = d->insertTheAnswer(answer);
    if (status.isOk())
        status = d->updateTheSchedule(answer);
    if (status.isOk())
        status = d->run(d->commit);
    if (!status.isOk() && !sqlite3_get_autocommit(d->db.get()))
        d->run(d->rollback);
    return status;
}

Status LearningRecord::close() {
    if (!d->db)
        return Status::ok();
    d->finalizeAll();
    // Every reader of the file alone (a copy of it, a report) then sees every answer.
    Status status = execSql(d->db.get(), "PRAGMA wal_checkpoint(TRUNCATE)").withContext(d->path);
    const int rc = Sqlite::close(d->db);
    if (rc != SQLITE_OK && status.isOk())
        status = d->failure(rc);
    d->db.reset();
    return status;
}

QHash<QString, Schedule> LearningRecord::schedules(const QString& package, int game) {
    QHash<QString, Schedule> out;
    if (!d->db)
        return out;
    const Sqlite::Statement s = Sqlite::prepare(d->db.get(), "SELECT entry, reps, ease, interval_days, due, seen, "
                                                             "lapses FROM schedule WHERE package = ?1 AND game = ?2");
    if (!s)
        return out;
    bindText(s.get(), 1, package);
    sqlite3_bind_int(s.get(), 2, game);
    while (sqlite3_step(s.get()) == SQLITE_ROW)
        out.insert(columnText(s.get(), 0), Schedule{sqlite3_column_int(s.get(), 1), sqlite3_column_double(s.get(), 2),
                                                    sqlite3_column_double(s.get(), 3), sqlite3_column_int64(s.get(), 4),
                                                    sqlite3_column_int64(s.get(), 5), sqlite3_column_int(s.get(), 6)});
    return out;
}

QHash<QString, qint64> LearningRecord::answerCounts(const QString& package, int game) {
    QHash<QString, qint64> out;
    if (!d->db)
        return out;
    const Sqlite::Statement s = Sqlite::prepare(
        d->db.get(), "SELECT entry, count(*) FROM answer WHERE package = ?1 AND game = ?2 GROUP BY entry");
    if (!s)
        return out;
    bindText(s.get(), 1, package);
    sqlite3_bind_int(s.get(), 2, game);
    while (sqlite3_step(s.get()) == SQLITE_ROW)
        out.insert(columnText(s.get(), 0), sqlite3_column_int64(s.get(), 1));
    return out;
}

QHash<QString, QList<RecentAnswer>> LearningRecord::recentAnswers(const QString& package, int game,
                                                                  const QStringList& entries, int perEntry) {
    QHash<QString, QList<RecentAnswer>> out;
    if (!d->db)
        return out;
    // One seek of the entry index per entry: the cost follows the lesson's size, not the record's.
    const Sqlite::Statement s = Sqlite::prepare(d->db.get(), "SELECT correct, seconds, chars, answered_at FROM answer "
                                                             "WHERE package = ?1 AND game = ?2 AND entry = ?3 "
                                                             "ORDER BY answered_at DESC LIMIT ?4");
    if (!s)
        return out;
    for (const QString& entry : entries) {
        sqlite3_reset(s.get());
        bindText(s.get(), 1, package);
        sqlite3_bind_int(s.get(), 2, game);
        bindText(s.get(), 3, entry);
        sqlite3_bind_int(s.get(), 4, perEntry);
        QList<RecentAnswer> answers;
        while (sqlite3_step(s.get()) == SQLITE_ROW)
            answers.append({sqlite3_column_int(s.get(), 0) != 0, sqlite3_column_double(s.get(), 1),
                            sqlite3_column_int(s.get(), 2), sqlite3_column_int64(s.get(), 3)});
        if (!answers.isEmpty())
            out.insert(entry, answers);
    }
    return out;
}

ReviewHistory LearningRecord::reviewHistory(const QString& package, int game) {
    ReviewHistory out;
    if (!d->db)
        return out;
    const Sqlite::Statement missed = Sqlite::prepare(
        d->db.get(), "SELECT entry, answered_at FROM answer WHERE package = ?1 AND game = ?2 AND correct = 0");
    if (missed) {
        bindText(missed.get(), 1, package);
        sqlite3_bind_int(missed.get(), 2, game);
        while (sqlite3_step(missed.get()) == SQLITE_ROW)
            out.missedAt[columnText(missed.get(), 0)] << sqlite3_column_int64(missed.get(), 1);
    }
    // Answers recorded before the typed code was kept have none, and say nothing of the keys.
    const Sqlite::Statement keys =
        Sqlite::prepare(d->db.get(), "SELECT correct, typed, mistake FROM answer "
                                     "WHERE package = ?1 AND game IN (2, 3) AND typed <> ''");
    if (keys) {
        bindText(keys.get(), 1, package);
        while (sqlite3_step(keys.get()) == SQLITE_ROW)
            out.keys.add(sqlite3_column_int(keys.get(), 0) != 0, columnText(keys.get(), 1), columnText(keys.get(), 2));
    }
    return out;
}

bool LearningRecord::hasReview(const QString& package, int game) {
    if (!d->db)
        return false;
    // The first wrong answer of the game ends the search (the entry index has package and game first).
    const Sqlite::Statement s = Sqlite::prepare(
        d->db.get(), "SELECT EXISTS(SELECT 1 FROM answer WHERE package = ?1 AND game = ?2 AND correct = 0) OR "
                     "EXISTS(SELECT 1 FROM answer WHERE package = ?1 AND game IN (2, 3) AND correct = 0 AND "
                     "mistake LIKE 'key:%')");
    if (!s)
        return false;
    bindText(s.get(), 1, package);
    sqlite3_bind_int(s.get(), 2, game);
    return sqlite3_step(s.get()) == SQLITE_ROW && sqlite3_column_int(s.get(), 0) != 0;
}

QString LearningRecord::meta(const QString& key) {
    if (!d->db)
        return {};
    sqlite3_stmt* s = Sqlite::fresh(d->selectMeta);
    bindText(s, 1, key);
    const QString value = sqlite3_step(s) == SQLITE_ROW ? columnText(s, 0) : QString();
    sqlite3_reset(s);
    return value;
}

bool LearningRecord::setMeta(const QString& key, const QString& value) {
    if (!d->db)
        return false;
    sqlite3_stmt* s = Sqlite::fresh(d->upsertMeta);
    bindText(s, 1, key);
    bindText(s, 2, value);
    return d->run(d->upsertMeta).isOk();
}

QString LearningRecord::systemAccount() {
    if (const passwd* pw = ::getpwuid(::geteuid()); pw && pw->pw_name)
        return QString::fromLocal8Bit(pw->pw_name);
    return qEnvironmentVariable("USER");
}

QString LearningRecord::systemFullName() {
    if (const passwd* pw = ::getpwuid(::geteuid()); pw && pw->pw_gecos)
        return QString::fromLocal8Bit(pw->pw_gecos).section(QLatin1Char(','), 0, 0).trimmed();
    return {};
}

} // namespace record
