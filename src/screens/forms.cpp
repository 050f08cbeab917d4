#include "screens/forms.h"

#include "export/gameexporter.h"
#include "export/moviehandoff.h"
#include "export/window/frmexporting.h"
#include "player/frmshowswf.h"
#include "screens/frmmain.h"
#include "screens/frmsetgame.h"
#include "screens/frmsetlang.h"

#include <QPointer>

namespace {
QPointer<frmMain> g_main;
QPointer<frmSetGame> g_setGame;
QPointer<frmSetLang> g_setLang;
QPointer<frmExporting> g_exporting;
QPointer<QWidget> g_player;
Forms::PlayerFactory g_playerFactory;
Forms::ExportRunner g_exportRunner;

// The screen in slot, made anew when there is none or when it has closed and only waits to be deleted.
template <typename T> T* loaded(QPointer<T>& slot) {
    if (!slot || slot->isClosed())
        slot = new T;
    return slot;
}

// Brings game selection back wherever a player window closes.
class PlayerReturn : public QObject {
    Q_OBJECT
public slots:
    void closedAt(QPoint topLeft) { Forms::showGameSelectionAt(topLeft); }
};

class PlayerHandoff : public MovieHandoff {
public:
    void setMovie(const QString& moviePath, const QString& caption) override {
        QWidget* w = g_playerFactory ? g_playerFactory(moviePath) : new frmShowSwf(moviePath);
        w->setWindowTitle(caption);
        // By signature, so that any player window with closedAt(QPoint) fits.
        QObject::connect(w, SIGNAL(closedAt(QPoint)), &m_return, SLOT(closedAt(QPoint)));
        g_player = w;
    }

private:
    PlayerReturn m_return;
};
} // namespace

namespace Forms {
::frmMain* frmMain() {
    return loaded(g_main);
}
::frmSetGame* frmSetGame() {
    return loaded(g_setGame);
}
::frmSetLang* frmSetLang() {
    return loaded(g_setLang);
}

::frmExporting* frmExporting() {
    if (!g_exporting) {
        g_exporting = new ::frmExporting(exporter(), &playerHandoff(), exportParameters());
        if (g_exportRunner) {
            const ExportRunner runner = g_exportRunner;
            g_exporting->setRunner(
                [runner](int game, const QString& lang, ExportProgress&) { return runner(game, lang); });
        }
    }
    return g_exporting;
}

::frmMain* existingFrmMain() {
    return g_main;
}
::frmSetGame* existingFrmSetGame() {
    return g_setGame;
}
::frmSetLang* existingFrmSetLang() {
    return g_setLang;
}
::frmExporting* existingFrmExporting() {
    return g_exporting;
}

GameExporter& exporter() {
    static GameExporter instance;
    return instance;
}

ExportParameters& exportParameters() {
    static ExportParameters parameters;
    return parameters;
}

MovieHandoff& playerHandoff() {
    static PlayerHandoff handoff;
    return handoff;
}

QWidget* player() {
    return g_player;
}

void showHomeAt(QPoint topLeft) {
    ::frmMain* home = frmMain();
    home->move(topLeft);
    home->showScreen();
}

void showGameSelectionAt(QPoint topLeft) {
    ::frmSetGame* games = frmSetGame();
    games->move(topLeft);
    games->showScreen();
}

void showSomeScreen() {
    for (ScreenBase* screen : {static_cast<ScreenBase*>(g_setLang), static_cast<ScreenBase*>(g_setGame),
                               static_cast<ScreenBase*>(g_main)}) {
        if (screen && !screen->isClosed()) {
            screen->showScreen();
            return;
        }
    }
    const QRect display = ScreenBase::displayGeometry();
    ::frmMain* home = frmMain();
    showHomeAt(display.topLeft() + QPoint((display.width() - home->width()) / 2, (display.height() - home->height()) / 2));
}

void setPlayerFactory(PlayerFactory factory) {
    g_playerFactory = std::move(factory);
}
void setExportRunner(ExportRunner runner) {
    g_exportRunner = std::move(runner);
}
} // namespace Forms

#include "forms.moc"
