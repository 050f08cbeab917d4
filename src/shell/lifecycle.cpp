#include "shell/lifecycle.h"

#include "services/contentroot.h"
#include "services/message.h"
#include "services/modfso.h"
#include "shell/instanceguard.h"

#include <QApplication>
#include <QFileInfo>
#include <QPointer>
#include <QScreen>
#include <QSocketNotifier>
#include <QWidget>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <optional>
#include <unistd.h>
#include <vector>

namespace {

// The user's temporary folder as the single-copy check asked for it: the application context
// takes the same one, so a remark about it is printed once and both agree.
std::optional<QString>& askedTempFolder() {
    static std::optional<QString> folder;
    return folder;
}

QString userTempFolder() {
    if (!askedTempFolder())
        askedTempFolder() = clsFile().GetTempFolder();
    return *askedTempFolder();
}

QPointer<InstanceGuard>& instanceGuard() {
    static QPointer<InstanceGuard> guard;
    return guard;
}

std::vector<std::function<void()>>& quitWork() {
    static std::vector<std::function<void()>> work;
    return work;
}

int& signalPipeWriteEnd() {
    static int fd = -1;
    return fd;
}

void onSignal(int) {
    const int saved = errno;
    const char byte = 1;
    [[maybe_unused]] const ssize_t written = ::write(signalPipeWriteEnd(), &byte, 1);
    errno = saved;
}

[[noreturn]] void endProcess(int code) {
    if (instanceGuard())
        instanceGuard()->release();
    std::fflush(stdout);
    std::fflush(stderr);
    std::_Exit(code);
}

} // namespace

namespace modMain {

QString withTrailingSlash(const QString& path) {
    return path.endsWith(QLatin1Char('/')) ? path : path + QLatin1Char('/');
}

void CheckPrevInstance() {
    // Parented to the application, the guard listens for later copies for the whole run.
    instanceGuard() = new InstanceGuard(InstanceGuard::defaultName(), userTempFolder(), qApp);
    if (!instanceGuard()->claim()) {
        // A running copy that cannot be brought forward is not left unexplained.
        const QString why = instanceGuard()->unanswered();
        if (why.isEmpty())
            endProcess(0);
        std::fprintf(stderr, "Tamo: %s\n", why.toLocal8Bit().constData());
        Msg::ShowMessage(why, MsgIcon::Exclamation);
        endProcess(1);
    }
}

void CheckResolution(int width, int height) {
    const QScreen* screen = QGuiApplication::primaryScreen();
    const QSize size = screen ? screen->size() : QSize();
    if (width > size.width() || height > size.height()) {
        Msg::ShowMessage(
            QCoreApplication::translate("modMain", "This application required %1 x %2 or above screen resolution.")
                .arg(width)
                .arg(height),
            MsgIcon::Critical);
        endProcess(1);
    }
}

AppContext InitContext() {
    AppContext context;
    // The folder of the real executable, links resolved: a link to the launcher (bin/tamo) still
    // plays the package beside the executable itself.
    context.AppPath = withTrailingSlash(QFileInfo(QCoreApplication::applicationFilePath()).canonicalPath());
    // The school's own material once the content editor has made it, else the package's sample.
    context.ContentPath = ContentRoot::of(context.AppPath);
    // Without a temporary folder there is no workspace either (never "/" or a relative folder): the
    // start shows the workspace warning and every export is refused.
    context.TempPath = askedTempFolder() ? *askedTempFolder() : clsFile().GetTempFolder();
    context.WorkPath = context.TempPath.isEmpty() ? QString() : context.TempPath + WorkName + QLatin1Char('/');
    return context;
}

void atQuit(std::function<void()> work) {
    quitWork().push_back(std::move(work));
}

void QuitOnSignals() {
    int fds[2];
    if (signalPipeWriteEnd() >= 0 || ::pipe2(fds, O_CLOEXEC | O_NONBLOCK) != 0)
        return;
    signalPipeWriteEnd() = fds[1];
    auto* notifier = new QSocketNotifier(fds[0], QSocketNotifier::Read, qApp);
    QObject::connect(notifier, &QSocketNotifier::activated, [fd = fds[0]] {
        char bytes[16];
        while (::read(fd, bytes, sizeof bytes) > 0) {
        }
        QuitApp();
    });
    struct sigaction action {};
    action.sa_handler = onSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    for (const int sig : {SIGTERM, SIGINT, SIGHUP})
        ::sigaction(sig, &action, nullptr);
}

void QuitApp() {
    static bool quitting = false;
    if (quitting)
        return;
    quitting = true;

    const QList<QWidget*> windows = QApplication::topLevelWidgets();
    QList<QPointer<QWidget>> open(windows.cbegin(), windows.cend());
    for (const QPointer<QWidget>& w : open) {
        if (w)
            w->close();
    }
    // Windows that delete themselves on close do it now, so their destructors run too.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    for (const std::function<void()>& work : quitWork())
        work();
    endProcess(0);
}

} // namespace modMain
