// The launcher's entry point: start-up checks, the application context, the workspace, then the
// opening window; from there on the program lives in its windows.
#include "modmain.h"

#include <QApplication>
#include <QScreen>
#include <QWidget>

namespace {
// Shows the first window of the run. For now a plain window of the screens' size, centred on the
// display, stands where the opening movie window will be shown.
void showOpeningWindow() {
    auto* window = new QWidget;
    window->setAttribute(Qt::WA_DeleteOnClose);
    window->setWindowTitle(modMain::AppTitle);
    window->resize(1024, 768);
    window->move(QGuiApplication::primaryScreen()->availableGeometry().center() - window->rect().center());
    window->show();
}
} // namespace

int main(int argc, char* argv[]) {
    // Player::registerScheme() goes here: the movies' URL scheme must be registered before the
    // QApplication exists.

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
