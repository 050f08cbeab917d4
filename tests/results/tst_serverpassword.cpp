// A pupil's own password to the school's results server: the launcher's sender finds none (no password
// in the package's connection string, none in the pupil's password file), the launcher asks the pupil
// once and keeps it in the pupil's own password file (mode 0600), and the answers then arrive. A
// password the server refuses is asked for again, once.
#include "results/pgpass.h"
#include "results/roster.h"
#include "results/sender.h"
#include "shell/serverpassword.h"
#include "support/outboxfixture.h"
#include "support/pgcluster.h"
#include "support/testfiles.h"

#include <QApplication>
#include <QTemporaryDir>
#include <QTest>

using namespace std::chrono_literals;

class TestServerPassword : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void passwordFileKeepsOtherLines();
    void askedOnceThenKept_data();
    void askedOnceThenKept();

private:
    PgCluster m_cluster;
    QTemporaryDir m_dir;
};

void TestServerPassword::initTestCase() {
    QVERIFY2(m_cluster.create(), qPrintable(m_cluster.lastError()));
    QVERIFY2(m_cluster.init(), qPrintable(m_cluster.lastError()));
    results::Roster roster;
    QVERIFY(results::parseRoster("班別,學號,帳戶,姓名\n4A,1,amy,陳美美\n", QStringLiteral("r.csv"), &roster).isOk());
    results::RosterChanges changes;
    QVERIFY(results::applyRoster(m_cluster.superConninfo(), &roster, {}, &changes).isOk());
    QVERIFY(m_cluster.psql(QStringLiteral("ALTER ROLE amy PASSWORD 'amy:pass\\word'")));
}

void TestServerPassword::passwordFileKeepsOtherLines() {
    const QString file = m_dir.filePath(QStringLiteral("kept.pgpass"));
    QVERIFY(TestFiles::writeFile(file, "other:5432:tamo:amy:x\nh\\:1:5432:tamo:amy:old\n"));
    results::PasswordTarget target;
    QVERIFY(results::passwordTarget(QStringLiteral("host=h:1 dbname=tamo user=amy"), &target).isOk());
    QVERIFY(results::savePassword(target, QStringLiteral("new:one"), file).isOk());
    QCOMPARE(TestFiles::readFile(file), QByteArray("h\\:1:5432:tamo:amy:new\\:one\nother:5432:tamo:amy:x\n"));
    QCOMPARE(QFileInfo(file).permissions() &
                 ~(QFile::ReadOwner | QFile::WriteOwner | QFile::ReadUser | QFile::WriteUser),
             QFile::Permissions());
    QVERIFY(!results::passwordTarget(QStringLiteral("host='unclosed"), &target).isOk());
}

void TestServerPassword::askedOnceThenKept_data() {
    QTest::addColumn<QByteArray>("fileBefore"); // the pupil's password file before the start ("": none)
    QTest::newRow("no password file") << QByteArray();
    QTest::newRow("a password the server refuses") << QByteArray("127.0.0.1:*:tamo:amy:wrong\n");
}

void TestServerPassword::askedOnceThenKept() {
    QFETCH(QByteArray, fileBefore);
    const QString file = m_dir.filePath(QStringLiteral("%1.pgpass").arg(QTest::currentDataTag()[0]));
    if (!fileBefore.isEmpty()) {
        QVERIFY(TestFiles::writeFile(file, fileBefore));
        QVERIFY(QFile::setPermissions(file, QFile::ReadOwner | QFile::WriteOwner));
    }
    qputenv("PGPASSFILE", QFile::encodeName(file));
    const QString record = m_dir.filePath(QStringLiteral("%1.sqlite").arg(QTest::currentDataTag()[0]));
    OutboxFixture pupil(record, QStringLiteral("amy"));
    QVERIFY(pupil.add(OutboxFixture::answer(QStringLiteral("日"))));
    const QString conninfo = QStringLiteral("host=127.0.0.1 port=%1 dbname=tamo user=amy").arg(m_cluster.port());
    results::Sender::Options options;
    options.retryFirst = options.retryLast = 200ms;
    results::Sender sender;
    QVERIFY(sender.start(record, conninfo, options).isOk());
    ServerPassword::setNextAnswer(QStringLiteral("amy:pass\\word"));
    ServerPassword asking(sender, conninfo, [&] { QVERIFY(sender.start(record, conninfo, options).isOk()); });
    QTRY_VERIFY_WITH_TIMEOUT(asking.hasAsked(), 20000);
    QTRY_COMPARE_WITH_TIMEOUT(pupil.waiting(), 0, 20000);
    QCOMPARE(m_cluster.value("SELECT count(*) FROM tamo.answer WHERE account = 'amy' AND verified"),
             QString::number(QTest::currentDataTag()[0] == 'n' ? 1 : 2));
    QVERIFY(TestFiles::readFile(file).contains("127.0.0.1:" + QByteArray::number(m_cluster.port()) +
                                               ":tamo:amy:amy\\:pass\\\\word\n"));
    QCOMPARE(QFileInfo(file).permissions() & (QFile::ReadGroup | QFile::ReadOther), QFile::Permissions());
    sender.stop();
    qunsetenv("PGPASSFILE");
}

QTEST_MAIN(TestServerPassword)
#include "tst_serverpassword.moc"
