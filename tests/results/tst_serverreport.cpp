// The class report from the results server: answers grouped by the teacher's class list, a date range and
// a game, days and weeks counted in the teacher's time zone from each answer's own time; and the pupils'
// role, which may not read, refused.
#include "results/pgconnection.h"
#include "results/serverreport.h"
#include "support/pgcluster.h"

#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <ctime>

namespace {

// A report as lines a reader can compare: each pupil with its games (rounds/right/seconds/characters),
// days and weeks, then the most missed entries.
QStringList lines(const record::ClassReport& report) {
    QStringList out;
    for (const record::PupilReport& p : report.pupils) {
        QString line = QStringLiteral("%1 %2 %3 |").arg(p.account, p.className, p.name);
        for (int g = 0; g < p.games.size(); ++g) {
            const record::Figures& f = p.games[g];
            if (f.rounds)
                line += QStringLiteral(" g%1 %2/%3/%4s/%5c")
                            .arg(g + 1)
                            .arg(f.rounds)
                            .arg(f.correct)
                            .arg(f.seconds)
                            .arg(f.chars);
        }
        line += QStringLiteral(" | %1..%2 |").arg(p.firstDay.toString(Qt::ISODate), p.lastDay.toString(Qt::ISODate));
        for (const record::WeekFigures& w : p.weeks)
            line += QStringLiteral(" %1 g%2 %3/%4")
                        .arg(w.week.toString(Qt::ISODate))
                        .arg(w.game)
                        .arg(w.figures.rounds)
                        .arg(w.figures.correct);
        out << line;
    }
    for (const record::MissedEntry& m : report.missed)
        out << QStringLiteral("missed g%1 %2 %3/%4").arg(m.game).arg(m.entry).arg(m.misses).arg(m.rounds);
    return out;
}

} // namespace

class TestServerReport : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void report_data();
    void report();
    void pupilsMayNotRead();
    void answersOfTheSharedRoleAreMarked();
    void toolMakesTheReportFromTheServer();

private:
    PgCluster m_cluster;
};

void TestServerReport::initTestCase() {
    // The teacher's computer is in Hong Kong (UTC+8): an answer late on a Sunday evening there is early
    // on Sunday in UTC, one just after midnight there is still Sunday in UTC.
    qputenv("TZ", "Asia/Hong_Kong");
    tzset();
    QVERIFY2(m_cluster.create(), qPrintable(m_cluster.lastError()));
    QVERIFY2(m_cluster.init(), qPrintable(m_cluster.lastError()));
    QVERIFY2(m_cluster.psql(QStringLiteral(R"sql(
INSERT INTO tamo.answer(uid, account, name, host, package, game, entry, answered_at, correct, seconds, chars)
SELECT md5(random()::text)::uuid, a, n, 'lab-01', '/opt/tamo', g, e, t::timestamptz, c, s, ch FROM (VALUES
 ('p1', '陳大文', 2, '日', '2026-03-02 09:00:00+08', true, 2.0, 1),
 ('p1', '陳大文', 2, '月', '2026-03-02 09:01:00+08', false, 4.0, 1),
 ('p1', '陳大文', 2, '月', '2026-03-09 10:00:00+08', false, 3.0, 1),
 ('p1', '陳大文', 4, '天地人', '2026-03-03 23:30:00+08', true, 10.0, 5),
 ('p2', '', 2, '月', '2026-03-01 23:59:59+08', false, 1.0, 1),
 ('p2', '', 2, '日', '2026-03-02 00:00:01+08', true, 1.5, 1),
 ('p3', '', 3, '明天', '2026-03-05 11:00:00+08', true, 6.0, 2),
 ('p3', '', 5, 'poem01.txt', '2026-03-05 12:00:00+08', false, 30.0, 40),
 ('p4', '', 2, '月', '2026-03-05 11:00:00+08', false, 2.0, 1)
) AS v(a, n, g, e, t, c, s, ch))sql")),
             qPrintable(m_cluster.lastError()));
}

void TestServerReport::report_data() {
    QTest::addColumn<bool>("classList");
    QTest::addColumn<QDate>("from");
    QTest::addColumn<QDate>("to");
    QTest::addColumn<int>("game");
    QTest::addColumn<QStringList>("expected");
    QTest::newRow("class list, everything")
        << true << QDate() << QDate() << 0
        << QStringList{
               "p1 3A 陳大文 | g2 3/1/9s/3c g4 1/1/10s/5c | 2026-03-02..2026-03-09 | 2026-03-02 g2 2/1 2026-03-02 g4 "
               "1/1 2026-03-09 g2 1/0",
               "p2 3A  | g2 2/1/2.5s/2c | 2026-03-01..2026-03-02 | 2026-02-23 g2 1/0 2026-03-02 g2 1/1",
               "p3 3B 黃小明 | g3 1/1/6s/2c g5 1/0/30s/40c | 2026-03-05..2026-03-05 | 2026-03-02 g3 1/1 2026-03-02 g5 "
               "1/0",
               // A whole text of game 5 missed is no entry to practise.
               "p5 3B  | | .. |",
               "missed g2 月 3/3",
           };
    QTest::newRow("class list, game 2, one week")
        << true << QDate(2026, 3, 2) << QDate(2026, 3, 8) << 2
        << QStringList{
               "p1 3A 陳大文 | g2 2/1/6s/2c | 2026-03-02..2026-03-02 | 2026-03-02 g2 2/1",
               "p2 3A  | g2 1/1/1.5s/1c | 2026-03-02..2026-03-02 | 2026-03-02 g2 1/1",
               "p3 3B 黃小明 | | .. |",
               "p5 3B  | | .. |",
               "missed g2 月 1/1",
           };
    QTest::newRow("every account, up to a Sunday")
        << false << QDate() << QDate(2026, 3, 1) << 0
        << QStringList{
               "p2   | g2 1/0/1s/1c | 2026-03-01..2026-03-01 | 2026-02-23 g2 1/0",
               "missed g2 月 1/1",
           };
    QTest::newRow("every account, game 2 from a Thursday")
        << false << QDate(2026, 3, 5) << QDate() << 2
        << QStringList{
               "p1  陳大文 | g2 1/0/3s/1c | 2026-03-09..2026-03-09 | 2026-03-09 g2 1/0",
               "p4   | g2 1/0/2s/1c | 2026-03-05..2026-03-05 | 2026-03-02 g2 1/0",
               "missed g2 月 2/2",
           };
}

void TestServerReport::report() {
    QFETCH(bool, classList);
    QFETCH(QDate, from);
    QFETCH(QDate, to);
    QFETCH(int, game);
    QFETCH(QStringList, expected);
    results::ServerReportQuery query;
    if (classList)
        query.pupils = {
            {"p1", "3A", ""}, {"p2", "3A", ""}, {"p3", "3B", "黃小明"}, {"p5", "3B", ""}, {"p2", "3C", "x"}};
    query.from = from;
    query.to = to;
    query.game = game;
    record::ClassReport report;
    const Status read = results::readServerReport(m_cluster.teacherConninfo(), query, &report);
    QVERIFY2(read.isOk(), qPrintable(read.toString()));
    QCOMPARE(lines(report), expected);
    QCOMPARE(report.from, from);
    QCOMPARE(report.to, to);
    QCOMPARE(report.game, game);
}

// A pupil's answers sent with their own login are verified; those the shared lab role sent are counted
// apart, in the figures as before.
void TestServerReport::answersOfTheSharedRoleAreMarked() {
    QVERIFY(m_cluster.psql(QStringLiteral("CREATE ROLE p9 LOGIN PASSWORD 'p9-password' IN ROLE tamo_pupil")));
    const QByteArray insert = "INSERT INTO tamo.answer(uid, account, host, package, game, entry, answered_at, correct, "
                              "seconds, chars) VALUES (gen_random_uuid(), 'p9', 'lab-02', '/opt/tamo', 2, '水', "
                              "'2026-03-04 10:00+08', true, 1, 1)";
    for (const QString& conninfo : {m_cluster.conninfo(QStringLiteral("p9"), QStringLiteral("p9-password")),
                                    m_cluster.pupilConninfo(), m_cluster.pupilConninfo()}) {
        results::PgConnection sender;
        QVERIFY(sender.open(conninfo, std::chrono::seconds(10)).isOk());
        QVERIFY(sender.exec(insert, {}, std::chrono::seconds(10)).isOk());
    }
    results::ServerReportQuery query;
    query.pupils = {{"p9", "3C", ""}};
    record::ClassReport report;
    QVERIFY(results::readServerReport(m_cluster.teacherConninfo(), query, &report).isOk());
    QCOMPARE(report.pupils.value(0).games.value(1).rounds, 3);
    QCOMPARE(report.pupils.value(0).unverifiedAnswers, 2);
}

void TestServerReport::pupilsMayNotRead() {
    record::ClassReport report;
    const Status read = results::readServerReport(m_cluster.pupilConninfo(), {}, &report);
    QVERIFY(read.is(Status::Code::Refused));
    QVERIFY2(read.detail().contains(QLatin1String("permission denied")), qPrintable(read.toString()));
    QVERIFY(report.pupils.isEmpty());
}

// tamo-report --server: the class list decides who is in the CSV and the page, as for record files; the
// pupils' role is refused by the server and the tool says so in one line with exit code 1; a server given
// together with record files is a wrong call.
void TestServerReport::toolMakesTheReportFromTheServer() {
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString list = dir.filePath("class.txt");
    QFile file(list);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write("[3A]\np1\np3 黃小明\n");
    file.close();
    const QString csv = dir.filePath("report.csv");
    const QString html = dir.filePath("report.html");
    const auto run = [&](const QStringList& arguments, QByteArray* err = nullptr) {
        QProcess tool;
        tool.start(QStringLiteral(TAMO_REPORT_TOOL), arguments);
        if (!tool.waitForFinished(60000))
            return -1;
        if (err)
            *err = tool.readAllStandardError();
        return tool.exitStatus() == QProcess::NormalExit ? tool.exitCode() : -1;
    };
    QCOMPARE(run({"--server", m_cluster.teacherConninfo(), "--class-list", list, "--game", "2", "--csv", csv, "--html",
                  html}),
             0);
    QFile written(csv);
    QVERIFY(written.open(QIODevice::ReadOnly));
    const QString table = QString::fromUtf8(written.readAll());
    QVERIFY2(table.contains("p1") && table.contains("黃小明"), qPrintable(table));
    QVERIFY2(!table.contains("p2") && !table.contains("p4"), qPrintable(table));
    QVERIFY(QFileInfo(html).size() > 0);

    QByteArray err;
    QCOMPARE(run({"--server", m_cluster.pupilConninfo(), "--csv", csv, "--html", html}, &err), 1);
    QVERIFY2(err.contains("permission denied") && err.count('\n') == 1, err.constData());
    QCOMPARE(run({"--server", m_cluster.teacherConninfo(), dir.filePath("record.sqlite")}), 2);
    QCOMPARE(run({"--server", ""}), 2);
}

QTEST_GUILESS_MAIN(TestServerReport)
#include "tst_serverreport.moc"
