// The record that follows the pupil from seat to seat: two record folders stand for two lab computers of
// one pupil, each with the launcher's sender signed in as the pupil. The answers given at seat A reach
// seat B's record (and B's reach A's), each once, with no outbox row, and the schedules of the entries
// they touch are brought up to date as if every answer had been given at that seat.
#include "record/recordmerge.h"
#include "results/roster.h"
#include "results/sender.h"
#include "support/outboxfixture.h"
#include "support/pgcluster.h"

#include <QTemporaryDir>
#include <QTest>

using namespace std::chrono_literals;

class TestSeats : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void answersFollowThePupil();
    void mergeOrderDoesNotMatter();

private:
    results::Sender::Options options() const {
        results::Sender::Options o;
        o.fetchEvery = 200ms;
        o.idleCheck = 200ms;
        return o;
    }

    PgCluster m_cluster;
    QTemporaryDir m_dir;
};

void TestSeats::initTestCase() {
    QVERIFY2(m_cluster.create(), qPrintable(m_cluster.lastError()));
    QVERIFY2(m_cluster.init(), qPrintable(m_cluster.lastError()));
    results::Roster roster;
    QVERIFY(
        results::parseRoster("班別,學號,帳戶,姓名\n4A,1,amy,陳美美\n", QStringLiteral("roster.csv"), &roster).isOk());
    results::RosterChanges changes;
    QVERIFY(results::applyRoster(m_cluster.superConninfo(), &roster, {}, &changes).isOk());
    QVERIFY(m_cluster.psql(QStringLiteral("ALTER ROLE amy PASSWORD 'amy-password'")));
}

void TestSeats::answersFollowThePupil() {
    const QString seatA = m_dir.filePath(QStringLiteral("seat-a/record.sqlite"));
    const QString seatB = m_dir.filePath(QStringLiteral("seat-b/record.sqlite"));
    QVERIFY(QDir().mkpath(m_dir.filePath(QStringLiteral("seat-a"))) &&
            QDir().mkpath(m_dir.filePath(QStringLiteral("seat-b"))));
    OutboxFixture a(seatA, QStringLiteral("amy"));
    OutboxFixture b(seatB, QStringLiteral("amy"));
    QVERIFY(a.ok() && b.ok());
    const QDateTime start = QDateTime::currentDateTimeUtc().addSecs(-600);
    QList<record::Answer> lesson;
    for (int i = 0; i < 30; ++i)
        lesson << OutboxFixture::answer(
            QStringList{QStringLiteral("日"), QStringLiteral("月"), QStringLiteral("金")}[i % 3], i % 4 != 0,
            start.addSecs(i));
    QVERIFY(a.add(lesson));

    const QString amy = m_cluster.conninfo(QStringLiteral("amy"), QStringLiteral("amy-password"));
    results::Sender senderA;
    senderA.start(seatA, amy, options());
    QTRY_COMPARE_WITH_TIMEOUT(m_cluster.value("SELECT count(*) FROM tamo.answer WHERE account = 'amy'"),
                              QStringLiteral("30"), 20000);
    // Seat B, the next lesson: the answers from seat A arrive, once each, and nothing to send back.
    results::Sender senderB;
    senderB.start(seatB, amy, options());
    QTRY_COMPARE_WITH_TIMEOUT(b.count("SELECT count(*) FROM answer"), 30, 20000);
    QTRY_VERIFY_WITH_TIMEOUT(senderB.progress().fetches >= 3, 20000);
    QCOMPARE(b.count("SELECT count(*) FROM answer"), 30);
    QCOMPARE(b.count("SELECT count(DISTINCT uid) FROM answer"), 30);
    QCOMPARE(b.waiting(), 0);
    QCOMPARE(b.count("SELECT count(*) FROM schedule"), 3);
    // The schedules are those of seat A's record, where every answer was given.
    const char* schedules = "SELECT sum(reps * 1000 + lapses) + sum(due / 1000 % 100000) FROM schedule";
    OutboxFixture replayed(m_dir.filePath(QStringLiteral("replayed.sqlite")), QStringLiteral("amy"));
    int added = 0;
    QVERIFY(record::mergeAnswers(m_dir.filePath(QStringLiteral("replayed.sqlite")), lesson, &added).isOk());
    QCOMPARE(b.count(schedules), replayed.count(schedules));

    // A answer at seat B reaches seat A; seat A's own answers do not come back twice.
    QVERIFY(b.add(OutboxFixture::answer(QStringLiteral("木"), true)));
    senderB.nudge();
    QTRY_COMPARE_WITH_TIMEOUT(a.count("SELECT count(*) FROM answer"), 31, 20000);
    QTRY_VERIFY_WITH_TIMEOUT(senderA.progress().fetches >= 4, 20000);
    QCOMPARE(a.count("SELECT count(DISTINCT uid) FROM answer"), 31);
    QCOMPARE(a.count("SELECT count(*) FROM answer"), 31);
    QCOMPARE(m_cluster.value("SELECT count(*) FROM tamo.answer"), QStringLiteral("31"));
    QCOMPARE(senderA.progress().fetched, 1);
}

// Answers from two seats arrive in any order; the schedule is the same as if they had come in order.
void TestSeats::mergeOrderDoesNotMatter() {
    const QDateTime start = QDateTime::currentDateTimeUtc().addDays(-3);
    QList<record::Answer> answers;
    for (int i = 0; i < 8; ++i)
        answers << OutboxFixture::answer(QStringLiteral("火"), i != 2 && i != 5, start.addSecs(i * 3600));
    QList<record::Answer> reversed(answers.rbegin(), answers.rend());
    QStringList results;
    for (const QList<record::Answer>& order : {answers, reversed, answers.mid(4) + answers.mid(0, 4)}) {
        const QString path = m_dir.filePath(QStringLiteral("order-%1.sqlite").arg(results.size()));
        OutboxFixture record(path, QStringLiteral("amy"));
        int added = 0;
        // In two parts, as two fetches would bring them, the second repeating the first's last answer.
        QVERIFY(record::mergeAnswers(path, order.mid(0, 5), &added).isOk());
        QCOMPARE(added, 5);
        QVERIFY(record::mergeAnswers(path, order.mid(4), &added).isOk());
        QCOMPARE(added, 3);
        sqlite3* db = nullptr;
        QCOMPARE(sqlite3_open(QFile::encodeName(path).constData(), &db), SQLITE_OK);
        sqlite3_stmt* s = nullptr;
        QCOMPARE(sqlite3_prepare_v2(db, "SELECT reps, ease, interval_days, due, seen, lapses FROM schedule", -1, &s,
                                    nullptr),
                 SQLITE_OK);
        QCOMPARE(sqlite3_step(s), SQLITE_ROW);
        QStringList row;
        for (int c = 0; c < 6; ++c)
            row << QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(s, c)));
        results << row.join(u'|');
        sqlite3_finalize(s);
        sqlite3_close(db);
    }
    QCOMPARE(results[1], results[0]);
    QCOMPARE(results[2], results[0]);
}

QTEST_GUILESS_MAIN(TestSeats)
#include "tst_seats.moc"
