// The school's roster and each pupil's own login on a real PostgreSQL server: the roster file as
// spreadsheets save it, its import by tamo-admin (all or nothing, again only what changed), and what a
// pupil's own role, the lab role and a teacher of one class can and cannot do there.
#include "results/pgconnection.h"
#include "results/roster.h"
#include "support/pgcluster.h"
#include "support/testfiles.h"
#include "support/verifystatus.h"

#include <QProcess>
#include <QStringEncoder>
#include <QTemporaryDir>
#include <QTest>

using namespace std::chrono_literals;

namespace {
const QByteArray Roster = "班別,學號,帳戶,姓名\r\n4A,1,amy,陳美美\r\n4A,2,ben,李小明\r\n4B,1,cat,張小貓\r\n";

// An answer of account, as a lab computer sends it.
QByteArray answerInsert(const QString& uid, const QString& account, const QString& extra = {}) {
    return QStringLiteral("INSERT INTO tamo.answer(uid, account, host, package, game, entry, answered_at, correct, "
                          "seconds, chars) VALUES ('%1', '%2', 'lab-01', '/opt/tamo', 2, '日', %3, true, 1.5, 1)")
        .arg(uid, account, extra.isEmpty() ? QStringLiteral("now()") : extra)
        .toUtf8();
}
QString uid(int n) {
    return QStringLiteral("%1").arg(n, 32, 10, QLatin1Char('0'));
}
} // namespace

class TestRoster : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void parsing_data();
    void parsing();
    void importIsAllOrNothing();
    void importAgainChangesOnlyWhatChanged();
    void pupilRights_data();
    void pupilRights();
    void copyAsClassmateIsRefused();
    void connectionsAreLimited();
    void labAnswersAreNotVerified();
    void teacherReadsOnlyTheirClasses();
    void helpIsChinese();

private:
    QString pupilConninfo(const QString& login) const { return m_cluster.conninfo(login, m_passwords.value(login)); }
    int admin(const QStringList& arguments, QByteArray* output = nullptr);

    PgCluster m_cluster;
    QTemporaryDir m_dir;
    QHash<QString, QString> m_passwords;
};

void TestRoster::initTestCase() {
    QVERIFY2(m_cluster.create(), qPrintable(m_cluster.lastError()));
    QVERIFY2(m_cluster.init(), qPrintable(m_cluster.lastError()));
    const QString file = m_dir.filePath(QStringLiteral("roster.csv"));
    QVERIFY(TestFiles::writeFile(file, Roster));
    QByteArray output;
    const QString passwords = m_dir.filePath(QStringLiteral("passwords.csv"));
    QCOMPARE(admin({QStringLiteral("roster"), QStringLiteral("--passwords"), passwords, file}, &output), 0);
    QVERIFY2(output.contains("新的學生：amy") && output.contains("新的班別：4B"), output.constData());
    // The password list is the technician's alone.
    QCOMPARE(QFileInfo(passwords).permissions() & (QFile::ReadGroup | QFile::ReadOther), QFile::Permissions());
    const QList<QByteArray> lines = TestFiles::readFile(passwords).mid(3).split('\n');
    QCOMPARE(lines.size(), 5); // heading, three pupils, the last line end
    for (const QByteArray& line : lines.mid(1, 3)) {
        const QList<QByteArray> fields = line.trimmed().split(',');
        m_passwords.insert(QString::fromUtf8(fields[0]), QString::fromUtf8(fields[1]));
    }
    QVERIFY(m_passwords.value(QStringLiteral("amy")).size() == 10);
    // The passwords never reached the server as such: it keeps their SCRAM hashes.
    QCOMPARE(m_cluster.value("SELECT count(*) FROM pg_authid WHERE rolname IN ('amy','ben','cat') "
                             "AND rolpassword LIKE 'SCRAM-SHA-256$%'"),
             QStringLiteral("3"));
    QVERIFY(m_cluster.psql(QStringLiteral("CREATE ROLE miss LOGIN PASSWORD 'miss-password' IN ROLE tamo_teacher")));
    QCOMPARE(admin({QStringLiteral("teacher"), QStringLiteral("miss"), QStringLiteral("4A")}), 0);
}

int TestRoster::admin(const QStringList& arguments, QByteArray* output) {
    QProcess tool;
    tool.start(QStringLiteral(TAMO_ADMIN_TOOL),
               QStringList{QStringLiteral("--server"), m_cluster.superConninfo()} + arguments);
    if (!tool.waitForFinished(60000))
        return -1;
    if (output)
        *output = tool.readAllStandardOutput() + tool.readAllStandardError();
    return tool.exitStatus() == QProcess::NormalExit ? tool.exitCode() : -1;
}

void TestRoster::parsing_data() {
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QStringList>("accepted"); // "line class number account name"
    QTest::addColumn<QStringList>("problems"); // "line account"
    const QStringList two{QStringLiteral("2 4A 1 amy 陳美美"), QStringLiteral("3 4A 2 ben 李小明")};
    const QByteArray plain = "班別,學號,帳戶,姓名\n4A,1,amy,陳美美\n4A,2,ben,李小明\n";
    QTest::newRow("UTF-8") << plain << two << QStringList();
    QTest::newRow("UTF-8 with a byte-order mark, CR LF, a blank last line")
        << "\xEF\xBB\xBF" + QByteArray(plain).replace("\n", "\r\n") + "\r\n"
        << two << QStringList();
    QStringEncoder utf16(QStringEncoder::Utf16LE, QStringEncoder::Flag::WriteBom);
    QTest::newRow("Excel's Unicode text: UTF-16, tabs")
        << QByteArray(utf16(QString::fromUtf8(plain).replace(u',', u'\t'))) << two << QStringList();
    QStringEncoder big5("Big5-HKSCS");
    QTest::newRow("Excel's CSV on a Chinese Windows: Big5, semicolons")
        << QByteArray(big5(QString::fromUtf8(plain).replace(u',', u';'))) << two << QStringList();
    QTest::newRow("columns in another order, quoted fields")
        << QByteArray("姓名,帳戶,班別,學號\n\"陳美美\",amy,4A,1\n\"李,小明\",\"ben\",4A,2\n")
        << QStringList{QStringLiteral("2 4A 1 amy 陳美美"), QStringLiteral("3 4A 2 ben 李,小明")} << QStringList();
    QTest::newRow("bad rows, by line")
        << QByteArray("班別,學號,帳戶,姓名\n4A,1,,無名\n4A,2,amy,甲\n4A,3,Amy,乙\n4A,4,pg_read,丙\n"
                      "4A,5,a b,丁\n4A,x,cat,戊\n,6,dog,己\n4A,7,tamo_pupil,庚\n")
        << QStringList{QStringLiteral("3 4A 2 amy 甲")}
        << QStringList{QStringLiteral("2 "),          QStringLiteral("4 Amy"), QStringLiteral("5 pg_read"),
                       QStringLiteral("6 a b"),       QStringLiteral("7 cat"), QStringLiteral("8 dog"),
                       QStringLiteral("9 tamo_pupil")};
}

void TestRoster::parsing() {
    QFETCH(QByteArray, bytes);
    QFETCH(QStringList, accepted);
    QFETCH(QStringList, problems);
    results::Roster roster;
    const Status status = results::parseRoster(bytes, QStringLiteral("roster.csv"), &roster);
    QVERIFY2(status.isOk(), qPrintable(status.toString()));
    QStringList got;
    for (const results::RosterPupil& p : roster.pupils)
        got << QStringLiteral("%1 %2 %3 %4 %5").arg(p.line).arg(p.className).arg(p.number).arg(p.account, p.name);
    QCOMPARE(got, accepted);
    QStringList bad;
    for (const results::RosterProblem& p : roster.problems)
        bad << QStringLiteral("%1 %2").arg(p.line).arg(p.account);
    QCOMPARE(bad, problems);
}

void TestRoster::importIsAllOrNothing() {
    const QString before = m_cluster.value("SELECT string_agg(account || class, ',' ORDER BY account) FROM tamo.pupil");
    const QString roles = m_cluster.value("SELECT count(*) FROM pg_roles");
    const QString file = m_dir.filePath(QStringLiteral("bad.csv"));
    // A good new pupil, a bad row, and a login that is a teacher's: nothing of it is applied.
    QVERIFY(TestFiles::writeFile(file, "班別,學號,帳戶,姓名\n4C,1,dan,新生\n4C,2,,無名\n4C,3,miss,老師\n"));
    QByteArray output;
    QCOMPARE(admin({QStringLiteral("roster"), file}, &output), 1);
    QVERIFY2(output.contains("bad.csv:3:"), output.constData());
    QVERIFY(TestFiles::writeFile(file, "班別,學號,帳戶,姓名\n4C,1,dan,新生\n4C,3,miss,老師\n"));
    QCOMPARE(admin({QStringLiteral("roster"), file}, &output), 1);
    QVERIFY2(output.contains("bad.csv:3:") && output.contains("miss"), output.constData());
    QCOMPARE(m_cluster.value("SELECT string_agg(account || class, ',' ORDER BY account) FROM tamo.pupil"), before);
    QCOMPARE(m_cluster.value("SELECT count(*) FROM pg_roles"), roles);
    QCOMPARE(m_cluster.value("SELECT count(*) FROM tamo.class WHERE name = '4C'"), QStringLiteral("0"));
}

void TestRoster::importAgainChangesOnlyWhatChanged() {
    const QString file = m_dir.filePath(QStringLiteral("again.csv"));
    QByteArray output;
    QVERIFY(TestFiles::writeFile(file, Roster));
    QCOMPARE(admin({QStringLiteral("roster"), file}, &output), 0);
    QVERIFY2(!output.contains("新的") && !output.contains("已更新"), output.constData());
    // Ben changes class, cat has left the school: ben is moved, cat is kept (with her answers) and listed.
    QVERIFY(TestFiles::writeFile(file, "班別,學號,帳戶,姓名\r\n4A,1,amy,陳美美\r\n4B,9,ben,李小明\r\n"));
    QCOMPARE(admin({QStringLiteral("roster"), file}, &output), 0);
    QVERIFY2(output.contains("已更新：ben") && output.contains("保留") && output.contains("cat") &&
                 !output.contains("amy"),
             output.constData());
    QCOMPARE(m_cluster.value("SELECT string_agg(account || ':' || class || ':' || number || ':' || in_roster, ',' "
                             "ORDER BY account) FROM tamo.pupil"),
             QStringLiteral("amy:4A:1:true,ben:4B:9:true,cat:4B:1:false"));
    QCOMPARE(m_cluster.value("SELECT count(*) FROM pg_roles WHERE rolname = 'cat'"), QStringLiteral("1"));
    QVERIFY(TestFiles::writeFile(file, Roster));
    QCOMPARE(admin({QStringLiteral("roster"), file}), 0);
}

void TestRoster::pupilRights_data() {
    QTest::addColumn<QByteArray>("sql");
    QTest::addColumn<QByteArray>("state"); // "": allowed
    QTest::newRow("adds an answer of its own") << answerInsert(uid(101), QStringLiteral("amy")) << QByteArray();
    QTest::newRow("adds one as a classmate") << answerInsert(uid(102), QStringLiteral("ben")) << QByteArray("23514");
    QTest::newRow("chars of 2147483647")
        << answerInsert(uid(103), QStringLiteral("amy")).replace(", 1)", ", 2147483647)") << QByteArray("23514");
    QTest::newRow("a 50 MB entry")
        << answerInsert(uid(104), QStringLiteral("amy")).replace("'日'", "repeat('x', 50000000)")
        << QByteArray("23514");
    QTest::newRow("reads its own") << QByteArray("SELECT count(*) FROM tamo.my_answer") << QByteArray();
    QTest::newRow("reads the table") << QByteArray("SELECT count(*) FROM tamo.answer") << QByteArray("42501");
    QTest::newRow("reads a class") << QByteArray("SELECT count(*) FROM tamo.class_answer") << QByteArray("42501");
    QTest::newRow("reads the roster") << QByteArray("SELECT count(*) FROM tamo.pupil") << QByteArray("42501");
    QTest::newRow("sees the other sessions")
        << QByteArray("SELECT count(*) FROM pg_stat_activity") << QByteArray("42501");
    QTest::newRow("cancels the other sessions")
        << QByteArray("SELECT pg_cancel_backend(pid) FROM pg_stat_get_activity(NULL) WHERE pid <> pg_backend_pid()")
        << QByteArray("42501");
    QTest::newRow("makes a temporary table") << QByteArray("CREATE TEMPORARY TABLE t(x int)") << QByteArray("42501");
    QTest::newRow("changes its own") << QByteArray("UPDATE tamo.answer SET correct = false") << QByteArray("42501");
}

void TestRoster::pupilRights() {
    QFETCH(QByteArray, sql);
    QFETCH(QByteArray, state);
    results::PgConnection amy;
    QVERIFY_STATUS(amy.open(pupilConninfo(QStringLiteral("amy")), 10s));
    // Another seat's session, for the rows about other sessions.
    results::PgConnection ben;
    QVERIFY_STATUS(ben.open(pupilConninfo(QStringLiteral("ben")), 10s));
    const Status ran = amy.exec(sql, {}, 20s);
    if (state.isEmpty())
        QVERIFY_STATUS(ran);
    else
        QVERIFY2(!ran && amy.sqlState() == state,
                 qPrintable(QString::fromLatin1(amy.sqlState()) + u' ' + ran.toString()));
    QVERIFY(ben.exec("SELECT 1", {}, 5s)); // ben's session was left alone
}

// The lab computers' quickest way in is checked as every other.
void TestRoster::copyAsClassmateIsRefused() {
    results::PgConnection amy;
    QVERIFY_STATUS(amy.open(pupilConninfo(QStringLiteral("amy")), 10s));
    const QByteArray copy = "COPY tamo.answer(uid, account, host, package, game, entry, answered_at, correct, "
                            "seconds, chars) FROM STDIN";
    const QByteArray row = uid(111).toUtf8() + "\tben\tlab-01\t/opt/tamo\t2\t日\t2027-01-01T00:00:00Z\tt\t1\t1\n";
    QVERIFY(!amy.copyIn(copy, row, 10s));
    QCOMPARE(amy.sqlState(), QByteArray("23514"));
    QVERIFY_STATUS(amy.copyIn(copy, QByteArray(row).replace("\tben\t", "\tamy\t"), 10s));
    QCOMPARE(m_cluster.value(QStringLiteral("SELECT account FROM tamo.answer WHERE uid = '%1'").arg(uid(111))),
             QStringLiteral("amy"));
}

// One pupil's program cannot take every connection of the server.
void TestRoster::connectionsAreLimited() {
    std::vector<std::unique_ptr<results::PgConnection>> open;
    for (int i = 0; i < 4; ++i) {
        open.push_back(std::make_unique<results::PgConnection>());
        QVERIFY_STATUS(open.back()->open(pupilConninfo(QStringLiteral("cat")), 10s));
    }
    results::PgConnection fifth;
    const Status refused = fifth.open(pupilConninfo(QStringLiteral("cat")), 10s);
    QVERIFY2(refused.detail().contains(QLatin1String("too many connections")), qPrintable(refused.toString()));
    results::PgConnection teacher;
    QVERIFY(teacher.open(m_cluster.teacherConninfo(), 10s));
}

void TestRoster::labAnswersAreNotVerified() {
    results::PgConnection lab;
    QVERIFY_STATUS(lab.open(m_cluster.pupilConninfo(), 10s));
    QVERIFY_STATUS(lab.exec(answerInsert(uid(201), QStringLiteral("ben")), {}, 10s));
    // A pupil's own answer is verified; one dated years ahead is kept with the server's time.
    results::PgConnection ben;
    QVERIFY_STATUS(ben.open(pupilConninfo(QStringLiteral("ben")), 10s));
    QVERIFY_STATUS(ben.exec(answerInsert(uid(202), QStringLiteral("ben"), QStringLiteral("'2099-01-01'")), {}, 10s));
    QCOMPARE(m_cluster.value(QStringLiteral("SELECT string_agg(verified::text || (answered_at < now() + "
                                            "interval '1 minute')::text, ',' ORDER BY uid) FROM tamo.answer "
                                            "WHERE uid IN ('%1', '%2')")
                                 .arg(uid(201), uid(202))),
             QStringLiteral("falsetrue,truetrue"));
    // The lab role reads back nobody's answers, not even through the pupils' view.
    results::PgRows rows;
    QVERIFY(lab.exec("SELECT count(*) FROM tamo.my_answer", {}, 10s, &rows));
    QCOMPARE(rows.rows.value(0).value(0), QByteArray("0"));
    // Ben reads back his own answers, the lab's for him included, and no one else's.
    QVERIFY(ben.exec("SELECT string_agg(DISTINCT account, ',') || count(*) FROM tamo.my_answer", {}, 10s, &rows));
    QCOMPARE(rows.rows.value(0).value(0), QByteArray("ben2"));
}

void TestRoster::teacherReadsOnlyTheirClasses() {
    QVERIFY(m_cluster.psql(QString::fromUtf8(answerInsert(uid(301), QStringLiteral("amy")) + ";" +
                                             answerInsert(uid(302), QStringLiteral("cat")))));
    results::PgConnection miss;
    QVERIFY_STATUS(miss.open(m_cluster.conninfo(QStringLiteral("miss"), QStringLiteral("miss-password")), 10s));
    results::PgRows rows;
    QVERIFY_STATUS(
        miss.exec("SELECT string_agg(DISTINCT account || class, ',') FROM tamo.class_answer", {}, 10s, &rows));
    QCOMPARE(rows.rows.value(0).value(0), QByteArray("amy4A,ben4A")); // not cat, of 4B
    QVERIFY(miss.exec("SELECT string_agg(account, ',' ORDER BY account) FROM tamo.class_pupil", {}, 10s, &rows));
    QCOMPARE(rows.rows.value(0).value(0), QByteArray("amy,ben"));
    QVERIFY(!miss.exec("SELECT count(*) FROM tamo.answer", {}, 10s));
    QCOMPARE(miss.sqlState(), QByteArray("42501"));
    // The head teacher (the fixture's teacher, who read everything before classes existed) still does.
    results::PgConnection head;
    QVERIFY(head.open(m_cluster.teacherConninfo(), 10s));
    QVERIFY(head.exec("SELECT count(DISTINCT account) >= 2 FROM tamo.class_answer", {}, 10s, &rows));
    QCOMPARE(rows.rows.value(0).value(0), QByteArray("t"));
    // A class the roster lacks, or a pupil made a teacher, is refused.
    QCOMPARE(admin({QStringLiteral("teacher"), QStringLiteral("miss"), QStringLiteral("9Z")}), 1);
    QCOMPARE(admin({QStringLiteral("teacher"), QStringLiteral("amy"), QStringLiteral("4A")}), 1);
}

void TestRoster::helpIsChinese() {
    QProcess tool;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("LANG"), QStringLiteral("zh_TW.UTF-8"));
    env.insert(QStringLiteral("LC_ALL"), QStringLiteral("zh_TW.UTF-8"));
    tool.setProcessEnvironment(env);
    tool.start(QStringLiteral(TAMO_ADMIN_TOOL), {QStringLiteral("--help")});
    QVERIFY(tool.waitForFinished(10000));
    const QString help = QString::fromUtf8(tool.readAllStandardOutput());
    QVERIFY2(help.contains(QStringLiteral("名單")) && help.contains(QStringLiteral("roster")), qPrintable(help));
}

QTEST_GUILESS_MAIN(TestRoster)
#include "tst_roster.moc"
