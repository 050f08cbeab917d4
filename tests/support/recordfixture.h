#pragma once
// Learning records for tests and benchmarks, written with plain SQL inserts into a record made by
// record::createOrUpgrade: given answers, or a generated pupil of N answers. Needs tamo_record and
// SQLite (PkgConfig::SQLITE3).
#include "record/recordschema.h"

#include <QDate>
#include <QDateTime>
#include <QList>
#include <QRandomGenerator>
#include <QString>
#include <QStringList>
#include <sqlite3.h>

namespace RecordFixture {

struct Row {
    int game = 2;
    QString entry;
    QDate day;
    bool correct = true;
    double seconds = 2;
    int chars = 1;
    QString package = QStringLiteral("pkg");
    QString wrong;   // the round's wrong keys or characters
    QString typed;   // games 2 and 3: the code typed
    QString mistake; // games 2 and 3: a wrong answer's kind (record/mistake.h)
};

// Writes a record at path (replacing none: the file must not exist) for account with these rows.
// False with error set on failure.
inline bool write(const QString& path, const QString& account, const QString& name, const QList<Row>& rows,
                  QString* error = nullptr) {
    sqlite3* db = nullptr;
    QString why;
    const auto fail = [&](const char* what) {
        why = QString::fromUtf8(what) + QStringLiteral(": ") + QString::fromUtf8(sqlite3_errmsg(db));
        return false;
    };
    const bool ok = [&] {
        if (sqlite3_open_v2(path.toUtf8().constData(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr) !=
            SQLITE_OK)
            return fail("open");
        if (const Status made = record::createOrUpgrade(db); !made.isOk()) {
            why = made.toString();
            return false;
        }
        sqlite3_exec(db, "PRAGMA journal_mode = OFF; PRAGMA synchronous = OFF; BEGIN", nullptr, nullptr, nullptr);
        sqlite3_stmt* meta = nullptr;
        sqlite3_prepare_v2(db, "INSERT INTO meta(key, value) VALUES (?1, ?2)", -1, &meta, nullptr);
        for (const auto& [key, value] :
             {std::pair{QStringLiteral("account"), account}, std::pair{QStringLiteral("name"), name}}) {
            if (value.isEmpty())
                continue;
            sqlite3_bind_text(meta, 1, key.toUtf8().constData(), -1, SQLITE_TRANSIENT);
            sqlite3_bind_text(meta, 2, value.toUtf8().constData(), -1, SQLITE_TRANSIENT);
            sqlite3_step(meta);
            sqlite3_reset(meta);
        }
        sqlite3_finalize(meta);
        sqlite3_stmt* insert = nullptr;
        if (sqlite3_prepare_v2(
                db,
                "INSERT INTO answer(uid, package, game, entry, day, answered_at, correct, seconds, "
                "chars, wrong, mode, host, typed, mistake) VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, ?10, "
                "'cangjie', 'pc', ?11, ?12)",
                -1, &insert, nullptr) != SQLITE_OK)
            return fail("prepare");
        qint64 n = 0;
        for (const Row& row : rows) {
            const QByteArray uid = QByteArray::number(++n).rightJustified(32, '0');
            // UTC: a fixture's times need no time zone, and the zone's rules cost more than the insert.
            const QDateTime at(row.day, QTime(10, 0).addSecs(int(n % 20000)), Qt::UTC);
            sqlite3_bind_text(insert, 1, uid.constData(), -1, SQLITE_TRANSIENT);
            sqlite3_bind_text(insert, 2, row.package.toUtf8().constData(), -1, SQLITE_TRANSIENT);
            sqlite3_bind_int(insert, 3, row.game);
            sqlite3_bind_text(insert, 4, row.entry.toUtf8().constData(), -1, SQLITE_TRANSIENT);
            sqlite3_bind_text(insert, 5, row.day.toString(Qt::ISODate).toUtf8().constData(), -1, SQLITE_TRANSIENT);
            sqlite3_bind_int64(insert, 6, at.toMSecsSinceEpoch());
            sqlite3_bind_int(insert, 7, row.correct ? 1 : 0);
            sqlite3_bind_double(insert, 8, row.seconds);
            sqlite3_bind_int(insert, 9, row.chars);
            sqlite3_bind_text(insert, 10, row.wrong.toUtf8().constData(), -1, SQLITE_TRANSIENT);
            sqlite3_bind_text(insert, 11, row.typed.toUtf8().constData(), -1, SQLITE_TRANSIENT);
            sqlite3_bind_text(insert, 12, row.mistake.toUtf8().constData(), -1, SQLITE_TRANSIENT);
            if (sqlite3_step(insert) != SQLITE_DONE) {
                sqlite3_finalize(insert);
                return fail("insert");
            }
            sqlite3_reset(insert);
        }
        sqlite3_finalize(insert);
        return sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr) == SQLITE_OK || fail("commit");
    }();
    sqlite3_close_v2(db);
    if (!ok && error)
        *error = why;
    return ok;
}

// The characters generated pupils answer: a small set, so that the class misses some of them often.
inline QStringList generatedEntries() {
    return QStringLiteral("日 月 明 林 森 火 炎 山 水 木 本 人 大 天 口 中 田 心 手 女").split(QLatin1Char(' '));
}

// n answers of a pupil over the weeks ending on lastDay, from seed: every game, entries from
// generatedEntries() (games 2 to 4), about four in five right.
inline QList<Row> generated(qint64 n, quint32 seed, QDate lastDay, int weeks = 8) {
    QRandomGenerator random(seed);
    const QStringList entries = generatedEntries();
    QList<Row> rows;
    rows.reserve(n);
    for (qint64 i = 0; i < n; ++i) {
        Row row;
        row.game = 1 + int(random.bounded(5));
        row.day = lastDay.addDays(-qint64(random.bounded(weeks * 7)));
        const QString& character = entries.at(random.bounded(int(entries.size())));
        row.entry = row.game == 1   ? QStringLiteral("%1.jpg").arg(1 + random.bounded(30))
                    : row.game == 5 ? QStringLiteral("%1.txt").arg(1 + random.bounded(6))
                    : row.game == 3 ? character + entries.at(random.bounded(int(entries.size())))
                                    : character;
        row.chars = row.game == 4 ? 8 : row.game == 5 ? 40 : int(row.entry.size());
        row.correct = random.bounded(10) < 8;
        row.seconds = 1 + random.bounded(100) / 10.0;
        rows.append(row);
    }
    return rows;
}

} // namespace RecordFixture
