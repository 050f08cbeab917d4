#pragma once
// A pupil's record file written the way the launcher leaves it for the results sender: the record's
// schema (record/recordschema.h), the pupil in meta, and each answer as an answer row plus its outbox row,
// each in a transaction of its own. For the results-server tests and benchmarks; needs tamo_record and
// SQLite.
#include "record/answer.h"
#include "record/answerfields.h"
#include "record/recordschema.h"

#include <QDateTime>
#include <QFile>
#include <QString>

#include <sqlite3.h>

class OutboxFixture {
public:
    // Opens (or makes) the record at path for the pupil account.
    explicit OutboxFixture(const QString& path, const QString& account = QStringLiteral("pupil01"),
                           const QString& name = QString()) {
        if (sqlite3_open(QFile::encodeName(path).constData(), &m_db) != SQLITE_OK)
            return;
        sqlite3_busy_timeout(m_db, 5000);
        exec("PRAGMA journal_mode=WAL");
        exec("PRAGMA synchronous=NORMAL");
        m_ok = record::createOrUpgrade(m_db).isOk();
        setMeta("account", account);
        if (!name.isEmpty())
            setMeta("name", name);
    }
    ~OutboxFixture() { sqlite3_close_v2(m_db); }
    OutboxFixture(const OutboxFixture&) = delete;
    OutboxFixture& operator=(const OutboxFixture&) = delete;

    bool ok() const { return m_ok; }

    // An answer as a game gives it: a fresh uid, now, game 2.
    static record::Answer answer(const QString& entry, bool correct = true, const QDateTime& at = QDateTime()) {
        record::Answer a;
        a.uid = record::newAnswerUid();
        a.package = QStringLiteral("/opt/tamo");
        a.game = 2;
        a.entry = entry;
        a.answeredAt = at.isValid() ? at : QDateTime::currentDateTimeUtc();
        a.correct = correct;
        a.seconds = 2.5;
        a.chars = 1;
        a.wrong = correct ? QString() : QStringLiteral("x");
        a.mode = QStringLiteral("cangjie");
        a.hints = false;
        a.host = QStringLiteral("lab-01");
        return a;
    }

    // Records a: the answer row and its outbox row in one transaction.
    [[nodiscard]] bool add(const record::Answer& a) { return add(QList<record::Answer>{a}); }
    // Records many answers in one transaction (a week offline written at once).
    [[nodiscard]] bool add(const QList<record::Answer>& answers) {
        if (!exec("BEGIN IMMEDIATE"))
            return false;
        for (const record::Answer& a : answers)
            if (!insert(a)) {
                exec("ROLLBACK");
                return false;
            }
        return exec("COMMIT");
    }

    // Puts every recorded answer back in the outbox, as if none had reached the server.
    [[nodiscard]] bool requeueAll() { return exec("INSERT OR IGNORE INTO outbox(answer) SELECT id FROM answer"); }

    // Answers waiting in the outbox.
    int waiting() { return count("SELECT count(*) FROM outbox"); }

    int count(const char* sql) {
        sqlite3_stmt* statement = nullptr;
        int n = -1;
        if (sqlite3_prepare_v2(m_db, sql, -1, &statement, nullptr) == SQLITE_OK &&
            sqlite3_step(statement) == SQLITE_ROW)
            n = sqlite3_column_int(statement, 0);
        sqlite3_finalize(statement);
        return n;
    }

    bool exec(const QString& sql) {
        return sqlite3_exec(m_db, sql.toUtf8().constData(), nullptr, nullptr, nullptr) == SQLITE_OK;
    }

private:
    bool insert(const record::Answer& a) {
        sqlite3_stmt* statement = nullptr;
        sqlite3_prepare_v2(m_db, record::answerInsertSql().constData(), -1, &statement, nullptr);
        record::bindAnswer(statement, a);
        const bool inserted = sqlite3_step(statement) == SQLITE_DONE;
        sqlite3_finalize(statement);
        return inserted &&
               exec(QStringLiteral("INSERT INTO outbox(answer) VALUES (%1)").arg(sqlite3_last_insert_rowid(m_db)));
    }

    void setMeta(const char* key, const QString& value) {
        exec(QStringLiteral("INSERT OR REPLACE INTO meta(key, value) VALUES ('%1', '%2')")
                 .arg(QLatin1String(key), QString(value).replace(QLatin1Char('\''), QStringLiteral("''"))));
    }

    sqlite3* m_db = nullptr;
    bool m_ok = false;
};
