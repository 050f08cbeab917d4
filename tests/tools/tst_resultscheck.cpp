// tamo-check's part about the school's results server, through the real tamo-check: an unusable
// [Results] Server setting is an error naming tamo.ini, and --record says how many answers of a pupil's
// record wait to be sent and how many the server refused, and why.
#include "results/outbox.h"
#include "support/outboxfixture.h"
#include "support/packagefixture.h"

#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

namespace {

struct Run {
    int exitCode = -1;
    QStringList lines; // standard output
    QString errors;    // standard error
};

Run tamoCheck(const QStringList& arguments) {
    QProcess check;
    check.start(QStringLiteral(TAMO_CHECK_PATH), arguments);
    Run run;
    if (!check.waitForFinished(60000) || check.exitStatus() != QProcess::NormalExit)
        return run;
    run.exitCode = check.exitCode();
    run.lines = QString::fromUtf8(check.readAllStandardOutput()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    run.errors = QString::fromUtf8(check.readAllStandardError());
    return run;
}

} // namespace

class TestResultsCheck : public QObject {
    Q_OBJECT
private slots:
    void serverSetting_data();
    void serverSetting();
    void recordSaysWhatWaits();
};

void TestResultsCheck::serverSetting_data() {
    QTest::addColumn<QByteArray>("setting"); // tamo.ini's [Results] Server=
    QTest::addColumn<QString>("why");        // "" : no problem
    QTest::newRow("none") << QByteArray() << QString();
    QTest::newRow("empty") << QByteArray("") << QString();
    QTest::newRow("a usable one") << QByteArray("host=db.school dbname=tamo sslmode=verify-full") << QString();
    QTest::newRow("a usable URI") << QByteArray("postgresql://db.school:5433/tamo?sslmode=verify-full") << QString();
    QTest::newRow("quoted, with a comma") << QByteArray("\"host=db,db2 port=5432,5433 dbname=tamo\"") << QString();
    QTest::newRow("garbage") << QByteArray("results server please") << "missing \"=\"";
    QTest::newRow("an unclosed quote") << QByteArray("host=db password='abc") << "unterminated quoted string";
    QTest::newRow("1 MB") << "host=" + QByteArray(1 << 20, 'x') << "more than 4096";
}

void TestResultsCheck::serverSetting() {
    QFETCH(QByteArray, setting);
    QFETCH(QString, why);
    QTemporaryDir dir;
    const QString folder = dir.path() + QLatin1Char('/');
    QVERIFY(fixture::makePackage(folder));
    if (!setting.isNull())
        QVERIFY(TestFiles::writeFile(folder + QStringLiteral("tamo.ini"),
                                     "[Dictionary]\r\nKey=" + fixture::Key.toUtf8() +
                                         "\r\n[Results]\r\nServer=" + setting + "\r\n"));
    const Run run = tamoCheck({folder});
    const QStringList about = run.lines.filter(QStringLiteral("[Results] Server"));
    if (why.isEmpty()) {
        QCOMPARE(run.exitCode, 0);
        QCOMPARE(about, QStringList());
        return;
    }
    QCOMPARE(run.exitCode, 1);
    QCOMPARE(about.size(), 1);
    QVERIFY2(about[0].startsWith(QLatin1String("error: tamo.ini: ")) && about[0].contains(why) &&
                 about[0].size() < 1000,
             qPrintable(about[0]));
}

void TestResultsCheck::recordSaysWhatWaits() {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("record.sqlite"));
    Run run = tamoCheck({QStringLiteral("--record"), path});
    QCOMPARE(run.exitCode, 2); // no record yet
    QVERIFY2(run.errors.contains(path), qPrintable(run.errors));

    OutboxFixture record(path);
    for (int i = 0; i < 5; ++i)
        QVERIFY(record.add(OutboxFixture::answer(QStringLiteral("e%1").arg(i))));
    run = tamoCheck({QStringLiteral("--record"), path});
    QCOMPARE(run.exitCode, 0);
    QCOMPARE(run.lines, QStringList{QStringLiteral("warning: %1: 5 個答題等著送到學校的成績伺服器").arg(path)});

    // Two refused for one rule, one for a value out of range.
    results::Outbox outbox;
    QVERIFY(outbox.open(path).isOk());
    const QDateTime at(QDate(2027, 1, 4), QTime(9, 30));
    const QString rule = QStringLiteral("new row for relation \"answer\" violates check constraint \"short_entries\"");
    QVERIFY(outbox.refuse(1, "23514", rule, at).isOk());
    QVERIFY(outbox.refuse(2, "23514", rule, at.addSecs(3600)).isOk());
    QVERIFY(outbox.refuse(3, "22003", QStringLiteral("value out of range"), at).isOk());
    run = tamoCheck({QStringLiteral("--record"), path});
    QCOMPARE(run.exitCode, 1);
    QCOMPARE(run.lines.size(), 3);
    QCOMPARE(run.lines[0], QStringLiteral("warning: %1: 2 個答題等著送到學校的成績伺服器").arg(path));
    QVERIFY2(run.lines[1].startsWith(QStringLiteral("error: %1: 2 個答題被學校的成績伺服器拒絕（23514：%2），"
                                                    "最早在 2027-01-04 09:30，最近在 2027-01-04 10:30")
                                         .arg(path, rule)),
             qPrintable(run.lines[1]));
    QVERIFY2(run.lines[2].contains(QStringLiteral("1 個答題被學校的成績伺服器拒絕（22003：value out of range）")),
             qPrintable(run.lines[2]));

    // Offered again and taken by the server: nothing is left to say.
    QVERIFY(outbox.offerRefusedAgain().isOk());
    QVERIFY(outbox.remove({1, 2, 3, 4, 5}).isOk());
    run = tamoCheck({QStringLiteral("--record"), path});
    QCOMPARE(run.exitCode, 0);
    QCOMPARE(run.lines, QStringList());
}

QTEST_GUILESS_MAIN(TestResultsCheck)
#include "tst_resultscheck.moc"
