// A lesson with the school's results server going away and coming back, through a process that starts the
// sender as the launcher does (lessondriver: the package's tamo.ini, the pupil's record in their data
// folder): answers are recorded at once while the server is down, and in the end every answer of the
// lesson is on the server exactly once, and the outbox is empty.
#include "support/pgcluster.h"
#include "support/testfiles.h"

#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

class TestLesson : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void serverGoesAwayMidLesson();
    void cleanupTestCase();

private:
    // Sends one command to the driver and waits for its reply.
    bool command(const QByteArray& line, const QByteArray& reply);
    QString serverRows(const QString& sql) { return m_cluster.value(sql); }

    PgCluster m_cluster;
    QTemporaryDir m_dir;
    QProcess m_driver;
};

void TestLesson::initTestCase() {
    QVERIFY2(m_cluster.create(), qPrintable(m_cluster.lastError()));
    QVERIFY2(m_cluster.init(), qPrintable(m_cluster.lastError()));
    QVERIFY(TestFiles::writeFile(m_dir.filePath("package/tamo.ini"), "[Dictionary]\nKey=k\n[Results]\nServer=\"" +
                                                                         m_cluster.pupilConninfo().toUtf8() + "\"\n"));
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("XDG_DATA_HOME", m_dir.filePath("data"));
    m_driver.setProcessEnvironment(env);
    m_driver.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    m_driver.start(QStringLiteral(TAMO_LESSON_DRIVER), {m_dir.filePath("package")});
    QVERIFY(m_driver.waitForStarted());
}

void TestLesson::cleanupTestCase() {
    m_cluster.resume();
    if (m_driver.state() != QProcess::NotRunning) {
        m_driver.kill();
        m_driver.waitForFinished();
    }
}

bool TestLesson::command(const QByteArray& line, const QByteArray& reply) {
    m_driver.write(line + '\n');
    QByteArray got;
    while (!got.endsWith('\n') && m_driver.waitForReadyRead(10000))
        got += m_driver.readLine();
    return got.trimmed() == reply;
}

void TestLesson::serverGoesAwayMidLesson() {
    const QString lessonRows = "SELECT count(*) FROM tamo.answer WHERE account = 'pupil07' AND name = '李小龍'";
    for (const char* entry : {"日", "月", "金", "木"})
        QVERIFY(command(QByteArray("answer ") + entry + " 1", "recorded"));
    QTRY_COMPARE_WITH_TIMEOUT(serverRows(lessonRows), QStringLiteral("4"), 20000);

    // The server goes away; the lesson goes on.
    QVERIFY(m_cluster.stop());
    for (const char* entry : {"水", "火", "土", "竹", "戈"})
        QVERIFY(command(QByteArray("answer ") + entry + " 0", "recorded"));
    // The server comes back only after the sender has met the outage.
    QTRY_VERIFY_WITH_TIMEOUT(command("status", "down"), 20000);
    QVERIFY2(m_cluster.start(), qPrintable(m_cluster.lastError()));
    QCOMPARE(serverRows(lessonRows), QStringLiteral("4"));
    for (const char* entry : {"十", "大", "中"})
        QVERIFY(command(QByteArray("answer ") + entry + " 1", "recorded"));

    // Every answer of the lesson once, the right ones right.
    QTRY_COMPARE_WITH_TIMEOUT(serverRows(lessonRows), QStringLiteral("12"), 30000);
    QCOMPARE(
        serverRows("SELECT string_agg(entry || correct, ',' ORDER BY answered_at) FROM tamo.answer"),
        QStringLiteral("日true,月true,金true,木true,水false,火false,土false,竹false,戈false,十true,大true,中true"));
    QCOMPARE(serverRows("SELECT count(DISTINCT uid) FROM tamo.answer"), QStringLiteral("12"));

    // Leaving with the server hanging is at once.
    m_cluster.pause();
    QVERIFY(command("answer 一 1", "recorded"));
    QVERIFY(command("quit", "stopped"));
    QVERIFY(m_driver.waitForFinished(5000));
    QCOMPARE(m_driver.exitCode(), 0);
}

QTEST_GUILESS_MAIN(TestLesson)
#include "tst_lesson.moc"
