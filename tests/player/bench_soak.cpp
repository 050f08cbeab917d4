// bench_soak: the launcher's memory over a long day. Exports the games of a package one after
// another, plays each exported game in the launcher's own player window until its first frame shows,
// closes it and lets its game folder go as the launcher does when a game ends; measures the
// proportional set size of this process and its web-engine helpers after 20 and after 200 exports.
// Prints one line:
//   export-soak: VALUE MB | BASELINE: VALUE MB | ratio R    (after 200 against after 20)
// Usage: bench_soak <package folder> [exports]
#include "export/exportprogress.h"
#include "export/gameexporter.h"
#include "export/launchercontext.h"
#include "export/moviehandoff.h"
#include "player/frmshowswf.h"
#include "player/playerprocess.h"
#include "player/swf.h"
#include "services/appcontext.h"
#include "services/message.h"

#include "support/processmemory.h"
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPointer>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <cstdio>

namespace {

class NoBar : public ExportProgress {
public:
    void setMax(double max) override { m_max = max; }
    double Max() const override { return m_max; }
    void setValue(double value) override { m_value = value; }
    double Value() const override { return m_value; }
    void processEvents() override {}

private:
    double m_max = 0, m_value = 0;
};

class Handoff : public MovieHandoff {
public:
    void setMovie(const QString& moviePath, const QString&) override { movie = moviePath; }
    QString movie;
};

int renderers() {
    int count = 0;
    const qint64 root = QCoreApplication::applicationPid();
    for (qint64 pid : ProcessMemory::processTree(root))
        count += ProcessMemory::kindOf(pid, root) == QLatin1String("renderer");
    return count;
}

// Memory by kind of process once the events of closed windows have been handled, the spare page
// for the next game is warm (a fresh one warms up every few games, on a new renderer, while the old
// renderer ends) and the engine had a moment (the launcher gives freed memory back a second after a
// player has gone).
QMap<QString, qint64> settledPss() {
    if (!QTest::qWaitFor([] { return Player::isWarm(); }, 60000))
        std::fprintf(stderr, "bench_soak: the spare page did not warm up\n");
    if (!QTest::qWaitFor([] { return renderers() <= 1; }, 20000))
        std::fprintf(stderr, "bench_soak: %d renderers still running\n", renderers());
    for (int i = 0; i < 8; ++i) {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QTest::qWait(200); // the engine gives memory back on its own clock and tells nobody
    }
    return ProcessMemory::treePssByKind();
}

qint64 total(const QMap<QString, qint64>& kinds) {
    qint64 sum = 0;
    for (qint64 kb : kinds)
        sum += kb;
    return sum;
}
} // namespace

int main(int argc, char** argv) {
    qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");
    Player::registerScheme();
    QApplication app(argc, argv);
    const QString package = QDir(app.arguments().value(1)).absolutePath() + QLatin1Char('/');
    const int exports = app.arguments().value(2, QStringLiteral("200")).toInt();
    // Without a presenter, a message the exports raise goes to standard error.
    QTemporaryDir temp;
    if (!temp.isValid() || !QFile::exists(package + QStringLiteral("tamo.ini"))) {
        std::fprintf(stderr, "bench_soak: usage: bench_soak <package folder> [exports]\n");
        return 1;
    }
    const QString work = temp.path() + QStringLiteral("/jextemp/");
    LauncherContext context({package, temp.path() + QLatin1Char('/'), work, QString()});
    modMain::PrepareWorkFolder(work);
    GameExporter exporter(context);
    NoBar bar;
    Handoff handoff;
    exporter.setProgress(&bar);
    exporter.setHandoff(&handoff);
    Player::warmUp();

    // Memory by kind of process after 20, 50, 100 ... exports: where it grows.
    QMap<int, QMap<QString, qint64>> checkpoints;
    const auto isCheckpoint = [exports](int i) { return i == exports || i == 20 || i == 50 || i % 100 == 0; };
    for (int i = 1; i <= exports; ++i) {
        const int game = 1 + (i - 1) % 5;
        const QString lang = game == 2 ? QStringLiteral("cant") : QStringLiteral("mand");
        handoff.movie.clear();
        if (!exporter.ExportGame(game, lang) || handoff.movie.isEmpty()) {
            std::fprintf(stderr, "bench_soak: export %d (game %d) failed\n", i, game);
            return 1;
        }
        QPointer<frmShowSwf> window = new frmShowSwf(handoff.movie);
        swf* player = window->findChild<swf*>();
        QSignalSpy drawn(player, &swf::firstFrameDrawn);
        window->show();
        if (!drawn.wait(30000) && drawn.isEmpty())
            std::fprintf(stderr, "bench_soak: game %d of export %d never showed\n", game, i);
        window->close();
        const bool closed = QTest::qWaitFor(
            [&window] {
                QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
                return window.isNull();
            },
            5000);
        if (!closed)
            std::fprintf(stderr, "bench_soak: the player of export %d never closed\n", i);
        modMain::RemoveGameFolder(QFileInfo(handoff.movie).absolutePath() + QLatin1Char('/'));
        if (isCheckpoint(i))
            checkpoints.insert(i, settledPss());
    }
    // Where it grew: the launcher's own process, or which of the web engine's helpers.
    for (auto at = checkpoints.cbegin(); at != checkpoints.cend(); ++at) {
        QString line;
        for (auto kind = at->cbegin(); kind != at->cend(); ++kind)
            line += QStringLiteral(" %1 %2").arg(kind.key()).arg(kind.value() / 1024.0, 0, 'f', 1);
        std::fprintf(stderr, "bench_soak: after %d exports, MB by process:%s\n", at.key(), qPrintable(line));
    }
    const qint64 after20 = total(checkpoints.value(20)), afterAll = total(checkpoints.value(exports));
    std::fprintf(stderr, "bench_soak: workspace after %d exports: %lld entries\n", exports,
                 static_cast<long long>(QDir(work).entryList(QDir::AllEntries | QDir::NoDotAndDotDot).size()));
    std::printf("export-soak: %.0f MB | BASELINE: %.0f MB | ratio %.2f\n", afterAll / 1024.0, after20 / 1024.0,
                after20 > 0 ? double(afterAll) / double(after20) : 0.0);
    return 0;
}
