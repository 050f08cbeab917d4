// bench_progress: prints one line, "progress-paint: VALUE ms | BASELINE: VALUE ms | ratio R" (R = ours /
// baseline): the progress screen made and painted whole for the first time (its record of 20,000
// answers read, the characters' codes looked up in the package's dictionary) against the home screen
// made and painted the same way. Medians of 20 runs each, on the offscreen platform, in the process's
// CPU time: everything happens in the one thread, and on a machine shared with other work the wall
// clock counts their time too.
#include "export/launchercontext.h"
#include "record/recordlocation.h"
#include "screens/forms.h"
#include "screens/frmmain.h"
#include "screens/frmprogress.h"
#include "support/packagefixture.h"
#include "support/recordfixture.h"

#include <QApplication>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <functional>

namespace {
double median(QList<double> times) {
    std::sort(times.begin(), times.end());
    return times.at(times.size() / 2);
}

double cpuMs() {
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return double(t.tv_sec) * 1e3 + double(t.tv_nsec) / 1e6;
}

// A screen made, shown and painted whole, in ms of CPU time; deleted after.
double firstPaintMs(const std::function<QWidget*()>& make) {
    const double start = cpuMs();
    QWidget* screen = make();
    screen->show();
    const QPixmap painted = screen->grab();
    const double ms = cpuMs() - start;
    delete screen;
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    return painted.isNull() ? -1 : ms;
}
} // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QTemporaryDir data;
    qputenv("XDG_DATA_HOME", QFile::encodeName(data.path()));
    QApplication app(argc, argv);
    FixturePackage package;
    if (!package.isValid() || !fixture::makePackage(package.app) || !QDir().mkpath(record::recordFolder())) {
        std::fprintf(stderr, "bench_progress: cannot make the fixture package\n");
        return 1;
    }
    QString error;
    if (!RecordFixture::write(record::recordPath(), "pupil", {},
                              RecordFixture::generated(20000, 1, QDate::currentDate()), &error)) {
        std::fprintf(stderr, "bench_progress: %s\n", qPrintable(error));
        return 1;
    }
    LauncherContext context;
    context.AppPath = package.app;
    context.WorkPath = package.work;
    Forms forms(context);
    QList<double> home, progress;
    for (int run = 0; run < 21; ++run) {
        const double h = firstPaintMs([&] { return new frmMain(forms); });
        const double p = firstPaintMs([&] { return new frmProgress(forms); });
        if (h < 0 || p < 0)
            return 1;
        if (run > 0) { // the first run warms the caches of both
            home << h;
            progress << p;
        }
    }
    const double o = median(progress), b = median(home);
    std::fprintf(stderr, "bench_progress: progress-paint = frmProgress made and painted, record of 20,000 answers; "
                         "baseline = frmMain made and painted\n");
    std::printf("progress-paint: %.1f ms CPU | BASELINE: %.1f ms CPU | ratio %.3g\n", o, b, o / b);
    return 0;
}
