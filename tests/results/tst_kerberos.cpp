// The school's own sign-on: two pupils with Kerberos tickets (a throw-away realm of Debian's MIT KDC, as
// the desktop login would give them) send answers through the launcher's sender to a real PostgreSQL
// server that checks their tickets (GSSAPI, the server's keytab). The package's connection string names
// no user and no password: libpq takes the pupil's login name and their ticket. Each answer is stored
// under its own pupil, verified; a pupil's attempt to sign in, write or read as the other is refused.
#include "results/pgconnection.h"
#include "results/roster.h"
#include "support/kdc.h"
#include "support/pgcluster.h"
#include "support/testfiles.h"

#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

using namespace std::chrono_literals;

class TestKerberos : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void pupilsSendUnderTheirOwnLogin();
    void noOneActsAsAnother_data();
    void noOneActsAsAnother();

private:
    // The package's setting: the server by its name (the service principal is postgres/localhost), no user.
    QString conninfo() const {
        return QStringLiteral("host=localhost hostaddr=127.0.0.1 port=%1 dbname=tamo connect_timeout=10")
            .arg(m_cluster.port());
    }
    // The environment of pupil's programs: their login name (libpq's default user) and their ticket.
    QProcessEnvironment pupilEnvironment(const QString& pupil, const QString& ticketOf) const;
    // Opens a connection as pupil would, holding ticketOf's ticket (empty: none).
    Status connectAs(results::PgConnection* connection, const QString& pupil, const QString& ticketOf);
    bool lesson(const QString& pupil, const QStringList& entries);

    TestKdc m_kdc;
    PgCluster m_cluster;
    QTemporaryDir m_dir;
};

QProcessEnvironment TestKerberos::pupilEnvironment(const QString& pupil, const QString& ticketOf) const {
    QProcessEnvironment env = m_kdc.environment();
    env.insert(QStringLiteral("PGUSER"), pupil);
    env.insert(QStringLiteral("KRB5CCNAME"),
               QStringLiteral("FILE:") + m_kdc.path(ticketOf.isEmpty() ? QStringLiteral("none.cc") : ticketOf + ".cc"));
    env.remove(QStringLiteral("PGPASSWORD"));
    env.insert(QStringLiteral("PGPASSFILE"), m_dir.filePath(QStringLiteral("no-pgpass")));
    return env;
}

void TestKerberos::initTestCase() {
    if (!TestKdc::available())
        QFAIL("no Kerberos KDC: Debian packages krb5-kdc, krb5-admin-server and krb5-user");
    QVERIFY2(m_kdc.start(), qPrintable(m_kdc.lastError()));
    const QString keytab = m_kdc.path(QStringLiteral("server.keytab"));
    QVERIFY2(m_kdc.addPrincipal(QStringLiteral("postgres/localhost"), keytab), qPrintable(m_kdc.lastError()));
    for (const QString& pupil : {QStringLiteral("amy"), QStringLiteral("ben")}) {
        const QString own = m_kdc.path(pupil + QStringLiteral(".keytab"));
        QVERIFY2(m_kdc.addPrincipal(pupil, own), qPrintable(m_kdc.lastError()));
        QVERIFY2(m_kdc.ticket(pupil, own, m_kdc.path(pupil + QStringLiteral(".cc"))), qPrintable(m_kdc.lastError()));
    }

    // The server as the deployment notes set it up: its keytab, and GSSAPI for the pupils' logins.
    const QProcessEnvironment kerberos = m_kdc.environment();
    qputenv("KRB5_CONFIG", kerberos.value(QStringLiteral("KRB5_CONFIG")).toLocal8Bit());
    QVERIFY2(m_cluster.create(), qPrintable(m_cluster.lastError()));
    QVERIFY2(m_cluster.init(), qPrintable(m_cluster.lastError()));
    QVERIFY(m_cluster.giveToServer(keytab));
    QVERIFY2(m_cluster.configure("host tamo lab 127.0.0.1/32 scram-sha-256\n"
                                 "host tamo +tamo_pupil 127.0.0.1/32 gss include_realm=0 krb_realm=TAMO.TEST",
                                 "krb_server_keyfile = '" + keytab.toUtf8() + "'"),
             qPrintable(m_cluster.lastError()));
    results::Roster roster;
    QVERIFY(
        results::parseRoster("班別,學號,帳戶,姓名\n4A,1,amy,陳美美\n4A,2,ben,李小明\n", "roster.csv", &roster).isOk());
    results::RosterChanges changes;
    const Status made = results::applyRoster(m_cluster.superConninfo(), &roster, {}, &changes);
    QVERIFY2(made.isOk(), qPrintable(made.toString()));
}

Status TestKerberos::connectAs(results::PgConnection* connection, const QString& pupil, const QString& ticketOf) {
    // libpq reads these from the environment of the process: set for this connection only.
    const QProcessEnvironment env = pupilEnvironment(pupil, ticketOf);
    for (const char* name : {"KRB5_CONFIG", "KRB5CCNAME", "PGUSER", "PGPASSFILE"})
        qputenv(name, env.value(QLatin1String(name)).toLocal8Bit());
    const Status opened = connection->open(conninfo(), 10s);
    qunsetenv("PGUSER");
    return opened;
}

// A lesson of pupil's launcher: its sender, from the package's tamo.ini, with the pupil's own ticket.
bool TestKerberos::lesson(const QString& pupil, const QStringList& entries) {
    const QString package = m_dir.filePath(pupil + QStringLiteral("/package"));
    if (!TestFiles::writeFile(package + QStringLiteral("/tamo.ini"),
                              "[Dictionary]\nKey=k\n[Results]\nServer=\"" + conninfo().toUtf8() + "\"\n"))
        return false;
    QProcess driver;
    QProcessEnvironment env = pupilEnvironment(pupil, pupil);
    env.insert(QStringLiteral("XDG_DATA_HOME"), m_dir.filePath(pupil + QStringLiteral("/data")));
    env.insert(QStringLiteral("TAMO_LESSON_ACCOUNT"), pupil);
    driver.setProcessEnvironment(env);
    driver.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    driver.start(QStringLiteral(TAMO_LESSON_DRIVER), {package});
    if (!driver.waitForStarted())
        return false;
    for (const QString& entry : entries) {
        driver.write("answer " + entry.toUtf8() + " 1\n");
        if (!driver.waitForReadyRead(10000) || driver.readLine().trimmed() != "recorded")
            return false;
    }
    const QString sent = QStringLiteral("SELECT count(*) FROM tamo.answer WHERE account = '%1'").arg(pupil);
    QDeadlineTimer deadline(30000);
    while (m_cluster.value(sent) != QString::number(entries.size()) && !deadline.hasExpired())
        QThread::msleep(50);
    driver.write("quit\n");
    return driver.waitForFinished(10000) && driver.exitCode() == 0;
}

void TestKerberos::pupilsSendUnderTheirOwnLogin() {
    QVERIFY(lesson(QStringLiteral("amy"), {QStringLiteral("日"), QStringLiteral("月")}));
    QVERIFY(lesson(QStringLiteral("ben"), {QStringLiteral("金")}));
    if (m_cluster.value("SELECT count(*) FROM tamo.answer") != QLatin1String("3"))
        qWarning("the server's log: %s", m_cluster.serverLog().right(3000).constData());
    QCOMPARE(m_cluster.value("SELECT string_agg(account || entry || verified::text, ',' ORDER BY account, entry) "
                             "FROM tamo.answer"),
             QStringLiteral("amy日true,amy月true,ben金true"));
}

void TestKerberos::noOneActsAsAnother_data() {
    QTest::addColumn<QString>("login");
    QTest::addColumn<QString>("ticketOf");
    QTest::addColumn<QByteArray>("sql");    // empty: only signing in is tried
    QTest::addColumn<QByteArray>("result"); // "refused", the SQLSTATE, or the single value read
    QTest::newRow("ben signs in as amy") << "amy"
                                         << "ben" << QByteArray() << QByteArray("refused");
    QTest::newRow("no ticket, no password") << "amy"
                                            << "" << QByteArray() << QByteArray("refused");
    QTest::newRow("ben writes as amy")
        << "ben"
        << "ben"
        << QByteArray("INSERT INTO tamo.answer(uid, account, host, package, game, entry, answered_at, correct, "
                      "seconds, chars) VALUES (gen_random_uuid(), 'amy', 'h', 'p', 2, '水', now(), true, 1, 1)")
        << QByteArray("23514");
    QTest::newRow("ben reads amy's answers")
        << "ben"
        << "ben" << QByteArray("SELECT count(*) FROM tamo.answer") << QByteArray("42501");
    QTest::newRow("ben reads back his own only")
        << "ben"
        << "ben" << QByteArray("SELECT string_agg(DISTINCT account, ',') FROM tamo.my_answer") << QByteArray("ben");
}

void TestKerberos::noOneActsAsAnother() {
    QFETCH(QString, login);
    QFETCH(QString, ticketOf);
    QFETCH(QByteArray, sql);
    QFETCH(QByteArray, result);
    results::PgConnection connection;
    const Status signedIn = connectAs(&connection, login, ticketOf);
    if (result == "refused") {
        QVERIFY2(signedIn.detail().contains(QLatin1String("GSSAPI")), qPrintable(signedIn.toString()));
        return;
    }
    QVERIFY2(signedIn.isOk(), qPrintable(signedIn.toString()));
    results::PgRows rows;
    const QString before = m_cluster.value("SELECT count(*) FROM tamo.answer");
    if (connection.exec(sql, {}, 10s, &rows))
        QCOMPARE(rows.rows.value(0).value(0), result);
    else
        QCOMPARE(connection.sqlState(), result);
    QCOMPARE(m_cluster.value("SELECT count(*) FROM tamo.answer"), before);
}

QTEST_GUILESS_MAIN(TestKerberos)
#include "tst_kerberos.moc"
