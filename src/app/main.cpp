// The launcher's entry point: start-up checks, the application context, the workspace, then the
// opening window; from there on the program lives in its windows.
#include "app/commandline.h"
#include "export/launchercontext.h"
#include "player/frmopening.h"
#include "player/helpwindow.h"
#include "player/playerprocess.h"
#include "record/recorder.h"
#include "record/recordlocation.h"
#include "results/sender.h"
#include "screens/forms.h"
#include "services/displaycheck.h"
#include "shell/desktopopener.h"
#include "shell/instanceguard.h"
#include "shell/lifecycle.h"
#include "shell/serverpassword.h"
#include "shell/translations.h"
#include "widgets/artwork.h"
#include "widgets/messagebox.h"

#include <QApplication>
#include <QFileInfo>
#include <QIcon>

#include <optional>

namespace {
// The opening movie plays first; whenever it closes, the home screen takes its place.
void showOpeningWindow(Forms& forms) {
    auto* opening = new frmOpening(forms.context().AppPath);
    QObject::connect(opening, &frmOpening::closedAt, [&forms](QPoint topLeft) { forms.showHomeAt(topLeft); });
    opening->show();
}

// An HTML page (the help page) that the desktop cannot show is shown in the launcher's own window.
void showWhereTheDesktopCannot(const QUrl& url) {
    const QString suffix = QFileInfo(url.toLocalFile()).suffix().toLower();
    if (url.isLocalFile() && (suffix == QLatin1String("htm") || suffix == QLatin1String("html")))
        HelpWindow::showPage(url.toLocalFile());
}
} // namespace

int main(int argc, char* argv[]) {
    // --help and --version answer without a display; the launcher itself takes no arguments.
    if (const int code = CommandLine::handle(argc, argv); code >= 0)
        return code;
    // Without a display Qt would abort: one line says what is missing instead.
    if (const int code = DisplayCheck::refuseWithoutDisplay(QStringLiteral("tamo"), argc, argv); code >= 0)
        return code;
    CommandLine::allowRootWithoutSandbox();

    // The movies' URL scheme must be registered before the QApplication exists.
    Player::registerScheme();

    QApplication app(argc, argv);
    QApplication::setApplicationName(modMain::AppTitle);
    QApplication::setApplicationVersion(QStringLiteral(TAMO_VERSION));
    QApplication::setDesktopFileName(QStringLiteral("tamo"));
    QApplication::setWindowIcon(QIcon(Artwork::pixmap(QStringLiteral("app_icon"))));
    DesktopOpener opener(showWhereTheDesktopCannot);
    opener.install();
    modMain::installTranslations();
    MessageBox::install();

    // The launcher's context and windows live as long as main(); its folders are known once the
    // single-copy check has chosen the temporary folder.
    LauncherContext context;
    // The pupil's learning record, in the account's own data folder, opened once this copy is the only
    // one; it outlives the windows that send it answers.
    // The sender to the school's results server outlives the record, whose answers nudge it.
    results::Sender resultsSender;
    std::optional<record::Recorder> recorder;
    Forms forms(context);
    // A second start always finds a window to bring forward.
    InstanceGuard::setWhenNothingShows([&forms] { forms.showSomeScreen(); });
    modMain::CheckPrevInstance();
    modMain::CheckResolution(1024, 768);
    static_cast<modMain::AppContext&>(context) = modMain::InitContext();
    modMain::PrepareWorkFolder(context.WorkPath);
    // The school's results server, when the package's tamo.ini names one ([Results] Server=): the answers
    // waiting in the pupil's record go there from a thread of their own, now and whenever one is recorded;
    // the launcher never waits for the network, and leaving stops the thread within a frame. A setting that
    // cannot be used is said once; the answers then wait in the record.
    const QString packageSettings = context.AppPath + QStringLiteral("tamo.ini");
    results::startFromSettings(resultsSender, record::recordPath(), packageSettings);
    // A pupil who signs in to the server with their own password gives it once, kept in their account.
    std::optional<ServerPassword> serverPassword;
    if (resultsSender.isRunning())
        serverPassword.emplace(resultsSender, results::serverSetting(packageSettings), [&] {
            results::startFromSettings(resultsSender, record::recordPath(), packageSettings);
        });
    forms.setRecorder(&recorder.emplace(record::recordPath()));
    QObject::connect(&*recorder, &record::Recorder::answerWritten, [&resultsSender](bool ok) {
        if (ok)
            resultsSender.nudge();
    });
    // Every way out leaves the record whole in its file: the sender's connection goes first, then the
    // record writes what waits and moves its write-ahead log into the file. A logout, a shutdown or
    // Ctrl+C leaves as the exit button does.
    modMain::atQuit([&resultsSender, &recorder] {
        resultsSender.stop();
        recorder->close();
    });
    modMain::QuitOnSignals();
    showOpeningWindow(forms);
    return app.exec();
}
