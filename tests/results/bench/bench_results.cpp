// Benchmarks of the school's results server, on a throw-away cluster of its own on the loopback address
// (support/pgcluster.h). Prints one line per figure, "NAME: VALUE UNIT | BASELINE: VALUE UNIT | ratio R":
//   lab-send       a lab of 40 computers in a lesson: each launcher's Sender already connected (it
//                  connects at its first answer and keeps the connection), then each computer's lesson of
//                  250 answers waiting at once and every Sender nudged together, until every outbox is
//                  empty; against all the same rows loaded with one COPY over one connection (medians of
//                  three). Each Sender copies its lesson in one statement (one round trip, one transaction).
//   lab-send-cold  the same lab with every Sender starting at once and connecting first, as when the lab's
//                  computers start with their lessons waiting: against the same one COPY, and
//   lab-send-cold-40-copies  against the 40 computers each loading its own rows with COPY over a
//                  connection of its own, all at once. What one COPY does not pay is the 40 connections'
//                  start-up: a server process each (its start and its first look at the answer table's
//                  catalog entries) and a password check each (scram-sha-256: 4096 rounds of hashing on the
//                  computer's side, here on the same cores as the server)
//   lab-connect    the same 40 computers only connecting, all at once (the sender's connection, nothing
//                  sent), against the one COPY: the part of a cold start that no sending statement removes
//   lab-send-own-logins  the lab-send lesson with each of the 40 pupils signed in with their own login
//                  (a pupil's role, whose answers the server checks row by row), against the same one COPY
//   record-fetch   a pupil's 10,000 answers fetched from the server (their own login, tamo.my_answer) and
//                  merged into an empty record at another seat, against inserting the same rows into the
//                  record directly with SQLite (medians of three)
//   server-report  the class report (readServerReport) over 10,000,000 answers of 1,000 pupils in a year,
//                  against the same statement prepared and run in psql (medians of three)
//   start-server-down  (with "start-server-down LAUNCHER") the launcher's start to its first picture with
//                  [Results] Server= naming a server that hangs (its port takes connections and never
//                  answers) and answers waiting in the pupil's outbox, against the same launcher without the
//                  setting (medians of three)
#include "results/pgconnection.h"
#include "results/recordfetch.h"
#include "results/sender.h"
#include "results/serverreport.h"
#include "support/outboxfixture.h"
#include "support/pgcluster.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QImage>
#include <QProcess>
#include <QScreen>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>
#include <QTimeZone>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <libpq-fe.h>
#include <thread>

namespace {

void report(const char* name, double value, const char* unit, double baseline, const char* baseUnit) {
    std::printf("%s: %.1f %s | BASELINE: %.1f %s | ratio %.2f\n", name, value, unit, baseline, baseUnit,
                baseline > 0 ? value / baseline : 0.0);
    std::fflush(stdout);
}

double median(QList<double> values) {
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

int fail(const QString& what) {
    std::fprintf(stderr, "bench_results: %s\n", qPrintable(what));
    return 1;
}

constexpr int Computers = 40;
constexpr int LessonAnswers = 250;

// The same rows the senders send, as COPY text.
QByteArray copyText(const QList<QList<record::Answer>>& lab) {
    QByteArray out;
    for (qsizetype c = 0; c < lab.size(); ++c)
        for (const record::Answer& a : lab[c])
            out += QStringList{a.uid,
                               QStringLiteral("pupil%1").arg(c, 3, 10, QLatin1Char('0')),
                               QString(),
                               a.host,
                               a.package,
                               QString::number(a.game),
                               a.entry,
                               a.answeredAt.toUTC().toString(Qt::ISODateWithMs),
                               QLatin1String(a.correct ? "t" : "f"),
                               QString::number(a.seconds),
                               QString::number(a.chars),
                               a.wrong,
                               a.mode,
                               QLatin1String(a.hints ? "t" : "f")}
                       .join(QLatin1Char('\t'))
                       .toUtf8() +
                   '\n';
    return out;
}

bool copyRows(const QString& conninfo, const QByteArray& text, double* ms) {
    QElapsedTimer clock;
    clock.start();
    PGconn* conn = PQconnectdb(conninfo.toUtf8().constData());
    bool ok = PQstatus(conn) == CONNECTION_OK;
    if (ok) {
        PGresult* r = PQexec(conn, "COPY tamo.answer(uid, account, name, host, package, game, entry, answered_at, "
                                   "correct, seconds, chars, wrong, mode, hints) FROM STDIN");
        ok = PQresultStatus(r) == PGRES_COPY_IN;
        PQclear(r);
        ok = ok && PQputCopyData(conn, text.constData(), int(text.size())) == 1 && PQputCopyEnd(conn, nullptr) == 1;
        r = PQgetResult(conn);
        ok = ok && PQresultStatus(r) == PGRES_COMMAND_OK;
        if (!ok)
            fail(QString::fromUtf8(PQerrorMessage(conn)));
        PQclear(r);
    }
    PQfinish(conn);
    *ms = double(clock.nsecsElapsed()) / 1e6;
    return ok;
}

// Starts one Sender per record and waits until the senders have sent expected answers in all.
bool sendAll(const QStringList& paths, const QString& conninfo, std::vector<std::unique_ptr<results::Sender>>* senders,
             qint64 expected) {
    if (senders->empty())
        for (const QString& path : paths) {
            senders->push_back(std::make_unique<results::Sender>());
            senders->back()->start(path, conninfo);
        }
    QElapsedTimer clock;
    clock.start();
    for (;;) {
        qint64 sent = 0;
        for (const auto& sender : *senders)
            sent += sender->progress().sent;
        if (sent == expected)
            return true;
        if (clock.elapsed() > 120000) {
            fail(QStringLiteral("the lab did not send everything in two minutes"));
            return false;
        }
        QThread::msleep(2);
    }
}

QString pupilOf(int computer) {
    return QStringLiteral("pupil%1").arg(computer, 3, 10, QLatin1Char('0'));
}

// A lesson of LessonAnswers answers for each computer of the lab.
QList<QList<record::Answer>> labLessons() {
    QList<QList<record::Answer>> lab;
    for (int c = 0; c < Computers; ++c) {
        QList<record::Answer> lesson;
        for (int i = 0; i < LessonAnswers; ++i)
            lesson << OutboxFixture::answer(QStringLiteral("e%1").arg(i % 120), i % 5 != 0);
        lab << lesson;
    }
    return lab;
}

// A lesson under way: each computer's lesson waits in its record at once and the senders (connected,
// each with its first answer sent) are nudged together; *ms until the server has them all.
bool sendLessonsAtOnce(const QStringList& paths, const QList<QList<record::Answer>>& lab,
                       std::vector<std::unique_ptr<results::Sender>>* senders, double* ms) {
    for (int c = 0; c < Computers; ++c) {
        OutboxFixture record(paths[c], pupilOf(c));
        if (!record.add(lab[c])) {
            fail(QStringLiteral("cannot write %1").arg(paths[c]));
            return false;
        }
    }
    QElapsedTimer clock;
    clock.start();
    for (const auto& sender : *senders)
        sender->nudge();
    if (!sendAll(paths, QString(), senders, qint64(Computers) * (LessonAnswers + 1)))
        return false;
    *ms = double(clock.nsecsElapsed()) / 1e6;
    return true;
}

int labSend(PgCluster& cluster) {
    QTemporaryDir dir;
    QList<double> warm, ours, copies, labCopies, connects;
    for (int round = 0; round < 3; ++round) {
        if (!cluster.psql(QStringLiteral("TRUNCATE tamo.answer")))
            return fail(cluster.lastError());
        const QList<QList<record::Answer>> lab = labLessons();
        QStringList paths;
        // A lesson under way: every launcher has sent its pupil's first answer and holds its connection;
        // then the lesson's answers wait in every record and the senders are nudged together.
        {
            QStringList warmPaths;
            for (int c = 0; c < Computers; ++c) {
                const QString path = dir.filePath(QStringLiteral("w%1-%2.sqlite").arg(round).arg(c));
                OutboxFixture record(path, pupilOf(c));
                if (!record.add(OutboxFixture::answer(QStringLiteral("first"))))
                    return fail(QStringLiteral("cannot write %1").arg(path));
                warmPaths << path;
            }
            std::vector<std::unique_ptr<results::Sender>> senders;
            if (!sendAll(warmPaths, cluster.pupilConninfo(), &senders, Computers))
                return 1;
            double ms = 0;
            if (!sendLessonsAtOnce(warmPaths, lab, &senders, &ms))
                return 1;
            warm << ms;
        }
        if (cluster.value(QStringLiteral("SELECT count(*) FROM tamo.answer")) !=
            QString::number(Computers * (LessonAnswers + 1)))
            return fail(QStringLiteral("the server does not have every answer once"));
        if (!cluster.psql(QStringLiteral("TRUNCATE tamo.answer")))
            return fail(cluster.lastError());
        // The same lab starting with the lessons waiting.
        for (int c = 0; c < Computers; ++c) {
            const QString path = dir.filePath(QStringLiteral("r%1-%2.sqlite").arg(round).arg(c));
            OutboxFixture record(path, pupilOf(c));
            if (!record.add(lab[c]))
                return fail(QStringLiteral("cannot write %1").arg(path));
            paths << path;
        }
        QElapsedTimer clock;
        clock.start();
        {
            std::vector<std::unique_ptr<results::Sender>> senders;
            if (!sendAll(paths, cluster.pupilConninfo(), &senders, qint64(Computers) * LessonAnswers))
                return 1;
            ours << double(clock.nsecsElapsed()) / 1e6;
        }
        if (cluster.value(QStringLiteral("SELECT count(*) FROM tamo.answer")) !=
            QString::number(Computers * LessonAnswers))
            return fail(QStringLiteral("the server does not have every answer once"));
        if (!cluster.psql(QStringLiteral("TRUNCATE tamo.answer")))
            return fail(cluster.lastError());
        double ms = 0;
        if (!copyRows(cluster.superConninfo(), copyText(lab), &ms))
            return 1;
        copies << ms;
        // The same computers each loading its own rows with COPY, all at once.
        if (!cluster.psql(QStringLiteral("TRUNCATE tamo.answer")))
            return fail(cluster.lastError());
        QElapsedTimer labClock;
        labClock.start();
        std::atomic<int> failed = 0;
        {
            std::vector<std::thread> computers;
            for (int c = 0; c < Computers; ++c)
                computers.emplace_back([&, c] {
                    double unused = 0;
                    QList<QList<record::Answer>> one;
                    for (int other = 0; other < Computers; ++other)
                        one << (other == c ? lab[c] : QList<record::Answer>());
                    if (!copyRows(cluster.superConninfo(), copyText(one), &unused))
                        ++failed;
                });
            for (std::thread& computer : computers)
                computer.join();
        }
        labCopies << double(labClock.nsecsElapsed()) / 1e6;
        if (failed)
            return 1;
        // The same computers only connecting, as the sender does.
        labClock.restart();
        {
            std::vector<std::thread> computers;
            for (int c = 0; c < Computers; ++c)
                computers.emplace_back([&] {
                    results::PgConnection connection;
                    if (!connection.open(cluster.pupilConninfo(), std::chrono::seconds(60)))
                        ++failed;
                });
            for (std::thread& computer : computers)
                computer.join();
        }
        connects << double(labClock.nsecsElapsed()) / 1e6;
        if (failed)
            return fail(QStringLiteral("a computer could not connect"));
    }
    report("lab-send", median(warm), "ms", median(copies), "ms");
    report("lab-send-cold", median(ours), "ms", median(copies), "ms");
    report("lab-send-cold-40-copies", median(ours), "ms", median(labCopies), "ms");
    report("lab-connect", median(connects), "ms", median(copies), "ms");
    return 0;
}

// The pupils pupil000 … pupil039, each a login role of their own with the password "pw-" + their name.
bool makePupilLogins(PgCluster& cluster) {
    QString sql;
    for (int c = 0; c < Computers; ++c)
        sql += QStringLiteral("DO $$ BEGIN IF NOT EXISTS (SELECT FROM pg_roles WHERE rolname = 'pupil%1') THEN "
                              "CREATE ROLE pupil%1 LOGIN PASSWORD 'pw-pupil%1' IN ROLE tamo_pupil; END IF; END $$;")
                   .arg(c, 3, 10, QLatin1Char('0'));
    return cluster.psql(sql);
}

QString ownConninfo(const PgCluster& cluster, int c) {
    const QString login = pupilOf(c);
    return cluster.conninfo(login, QStringLiteral("pw-") + login);
}

int labSendOwnLogins(PgCluster& cluster) {
    if (!makePupilLogins(cluster))
        return fail(cluster.lastError());
    QTemporaryDir dir;
    QList<double> ours, copies;
    for (int round = 0; round < 3; ++round) {
        if (!cluster.psql(QStringLiteral("TRUNCATE tamo.answer")))
            return fail(cluster.lastError());
        const QList<QList<record::Answer>> lab = labLessons();
        QStringList paths;
        std::vector<std::unique_ptr<results::Sender>> senders;
        for (int c = 0; c < Computers; ++c) {
            const QString path = dir.filePath(QStringLiteral("o%1-%2.sqlite").arg(round).arg(c));
            OutboxFixture record(path, pupilOf(c));
            if (!record.add(OutboxFixture::answer(QStringLiteral("first"))))
                return fail(QStringLiteral("cannot write %1").arg(path));
            paths << path;
            senders.push_back(std::make_unique<results::Sender>());
            results::Sender::Options options;
            options.fetchEvery = std::chrono::milliseconds(0); // the send alone
            if (!senders.back()->start(path, ownConninfo(cluster, c), options))
                return fail(QStringLiteral("the sender did not start"));
        }
        if (!sendAll(paths, QString(), &senders, Computers))
            return 1;
        double sent = 0;
        if (!sendLessonsAtOnce(paths, lab, &senders, &sent))
            return 1;
        ours << sent;
        if (cluster.value(QStringLiteral("SELECT count(*) FROM tamo.answer WHERE verified")) !=
            QString::number(Computers * (LessonAnswers + 1)))
            return fail(QStringLiteral("the server does not have every answer once, verified"));
        if (!cluster.psql(QStringLiteral("TRUNCATE tamo.answer")))
            return fail(cluster.lastError());
        double ms = 0;
        if (!copyRows(cluster.superConninfo(), copyText(lab), &ms))
            return 1;
        copies << ms;
    }
    report("lab-send-own-logins", median(ours), "ms", median(copies), "ms");
    return cluster.psql(QStringLiteral("TRUNCATE tamo.answer")) ? 0 : fail(cluster.lastError());
}

int recordFetch(PgCluster& cluster) {
    constexpr int Answers = 10000;
    if (!makePupilLogins(cluster) || !cluster.psql(QStringLiteral("TRUNCATE tamo.answer")))
        return fail(cluster.lastError());
    QTemporaryDir dir;
    QList<record::Answer> year;
    const QDateTime start = QDateTime::currentDateTimeUtc().addDays(-200);
    for (int i = 0; i < Answers; ++i)
        year << OutboxFixture::answer(QStringLiteral("e%1").arg(i % 600), i % 5 != 0, start.addSecs(i * 60));
    // The pupil's year as seat A sent it, the pupil's own login.
    {
        QList<QList<record::Answer>> one{year};
        double unused = 0;
        if (!copyRows(cluster.superConninfo(), copyText(one), &unused))
            return 1;
    }
    QList<double> ours, direct;
    for (int round = 0; round < 3; ++round) {
        const QString seatB = dir.filePath(QStringLiteral("b%1.sqlite").arg(round));
        {
            OutboxFixture fresh(seatB, QStringLiteral("pupil000"));
            if (!fresh.ok())
                return fail(QStringLiteral("cannot make %1").arg(seatB));
        }
        QElapsedTimer clock;
        clock.start();
        results::PgConnection server;
        if (const Status opened = server.open(ownConninfo(cluster, 0), std::chrono::seconds(10)); !opened)
            return fail(opened.toString());
        results::FetchResult fetched;
        if (const Status got = results::fetchOwnAnswers(server, seatB, std::chrono::seconds(60), &fetched); !got)
            return fail(got.toString());
        ours << double(clock.nsecsElapsed()) / 1e6;
        if (fetched.added != Answers)
            return fail(QStringLiteral("%1 answers fetched into the record").arg(fetched.added));
        // The same rows written into a record directly, in one transaction.
        const QString plain = dir.filePath(QStringLiteral("p%1.sqlite").arg(round));
        OutboxFixture record(plain, QStringLiteral("pupil000"));
        clock.restart();
        if (!record.add(year))
            return fail(QStringLiteral("cannot write %1").arg(plain));
        direct << double(clock.nsecsElapsed()) / 1e6;
    }
    report("record-fetch", median(ours), "ms", median(direct), "ms");
    return cluster.psql(QStringLiteral("TRUNCATE tamo.answer")) ? 0 : fail(cluster.lastError());
}

int serverReport(PgCluster& cluster) {
    // A year of a thousand pupils: 10,000 answers each, made by the server itself, in a table of its
    // own (whatever the lab's figures left in it is no part of this year).
    if (!cluster.psql(QStringLiteral("TRUNCATE tamo.answer")))
        return fail(cluster.lastError());
    QElapsedTimer clock;
    clock.start();
    if (!cluster.psql(QStringLiteral(R"sql(
SET maintenance_work_mem = '512MB';
-- Loaded as the owner would restore a dump: the server's row checks are for the lab computers.
SET session_replication_role = replica;
ALTER TABLE tamo.answer DROP CONSTRAINT answer_pkey;
DROP INDEX tamo.answer_account;
INSERT INTO tamo.answer(uid, account, host, package, game, entry, answered_at, correct, seconds, chars)
SELECT lpad(to_hex(i), 32, '0')::uuid, 'pupil' || lpad((i % 1000)::text, 4, '0'), 'lab-' || (i % 40), '/opt/tamo',
       1 + (i / 7) % 5, 'e' || (i::bigint * 7919) % 3000, timestamptz '2025-09-01 08:00+08' + (i / 1000) * interval '50 min',
       (i * 31) % 7 <> 0, 1 + (i % 13) / 2.0, 1 + i % 4
FROM generate_series(0, 9999999) AS i;
ALTER TABLE tamo.answer ADD PRIMARY KEY (uid);
CREATE INDEX answer_account ON tamo.answer(account, answered_at);
)sql")) ||
        !cluster.psql(QStringLiteral("VACUUM ANALYZE tamo.answer")))
        return fail(cluster.lastError());
    std::fprintf(stderr, "bench_results: 10,000,000 answers made in %.0f s\n", clock.elapsed() / 1000.0);
    // The time zone readServerReport counts days in, for psql too.
    const QString zone =
        QString::fromUtf8(QTimeZone::systemTimeZoneId().isEmpty() ? QByteArray("UTC") : QTimeZone::systemTimeZoneId());
    QList<double> ours, psql;
    for (int round = 0; round < 3; ++round) {
        clock.restart();
        record::ClassReport report;
        results::ServerReportQuery query;
        if (const Status read = results::readServerReport(cluster.teacherConninfo(), query, &report); !read)
            return fail(read.toString());
        ours << double(clock.nsecsElapsed()) / 1e6;
        if (report.pupils.size() != 1000)
            return fail(QStringLiteral("%1 pupils in the report").arg(report.pupils.size()));
        QProcess process;
        process.setStandardOutputFile(QProcess::nullDevice());
        clock.restart();
        process.start(PgCluster::Bin + QStringLiteral("psql"),
                      {cluster.teacherConninfo(), QStringLiteral("-v"), QStringLiteral("ON_ERROR_STOP=1"),
                       QStringLiteral("-At"), QStringLiteral("-c"),
                       QStringLiteral("PREPARE report(text[], date, date, int, text, int, int, int) AS %1")
                           .arg(QString::fromUtf8(results::serverReportStatement())),
                       QStringLiteral("-c"),
                       QStringLiteral("EXECUTE report(NULL, NULL, NULL, 0, '%1', 20, 2, 4)").arg(zone)});
        if (!process.waitForFinished(600000) || process.exitCode() != 0)
            return fail(QStringLiteral("psql failed"));
        psql << double(clock.nsecsElapsed()) / 1e6;
    }
    report("server-report", median(ours), "ms", median(psql), "ms");
    return 0;
}

// Share of points of the centred 1024 x 768 area that are not black.
double lit(const QImage& area) {
    int on = 0, all = 0;
    for (int y = 24; y < area.height(); y += 48)
        for (int x = 32; x < area.width(); x += 64) {
            const QRgb c = area.pixel(x, y);
            on += qRed(c) + qGreen(c) + qBlue(c) > 60;
            ++all;
        }
    return all ? double(on) / all : 0;
}

// ms from starting program until the middle of the screen shows a picture; -1 when it never does.
double msToFirstPicture(const QString& program, const QProcessEnvironment& env) {
    QScreen* screen = QGuiApplication::primaryScreen();
    const QRect area(screen->geometry().center() - QPoint(512, 384), QSize(1024, 768));
    const auto grab = [&] { return screen->grabWindow(0, area.x(), area.y(), area.width(), area.height()).toImage(); };
    if (lit(grab()) > 0.05)
        return -1;
    QProcess process;
    process.setProcessEnvironment(env);
    QElapsedTimer clock;
    clock.start();
    process.start(program, {});
    double ms = -1;
    while (clock.elapsed() < 60000 && process.state() != QProcess::NotRunning) {
        if (lit(grab()) > 0.9) {
            ms = double(clock.nsecsElapsed()) / 1e6;
            break;
        }
        QTest::qWait(5); // the poll's step: the screen is looked at every few milliseconds
    }
    process.terminate();
    if (!process.waitForFinished(5000)) {
        process.kill();
        process.waitForFinished(5000);
    }
    // The next start is timed from a black screen again.
    (void)QTest::qWaitFor([&] { return lit(grab()) <= 0.05; }, 5000);
    return ms;
}

int startServerDown(const QString& launcher) {
    // A package beside the built one: its files linked, the launcher copied (it finds its package beside
    // its real executable) and a tamo.ini of its own.
    QTemporaryDir dir;
    const QString package = dir.filePath(QStringLiteral("package/"));
    QDir().mkpath(package);
    const QDir built = QFileInfo(launcher).absoluteDir();
    for (const QString& name : built.entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden))
        if (name != QLatin1String("tamo") && name != QLatin1String("tamo.ini"))
            QFile::link(built.filePath(name), package + name);
    if (!QFile::copy(launcher, package + QStringLiteral("tamo")))
        return fail(QStringLiteral("cannot copy the launcher"));
    QFile in(built.filePath(QStringLiteral("tamo.ini")));
    if (!in.open(QIODevice::ReadOnly))
        return fail(QStringLiteral("no tamo.ini beside the launcher"));
    const QByteArray ini = in.readAll();
    // The hanging server: a port that takes connections (the kernel's backlog) and never says a word.
    QTcpServer hanging;
    hanging.listen(QHostAddress::LocalHost, 0);
    hanging.pauseAccepting();
    const QByteArray server = QStringLiteral("\n[Results]\nServer=\"host=127.0.0.1 port=%1 dbname=tamo user=lab "
                                             "password=x\"\n")
                                  .arg(hanging.serverPort())
                                  .toUtf8();
    // The pupil has a week of answers waiting.
    const QString data = dir.filePath(QStringLiteral("data"));
    {
        QDir().mkpath(data + QStringLiteral("/tamo"));
        OutboxFixture record(data + QStringLiteral("/tamo/record.sqlite"));
        QList<record::Answer> week;
        for (int i = 0; i < 3500; ++i)
            week << OutboxFixture::answer(QStringLiteral("e%1").arg(i % 100));
        if (!record.ok() || !record.add(week))
            return fail(QStringLiteral("cannot write the record"));
    }
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("XDG_DATA_HOME"), data);
    QList<double> down, absent;
    for (int round = 0; round < 3; ++round)
        for (bool withServer : {false, true}) {
            QFile out(package + QStringLiteral("tamo.ini"));
            if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate) || out.write(withServer ? ini + server : ini) < 0)
                return fail(QStringLiteral("cannot write tamo.ini"));
            out.close();
            QTemporaryDir tmp;
            env.insert(QStringLiteral("TMPDIR"), tmp.path());
            env.insert(QStringLiteral("TAMO_MESSAGE_LOG"), tmp.filePath(QStringLiteral("messages.log")));
            const double ms = msToFirstPicture(package + QStringLiteral("tamo"), env);
            if (ms < 0)
                return fail(QStringLiteral("no picture came"));
            (withServer ? down : absent) << ms;
        }
    report("start-server-down", median(down), "ms", median(absent), "ms");
    return 0;
}

} // namespace

int main(int argc, char* argv[]) {
    QApplication app(argc, argv);
    if (app.arguments().value(1) == QLatin1String("start-server-down"))
        return startServerDown(app.arguments().value(2));
    PgCluster cluster;
    if (!cluster.create() || !cluster.init())
        return fail(cluster.lastError());
    // All by default; one when named. A part that fails says so and the others still run; the
    // exit status is that of the first one that failed.
    const QString only = app.arguments().value(1);
    const QList<QPair<QString, int (*)(PgCluster&)>> parts = {
        {QStringLiteral("lab-send"), labSend},
        {QStringLiteral("lab-send-own-logins"), labSendOwnLogins},
        {QStringLiteral("record-fetch"), recordFetch},
        {QStringLiteral("server-report"), serverReport},
    };
    int status = 0;
    for (const auto& [name, part] : parts) {
        if (!only.isEmpty() && only != name)
            continue;
        if (const int code = part(cluster)) {
            fail(QStringLiteral("no %1 figures: that part failed").arg(name));
            status = status ? status : code;
        }
    }
    return status;
}
