#include "record/learningrecord.h"

#include "record/answerfields.h"
#include "record/recordschema.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <pwd.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>

namespace record {
namespace {

// One prepared statement, finalized with its owner.
class Statement {
public:
    Statement() = default;
    ~Statement() { sqlite3_finalize(m_statement); }
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;

    bool prepare(sqlite3* db, const char* sql) {
        sqlite3_finalize(m_statement);
        m_statement = nullptr;
        return sqlite3_prepare_v3(db, sql, -1, SQLITE_PREPARE_PERSISTENT, &m_statement, nullptr) == SQLITE_OK;
    }
    void finalize() {
        sqlite3_finalize(m_statement);
        m_statement = nullptr;
    }
    sqlite3_stmt* get() const { return m_statement; }
    // Resets the statement for its next use.
    sqlite3_stmt* fresh() {
        sqlite3_reset(m_statement);
        sqlite3_clear_bindings(m_statement);
        return m_statement;
    }

private:
    sqlite3_stmt* m_statement = nullptr;
};

void bindText(sqlite3_stmt* s, int i, const QString& text) {
    const QByteArray utf8 = text.toUtf8();
    sqlite3_bind_text(s, i, utf8.constData(), int(utf8.size()), SQLITE_TRANSIENT);
}

QString columnText(sqlite3_stmt* s, int i) {
    return QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(s, i)), sqlite3_column_bytes(s, i));
}

// The first row's first column of sql as text, or an empty text.
QString firstText(sqlite3* db, const char* sql) {
    sqlite3_stmt* s = nullptr;
    QString out;
    if (sqlite3_prepare_v2(db, sql, -1, &s, nullptr) == SQLITE_OK && sqlite3_step(s) == SQLITE_ROW)
        out = columnText(s, 0);
    sqlite3_finalize(s);
    return out;
}

// Renames the record's file and the write-ahead files beside it to target (and target-wal, target-shm).
bool setAsideFiles(const QString& path, const QString& target, QString* error) {
    if (!QFile::rename(path, target)) {
        if (error)
            *error = QStringLiteral("cannot rename %1 to %2").arg(path, target);
        return false;
    }
    for (const char* suffix : {"-wal", "-shm"}) {
        const QString side = path + QLatin1String(suffix);
        if (QFileInfo::exists(side))
            QFile::rename(side, target + QLatin1String(suffix));
    }
    return true;
}

} // namespace

struct LearningRecord::Impl {
    sqlite3* db = nullptr;
    QString path;
    Statement begin, commit, rollback, insertAnswer, insertOutbox, selectSchedule, upsertSchedule, selectMeta,
        upsertMeta;

    ~Impl() { close(); }
    void close() {
        for (Statement* s : {&begin, &commit, &rollback, &insertAnswer, &insertOutbox, &selectSchedule, &upsertSchedule,
                             &selectMeta, &upsertMeta})
            s->finalize();
        sqlite3_close_v2(db);
        db = nullptr;
    }
    QString error() const { return QString::fromUtf8(sqlite3_errmsg(db)); }

    // Opens path (which exists) read-write, without making it.
    bool connect(const QString& p, QString* reason) {
        const int rc = sqlite3_open_v2(QFile::encodeName(p).constData(), &db, SQLITE_OPEN_READWRITE, nullptr);
        if (rc != SQLITE_OK) {
            if (reason)
                *reason = QString::fromUtf8(db ? sqlite3_errmsg(db) : sqlite3_errstr(rc));
            close();
            return false;
        }
        sqlite3_busy_timeout(db, 5000);
        sqlite3_extended_result_codes(db, 1);
        return true;
    }

    bool prepareAll() {
        return begin.prepare(db, "BEGIN IMMEDIATE") && commit.prepare(db, "COMMIT") &&
               rollback.prepare(db, "ROLLBACK") && insertAnswer.prepare(db, answerInsertSql().constData()) &&
               insertOutbox.prepare(db, "INSERT INTO outbox(answer) VALUES(?1)") &&
               selectSchedule.prepare(db, "SELECT reps, ease, interval_days, due, seen, lapses FROM schedule "
                                          "WHERE package = ?1 AND game = ?2 AND entry = ?3") &&
               upsertSchedule.prepare(db, "INSERT INTO schedule(package, game, entry, reps, ease, interval_days, "
                                          "due, seen, lapses) VALUES(?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9) "
                                          "ON CONFLICT(package, game, entry) DO UPDATE SET reps = ?4, ease = ?5, "
                                          "interval_days = ?6, due = ?7, seen = ?8, lapses = ?9") &&
               selectMeta.prepare(db, "SELECT value FROM meta WHERE key = ?1") &&
               upsertMeta.prepare(db, "INSERT OR REPLACE INTO meta(key, value) VALUES(?1, ?2)");
    }

    bool step(Statement& s) {
        const int rc = sqlite3_step(s.get());
        return rc == SQLITE_DONE || rc == SQLITE_ROW;
    }
};

LearningRecord::LearningRecord() : d(std::make_unique<Impl>()) {}
LearningRecord::~LearningRecord() = default;

bool LearningRecord::isOpen() const {
    return d->db != nullptr;
}

QString LearningRecord::path() const {
    return d->path;
}

LearningRecord::OpenResult LearningRecord::open(const QString& path, const QDateTime& now) {
    OpenResult result;
    d->close();
    d->path = path;
    const QString folder = QFileInfo(path).absolutePath();
    if (!QDir().mkpath(folder)) {
        result.reason = QStringLiteral("cannot make the folder %1").arg(folder);
        return result;
    }
    // The pupil's own answers: for the pupil's eyes (and the teacher's, through the pupil's account) only.
    ::chmod(QFile::encodeName(folder).constData(), 0700);

    if (QFileInfo::exists(path)) {
        QString reason;
        SchemaState state = SchemaState::Foreign;
        if (d->connect(path, &reason)) {
            state = inspect(d->db, &reason);
            if (state == SchemaState::Current || state == SchemaState::Older) {
                const QString check = firstText(d->db, "PRAGMA quick_check(1)");
                if (check != QLatin1String("ok")) {
                    state = SchemaState::Foreign;
                    reason = check.isEmpty() ? d->error() : check;
                }
            }
        }
        if (state != SchemaState::Current && state != SchemaState::Older && state != SchemaState::Empty) {
            d->close();
            result.newer = state == SchemaState::Newer;
            if (reason.isEmpty())
                reason = result.newer ? QStringLiteral("a record of a newer version")
                                      : QStringLiteral("not a learning record");
            result.reason = reason;
            const QString target = path + (result.newer ? QLatin1String(".newer-") : QLatin1String(".broken-")) +
                                   now.toString(QStringLiteral("yyyyMMdd-hhmmss"));
            if (!setAsideFiles(path, target, &result.reason))
                return result;
            result.setAside = target;
        }
    }
    if (!d->db) {
        // Made here with the pupil-only mode; SQLite gives its -wal and -shm files the same.
        const int fd = ::open(QFile::encodeName(path).constData(), O_WRONLY | O_CREAT | O_CLOEXEC, 0600);
        if (fd < 0) {
            result.reason = QString::fromLocal8Bit(strerror(errno));
            return result;
        }
        ::close(fd);
        if (!d->connect(path, &result.reason))
            return result;
    }
    ::chmod(QFile::encodeName(path).constData(), 0600);

    QString error;
    if (!execSql(d->db, "PRAGMA journal_mode=WAL; PRAGMA synchronous=NORMAL; PRAGMA foreign_keys=ON;", &error) ||
        !createOrUpgrade(d->db, &error) || !d->prepareAll()) {
        result.reason = error.isEmpty() ? d->error() : error;
        d->close();
        return result;
    }
    if (meta(QStringLiteral("created")).isEmpty())
        setMeta(QStringLiteral("created"), now.toString(Qt::ISODate));
    if (meta(QStringLiteral("account")) != systemAccount())
        setMeta(QStringLiteral("account"), systemAccount());
    const QString name = systemFullName();
    if (!name.isEmpty() && meta(QStringLiteral("name")) != name)
        setMeta(QStringLiteral("name"), name);
    result.ok = true;
    return result;
}

bool LearningRecord::add(const Answer& answer, QString* error) {
    if (!d->db) {
        if (error)
            *error = QStringLiteral("the record is not open");
        return false;
    }
    if (!d->step(d->begin)) {
        if (error)
            *error = d->error();
        sqlite3_reset(d->begin.get());
        return false;
    }
    sqlite3_reset(d->begin.get());
    const qint64 at = answer.answeredAt.toMSecsSinceEpoch();
    bool ok = true;
    {
        bindAnswer(d->insertAnswer.fresh(), answer);
        ok = d->step(d->insertAnswer);
    }
    if (ok) {
        sqlite3_stmt* s = d->insertOutbox.fresh();
        sqlite3_bind_int64(s, 1, sqlite3_last_insert_rowid(d->db));
        ok = d->step(d->insertOutbox);
    }
    Schedule before;
    if (ok) {
        sqlite3_stmt* s = d->selectSchedule.fresh();
        bindText(s, 1, answer.package);
        sqlite3_bind_int(s, 2, answer.game);
        bindText(s, 3, answer.entry);
        const int rc = sqlite3_step(s);
        if (rc == SQLITE_ROW)
            before = Schedule{sqlite3_column_int(s, 0),   sqlite3_column_double(s, 1), sqlite3_column_double(s, 2),
                              sqlite3_column_int64(s, 3), sqlite3_column_int64(s, 4),  sqlite3_column_int(s, 5)};
        ok = rc == SQLITE_ROW || rc == SQLITE_DONE;
        sqlite3_reset(s);
    }
    if (ok) {
        const Schedule after =
            nextSchedule(before, grade(answer.game, answer.correct, answer.seconds, answer.chars), at);
        sqlite3_stmt* s = d->upsertSchedule.fresh();
        bindText(s, 1, answer.package);
        sqlite3_bind_int(s, 2, answer.game);
        bindText(s, 3, answer.entry);
        sqlite3_bind_int(s, 4, after.reps);
        sqlite3_bind_double(s, 5, after.ease);
        sqlite3_bind_double(s, 6, after.intervalDays);
        sqlite3_bind_int64(s, 7, after.due);
        sqlite3_bind_int64(s, 8, after.seen);
        sqlite3_bind_int(s, 9, after.lapses);
        ok = d->step(d->upsertSchedule);
    }
    if (ok)
        ok = d->step(d->commit);
    if (!ok) {
        if (error)
            *error = d->error();
        sqlite3_reset(d->commit.get());
        d->step(d->rollback);
        sqlite3_reset(d->rollback.get());
    }
    for (Statement* s : {&d->insertAnswer, &d->insertOutbox, &d->upsertSchedule, &d->commit})
        sqlite3_reset(s->get());
    return ok;
}

QHash<QString, Schedule> LearningRecord::schedules(const QString& package, int game) {
    QHash<QString, Schedule> out;
    if (!d->db)
        return out;
    sqlite3_stmt* s = nullptr;
    if (sqlite3_prepare_v2(d->db,
                           "SELECT entry, reps, ease, interval_days, due, seen, lapses FROM schedule "
                           "WHERE package = ?1 AND game = ?2",
                           -1, &s, nullptr) != SQLITE_OK)
        return out;
    bindText(s, 1, package);
    sqlite3_bind_int(s, 2, game);
    while (sqlite3_step(s) == SQLITE_ROW)
        out.insert(columnText(s, 0),
                   Schedule{sqlite3_column_int(s, 1), sqlite3_column_double(s, 2), sqlite3_column_double(s, 3),
                            sqlite3_column_int64(s, 4), sqlite3_column_int64(s, 5), sqlite3_column_int(s, 6)});
    sqlite3_finalize(s);
    return out;
}

QHash<QString, qint64> LearningRecord::answerCounts(const QString& package, int game) {
    QHash<QString, qint64> out;
    if (!d->db)
        return out;
    sqlite3_stmt* s = nullptr;
    if (sqlite3_prepare_v2(d->db, "SELECT entry, count(*) FROM answer WHERE package = ?1 AND game = ?2 GROUP BY entry",
                           -1, &s, nullptr) != SQLITE_OK)
        return out;
    bindText(s, 1, package);
    sqlite3_bind_int(s, 2, game);
    while (sqlite3_step(s) == SQLITE_ROW)
        out.insert(columnText(s, 0), sqlite3_column_int64(s, 1));
    sqlite3_finalize(s);
    return out;
}

QString LearningRecord::meta(const QString& key) {
    if (!d->db)
        return {};
    sqlite3_stmt* s = d->selectMeta.fresh();
    bindText(s, 1, key);
    const QString value = sqlite3_step(s) == SQLITE_ROW ? columnText(s, 0) : QString();
    sqlite3_reset(s);
    return value;
}

bool LearningRecord::setMeta(const QString& key, const QString& value) {
    if (!d->db)
        return false;
    sqlite3_stmt* s = d->upsertMeta.fresh();
    bindText(s, 1, key);
    bindText(s, 2, value);
    const bool ok = d->step(d->upsertMeta);
    sqlite3_reset(s);
    return ok;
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
