// Measures how fast a movie starts in the player, cold (a fresh process: web engine, page and
// Ruffle's compilation) and warm (a page left ready by an earlier player), and how much memory
// the process tree holds while a movie plays. With the argument "prewarmed", measures instead the
// first movie after a page was warmed at start-up, and how long that warming took.
// Prints one line per figure:
//   NAME: VALUE UNIT | BASELINE: VALUE UNIT | ratio R
#include "player/playerprocess.h"
#include "player/swf.h"
#include "support/testfiles.h"
#include "support/testswf.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <algorithm>

namespace {
// Proportional set size of a process in kB (0 when unreadable).
qint64 pssOf(qint64 pid) {
    QFile f(QString("/proc/%1/smaps_rollup").arg(pid));
    if (!f.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray& line : f.readAll().split('\n')) {
        if (line.startsWith("Pss:"))
            return line.mid(4).trimmed().split(' ').value(0).toLongLong();
    }
    return 0;
}

// This process and all its descendants.
qint64 treePss() {
    QMultiHash<qint64, qint64> children;
    for (const QString& entry : QDir("/proc").entryList(QDir::Dirs)) {
        bool ok = false;
        const qint64 pid = entry.toLongLong(&ok);
        if (!ok)
            continue;
        QFile stat(QString("/proc/%1/stat").arg(pid));
        if (!stat.open(QIODevice::ReadOnly))
            continue;
        const QByteArray text = stat.readAll();
        const qsizetype close = text.lastIndexOf(')');
        const QList<QByteArray> fields = text.mid(close + 2).split(' ');
        if (fields.size() > 1)
            children.insert(fields[1].toLongLong(), pid);
    }
    qint64 total = 0;
    QList<qint64> queue{QCoreApplication::applicationPid()};
    while (!queue.isEmpty()) {
        const qint64 pid = queue.takeFirst();
        total += pssOf(pid);
        queue += children.values(pid);
    }
    return total;
}

void report(const char* name, double value, const char* unit, double baseline, const char* baseUnit) {
    printf("%s: %.0f %s | BASELINE: %.0f %s | ratio %.2f\n", name, value, unit, baseline, baseUnit,
           baseline > 0 ? value / baseline : 0.0);
    fflush(stdout);
}

struct Run {
    qint64 ms = -1;
    qint64 peakPssKb = 0;
};

// Plays path in a new 1024 x 768 player and waits for its first command; samples memory while
// the movie plays on for a moment.
Run playOnce(const QString& path, int playOnMs) {
    Run run;
    QElapsedTimer clock;
    clock.start();
    swf player;
    player.resize(1024, 768);
    QSignalSpy heard(&player, &swf::FSCommand);
    player.setMovie(path);
    player.show();
    if (!heard.wait(60000) && heard.isEmpty())
        return run;
    run.ms = clock.elapsed();
    QElapsedTimer playing;
    playing.start();
    while (playing.elapsed() < playOnMs) {
        run.peakPssKb = std::max(run.peakPssKb, treePss());
        QTest::qWait(100);
    }
    return run;
}
} // namespace

int main(int argc, char** argv) {
    qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");
    Player::registerScheme();
    QApplication app(argc, argv);

    QTemporaryDir dir;
    const QString path = dir.filePath("start.swf");
    {
        // Says "START" on its first frame and then keeps playing (two frames in a loop).
        using namespace TestSwf;
        if (!TestFiles::writeFile(path, movie({doAction(Actions().fscommand("START")), QByteArray()}, 30)))
            return 1;
    }

    // The launcher idle: an application with a window of the same size, and no player yet.
    qint64 idlePss = 0;
    {
        QWidget window;
        window.resize(1024, 768);
        window.show();
        QTest::qWait(500);
        idlePss = treePss();
    }

    if (app.arguments().contains("prewarmed")) {
        // The launcher's start-up: a page warmed before anyone asks for a movie.
        QElapsedTimer clock;
        clock.start();
        Player::warmUp();
        if (!QTest::qWaitFor([] { return Player::isWarm(); }, 60000)) {
            fprintf(stderr, "bench_player: the page never warmed up\n");
            return 1;
        }
        const qint64 warming = clock.elapsed();
        const Run first = playOnce(path, 100);
        if (first.ms < 0) {
            fprintf(stderr, "bench_player: the movie never started\n");
            return 1;
        }
        report("movie-start-prewarmed", first.ms, "ms", 1000, "ms");
        report("player-warm-up", warming, "ms", 1000, "ms");
        return 0;
    }

    const Run cold = playOnce(path, 1500);
    if (cold.ms < 0) {
        fprintf(stderr, "bench_player: the movie never started\n");
        return 1;
    }
    QList<qint64> warm;
    qint64 peak = cold.peakPssKb;
    for (int i = 0; i < 5; ++i) {
        const Run r = playOnce(path, 600);
        if (r.ms < 0) {
            fprintf(stderr, "bench_player: a warm movie never started\n");
            return 1;
        }
        warm << r.ms;
        peak = std::max(peak, r.peakPssKb);
    }
    std::sort(warm.begin(), warm.end());

    // Cold against the target for a movie start; warm (median of five) against cold.
    report("movie-start-cold", cold.ms, "ms", 1000, "ms");
    report("movie-start-warm", warm[warm.size() / 2], "ms", cold.ms, "ms");
    report("player-memory", peak / 1024.0, "MB", idlePss / 1024.0, "MB");
    return 0;
}
