// The results sender against a real PostgreSQL server that goes down, comes back, hangs, refuses the
// password, or shows a certificate the school's authority did not sign: every answer arrives exactly
// once, with its own time and the server's, and the pupil's side (nudge, stop) never waits for the network.
#include "results/outbox.h"
#include "results/sender.h"
#include "services/message.h"
#include "support/outboxfixture.h"
#include "support/pgcluster.h"
#include "support/testfiles.h"

#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QTest>

using namespace std::chrono_literals;

namespace {

// Short deadlines so that the faults play out in a test's time.
results::Sender::Options quick() {
    results::Sender::Options options;
    options.connectTimeout = 1000ms;
    options.statementTimeout = 1000ms;
    options.retryFirst = 100ms;
    options.retryLast = 400ms;
    options.idleCheck = 200ms;
    return options;
}

constexpr int Wait = 20000; // ms a test waits for the sender at most

} // namespace

class TestSender : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();
    void answersArriveOnceWithTheirTags();
    void resendChangesNothing();
    void textsArriveAsTyped_data();
    void textsArriveAsTyped();
    void serverDownAtStartThenBack();
    void serverDownMidLessonThenBack();
    void wrongPasswordKeepsTheOutbox();
    void hangingServerIsAbandoned_data();
    void hangingServerIsAbandoned();
    void weekOfferedInBatches();
    void refusedAnswerDoesNotHoldUpTheRest();
    void twoComputersSendTheSamePupilAtOnce();
    void replacedRecordIsReadAnew();
    void tlsChecksTheServer_data();
    void tlsChecksTheServer();
    void serverSetting_data();
    void serverSetting();
    void refusedAnswersWaitUntilTheServerTakesThem_data();
    void refusedAnswersWaitUntilTheServerTakesThem();
    void unusableSettingIsSaidOnce_data();
    void unusableSettingIsSaidOnce();

private:
    QString serverRows(const QString& where = QStringLiteral("true")) {
        return m_cluster.value(QStringLiteral("SELECT count(*) FROM tamo.answer WHERE ") + where);
    }
    // Adds n answers to record ("<prefix><i>" entries); false when one could not be written.
    static bool addAnswers(OutboxFixture& record, const QString& prefix, int n, QStringList* uids = nullptr) {
        for (int i = 0; i < n; ++i) {
            const record::Answer a = OutboxFixture::answer(prefix + QString::number(i), i % 3 != 0);
            if (!record.add(a))
                return false;
            if (uids)
                *uids << a.uid;
        }
        return true;
    }

    PgCluster m_cluster;
    std::unique_ptr<QTemporaryDir> m_dir;
    QString m_path;
};

void TestSender::initTestCase() {
    QVERIFY2(m_cluster.create(), qPrintable(m_cluster.lastError()));
    QVERIFY2(m_cluster.init(), qPrintable(m_cluster.lastError()));
    // TLS as on a school's server; a connection string without sslmode still takes it (libpq's "prefer").
    QVERIFY2(m_cluster.enableTls(), qPrintable(m_cluster.lastError()));
}

void TestSender::init() {
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
    m_path = m_dir->filePath(QStringLiteral("record.sqlite"));
    QVERIFY(m_cluster.psql(
        QStringLiteral("TRUNCATE tamo.answer; ALTER TABLE tamo.answer DROP CONSTRAINT IF EXISTS no_trial_entries")));
}

void TestSender::cleanup() {
    m_cluster.resume();
    if (m_cluster.value(QStringLiteral("SELECT 1")) != QLatin1String("1"))
        QVERIFY2(m_cluster.start(), qPrintable(m_cluster.lastError()));
}

void TestSender::answersArriveOnceWithTheirTags() {
    OutboxFixture record(m_path, QStringLiteral("chan.taiman"), QStringLiteral("陳大文"));
    QVERIFY(record.ok());
    // One answer as a game gives it; one from a computer whose clock is a day behind.
    record::Answer a = OutboxFixture::answer(QStringLiteral("日"), false);
    a.answeredAt = QDateTime(QDate(2026, 3, 2), QTime(9, 15, 30, 250), Qt::UTC);
    a.seconds = 3.75;
    a.chars = 2;
    a.wrong = QStringLiteral("a\"b\\c,{} NULL"); // typed keys may be anything
    a.mode = QStringLiteral("quick");
    a.hints = true;
    a.host = QStringLiteral("lab-07");
    record::Answer late = OutboxFixture::answer(QStringLiteral("月"));
    late.answeredAt = QDateTime::currentDateTimeUtc().addDays(-1);
    QVERIFY(record.add(a));
    QVERIFY(record.add(late));

    results::Sender sender;
    sender.start(m_path, m_cluster.pupilConninfo(), quick());
    QTRY_COMPARE_WITH_TIMEOUT(record.waiting(), 0, Wait);
    QCOMPARE(serverRows(), QStringLiteral("2"));
    QCOMPARE(m_cluster.value(QStringLiteral("SELECT concat_ws('|', account, name, host, package, game, entry, "
                                            "to_char(answered_at AT TIME ZONE 'UTC', 'YYYY-MM-DD HH24:MI:SS.MS'), "
                                            "correct, seconds, chars, wrong, mode, hints) FROM tamo.answer "
                                            "WHERE uid = '%1'")
                                 .arg(a.uid)),
             QStringLiteral(
                 "chan.taiman|陳大文|lab-07|/opt/tamo|2|日|2026-03-02 09:15:30.250|f|3.75|2|a\"b\\c,{} NULL|quick|t"));
    // The late clock's answer keeps its own time; the server's receive time is the server's.
    QCOMPARE(m_cluster.value(QStringLiteral("SELECT abs(extract(epoch FROM answered_at) - %1) < 0.001 "
                                            "AND abs(extract(epoch FROM received_at - now())) < 60 "
                                            "FROM tamo.answer WHERE uid = '%2'")
                                 .arg(late.answeredAt.toMSecsSinceEpoch() / 1000.0, 0, 'f', 3)
                                 .arg(late.uid)),
             QStringLiteral("t"));
    QCOMPARE(sender.progress().sent, 2);
}

void TestSender::resendChangesNothing() {
    OutboxFixture record(m_path);
    QVERIFY(addAnswers(record, QStringLiteral("e"), 30));
    results::Sender sender;
    sender.start(m_path, m_cluster.pupilConninfo(), quick());
    QTRY_COMPARE_WITH_TIMEOUT(record.waiting(), 0, Wait);
    const QString before = m_cluster.value(QStringLiteral("SELECT string_agg(uid || received_at, ',' ORDER BY uid) "
                                                          "FROM tamo.answer"));
    // As after a lost reply or a crash between the server's commit and the outbox's clearing.
    QVERIFY(record.requeueAll());
    sender.nudge();
    QTRY_COMPARE_WITH_TIMEOUT(record.waiting(), 0, Wait);
    QCOMPARE(serverRows(), QStringLiteral("30"));
    QCOMPARE(
        m_cluster.value(QStringLiteral("SELECT string_agg(uid || received_at, ',' ORDER BY uid) FROM tamo.answer")),
        before);
}

void TestSender::textsArriveAsTyped_data() {
    QTest::addColumn<QString>("text"); // the pupil's name, the entry and the keys typed
    QTest::addColumn<bool>("afterAResend");
    const QList<std::pair<const char*, QString>> texts{
        {"quotes, backslashes, braces, commas", QStringLiteral("a\"b\\c,{} NULL")},
        {"tab and line ends", QStringLiteral("a\tb\nc\r\nd")},
        {"a null's marker", QStringLiteral("\\N")},
        {"a backslash at the end", QStringLiteral("x\\")},
        {"Chinese", QStringLiteral("陳大文 日月")},
    };
    // A batch is copied in as it is; one holding an answer the server has already goes by the statement
    // that skips that one.
    for (const auto& [name, text] : texts) {
        QTest::addRow("%s", name) << text << false;
        QTest::addRow("%s, after a resend", name) << text << true;
    }
}

void TestSender::textsArriveAsTyped() {
    QFETCH(QString, text);
    QFETCH(bool, afterAResend);
    OutboxFixture record(m_path, QStringLiteral("pupil01"), text);
    results::Sender sender;
    sender.start(m_path, m_cluster.pupilConninfo(), quick());
    if (afterAResend) {
        QVERIFY(addAnswers(record, QStringLiteral("before"), 1));
        QTRY_COMPARE_WITH_TIMEOUT(record.waiting(), 0, Wait);
        QVERIFY(record.requeueAll());
    }
    record::Answer a = OutboxFixture::answer(text, false);
    a.wrong = text;
    QVERIFY(record.add(a));
    sender.nudge();
    QTRY_COMPARE_WITH_TIMEOUT(record.waiting(), 0, Wait);
    QCOMPARE(serverRows(), afterAResend ? QStringLiteral("2") : QStringLiteral("1"));
    // Compared byte for byte (psql's output would lose line ends).
    QCOMPARE(m_cluster.value(QStringLiteral("SELECT encode(convert_to(concat_ws('|', name, entry, wrong), 'UTF8'), "
                                            "'hex') FROM tamo.answer WHERE uid = '%1'")
                                 .arg(a.uid)),
             QString::fromLatin1(QStringList{text, text, text}.join(QLatin1Char('|')).toUtf8().toHex()));
}

void TestSender::serverDownAtStartThenBack() {
    QVERIFY(m_cluster.stop());
    OutboxFixture record(m_path);
    QVERIFY(addAnswers(record, QStringLiteral("a"), 5));
    results::Sender sender;
    sender.start(m_path, m_cluster.pupilConninfo(), quick());
    QVERIFY(addAnswers(record, QStringLiteral("b"), 5));
    sender.nudge();
    QTRY_VERIFY_WITH_TIMEOUT(!sender.progress().lastError.isOk(), Wait);
    QCOMPARE(record.waiting(), 10);
    QVERIFY2(m_cluster.start(), qPrintable(m_cluster.lastError()));
    QTRY_COMPARE_WITH_TIMEOUT(record.waiting(), 0, Wait);
    QCOMPARE(serverRows(), QStringLiteral("10"));
    QVERIFY(sender.progress().lastError.isOk());
}

void TestSender::serverDownMidLessonThenBack() {
    OutboxFixture record(m_path);
    QStringList uids;
    QVERIFY(addAnswers(record, QStringLiteral("first"), 8, &uids));
    results::Sender sender;
    sender.start(m_path, m_cluster.pupilConninfo(), quick());
    QTRY_COMPARE_WITH_TIMEOUT(record.waiting(), 0, Wait);
    QVERIFY(m_cluster.stop());
    // The lesson goes on: each answer nudges a sender whose server is gone.
    for (int i = 0; i < 6; ++i) {
        QVERIFY(addAnswers(record, QStringLiteral("down%1-").arg(i), 1, &uids));
        sender.nudge();
        QTest::qWait(50); // answers come apart, as in a lesson: each nudge finds the sender further on
    }
    QTRY_VERIFY_WITH_TIMEOUT(!sender.progress().connected, Wait);
    QCOMPARE(record.waiting(), 6);
    QVERIFY2(m_cluster.start(), qPrintable(m_cluster.lastError()));
    QVERIFY(addAnswers(record, QStringLiteral("back"), 3, &uids));
    sender.nudge();
    QTRY_COMPARE_WITH_TIMEOUT(record.waiting(), 0, Wait);
    uids.sort();
    QCOMPARE(m_cluster.value(QStringLiteral("SELECT string_agg(replace(uid::text, '-', ''), ',' ORDER BY uid::text) "
                                            "FROM tamo.answer")),
             uids.join(QLatin1Char(',')));
}

void TestSender::wrongPasswordKeepsTheOutbox() {
    OutboxFixture record(m_path);
    QVERIFY(addAnswers(record, QStringLiteral("w"), 4));
    results::Sender sender;
    sender.start(m_path, m_cluster.conninfo(PgCluster::Pupil, QStringLiteral("not-the-password")), quick());
    QTRY_VERIFY_WITH_TIMEOUT(
        sender.progress().lastError.toString().contains(QLatin1String("password authentication failed")), Wait);
    QTest::qWait(500); // some retries (100 ms apart): they leave no trace to wait on
    QCOMPARE(record.waiting(), 4);
    QCOMPARE(serverRows(), QStringLiteral("0"));
    QElapsedTimer timer;
    timer.start();
    sender.stop();
    QVERIFY(timer.elapsed() < 1000);
}

void TestSender::hangingServerIsAbandoned_data() {
    QTest::addColumn<bool>("connectedFirst");
    QTest::newRow("hangs before the connection") << false;
    QTest::newRow("hangs with the connection open") << true;
}

void TestSender::hangingServerIsAbandoned() {
    QFETCH(bool, connectedFirst);
    OutboxFixture record(m_path);
    results::Sender sender;
    // The launcher's own deadlines, so that a sender that waited for them at its stop would be seen.
    results::Sender::Options options = quick();
    options.connectTimeout = results::Sender::Options().connectTimeout;
    options.statementTimeout = options.connectTimeout;
    if (connectedFirst) {
        QVERIFY(addAnswers(record, QStringLiteral("before"), 2));
        sender.start(m_path, m_cluster.pupilConninfo(), options);
        QTRY_COMPARE_WITH_TIMEOUT(record.waiting(), 0, Wait);
    }
    m_cluster.pause();
    QVERIFY(addAnswers(record, QStringLiteral("hang"), 3));
    if (connectedFirst)
        sender.nudge();
    else
        sender.start(m_path, m_cluster.pupilConninfo(), options);
    // Abandoned at the deadline, and tried again.
    QTRY_VERIFY_WITH_TIMEOUT(
        sender.progress().lastError.toString().contains(QLatin1String("no answer from the server")), Wait);
    QCOMPARE(record.waiting(), 3);
    QTest::qWait(500); // into the next attempt (100 ms on), which shows nothing while it waits
    // Leaving while the thread waits on the hanging server again does not wait for its deadline.
    QElapsedTimer timer;
    timer.start();
    sender.stop();
    QVERIFY2(timer.elapsed() < 1000, qPrintable(QString::number(timer.elapsed())));
    m_cluster.resume();
    results::Sender next;
    next.start(m_path, m_cluster.pupilConninfo(), quick());
    QTRY_COMPARE_WITH_TIMEOUT(record.waiting(), 0, Wait);
    QCOMPARE(serverRows(), QString::number(connectedFirst ? 5 : 3));
}

void TestSender::weekOfferedInBatches() {
    // A week offline: five days of lessons, 700 answers a day.
    OutboxFixture record(m_path);
    QList<record::Answer> week;
    for (int day = 0; day < 5; ++day)
        for (int i = 0; i < 700; ++i)
            week << OutboxFixture::answer(QStringLiteral("e%1").arg(i % 97), i % 4 != 0,
                                          QDateTime::currentDateTimeUtc().addDays(day - 7).addSecs(i));
    QVERIFY(record.add(week));
    QCOMPARE(record.waiting(), 3500);
    results::Sender sender;
    sender.start(m_path, m_cluster.pupilConninfo(), quick());
    QTRY_COMPARE_WITH_TIMEOUT(record.waiting(), 0, Wait);
    QCOMPARE(serverRows(), QStringLiteral("3500"));
    QCOMPARE(sender.progress().sent, 3500);
}

void TestSender::refusedAnswerDoesNotHoldUpTheRest() {
    // One answer the server will never take (a negative time, from a computer whose clock jumped back in
    // mid-round) among good ones, in one batch.
    OutboxFixture record(m_path);
    QList<record::Answer> answers;
    for (int i = 0; i < 10; ++i)
        answers << OutboxFixture::answer(QStringLiteral("r%1").arg(i));
    answers[4].seconds = -3;
    QVERIFY(record.add(answers));
    results::Sender sender;
    sender.start(m_path, m_cluster.pupilConninfo(), quick());
    QTRY_COMPARE_WITH_TIMEOUT(record.waiting(), 0, Wait);
    QCOMPARE(serverRows(), QStringLiteral("9"));
    QCOMPARE(serverRows(QStringLiteral("entry = 'r4'")), QStringLiteral("0"));
    // It stays in the pupil's own record.
    QCOMPARE(record.count("SELECT count(*) FROM answer WHERE entry = 'r4'"), 1);
}

void TestSender::twoComputersSendTheSamePupilAtOnce() {
    // The pupil's record on one computer, and a copy of it taken to another where the lesson went on;
    // both computers send at once.
    OutboxFixture first(m_path, QStringLiteral("pupil02"));
    QVERIFY(addAnswers(first, QStringLiteral("shared"), 200));
    const QString copy = m_dir->filePath(QStringLiteral("copy.sqlite"));
    QVERIFY(first.exec(QStringLiteral("VACUUM INTO '%1'").arg(copy)));
    OutboxFixture second(copy, QStringLiteral("pupil02"));
    QVERIFY(addAnswers(first, QStringLiteral("first"), 150));
    QVERIFY(addAnswers(second, QStringLiteral("second"), 150));
    results::Sender one, two;
    results::Sender::Options small = quick();
    small.batch = 25; // many statements each, interleaved
    one.start(m_path, m_cluster.pupilConninfo(), small);
    two.start(copy, m_cluster.pupilConninfo(), small);
    QTRY_COMPARE_WITH_TIMEOUT(first.waiting() + second.waiting(), 0, Wait);
    QCOMPARE(serverRows(), QStringLiteral("500"));
    QCOMPARE(serverRows(QStringLiteral("account = 'pupil02' AND entry LIKE 'shared%'")), QStringLiteral("200"));
}

void TestSender::replacedRecordIsReadAnew() {
    // The launcher sets a damaged record aside (renamed beside it) and goes on with a fresh one.
    results::Sender sender;
    {
        OutboxFixture old(m_path);
        QVERIFY(addAnswers(old, QStringLiteral("old"), 3));
        sender.start(m_path, m_cluster.pupilConninfo(), quick());
        QTRY_COMPARE_WITH_TIMEOUT(old.waiting(), 0, Wait);
    }
    QVERIFY(QFile::rename(m_path, m_path + QStringLiteral(".broken")));
    QFile::remove(m_path + QStringLiteral("-wal"));
    QFile::remove(m_path + QStringLiteral("-shm"));
    OutboxFixture fresh(m_path);
    QVERIFY(addAnswers(fresh, QStringLiteral("fresh"), 4));
    sender.nudge();
    QTRY_COMPARE_WITH_TIMEOUT(fresh.waiting(), 0, Wait);
    QCOMPARE(serverRows(QStringLiteral("entry LIKE 'fresh%'")), QStringLiteral("4"));
}

void TestSender::tlsChecksTheServer_data() {
    QTest::addColumn<QString>("server");        // how the connection string names the server
    QTest::addColumn<bool>("schoolsAuthority"); // sslrootcert: the authority that signed the server's certificate
    QTest::addColumn<QString>("refusal");       // "" : sent
    QTest::newRow("the school's authority, the server by name") << "host=localhost" << true << QString();
    QTest::newRow("the school's authority, the server by address") << "host=127.0.0.1" << true << QString();
    QTest::newRow("another authority") << "host=localhost" << false << "certificate verify failed";
    // A computer on the lab's network posing as the server with a certificate of its own name.
    QTest::newRow("a name the certificate lacks")
        << "host=results.school.example hostaddr=127.0.0.1" << true << "does not match host name";
}

void TestSender::tlsChecksTheServer() {
    QFETCH(QString, server);
    QFETCH(bool, schoolsAuthority);
    QFETCH(QString, refusal);
    const auto conninfo = [this](const QString& server, const QString& authority) {
        return QStringLiteral("%1 port=%2 dbname=tamo user=%3 password=%4 sslmode=verify-full sslrootcert=%5")
            .arg(server)
            .arg(m_cluster.port())
            .arg(PgCluster::Pupil, PgCluster::PupilPassword, authority);
    };
    OutboxFixture record(m_path);
    QStringList uids;
    QVERIFY(addAnswers(record, QStringLiteral("tls"), 5, &uids));
    results::Sender sender;
    sender.start(m_path, conninfo(server, schoolsAuthority ? m_cluster.caFile() : m_cluster.otherCaFile()), quick());
    if (!refusal.isEmpty()) {
        QTRY_VERIFY_WITH_TIMEOUT(sender.progress().lastError.toString().contains(refusal), Wait);
        QCOMPARE(record.waiting(), 5);
        QCOMPARE(serverRows(), QStringLiteral("0"));
        // The setting put right (the next start): nothing was lost.
        sender.start(m_path, conninfo(QStringLiteral("host=localhost"), m_cluster.caFile()), quick());
    }
    QTRY_COMPARE_WITH_TIMEOUT(record.waiting(), 0, Wait);
    uids.sort();
    QCOMPARE(m_cluster.value(QStringLiteral("SELECT string_agg(replace(uid::text, '-', ''), ',' ORDER BY uid::text) "
                                            "FROM tamo.answer")),
             uids.join(QLatin1Char(',')));
}

void TestSender::serverSetting_data() {
    QTest::addColumn<QByteArray>("ini");
    QTest::addColumn<QString>("expected");
    QTest::newRow("absent") << QByteArray("[Dictionary]\nKey=k\n") << QString();
    QTest::newRow("empty") << QByteArray("[Results]\nServer=\n") << QString();
    QTest::newRow("plain") << QByteArray("[Results]\nServer=host=db.school port=5433 dbname=tamo user=lab\n")
                           << QStringLiteral("host=db.school port=5433 dbname=tamo user=lab");
    QTest::newRow("quoted, with a comma")
        << QByteArray("[Results]\nServer=\"host=db dbname=tamo password=a,b sslmode=verify-full\"\n")
        << QStringLiteral("host=db dbname=tamo password=a,b sslmode=verify-full");
    QTest::newRow("unquoted comma") << QByteArray("[Results]\nServer=host=a,b dbname=tamo\n")
                                    << QStringLiteral("host=a,b dbname=tamo");
}

void TestSender::serverSetting() {
    QFETCH(QByteArray, ini);
    QFETCH(QString, expected);
    const QString path = m_dir->filePath(QStringLiteral("tamo.ini"));
    QVERIFY(TestFiles::writeFile(path, ini));
    QCOMPARE(results::serverSetting(path), expected);
}

void TestSender::refusedAnswersWaitUntilTheServerTakesThem_data() {
    QTest::addColumn<bool>("onTheSchedule"); // offered again by the running sender, not at the next start
    QTest::newRow("at the next start") << false;
    QTest::newRow("on the schedule") << true;
}

void TestSender::refusedAnswersWaitUntilTheServerTakesThem() {
    QFETCH(bool, onTheSchedule);
    // A rule the school's technician adds for a while, refusing some answers the computers already hold.
    QVERIFY(m_cluster.psql(QStringLiteral("ALTER TABLE tamo.answer ADD CONSTRAINT no_trial_entries "
                                          "CHECK (entry NOT LIKE 'trial%')")));
    OutboxFixture record(m_path);
    QStringList uids;
    QVERIFY(addAnswers(record, QStringLiteral("trial"), 3, &uids));
    QVERIFY(addAnswers(record, QStringLiteral("good"), 4, &uids));
    results::Sender::Options options = quick();
    options.refusedRetry = onTheSchedule ? 3000ms : 1h;
    results::Sender sender;
    sender.start(m_path, m_cluster.pupilConninfo(), options);
    QTRY_COMPARE_WITH_TIMEOUT(record.waiting(), 0, Wait);
    QCOMPARE(serverRows(), QStringLiteral("4"));
    // Kept out of the outbox's way, with the server's words, for tamo-check to show.
    results::OutboxSummary summary;
    QVERIFY(results::readOutboxSummary(m_path, &summary).isOk());
    QCOMPARE(summary.waiting, 0);
    QCOMPARE(summary.refused.size(), 1);
    QCOMPARE(summary.refused[0].sqlState, QByteArray("23514"));
    QVERIFY2(summary.refused[0].message.contains(QLatin1String("no_trial_entries")),
             qPrintable(summary.refused[0].message));
    QCOMPARE(summary.refused[0].answers, 3);
    // Not offered again at once: a second later each was refused once.
    QTest::qWait(1000); // an offer made again at once would show by now: none is nothing to wait for
    QCOMPARE(sender.progress().refused, 3);
    QCOMPARE(record.count("SELECT sum(tries) FROM refused"), 3);
    // The rule dropped: the answers arrive, each once, and leave the refused ones.
    QVERIFY(m_cluster.psql(QStringLiteral("ALTER TABLE tamo.answer DROP CONSTRAINT no_trial_entries")));
    if (!onTheSchedule)
        sender.start(m_path, m_cluster.pupilConninfo(), options);
    QTRY_COMPARE_WITH_TIMEOUT(record.count("SELECT count(*) FROM refused"), 0, Wait);
    QCOMPARE(record.waiting(), 0);
    uids.sort();
    QCOMPARE(m_cluster.value(QStringLiteral("SELECT string_agg(replace(uid::text, '-', ''), ',' ORDER BY uid::text) "
                                            "FROM tamo.answer")),
             uids.join(QLatin1Char(',')));
    QVERIFY(results::readOutboxSummary(m_path, &summary).isOk());
    QCOMPARE(summary.refusedAnswers(), 0);
}

void TestSender::unusableSettingIsSaidOnce_data() {
    QTest::addColumn<QByteArray>("setting"); // tamo.ini's [Results] Server=
    QTest::addColumn<QString>("why");        // part of what the teacher reads
    QTest::newRow("garbage") << QByteArray("results server please") << "missing \"=\"";
    QTest::newRow("an unclosed quote") << QByteArray("host=db password='abc") << "unterminated quoted string";
    QTest::newRow("an unknown keyword") << QByteArray("hots=db dbname=tamo") << "invalid connection option";
    QTest::newRow("1 MB") << "host=" + QByteArray(1 << 20, 'x') << "more than 4096";
    QTest::newRow("a port that is no number") << QByteArray("host=db port=54x32") << "invalid port number";
    QTest::newRow("an sslmode libpq lacks") << QByteArray("host=db sslmode=verify_full") << "invalid sslmode";
}

void TestSender::unusableSettingIsSaidOnce() {
    QFETCH(QByteArray, setting);
    QFETCH(QString, why);
    const QString ini = m_dir->filePath(QStringLiteral("tamo.ini"));
    QVERIFY(TestFiles::writeFile(ini, "[Results]\nServer=" + setting + "\n"));
    OutboxFixture record(m_path);
    QVERIFY(addAnswers(record, QStringLiteral("kept"), 2));
    Msg::AnswerHook messages;
    results::Sender sender;
    const Status started = results::startFromSettings(sender, m_path, ini);
    QVERIFY(started.is(Status::Code::InvalidInput));
    QVERIFY(!sender.isRunning());
    QTRY_COMPARE(messages.messages.size(), 1);
    const QString text = messages.texts().first();
    QVERIFY2(text.contains(ini) && text.contains(QLatin1String("[Results] Server")) && text.contains(why),
             qPrintable(text));
    QVERIFY(text.size() < 1000);
    QTest::qWait(300); // a second message, were one coming, would follow at once: none is nothing to wait for
    QCOMPARE(messages.messages.size(), 1);
    // The answers wait in the record, and go once the setting is put right.
    QCOMPARE(record.waiting(), 2);
    QVERIFY(TestFiles::writeFile(ini, "[Results]\nServer=" + m_cluster.pupilConninfo().toUtf8() + "\n"));
    QVERIFY(results::startFromSettings(sender, m_path, ini).isOk());
    QTRY_COMPARE_WITH_TIMEOUT(record.waiting(), 0, Wait);
    QCOMPARE(serverRows(), QStringLiteral("2"));
    QCOMPARE(messages.messages.size(), 1);
}

QTEST_GUILESS_MAIN(TestSender)
#include "tst_sender.moc"
