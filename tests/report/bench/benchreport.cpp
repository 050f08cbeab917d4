// bench_report: prints one line, "report: VALUE ms CPU | BASELINE: VALUE ms CPU | ratio R" (R = ours /
// baseline), in CPU time (user and system) of the two programs, as the machine may be shared:
// tamo-report over 40 pupils' records of 25,000 answers each (1,000,000 answers, CSV and HTML written)
// against the sqlite3 command-line shell running the same aggregate (the pupil's names, the sums by game
// and day, the entries by misses) over the same files. Medians of three runs each, after one untimed
// run of both so that the files are in the page cache.
// Usage: bench_report [scratch folder]   (default: the system's temporary folder)
#include "support/recordfixture.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <sys/resource.h>

namespace {
constexpr int Pupils = 40;
constexpr int AnswersEach = 25000;

double childrenCpuMs() {
    rusage usage{};
    getrusage(RUSAGE_CHILDREN, &usage);
    return (double(usage.ru_utime.tv_sec) + double(usage.ru_stime.tv_sec)) * 1e3 +
           (double(usage.ru_utime.tv_usec) + double(usage.ru_stime.tv_usec)) / 1e3;
}

// The CPU time (user and system) of a process in ms, or -1 when it fails.
double runMs(const QString& program, const QStringList& arguments, const QString& input = {}) {
    QProcess p;
    p.setStandardOutputFile(QProcess::nullDevice());
    if (!input.isEmpty())
        p.setStandardInputFile(input);
    const double before = childrenCpuMs();
    p.start(program, arguments);
    if (!p.waitForFinished(600000) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0) {
        std::fprintf(stderr, "bench_report: %s failed: %s\n", qPrintable(program),
                     p.readAllStandardError().constData());
        return -1;
    }
    return childrenCpuMs() - before;
}

double median(QList<double> times) {
    std::sort(times.begin(), times.end());
    return times.at(times.size() / 2);
}
} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    QTemporaryDir scratch((argc > 1 ? QString::fromLocal8Bit(argv[1]) : QDir::tempPath()) + "/bench_report-XXXXXX");
    if (!scratch.isValid()) {
        std::fprintf(stderr, "bench_report: cannot make a scratch folder\n");
        return 1;
    }
    const QString root = scratch.path() + '/';
    QDir().mkpath(root + "records");
    QElapsedTimer made;
    made.start();
    QString script = ".headers off\n.mode list\n";
    for (int i = 0; i < Pupils; ++i) {
        const QString account = QStringLiteral("pupil%1").arg(i + 1, 2, 10, QLatin1Char('0'));
        const QString path = root + "records/" + account + ".sqlite";
        QString error;
        if (!RecordFixture::write(path, account, {},
                                  RecordFixture::generated(AnswersEach, 100 + i, QDate(2026, 12, 11), 12), &error)) {
            std::fprintf(stderr, "bench_report: %s\n", qPrintable(error));
            return 1;
        }
        // The aggregate tamo-report makes of each file (src/record/recordsummary.cpp), as plain SQL.
        script += ".open --readonly " + path +
                  "\n"
                  "SELECT key, value FROM meta WHERE key IN ('account', 'name');\n"
                  "SELECT game, day, count(*), sum(correct), sum(seconds), sum(chars) FROM answer WHERE 1 "
                  "GROUP BY game, day ORDER BY game, day;\n"
                  "SELECT game, entry, count(*) - sum(correct) AS misses, count(*) FROM answer WHERE 1 "
                  "GROUP BY game, entry HAVING misses > 0 ORDER BY misses DESC;\n";
    }
    QFile scriptFile(root + "aggregate.sql");
    if (!scriptFile.open(QIODevice::WriteOnly) || scriptFile.write(script.toUtf8()) < 0)
        return 1;
    scriptFile.close();
    std::fprintf(stderr, "bench_report: %d records of %d answers written in %.0f ms\n", Pupils, AnswersEach,
                 double(made.elapsed()));

    const QStringList ours = {"--csv", root + "report.csv", "--html", root + "report.html", root + "records"};
    const QStringList shell = {"-batch", ":memory:"};
    QList<double> oursMs, shellMs;
    for (int run = 0; run < 4; ++run) {
        const double a = runMs(QStringLiteral(TAMO_REPORT_PATH), ours);
        const double b = runMs(QStringLiteral("sqlite3"), shell, root + "aggregate.sql");
        if (a < 0 || b < 0)
            return 1;
        if (run > 0) {
            oursMs << a;
            shellMs << b;
        }
    }
    const double o = median(oursMs), s = median(shellMs);
    std::fprintf(stderr,
                 "bench_report: report = tamo-report over %d records, %d answers, CSV and HTML; baseline = "
                 "the same aggregate in the sqlite3 shell\n",
                 Pupils, Pupils * AnswersEach);
    std::printf("report: %.1f ms CPU | BASELINE: %.1f ms CPU | ratio %.3g\n", o, s, o / s);
    return 0;
}
