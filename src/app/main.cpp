// The launcher's entry point: start-up checks, the application context, the workspace, then the
// opening window; from there on the program lives in its windows.
#include "player/frmopening.h"
#include "player/playerprocess.h"
#include "screens/forms.h"
#include "shell/lifecycle.h"

#include <QApplication>

namespace {
// The opening movie plays first; whenever it closes, the home screen takes its place.
void showOpeningWindow() {
    auto* opening = new frmOpening;
    QObject::connect(opening, &frmOpening::closedAt, [](QPoint topLeft) { Forms::showHomeAt(topLeft); });
    opening->show();
}
} // namespace

int main(int argc, char* argv[]) {
    // The movies' URL scheme must be registered before the QApplication exists.
    Player::registerScheme();

    QApplication app(argc, argv);
    QApplication::setApplicationName(modMain::AppTitle);
    modMain::installMessageBoxSink();

    modMain::CheckPrevInstance();
    modMain::CheckResolution(1024, 768);
    modMain::InitContext();
    modMain::PrepareWorkFolder(modMain::WorkPath);
    showOpeningWindow();
    return app.exec();
}
