#pragma once
// Forms: the launcher's windows and its export state, one object that main() owns (tests make their
// own) and every screen reaches through ScreenBase::forms(). One accessor per window creates it when
// it does not exist yet and forgets it when it is destroyed, so the next use makes a fresh one; a
// window that is only hidden (the screens behind the player) keeps its state.
//
// Also here: the long-lived export state (the GameExporter on the launcher's context and
// pGame/pLang/pReturn, which outlive the export window) and the hand-off of a finished export to a new
// game player window, whose closing always brings back game selection at the player's place.
// GUI thread only. Destroying the object closes and deletes the windows it made.
#include <QPoint>
#include <QPointer>
#include <QString>
#include <functional>
#include <memory>

class GameExporter;
class LauncherContext;
class MovieHandoff;
class QWidget;
class frmExporting;
class frmMain;
class frmProgress;
class frmSetGame;
class frmSetLang;
struct ExportParameters;
namespace record {
class Recorder;
}

class Forms {
public:
    explicit Forms(LauncherContext& context);
    ~Forms();
    Forms(const Forms&) = delete;
    Forms& operator=(const Forms&) = delete;

    LauncherContext& context() const { return m_context; }

    ::frmMain* frmMain();
    ::frmSetGame* frmSetGame();
    ::frmSetLang* frmSetLang();
    ::frmExporting* frmExporting();
    ::frmProgress* frmProgress();

    // The windows that exist now, or null; never create one.
    ::frmMain* existingFrmMain() const;
    ::frmSetGame* existingFrmSetGame() const;
    ::frmSetLang* existingFrmSetLang() const;
    ::frmExporting* existingFrmExporting() const;
    ::frmProgress* existingFrmProgress() const;

    GameExporter& exporter();
    ExportParameters& exportParameters();
    // Where exports hand their game: creates the player window for the movie and titles it.
    MovieHandoff& playerHandoff();
    // The player window of the last hand-off while it exists, else null.
    QWidget* player() const;

    // Shows the home screen at topLeft (the opening window's place when it closes).
    void showHomeAt(QPoint topLeft);
    // Shows game selection at topLeft (the player's place when it closes).
    void showGameSelectionAt(QPoint topLeft);
    // Shows a screen when the launcher has none on the display: the one that was left hidden, at its
    // place, else home in the middle of the primary display.
    void showSomeScreen();

    // The pupil's learning record (not owned; it must outlive this object): the exports choose from it
    // and the games' answers and mode choices go into it. Without one nothing is recorded.
    void setRecorder(record::Recorder* recorder);
    record::Recorder* recorder() const;

    // After a game: offers the certificate of a level the pupil's record has newly reached
    // (screens/certificateoffer.h), opened with QDesktopServices; nothing without a recorder.
    void offerCertificate();

    // Makes the player window for a movie; the window must have the signal closedAt(QPoint) and delete
    // itself when closed. The default makes a frmShowSwf. Tests put a light window in its place.
    using PlayerFactory = std::function<QWidget*(const QString& moviePath)>;
    void setPlayerFactory(PlayerFactory factory);
    // Replaces how the export window runs an export (default: the GameExporter). For tests.
    using ExportRunner = std::function<bool(int game, const QString& lang)>;
    void setExportRunner(ExportRunner runner);

private:
    class PlayerHandoff;
    template <typename T> T* loaded(QPointer<T>& slot);

    LauncherContext& m_context;
    QPointer<::frmMain> m_main;
    QPointer<::frmSetGame> m_setGame;
    QPointer<::frmSetLang> m_setLang;
    QPointer<::frmExporting> m_exporting;
    QPointer<::frmProgress> m_progress;
    QPointer<QWidget> m_player;
    PlayerFactory m_playerFactory;
    ExportRunner m_exportRunner;
    record::Recorder* m_recorder = nullptr;
    std::unique_ptr<GameExporter> m_exporter;
    std::unique_ptr<ExportParameters> m_parameters;
    std::unique_ptr<PlayerHandoff> m_handoff;
};
