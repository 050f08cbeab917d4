// Measures how fast a movie starts in the player, cold (a fresh process: web engine, page and
// Ruffle's compilation, counted from the process's start) and warm (a page left ready by an earlier
// player), and how much memory the process tree holds while a movie plays; cold start and memory
// side by side with what a user would pick instead, the same movie on a minimal Ruffle page (the
// same Ruffle build) in Debian's chromium. Against the cold start: how long warming a page at
// start-up takes and the first movie on it (fresh processes too), and how long the renewal of a
// page that has played its share of movies takes until the new page is warm. With
// "first-picture <launcher>", how soon the launcher's opening window shows a picture, against a
// bare Qt window showing one.
// Prints one line per figure:
//   NAME: VALUE UNIT | BASELINE: VALUE UNIT | ratio R
#include "browserpeer.h"
#include "player/playerprocess.h"
#include "player/playerruntime.h"
#include "player/swf.h"
#include "support/processmemory.h"
#include "support/testfiles.h"
#include "support/testswf.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QLabel>
#include <QPainter>
#include <QProcess>
#include <QScreen>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <algorithm>
#include <functional>
#include <unistd.h>

namespace {
using ProcessMemory::treePss;

void report(const char* name, double value, const char* unit, double baseline, const char* baseUnit) {
    printf("%s: %.0f %s | BASELINE: %.0f %s | ratio %.2f\n", name, value, unit, baseline, baseUnit,
           baseline > 0 ? value / baseline : 0.0);
    fflush(stdout);
}

// Milliseconds since this process started (to the clock tick).
qint64 msSinceProcessStart() {
    QFile stat(QStringLiteral("/proc/self/stat"));
    QFile uptime(QStringLiteral("/proc/uptime"));
    if (!stat.open(QIODevice::ReadOnly) || !uptime.open(QIODevice::ReadOnly))
        return -1;
    const QByteArray text = stat.readAll();
    const QList<QByteArray> fields = text.mid(text.lastIndexOf(')') + 2).split(' ');
    const double startedS = fields.value(19).toDouble() / double(sysconf(_SC_CLK_TCK));
    const double nowS = uptime.readAll().split(' ').value(0).toDouble();
    return qint64((nowS - startedS) * 1000);
}

// Runs the event loop until done() holds or timeoutMs pass; whether it holds. The loop runs as the
// launcher's does: QTest::qWaitFor sleeps 10 ms between its rounds of events, and the page's warm-up,
// whose every request and message passes through this thread, took many seconds under it.
bool runUntil(const std::function<bool()>& done, int timeoutMs) {
    QEventLoop loop;
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, &loop, [&] {
        if (done())
            loop.quit();
    });
    poll.start(1);
    QTimer::singleShot(timeoutMs, &loop, &QEventLoop::quit);
    if (!done())
        loop.exec();
    return done();
}

struct Run {
    qint64 ms = -1;
    qint64 peakPssKb = 0;
    QString breakdown; // the tree by process at the end of the play (ProcessMemory::describeTree)
};

// Plays path in a new 1024 x 768 player and waits for its first command; samples memory while
// the movie plays on for a moment.
Run playOnce(const QString& path, int playOnMs, bool fromProcessStart = false) {
    Run run;
    QElapsedTimer clock;
    clock.start();
    const qint64 before = fromProcessStart ? msSinceProcessStart() : 0;
    swf player;
    player.resize(1024, 768);
    QSignalSpy heard(&player, &swf::FSCommand);
    player.setMovie(path);
    player.show();
    if (!heard.wait(60000) && heard.isEmpty())
        return run;
    run.ms = before + clock.elapsed();
    QElapsedTimer playing;
    playing.start();
    while (playing.elapsed() < playOnMs) {
        run.peakPssKb = std::max(run.peakPssKb, treePss());
        QTest::qWait(100); // memory is sampled every tenth of a second while the movie plays
    }
    if (playOnMs > 0)
        run.breakdown = ProcessMemory::describeTree();
    return run;
}
} // namespace

// A bare Qt window showing one picture where the opening window stands: the baseline of
// first-picture.
int bareWindow(QApplication& app) {
    QPixmap picture(1024, 768);
    picture.fill(QColor(0x4F, 0xA3, 0xF7));
    QLabel window;
    window.setWindowFlags(Qt::FramelessWindowHint);
    window.setPixmap(picture);
    window.resize(1024, 768);
    const QRect screen = window.screen()->geometry();
    window.move(screen.center() - QPoint(512, 384));
    window.show();
    return app.exec();
}

// Share of points of the centred 1024 x 768 area that are not black.
double lit(const QImage& area) {
    int on = 0, all = 0;
    for (int y = 24; y < area.height(); y += 48) {
        for (int x = 32; x < area.width(); x += 64) {
            const QRgb c = area.pixel(x, y);
            on += qRed(c) + qGreen(c) + qBlue(c) > 60;
            ++all;
        }
    }
    return all ? double(on) / all : 0;
}

// Starts program and returns how many ms passed until the middle of the screen shows a picture
// (nearly every sampled point not black); -1 when it never does.
qint64 msToFirstPicture(const QString& program, const QStringList& args, const QProcessEnvironment& env) {
    QScreen* screen = QGuiApplication::primaryScreen();
    const QRect area(screen->geometry().center() - QPoint(512, 384), QSize(1024, 768));
    if (lit(screen->grabWindow(0, area.x(), area.y(), area.width(), area.height()).toImage()) > 0.05) {
        fprintf(stderr, "bench_player: the screen is not black before the start\n");
        return -1;
    }
    QProcess process;
    process.setProcessEnvironment(env);
    process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    QElapsedTimer clock;
    clock.start();
    process.start(program, args);
    qint64 ms = -1;
    while (clock.elapsed() < 60000 && process.state() != QProcess::NotRunning) {
        if (lit(screen->grabWindow(0, area.x(), area.y(), area.width(), area.height()).toImage()) > 0.9) {
            ms = clock.elapsed();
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
    (void)QTest::qWaitFor(
        [&] { return lit(screen->grabWindow(0, area.x(), area.y(), area.width(), area.height()).toImage()) <= 0.05; },
        5000);
    return ms;
}

int firstPicture(const QString& launcher) {
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    QList<qint64> ours, bare;
    for (int i = 0; i < 3; ++i) {
        QTemporaryDir tmp;
        env.insert(QStringLiteral("TMPDIR"), tmp.path());
        env.insert(QStringLiteral("TAMO_MESSAGE_LOG"), tmp.filePath(QStringLiteral("messages.log")));
        env.insert(QStringLiteral("XDG_DATA_HOME"), tmp.filePath(QStringLiteral("data"))); // not the user's record
        bare << msToFirstPicture(QCoreApplication::applicationFilePath(), {QStringLiteral("bare-window")}, env);
        ours << msToFirstPicture(launcher, {}, env);
    }
    std::sort(ours.begin(), ours.end());
    std::sort(bare.begin(), bare.end());
    if (ours.first() < 0 || bare.first() < 0) {
        fprintf(stderr, "bench_player: no picture came\n");
        return 1;
    }
    report("first-picture", ours[1], "ms", bare[1], "ms");
    return 0;
}

int main(int argc, char** argv) {
    qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");
    Player::registerScheme();
    QApplication app(argc, argv);
    if (app.arguments().value(1) == QLatin1String("bare-window"))
        return bareWindow(app);
    if (app.arguments().value(1) == QLatin1String("first-picture"))
        return firstPicture(app.arguments().value(2));

    QTemporaryDir dir;
    const QString path = dir.filePath("start.swf");
    {
        // Says "START" on its first frame and then keeps playing (two frames in a loop).
        using namespace TestSwf;
        if (!TestFiles::writeFile(path, movie({doAction(Actions().fscommand("START")), QByteArray()}, 30)))
            return 1;
    }

    if (app.arguments().value(1) == QLatin1String("prewarmed-once")) {
        // The launcher's start-up in this fresh process: a page warmed before anyone asks for a movie,
        // then the first movie on it. For the parent to collect: "warm-up-ms first-movie-ms".
        QElapsedTimer clock;
        clock.start();
        Player::warmUp();
        if (!runUntil([] { return Player::isWarm(); }, 60000)) {
            fprintf(stderr, "bench_player: the page never warmed up\n");
            return 1;
        }
        const qint64 warming = clock.elapsed();
        const Run first = playOnce(path, 100);
        printf("%lld %lld\n", warming, first.ms);
        return first.ms < 0 ? 1 : 0;
    }

    if (app.arguments().value(1) == QLatin1String("cold-once")) {
        // One cold start of this fresh process, for the parent to collect: "ms peak-kB".
        const Run cold = playOnce(path, 1500, true);
        printf("%lld %lld\n", cold.ms, cold.peakPssKb);
        fprintf(stderr, "bench_player: player-memory, ours: peak %lld MB; at the end: %s\n", cold.peakPssKb / 1024,
                qPrintable(cold.breakdown));
        return cold.ms < 0 ? 1 : 0;
    }

    const QString browser = qEnvironmentVariable("TAMO_PEER_BROWSER", QStandardPaths::findExecutable("chromium"));
    if (browser.isEmpty()) {
        fprintf(stderr, "bench_player: no chromium to compare with (install Debian's chromium)\n");
        return 1;
    }
    QProcess version;
    version.start(browser, {QStringLiteral("--version")});
    version.waitForFinished(20000);

    // Cold starts, ours and the browser's in turns (a fresh process and a fresh profile each time),
    // so that a load on the shared machine falls on both; the medians of three are compared.
    QList<qint64> coldMs, coldKb, peerMs, peerKb;
    for (int i = 0; i < 3; ++i) {
        QProcess once;
        once.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        once.start(QCoreApplication::applicationFilePath(), {QStringLiteral("cold-once")});
        if (!once.waitForFinished(90000) || once.exitCode() != 0) {
            fprintf(stderr, "bench_player: the movie never started\n");
            return 1;
        }
        const QList<QByteArray> figures = once.readAllStandardOutput().trimmed().split(' ');
        coldMs << figures.value(0).toLongLong();
        coldKb << figures.value(1).toLongLong();

        BrowserPeer peer(browser, PlayerRuntime::ruffleDir(), path);
        if (!peer.start() || !QTest::qWaitFor([&peer] { return peer.firstCommandMs() >= 0; }, 60000)) {
            fprintf(stderr, "bench_player: the movie never started in %s\n", qPrintable(browser));
            return 1;
        }
        peerMs << peer.firstCommandMs();
        qint64 peak = 0;
        QElapsedTimer playing;
        playing.start();
        while (playing.elapsed() < 1500) {
            peak = std::max(peak, treePss(peer.pid()));
            QTest::qWait(100); // sampled as above
        }
        peerKb << peak;
        fprintf(stderr, "bench_player: player-memory, browser's: peak %lld MB; at the end: %s\n", peak / 1024,
                qPrintable(ProcessMemory::describeTree(peer.pid())));
        peer.stop();
    }
    const auto median = [](QList<qint64> values) {
        std::sort(values.begin(), values.end());
        return values[values.size() / 2];
    };

    // Warming up at start-up, in fresh processes as the cold starts were.
    QList<qint64> warmUpMs, prewarmedMs;
    for (int i = 0; i < 3; ++i) {
        QProcess once;
        once.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        once.start(QCoreApplication::applicationFilePath(), {QStringLiteral("prewarmed-once")});
        if (!once.waitForFinished(90000) || once.exitCode() != 0) {
            fprintf(stderr, "bench_player: the warmed-up page played no movie\n");
            return 1;
        }
        const QList<QByteArray> figures = once.readAllStandardOutput().trimmed().split(' ');
        warmUpMs << figures.value(0).toLongLong();
        prewarmedMs << figures.value(1).toLongLong();
    }

    // Warm starts in this process: the first movie warms the page, the next five are timed.
    if (playOnce(path, 100).ms < 0) {
        fprintf(stderr, "bench_player: the movie never started\n");
        return 1;
    }
    QList<qint64> warm;
    for (int i = 0; i < 5; ++i) {
        const Run r = playOnce(path, 600);
        if (r.ms < 0) {
            fprintf(stderr, "bench_player: a warm movie never started\n");
            return 1;
        }
        warm << r.ms;
    }

    // The page renewed after its share of movies: from the end of the player that used it up to the
    // new page warm, then the movie after it.
    qint64 renewalMs = -1;
    for (int i = 0; i <= PlayerRuntime::MoviesPerPage && renewalMs < 0; ++i) {
        if (playOnce(path, 0).ms < 0) {
            fprintf(stderr, "bench_player: a warm movie never started\n");
            return 1;
        }
        if (PlayerRuntime::instance()->isSpareWarm())
            continue;
        QElapsedTimer renewing;
        renewing.start();
        if (!runUntil([] { return PlayerRuntime::instance()->isSpareWarm(); }, 60000)) {
            fprintf(stderr, "bench_player: the renewed page never warmed up\n");
            return 1;
        }
        renewalMs = renewing.elapsed();
    }
    const Run renewed = playOnce(path, 100);
    if (renewalMs < 0 || renewed.ms < 0) {
        fprintf(stderr, "bench_player: the page was not renewed, or played nothing after\n");
        return 1;
    }
    fprintf(stderr, "bench_player: the first movie after the renewal started in %lld ms\n", renewed.ms);

    printf("# peer: %s, the same movie and Ruffle build on a minimal page served from 127.0.0.1\n",
           version.readAllStandardOutput().trimmed().constData());
    report("movie-start-cold", median(coldMs), "ms", median(peerMs), "ms");
    report("movie-start-warm", median(warm), "ms", median(coldMs), "ms");
    report("player-memory", median(coldKb) / 1024.0, "MB", median(peerKb) / 1024.0, "MB");
    report("movie-start-prewarmed", median(prewarmedMs), "ms", median(coldMs), "ms");
    report("player-warm-up", median(warmUpMs), "ms", median(coldMs), "ms");
    report("player-renewal", renewalMs, "ms", median(coldMs), "ms");
    return 0;
}
