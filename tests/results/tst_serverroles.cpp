// The results server's schema as dist/server/init.sql sets it up: what the pupils' and the teachers' roles
// may do, refused by the server itself (not by the launcher), and a set-up that can run again.
#include "record/answerfields.h"
#include "results/pgconnection.h"
#include "support/pgcluster.h"

#include <QDir>
#include <QTest>

using namespace std::chrono_literals;

namespace {
constexpr const char* Insert =
    "INSERT INTO tamo.answer(uid, account, host, package, game, entry, answered_at, correct, seconds, chars) "
    "VALUES ('%1', 'pupil01', 'lab-01', '/opt/tamo', 2, '日', now(), true, 1.5, 1)";
constexpr const char* Uid = "0123456789abcdef0123456789abcdef";
constexpr const char* Denied = "42501"; // insufficient_privilege

// The numbers of the set-up's steps, from the files of dist/server/ ("1", "2" …).
QStringList numberedSteps() {
    QStringList steps;
    for (const QString& file : QDir(qEnvironmentVariable("TAMO_SOURCE_DIR") + QStringLiteral("/dist/server"))
                                   .entryList({QStringLiteral("[0-9][0-9][0-9]-*.sql")}, QDir::Files, QDir::Name))
        steps << QString::number(file.left(3).toInt());
    return steps;
}
} // namespace

class TestServerRoles : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void rights_data();
    void rights();
    void setUpRunsAgainHarmlessly();
    void answerFieldsMatchTheServer();
    void answersOfAnEarlierStepAreKept();

private:
    PgCluster m_cluster;
};

void TestServerRoles::initTestCase() {
    QVERIFY2(m_cluster.create(), qPrintable(m_cluster.lastError()));
    QVERIFY2(m_cluster.init(), qPrintable(m_cluster.lastError()));
    QVERIFY(m_cluster.psql(QString::fromLatin1(Insert).arg(QLatin1String(Uid))));
}

void TestServerRoles::rights_data() {
    QTest::addColumn<bool>("teacher");
    QTest::addColumn<QString>("sql");
    QTest::addColumn<QString>("state"); // "" : allowed
    const QString insert = QString::fromLatin1(Insert);
    const QString fresh = insert.arg(QStringLiteral("11111111111111111111111111111111"));
    const QString again = insert.arg(QLatin1String(Uid));
    // The pupils' role adds answers, a resend included, and nothing else.
    QTest::newRow("pupil adds an answer") << false << fresh + " ON CONFLICT DO NOTHING"
                                          << "";
    QTest::newRow("pupil resends one") << false << again + " ON CONFLICT DO NOTHING"
                                       << "";
    QTest::newRow("pupil reads") << false << "SELECT * FROM tamo.answer" << Denied;
    QTest::newRow("pupil counts") << false << "SELECT count(*) FROM tamo.answer" << Denied;
    QTest::newRow("pupil reads its own") << false << "SELECT uid FROM tamo.answer WHERE account = 'pupil01'" << Denied;
    // The sender copies answers in; copying them out is reading.
    QTest::newRow("pupil copies the answers out") << false << "COPY tamo.answer TO STDOUT" << Denied;
    QTest::newRow("pupil copies its own out")
        << false << "COPY (SELECT uid FROM tamo.answer WHERE account = 'pupil01') TO STDOUT" << Denied;
    QTest::newRow("pupil changes") << false << "UPDATE tamo.answer SET correct = true" << Denied;
    QTest::newRow("pupil deletes") << false << "DELETE FROM tamo.answer" << Denied;
    QTest::newRow("pupil deletes its own")
        << false << QStringLiteral("DELETE FROM tamo.answer WHERE uid = '%1'").arg(QLatin1String(Uid)) << Denied;
    QTest::newRow("pupil truncates") << false << "TRUNCATE tamo.answer" << Denied;
    QTest::newRow("pupil sets the receive time")
        << false
        << "INSERT INTO tamo.answer(uid, account, host, package, game, entry, answered_at, received_at, correct, "
           "seconds, chars) VALUES ('22222222222222222222222222222222', 'p', 'h', 'k', 2, '日', now(), "
           "now() - interval '1 day', true, 1, 1)"
        << Denied;
    QTest::newRow("pupil reads back what it adds")
        << false << insert.arg(QStringLiteral("33333333333333333333333333333333")) + " RETURNING *" << Denied;
    QTest::newRow("pupil probes by conflict target")
        << false << again + " ON CONFLICT (uid) DO UPDATE SET correct = false" << Denied;
    QTest::newRow("pupil reads the versions") << false << "SELECT * FROM tamo.migration" << Denied;
    QTest::newRow("pupil makes a table") << false << "CREATE TABLE tamo.mine(x int)" << Denied;
    QTest::newRow("pupil changes the table") << false << "ALTER TABLE tamo.answer DROP COLUMN wrong" << Denied;
    // The teachers' role reads and changes nothing.
    QTest::newRow("teacher reads") << true << "SELECT count(*) FROM tamo.answer"
                                   << "";
    QTest::newRow("teacher deletes") << true << "DELETE FROM tamo.answer" << Denied;
    QTest::newRow("teacher adds") << true << fresh + " ON CONFLICT DO NOTHING" << Denied;
}

void TestServerRoles::rights() {
    QFETCH(bool, teacher);
    QFETCH(QString, sql);
    QFETCH(QString, state);
    const QString before =
        m_cluster.value("SELECT string_agg(uid::text || correct, ',' ORDER BY uid) FROM tamo.answer");
    results::PgConnection connection;
    const Status opened = connection.open(teacher ? m_cluster.teacherConninfo() : m_cluster.pupilConninfo(), 10s);
    QVERIFY2(opened.isOk(), qPrintable(opened.toString()));
    const Status ran = connection.exec(sql.toUtf8(), {}, 10s);
    if (state.isEmpty()) {
        QVERIFY2(ran.isOk(), qPrintable(ran.toString()));
    } else {
        QVERIFY(ran.is(Status::Code::Refused));
        QCOMPARE(connection.sqlState(), state.toLatin1());
        // Refused rows are as they were.
        QCOMPARE(m_cluster.value("SELECT string_agg(uid::text || correct, ',' ORDER BY uid) FROM tamo.answer"), before);
    }
}

void TestServerRoles::setUpRunsAgainHarmlessly() {
    const QString rows = m_cluster.value("SELECT count(*) FROM tamo.answer");
    QVERIFY(m_cluster.psql(QStringLiteral("\\i %1/dist/server/init.sql").arg(qEnvironmentVariable("TAMO_SOURCE_DIR"))));
    // Every numbered step of the folder, once.
    const QStringList steps = numberedSteps();
    QVERIFY(steps.size() >= 4);
    QCOMPARE(m_cluster.value("SELECT string_agg(version::text, ',' ORDER BY version) FROM tamo.migration"),
             steps.join(QLatin1Char(',')));
    QCOMPARE(m_cluster.value("SELECT count(*) FROM tamo.answer"), rows);
    // A resend of a known answer is taken and changes nothing.
    QCOMPARE(m_cluster.value(QString::fromLatin1(Insert).arg(QLatin1String(Uid)) + " ON CONFLICT DO NOTHING; "
                                                                                   "SELECT count(*) FROM tamo.answer"),
             rows);
}

void TestServerRoles::answerFieldsMatchTheServer() {
    // The server's columns: the pupil's, the answer's fields (each of the type the sender casts it to) and
    // the server's own: the receive time and whether the pupil's own login sent it, which the pupils' role
    // may not give.
    QStringList expected{QStringLiteral("account|t"), QStringLiteral("name|t"), QStringLiteral("received_at|f"),
                         QStringLiteral("verified|f")};
    for (const record::AnswerField& field : record::AnswerFields) {
        const QString name = QString::fromLatin1(field.name.data(), qsizetype(field.name.size()));
        const QString type = QString::fromLatin1(field.serverType.data(), qsizetype(field.serverType.size()));
        const QString same =
            m_cluster.value(QStringLiteral("SELECT atttypid = '%1'::regtype FROM pg_attribute "
                                           "WHERE attrelid = 'tamo.answer'::regclass AND attname = '%2'")
                                .arg(type, name));
        QVERIFY2(same == QLatin1String("t"), qPrintable(name + QStringLiteral(" is not of type ") + type));
        expected << name + QStringLiteral("|t");
    }
    expected.sort();
    QCOMPARE(m_cluster
                 .value(QStringLiteral("SELECT string_agg(attname || '|' || has_column_privilege('%1', "
                                       "attrelid, attnum, 'INSERT')::text::char, E'\\n' ORDER BY attname) "
                                       "FROM pg_attribute WHERE attrelid = 'tamo.answer'::regclass "
                                       "AND attnum > 0 AND NOT attisdropped")
                            .arg(PgCluster::Pupil))
                 .split(QLatin1Char('\n')),
             expected);
}

// A server set up before the answers said their typed code and mistake takes the step in place: its
// answers stay, with neither, and the pupils' and teachers' views show the new columns.
void TestServerRoles::answersOfAnEarlierStepAreKept() {
    const QString db = QStringLiteral("tamo_earlier");
    const QString server = qEnvironmentVariable("TAMO_SOURCE_DIR") + QStringLiteral("/dist/server/");
    QVERIFY(m_cluster.psql(QStringLiteral("CREATE DATABASE ") + db, QStringLiteral("postgres")));
    QVERIFY(m_cluster.psql(QStringLiteral("CREATE SCHEMA tamo; CREATE TABLE tamo.migration(version integer PRIMARY "
                                          "KEY, applied_at timestamptz NOT NULL DEFAULT now())"),
                           db));
    QVERIFY(m_cluster.psql(QStringLiteral("\\i ") + server + QStringLiteral("001-answers.sql"), db));
    QVERIFY(m_cluster.psql(QStringLiteral("\\i ") + server + QStringLiteral("002-pupils.sql"), db));
    QVERIFY(m_cluster.psql(QString::fromLatin1(Insert).arg(QLatin1String(Uid)), db));
    QVERIFY(m_cluster.psql(QStringLiteral("\\i ") + server + QStringLiteral("init.sql"), db));
    const auto value = [&](const char* query) {
        return m_cluster.psql(QString::fromLatin1(query), db) ? QString::fromUtf8(m_cluster.output()).trimmed()
                                                              : QStringLiteral("<error>");
    };
    QCOMPARE(value("SELECT string_agg(version::text, ',' ORDER BY version) FROM tamo.migration"),
             numberedSteps().join(QLatin1Char(',')));
    QCOMPARE(value("SELECT count(*) || '|' || max(typed) || '|' || max(mistake) FROM tamo.answer"), u"1||"_qs);
    QCOMPARE(value("SELECT count(typed) + count(mistake) FROM tamo.class_answer"), u"2"_qs);
    QCOMPARE(value("SELECT count(typed) + count(mistake) FROM tamo.my_answer"), u"0"_qs);
}

QTEST_GUILESS_MAIN(TestServerRoles)
#include "tst_serverroles.moc"
