// Homework on a real PostgreSQL server: "tamo-admin assign" makes an assignment (or refuses it, changing
// nothing), each pupil's own login reads the assignments of the pupil's class alone, a teacher changes
// those of the classes they teach alone, and the launcher's sender brings the pupil's into the record.
#include "results/assignment.h"
#include "results/pgconnection.h"
#include "results/roster.h"
#include "results/sender.h"
#include "support/outboxfixture.h"
#include "support/pgcluster.h"
#include "support/verifystatus.h"

#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

using namespace std::chrono_literals;

namespace {
const char* Rows = "SELECT coalesce(string_agg(class || ' ' || game || ' ' || list || ' ' || starts_on || ' ' || "
                   "ends_on || ' ' || target_kind || ':' || target_count || ':' || target_accuracy, ';' ORDER BY id), "
                   "'') FROM tamo.assignment";
}

class TestHomework : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void assign_data();
    void assign();
    void pupilsReadTheirClassOnly_data();
    void pupilsReadTheirClassOnly();
    void teacherAssignsTheirClassesOnly();
    void senderKeepsThemInTheRecord();
    void targets_data();
    void targets();

private:
    int admin(const QStringList& arguments, QByteArray* output = nullptr);
    QString pupil(const QString& login) const { return m_cluster.conninfo(login, login + QStringLiteral("-pw")); }

    PgCluster m_cluster;
    QTemporaryDir m_dir;
};

void TestHomework::initTestCase() {
    QVERIFY2(m_cluster.create(), qPrintable(m_cluster.lastError()));
    QVERIFY2(m_cluster.init(), qPrintable(m_cluster.lastError()));
    results::Roster roster;
    QVERIFY(results::parseRoster("班別,學號,帳戶,姓名\n4A,1,amy,陳美美\n4A,2,ben,李小明\n4B,1,cat,張小貓\n",
                                 QStringLiteral("roster.csv"), &roster)
                .isOk());
    results::RosterChanges changes;
    QVERIFY_STATUS(results::applyRoster(m_cluster.superConninfo(), &roster, {}, &changes));
    QVERIFY(m_cluster.psql(QStringLiteral("ALTER ROLE amy PASSWORD 'amy-pw'; ALTER ROLE cat PASSWORD 'cat-pw'; "
                                          "CREATE ROLE miss LOGIN PASSWORD 'miss-pw'")));
    QVERIFY_STATUS(results::addTeacher(m_cluster.superConninfo(), QStringLiteral("miss"), {QStringLiteral("4A")}));
}

int TestHomework::admin(const QStringList& arguments, QByteArray* output) {
    QProcess tool;
    tool.start(QStringLiteral(TAMO_ADMIN_TOOL),
               QStringList{QStringLiteral("assign"), QStringLiteral("--server"), m_cluster.superConninfo()} +
                   arguments);
    if (!tool.waitForFinished(60000))
        return -1;
    if (output)
        *output = tool.readAllStandardOutput() + tool.readAllStandardError();
    return tool.exitStatus() == QProcess::NormalExit ? tool.exitCode() : -1;
}

// One call of tamo-admin assign: its exit code and the row it adds ("" when it adds none).
void TestHomework::assign_data() {
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QString>("row");
    const auto call = [](const QString& className, const QString& game, const QString& list,
                         const QString& from = QStringLiteral("2027-01-04"),
                         const QString& to = QStringLiteral("2027-01-08")) {
        return QStringList{"--class", className, "--game", game, "--list", list, "--from", from, "--to", to};
    };
    QTest::newRow("a list, the default target")
        << call("4A", "2", u"第三課"_qs) << 0 << u"4A 2 第三課 2027-01-04 2027-01-08 entries:1:0"_qs;
    QTest::newRow("three rounds at 90 %") << call("4B", "3", u"中秋節"_qs) + QStringList{"--target", "rounds:3:90"} << 0
                                          << u"4B 3 中秋節 2027-01-04 2027-01-08 rounds:3:90"_qs;
    QTest::newRow("every entry right twice, one day")
        << call("4A", "4", u"第一課"_qs, "2027-01-05", "2027-01-05") + QStringList{"--target", "entries:2"} << 0
        << u"4A 4 第一課 2027-01-05 2027-01-05 entries:2:0"_qs;
    QTest::newRow("a poem") << call("4A", "5", u"靜夜思"_qs) << 0
                            << u"4A 5 靜夜思 2027-01-04 2027-01-08 entries:1:0"_qs;
    QTest::newRow("a class the roster lacks") << call("9Z", "2", u"第三課"_qs) << 1 << "";
    QTest::newRow("game 1 has no lists") << call("4A", "1", u"第三課"_qs) << 1 << "";
    QTest::newRow("no such game") << call("4A", "6", u"第三課"_qs) << 1 << "";
    QTest::newRow("ends before it starts") << call("4A", "2", u"第三課"_qs, "2027-01-08", "2027-01-04") << 1 << "";
    QTest::newRow("a list name that leaves the folder") << call("4A", "2", "../game2") << 1 << "";
    QTest::newRow("a target of no form") << call("4A", "2", u"第三課"_qs) + QStringList{"--target", "twice"} << 2 << "";
    QTest::newRow("a target out of range")
        << call("4A", "2", u"第三課"_qs) + QStringList{"--target", "rounds:3:120"} << 2 << "";
    QTest::newRow("a date of no form") << call("4A", "2", u"第三課"_qs, "4/1/2027") << 2 << "";
    QTest::newRow("no list") << QStringList{"--class", "4A",         "--game", "2",
                                            "--from",  "2027-01-04", "--to",   "2027-01-08"}
                             << 2 << "";
}

void TestHomework::assign() {
    QFETCH(QStringList, arguments);
    QFETCH(int, exitCode);
    QFETCH(QString, row);
    const QString before = m_cluster.value(QString::fromLatin1(Rows));
    QByteArray output;
    QCOMPARE(admin(arguments, &output), exitCode);
    const QString after = m_cluster.value(QString::fromLatin1(Rows));
    if (row.isEmpty()) {
        QCOMPARE(after, before);
    } else {
        QCOMPARE(after, before.isEmpty() ? row : before + u';' + row);
        QVERIFY2(output.contains(arguments.at(5).toUtf8()), output.constData()); // it says what it made
    }
}

// What each login reads of the assignments (after assign's rows): a pupil their class's, through the
// pupils' view only.
void TestHomework::pupilsReadTheirClassOnly_data() {
    QTest::addColumn<QString>("login");
    QTest::addColumn<QByteArray>("sql");
    QTest::addColumn<QByteArray>("result");
    QTest::addColumn<QByteArray>("state"); // the SQLSTATE of a refusal; "" when allowed
    const QByteArray lists = "SELECT string_agg(class || list, ',' ORDER BY id) FROM tamo.my_assignment";
    QTest::newRow("amy, of 4A") << "amy" << lists << QByteArray("4A第三課,4A第一課,4A靜夜思") << QByteArray();
    QTest::newRow("cat, of 4B") << "cat" << lists << QByteArray("4B中秋節") << QByteArray();
    QTest::newRow("the lab role, of no class") << "lab" << lists << QByteArray() << QByteArray();
    QTest::newRow("amy reads the table") << "amy" << QByteArray("SELECT count(*) FROM tamo.assignment") << QByteArray()
                                         << QByteArray("42501");
    QTest::newRow("amy reads the classes' view")
        << "amy" << QByteArray("SELECT count(*) FROM tamo.class_assignment") << QByteArray() << QByteArray("42501");
    QTest::newRow("amy gives herself homework")
        << "amy"
        << QByteArray("INSERT INTO tamo.my_assignment(class, game, list, starts_on, ends_on) "
                      "VALUES ('4A', 2, 'x', '2027-01-01', '2027-01-02')")
        << QByteArray() << QByteArray("55000"); // the view cannot be written through at all
    QTest::newRow("amy ends her homework")
        << "amy" << QByteArray("DELETE FROM tamo.my_assignment") << QByteArray() << QByteArray("55000");
}

void TestHomework::pupilsReadTheirClassOnly() {
    QFETCH(QString, login);
    QFETCH(QByteArray, sql);
    QFETCH(QByteArray, result);
    QFETCH(QByteArray, state);
    results::PgConnection server;
    QVERIFY_STATUS(server.open(login == QLatin1String("lab") ? m_cluster.pupilConninfo() : pupil(login), 10s));
    results::PgRows rows;
    const Status ran = server.exec(sql, {}, 10s, &rows);
    if (!state.isEmpty()) {
        QVERIFY(!ran);
        QCOMPARE(server.sqlState(), state);
    } else {
        QVERIFY_STATUS(ran);
        QCOMPARE(rows.rows.value(0).value(0), result);
    }
}

void TestHomework::teacherAssignsTheirClassesOnly() {
    results::PgConnection miss;
    QVERIFY_STATUS(miss.open(m_cluster.conninfo(QStringLiteral("miss"), QStringLiteral("miss-pw")), 10s));
    const QByteArray insert = "INSERT INTO tamo.class_assignment(class, game, list, starts_on, ends_on) "
                              "VALUES ($1, 2, '第五課', '2027-01-11', '2027-01-15') RETURNING created_by";
    results::PgRows rows;
    QVERIFY_STATUS(miss.exec(insert, {"4A"}, 10s, &rows));
    QCOMPARE(rows.rows.value(0).value(0), QByteArray("miss"));
    QVERIFY(!miss.exec(insert, {"4B"}, 10s));
    QCOMPARE(miss.sqlState(), QByteArray("44000")); // the view's check option
    QVERIFY_STATUS(miss.exec("SELECT string_agg(DISTINCT class, ',') FROM tamo.class_assignment", {}, 10s, &rows));
    QCOMPARE(rows.rows.value(0).value(0), QByteArray("4A"));
    // Nor can an assignment of 4A be moved to a class the teacher does not teach, or one of 4B be ended.
    QVERIFY(!miss.exec("UPDATE tamo.class_assignment SET class = '4B' WHERE list = '第五課'", {}, 10s));
    QVERIFY_STATUS(miss.exec("DELETE FROM tamo.class_assignment WHERE class = '4B'", {}, 10s, &rows));
    QCOMPARE(rows.affected, 0);
    QCOMPARE(m_cluster.value("SELECT count(*) FROM tamo.assignment WHERE class = '4B'"), QStringLiteral("1"));
    QVERIFY_STATUS(miss.exec("DELETE FROM tamo.class_assignment WHERE list = '第五課'", {}, 10s, &rows));
    QCOMPARE(rows.affected, 1);
}

// The launcher's sender, signed in as the pupil, keeps the class's assignments in the record; a later
// change on the server reaches it at the next fetch.
void TestHomework::senderKeepsThemInTheRecord() {
    const QString path = m_dir.filePath(QStringLiteral("record.sqlite"));
    OutboxFixture record(path, QStringLiteral("cat"));
    QVERIFY(record.ok());
    results::Sender::Options options;
    options.fetchEvery = 200ms;
    options.idleCheck = 200ms;
    results::Sender sender;
    QVERIFY_STATUS(sender.start(path, pupil(QStringLiteral("cat")), options));
    const auto lists = [&path] {
        QStringList found;
        for (const results::Assignment& a : results::storedAssignments(path))
            found << QStringLiteral("%1 %2 %3 %4..%5 %6")
                         .arg(a.className)
                         .arg(a.game)
                         .arg(a.list, a.from.toString(Qt::ISODate), a.to.toString(Qt::ISODate),
                              results::targetText(a.target));
        return found;
    };
    QTRY_COMPARE_WITH_TIMEOUT(lists(), QStringList{u"4B 3 中秋節 2027-01-04..2027-01-08 rounds:3:90"_qs}, 20000);
    QCOMPARE(
        admin({"--class", "4B", "--game", "2", "--list", u"第二課"_qs, "--from", "2027-01-01", "--to", "2027-01-02"}),
        0);
    QTRY_COMPARE_WITH_TIMEOUT(lists().size(), 2, 20000);
    QCOMPARE(lists().first(), u"4B 2 第二課 2027-01-01..2027-01-02 entries:1"_qs);
    sender.stop();
}

void TestHomework::targets_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("valid");
    QTest::addColumn<QString>("words");
    QTest::newRow("every entry twice") << "entries:2" << true << u"每一項答對 2 次"_qs;
    QTest::newRow("three rounds at 90 %") << "rounds:3:90" << true << u"練習 3 回，每回答對 90%"_qs;
    QTest::newRow("with a per cent sign") << "rounds:3:90%" << true << u"練習 3 回，每回答對 90%"_qs;
    QTest::newRow("rounds at any accuracy") << "rounds:5" << true << u"練習 5 回"_qs;
    QTest::newRow("no count") << "entries:" << false << "";
    QTest::newRow("zero times") << "entries:0" << false << "";
    QTest::newRow("101 rounds") << "rounds:101:50" << false << "";
    QTest::newRow("an unknown kind") << "minutes:20" << false << "";
}

void TestHomework::targets() {
    QFETCH(QString, text);
    QFETCH(bool, valid);
    QFETCH(QString, words);
    results::AssignmentTarget target;
    QCOMPARE(results::parseTarget(text, &target), valid);
    if (!valid)
        return;
    QCOMPARE(results::describeTarget(target), words);
    results::AssignmentTarget again;
    QVERIFY(results::parseTarget(results::targetText(target), &again));
    QCOMPARE(again, target);
}

QTEST_GUILESS_MAIN(TestHomework)
#include "tst_homework.moc"
