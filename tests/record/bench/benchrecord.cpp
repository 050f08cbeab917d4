// bench_record: the learning record against plain SQLite. Prints one line per figure,
// "NAME: VALUE UNIT | BASELINE: VALUE UNIT | ratio R" (R = ours / baseline).
//   record-answer      LearningRecord::add: the answer, its outbox row and the entry's schedule in one
//                      transaction; baseline: one INSERT of the same answer row (autocommit) into a file of
//                      the same schema and settings (WAL, synchronous=NORMAL)
//   record-answer-gui  what Recorder::record costs the GUI thread (the write runs on the record's thread),
//                      against one frame at 60 Hz
//   choose-twenty      the schedules of a 10,000-entry game read from a record of 100,000 answers and the
//                      twenty chosen (choosePractice); baseline: one query over the same answers through
//                      their index, the twenty entries missed most
//   choose-twenty-path the same with the lesson path on: fifty lessons of twenty entries, the first 49 done,
//                      so each lesson's latest answers are read (pathProgress: the stars and the lesson of
//                      the round, as an export computes them), then the schedules and
//                      choosePath; baseline: the same query
#include "record/learningrecord.h"
#include "record/pathchoice.h"
#include "record/pathplacement.h"
#include "record/practicechoice.h"
#include "record/recorder.h"
#include "record/recordschema.h"
#include "record/reviewchoice.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <sqlite3.h>

namespace {
const QString Package = QStringLiteral("/usr/lib/tamo");
long long g_sink = 0;

// Each function's median time over runs, taking turns so a change in the machine's load falls on all alike.
QList<double> medianMs(int runs, const QList<std::function<void()>>& fns) {
    QList<QList<double>> times(fns.size());
    for (int i = 0; i < runs; ++i) {
        for (qsizetype f = 0; f < fns.size(); ++f) {
            QElapsedTimer timer;
            timer.start();
            fns.at(f)();
            times[f] << timer.nsecsElapsed() / 1e6;
        }
    }
    QList<double> medians;
    for (QList<double>& t : times) {
        std::sort(t.begin(), t.end());
        medians << t.at(t.size() / 2);
    }
    return medians;
}

void report(const char* name, double ours, double baseline, const char* unit) {
    std::printf("%s: %.3f %s | BASELINE: %.3f %s | ratio %.3g\n", name, ours, unit, baseline, unit, ours / baseline);
    std::fflush(stdout);
}

record::Answer answer(int i, int entries, const QDateTime& at) {
    record::Answer a;
    a.uid = record::newAnswerUid();
    a.package = Package;
    a.game = 2;
    a.entry = QStringLiteral("e%1").arg(i % entries);
    a.answeredAt = at;
    a.correct = (i * 7919) % 5 != 0;
    a.seconds = 2.5;
    a.chars = 1;
    a.wrong = a.correct ? QString() : QStringLiteral("ab");
    a.mode = QStringLiteral("cangjie");
    a.hints = true;
    a.host = QStringLiteral("lab-07");
    return a;
}

void bind(sqlite3_stmt* s, int i, const QString& text) {
    const QByteArray utf8 = text.toUtf8();
    sqlite3_bind_text(s, i, utf8.constData(), int(utf8.size()), SQLITE_TRANSIENT);
}

// The baseline's file: the record's schema and settings, written to with plain SQL.
struct PlainDb {
    sqlite3* db = nullptr;
    sqlite3_stmt* insert = nullptr;
    explicit PlainDb(const QString& path) {
        sqlite3_open(QFile::encodeName(path).constData(), &db);
        sqlite3_exec(db, "PRAGMA journal_mode=WAL; PRAGMA synchronous=NORMAL;", nullptr, nullptr, nullptr);
        record::createOrUpgrade(db);
        sqlite3_prepare_v2(db,
                           "INSERT INTO answer(uid, package, game, entry, day, answered_at, correct, seconds, chars, "
                           "wrong, mode, hints, host) VALUES(?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, ?10, ?11, ?12, ?13)",
                           -1, &insert, nullptr);
    }
    ~PlainDb() {
        sqlite3_finalize(insert);
        sqlite3_close(db);
    }
    void add(const record::Answer& a) {
        sqlite3_reset(insert);
        bind(insert, 1, a.uid);
        bind(insert, 2, a.package);
        sqlite3_bind_int(insert, 3, a.game);
        bind(insert, 4, a.entry);
        bind(insert, 5, a.answeredAt.toLocalTime().date().toString(Qt::ISODate));
        sqlite3_bind_int64(insert, 6, a.answeredAt.toMSecsSinceEpoch());
        sqlite3_bind_int(insert, 7, a.correct);
        sqlite3_bind_double(insert, 8, a.seconds);
        sqlite3_bind_int(insert, 9, a.chars);
        bind(insert, 10, a.wrong);
        bind(insert, 11, a.mode);
        sqlite3_bind_int(insert, 12, a.hints);
        bind(insert, 13, a.host);
        g_sink += sqlite3_step(insert);
    }
};
} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    // An argument names the one figure to measure (record-answer, record-answer-gui, choose-twenty,
    // choose-twenty-path, review-offer, choose-review).
    const QString only = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QString();
    auto wanted = [&only](const char* name) { return only.isEmpty() || only == QLatin1String(name); };
    QTemporaryDir scratch;
    const QDateTime start(QDate(2026, 9, 1), QTime(8, 0));

    if (wanted("record-answer")) {
        // record-answer: blocks of 50 answers each, taking turns, into files that grow alike.
        record::LearningRecord ours;
        ours.open(scratch.filePath("ours/record.sqlite"));
        PlainDb plain(scratch.filePath("plain.sqlite"));
        constexpr int Block = 50;
        int n = 0;
        const QList<double> ms = medianMs(60, {[&] {
                                                   for (int i = 0; i < Block; ++i)
                                                       g_sink +=
                                                           ours.add(answer(n + i, 500, start.addSecs(n + i))).isOk();
                                               },
                                               [&] {
                                                   for (int i = 0; i < Block; ++i)
                                                       plain.add(answer(n + i, 500, start.addSecs(n + i)));
                                                   n += Block;
                                               }});
        report("record-answer", ms[0] * 1000 / Block, ms[1] * 1000 / Block, "us");
    }
    if (wanted("record-answer-gui")) {
        record::Recorder recorder(scratch.filePath("gui/record.sqlite"));
        recorder.flush();
        QList<double> us;
        for (int i = 0; i < 400; ++i) {
            const record::Answer a = answer(i, 500, start.addSecs(i));
            QElapsedTimer timer;
            timer.start();
            recorder.record(a);
            us << timer.nsecsElapsed() / 1e3;
            if (i % 20 == 19)
                recorder.flush(); // the pupil answers a round at a time: the queue stays short
        }
        std::sort(us.begin(), us.end());
        report("record-answer-gui", us.at(us.size() / 2), 1e6 / 60, "us");
    }
    if (wanted("choose-twenty") || wanted("choose-twenty-path")) {
        // choose-twenty: 10,000 entries, 100,000 answers over three months.
        constexpr int Entries = 10000;
        constexpr int Answers = 100000;
        const QString path = scratch.filePath("choose/record.sqlite");
        record::LearningRecord r;
        r.open(path);
        for (int i = 0; i < Answers; ++i)
            r.add(answer(int((qint64(i) * 7) % Entries), Entries, start.addSecs(qint64(i) * 90 * 86400 / Answers)));
        QStringList keys;
        for (int i = 0; i < Entries; ++i)
            keys << QStringLiteral("e%1").arg(i);
        const qint64 now = start.addDays(91).toMSecsSinceEpoch();
        sqlite3* db = nullptr;
        sqlite3_open_v2(QFile::encodeName(path).constData(), &db, SQLITE_OPEN_READONLY, nullptr);
        sqlite3_stmt* query = nullptr;
        sqlite3_prepare_v2(db,
                           "SELECT entry FROM answer WHERE package = ?1 AND game = 2 GROUP BY entry "
                           "ORDER BY sum(1 - correct) DESC, max(answered_at) LIMIT 20",
                           -1, &query, nullptr);
        bind(query, 1, Package);
        QRandomGenerator random(1);
        auto baseline = [&] {
            sqlite3_reset(query);
            while (sqlite3_step(query) == SQLITE_ROW)
                g_sink += sqlite3_column_bytes(query, 0);
        };
        if (wanted("choose-twenty")) {
            const QList<double> ms =
                medianMs(15, {[&] {
                                  const auto schedules = r.schedules(Package, 2);
                                  g_sink += record::choosePractice(keys, schedules, 20, now, random).size();
                              },
                              baseline});
            report("choose-twenty", ms[0], ms[1], "ms");
        }
        if (wanted("choose-twenty-path")) {
            QList<content::Lesson> lessons;
            for (int l = 0; l < 50; ++l)
                lessons.append({QStringLiteral("L%1").arg(l), 2, 0, 0, l < 49 ? 50 : 100, 9, 20, keys.mid(l * 20, 20)});
            const QList<double> ms = medianMs(
                15, {[&] {
                         // As an export does: every lesson's stars, and the lesson of the round.
                         const int current = record::pathProgress(
                                                 lessons,
                                                 [&](const content::Lesson& lesson) {
                                                     return r.recentAnswers(Package, 2, lesson.entries, lesson.answers);
                                                 },
                                                 record::PathPlacement{})
                                                 .practised;
                         const auto schedules = r.schedules(Package, 2);
                         g_sink +=
                             current + record::choosePath(keys, lessons, current, schedules, 20, now, random).size();
                     },
                     baseline});
            report("choose-twenty-path", ms[0], ms[1], "ms");
        }
        sqlite3_finalize(query);
        sqlite3_close(db);
    }
    if (wanted("review-offer") || wanted("choose-review")) {
        // The 重溫錯字 round on a record of 100,000 answers of games 2 and 3 with their typed codes (every
        // fifth wrong, a third of those a wrong key) over 10,000 entries: whether game selection offers it
        // (asked each time it is shown), and its choice of twenty (the history read and the choice made).
        constexpr int Entries = 10000;
        constexpr int Answers = 100000;
        const QString path = scratch.filePath("review/record.sqlite");
        record::LearningRecord r;
        r.open(path);
        for (int i = 0; i < Answers; ++i) {
            record::Answer a =
                answer(int((qint64(i) * 7) % Entries), Entries, start.addSecs(qint64(i) * 90 * 86400 / Answers));
            a.game = 2 + i % 2;
            a.typed = QStringLiteral("ab");
            a.mistake = a.correct ? QString() : i % 3 == 0 ? QStringLiteral("key:ba") : QStringLiteral("extra");
            r.add(a);
        }
        QStringList keys, codes;
        for (int i = 0; i < Entries; ++i) {
            keys << QStringLiteral("e%1").arg(i);
            codes << QString(QChar(u'a' + i % 26)) + QChar(u'a' + (i / 26) % 26);
        }
        const qint64 now = start.addDays(91).toMSecsSinceEpoch();
        sqlite3* db = nullptr;
        sqlite3_open_v2(QFile::encodeName(path).constData(), &db, SQLITE_OPEN_READONLY, nullptr);
        sqlite3_stmt* query = nullptr;
        sqlite3_prepare_v2(db,
                           "SELECT entry FROM answer WHERE package = ?1 AND game = 2 GROUP BY entry "
                           "ORDER BY sum(1 - correct) DESC, max(answered_at) LIMIT 20",
                           -1, &query, nullptr);
        bind(query, 1, Package);
        auto baseline = [&] {
            sqlite3_reset(query);
            while (sqlite3_step(query) == SQLITE_ROW)
                g_sink += sqlite3_column_bytes(query, 0);
        };
        QRandomGenerator random(1);
        if (wanted("review-offer")) {
            const QList<double> ms =
                medianMs(15, {[&] { g_sink += r.hasReview(Package, 2) + r.hasReview(Package, 3); }, baseline});
            report("review-offer", ms[0], ms[1], "ms");
        }
        if (wanted("choose-review")) {
            const QList<double> ms =
                medianMs(15, {[&] {
                                  const record::ReviewHistory h = r.reviewHistory(Package, 2);
                                  g_sink += record::chooseReview(keys, codes, h, 20, now, random).chosen.size();
                              },
                              baseline});
            report("choose-review", ms[0], ms[1], "ms");
        }
        sqlite3_finalize(query);
        sqlite3_close(db);
    }
    return g_sink == 42 ? 1 : 0;
}
