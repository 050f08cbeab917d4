// Benchmarks of the teacher's desk on a throw-away PostgreSQL cluster (made and removed here):
//   desk-live   a lab of 40 pupils answering at once: from each answer's commit (the lab computer told
//               "done") to the desk's lab page holding it, median and worst, against the one second a
//               teacher may wait.
//   desk-class  the class page (desk::readServerClass: the class report, each pupil's missed entries and
//               the typed codes of the keys they confuse) over ANSWERS answers of PUPILS pupils of one
//               class, against the same three statements run in psql. The default 2,000,000 answers of 1,000 pupils
//               keep the run under a minute; bench_desk ANSWERS PUPILS for other sizes.
//   desk-path   the 課程 page's read of the same class (desk::readServerPath: each pupil's latest answers
//               of games 2 and 3 per entry, and the teacher's moves), against its window query in psql.
#include "desk/deskdata.h"
#include "desk/deskpath.h"
#include "desk/labwatch.h"
#include "results/pgconnection.h"
#include "results/serverreport.h"
#include "support/pgcluster.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <QTimeZone>

#include <algorithm>
#include <barrier>
#include <cstdio>
#include <thread>

namespace {

using Clock = std::chrono::steady_clock;

void line(const char* name, double value, const char* unit, double baseline) {
    std::printf("%s: %.2f %s | BASELINE: %.2f %s | ratio %.2f\n", name, value, unit, baseline, unit, value / baseline);
    std::fflush(stdout);
}

bool live(PgCluster& cluster) {
    const QString teacher = cluster.teacherConninfo();
    constexpr int Pupils = 40;
    desk::LabWatcher watcher(teacher, nullptr, std::chrono::seconds(30));
    QHash<QString, Clock::time_point> seen;
    bool first = false;
    QObject::connect(&watcher, &desk::LabWatcher::updated, [&](const desk::LabNow& now) {
        first = true;
        const auto at = Clock::now();
        for (const desk::LabRow& r : now.pupils)
            if (!seen.contains(r.account))
                seen.insert(r.account, at);
    });
    watcher.start();
    while (!first)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 100);
    // Each pupil's computer connected beforehand; all answer at once.
    std::vector<std::unique_ptr<results::PgConnection>> computers;
    for (int i = 0; i < Pupils; ++i) {
        computers.push_back(std::make_unique<results::PgConnection>());
        if (!computers.back()->open(cluster.pupilConninfo(), std::chrono::seconds(10))) {
            std::fprintf(stderr, "cannot connect as the lab role\n");
            return false;
        }
    }
    std::vector<Clock::time_point> committed(Pupils);
    std::barrier start(Pupils);
    std::vector<std::thread> threads;
    for (int i = 0; i < Pupils; ++i)
        threads.emplace_back([&, i] {
            start.arrive_and_wait();
            computers[i]->exec(
                "INSERT INTO tamo.answer(uid, account, name, host, package, game, entry, answered_at, "
                "correct, seconds, chars) VALUES (md5(random()::text)::uuid, $1, '', $2, '/opt/tamo', 2, "
                "'日', now(), true, 2, 1)",
                {QByteArrayLiteral("live%1").replace("%1", QByteArray::number(i)),
                 QByteArrayLiteral("lab-") + QByteArray::number(i)},
                std::chrono::seconds(10));
            committed[i] = Clock::now();
        });
    const auto deadline = Clock::now() + std::chrono::seconds(30);
    while (seen.size() < Pupils && Clock::now() < deadline)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
    for (std::thread& t : threads)
        t.join();
    if (seen.size() < Pupils) {
        std::fprintf(stderr, "desk-live: only %lld of %d answers shown\n", qlonglong(seen.size()), Pupils);
        return false;
    }
    std::vector<double> delays;
    for (int i = 0; i < Pupils; ++i) {
        const auto shown = seen.value(QStringLiteral("live%1").arg(i));
        delays.push_back(std::max(0.0, std::chrono::duration<double, std::milli>(shown - committed[i]).count()));
    }
    std::sort(delays.begin(), delays.end());
    line("desk-live", (delays[Pupils / 2 - 1] + delays[Pupils / 2]) / 2, "ms", 1000);
    line("desk-live-worst", delays.back(), "ms", 1000);
    return true;
}

bool classPage(PgCluster& cluster, qint64 answers, int pupils) {
    const QString sql = QStringLiteral(R"sql(
INSERT INTO tamo.class VALUES ('big');
INSERT INTO tamo.pupil(account, class, number, name) SELECT 'big' || i, 'big', i % 1000, '學生' || i
FROM generate_series(1, %2) i;
INSERT INTO tamo.answer(uid, account, name, host, package, game, entry, answered_at, correct, seconds, chars, wrong)
SELECT md5(i::text)::uuid, 'big' || (1 + i % %2), '', 'lab-' || (i % 40), '/opt/tamo', 1 + i % 5,
       chr(19968 + ((i::bigint * 7919) % 800)::int), now() - make_interval(secs => (i % 20000000)), i % 7 <> 0, 2.5, 1 + i % 3, ''
FROM generate_series(1, %1) i;
)sql")
                            .arg(answers)
                            .arg(pupils);
    // A school's server has long since vacuumed its answers (hint bits set, visibility map made). Freshly
    // filled, the first scans would set the hint bits and race the autovacuum the fill started, which
    // would count against whichever side runs first.
    if (!cluster.psql(sql) || !cluster.psql(QStringLiteral("VACUUM (ANALYZE) tamo.answer"))) {
        std::fprintf(stderr, "cannot fill the cluster: %s\n", qPrintable(cluster.lastError()));
        return false;
    }
    QList<desk::RosterEntry> roster;
    if (!desk::readRoster(cluster.teacherConninfo(), &roster)) {
        std::fprintf(stderr, "cannot read the roster\n");
        return false;
    }
    desk::ClassData data;
    desk::readServerClass(cluster.teacherConninfo(), QStringLiteral("big"), roster, {}, {}, &data); // warm the cache
    QElapsedTimer timer;
    timer.start();
    if (!desk::readServerClass(cluster.teacherConninfo(), QStringLiteral("big"), roster, {}, {}, &data)) {
        std::fprintf(stderr, "cannot read the class\n");
        return false;
    }
    const double desk = timer.nsecsElapsed() / 1e9;
    // The same aggregate, missed entries and typed codes in psql, as the teacher.
    QByteArray zone = QTimeZone::systemTimeZoneId();
    if (zone.isEmpty())
        zone = "UTC";
    QString accounts = QStringLiteral("{");
    for (int i = 1; i <= pupils; ++i)
        accounts += (i > 1 ? QStringLiteral(",") : QString()) + QStringLiteral("big%1").arg(i);
    accounts += QLatin1Char('}');
    QString statement = QString::fromUtf8(results::serverReportStatement());
    statement.replace(QStringLiteral("$1"), QStringLiteral("'%1'").arg(accounts))
        .replace(QStringLiteral("$2"), QStringLiteral("NULL"))
        .replace(QStringLiteral("$3"), QStringLiteral("NULL"))
        .replace(QStringLiteral("$4"), QStringLiteral("0"))
        .replace(QStringLiteral("$5"), QStringLiteral("'%1'").arg(QString::fromUtf8(zone)))
        .replace(QStringLiteral("$6"), QStringLiteral("20"))
        .replace(QStringLiteral("$7"), QStringLiteral("2"))
        .replace(QStringLiteral("$8"), QStringLiteral("4"));
    const QString missed = QStringLiteral(
        "SELECT account, game, entry, count(*) FILTER (WHERE NOT correct), count(*) FROM tamo.class_answer "
        "WHERE class = 'big' AND game BETWEEN 2 AND 4 GROUP BY account, game, entry "
        "HAVING count(*) FILTER (WHERE NOT correct) > 0");
    const QString typed = QStringLiteral(
        "SELECT account, correct, typed, mistake FROM tamo.class_answer WHERE class = 'big' AND typed <> ''");
    QProcess psql;
    timer.restart();
    psql.start(PgCluster::Bin + QStringLiteral("psql"),
               {cluster.teacherConninfo(), QStringLiteral("-At"), QStringLiteral("-o"), QStringLiteral("/dev/null"),
                QStringLiteral("-c"), statement, QStringLiteral("-c"), missed, QStringLiteral("-c"), typed});
    psql.waitForFinished(-1);
    const double baseline = timer.nsecsElapsed() / 1e9;
    if (psql.exitCode() != 0) {
        std::fprintf(stderr, "psql: %s\n", psql.readAllStandardError().constData());
        return false;
    }
    std::printf("desk-class (%lld answers of %d pupils)\n", qlonglong(answers), pupils);
    line("desk-class", desk, "s", baseline);

    // The 課程 page's read: each pupil's latest answers of games 2 and 3 per entry, and the moves; against
    // the same window over the answers in psql.
    timer.restart();
    if (!desk::readServerPath(cluster.teacherConninfo(), &data)) {
        std::fprintf(stderr, "cannot read the class's path\n");
        return false;
    }
    const double path = timer.nsecsElapsed() / 1e9;
    QProcess window;
    timer.restart();
    window.start(PgCluster::Bin + QStringLiteral("psql"),
                 {cluster.teacherConninfo(), QStringLiteral("-At"), QStringLiteral("-o"), QStringLiteral("/dev/null"),
                  QStringLiteral("-c"),
                  QStringLiteral("SELECT * FROM (SELECT account, game, entry, correct, seconds, chars, answered_at, "
                                 "row_number() OVER (PARTITION BY account, game, entry ORDER BY answered_at DESC) n "
                                 "FROM tamo.class_answer WHERE class = 'big' AND game IN (2, 3)) a WHERE n <= %1")
                      .arg(desk::RecentPerEntry)});
    window.waitForFinished(-1);
    line("desk-path", path, "s", timer.nsecsElapsed() / 1e9);
    return true;
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const qint64 answers = argc > 1 ? QByteArray(argv[1]).toLongLong() : 2000000;
    const int pupils = argc > 2 ? QByteArray(argv[2]).toInt() : 1000;
    PgCluster cluster;
    if (!cluster.create() || !cluster.init()) {
        std::fprintf(stderr, "%s\n", qPrintable(cluster.lastError()));
        return 1;
    }
    if (!live(cluster))
        return 1;
    return classPage(cluster, answers, pupils) ? 0 : 1;
}
