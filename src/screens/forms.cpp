#include "screens/forms.h"

#include "content/games.h"
#include "export/gameexporter.h"
#include "export/moviehandoff.h"
#include "export/window/frmexporting.h"
#include "player/frmshowswf.h"
#include "record/answercommand.h"
#include "record/mistake.h"
#include "record/packageidentity.h"
#include "record/recorder.h"
#include "screens/certificateoffer.h"
#include "screens/frmmain.h"
#include "screens/frmprogress.h"
#include "screens/frmsetgame.h"
#include "screens/frmsetlang.h"
#include "services/appcontext.h"

#include <QApplication>
#include <QDesktopServices>
#include <QFileInfo>
#include <QSysInfo>
#include <QTimer>

namespace {
// Brings game selection back wherever a player window closes.
class PlayerReturn : public QObject {
    Q_OBJECT
public:
    explicit PlayerReturn(Forms& forms) : m_forms(forms) {}
public slots:
    void closedAt(QPoint topLeft) { m_forms.showGameSelectionAt(topLeft); }

private:
    Forms& m_forms;
};

// Takes a game window's answers and mode choice into the learning record, against the package entries
// its export asked. A child of the window: it goes with it.
class AnswerRelay : public QObject {
    Q_OBJECT
public:
    AnswerRelay(record::Recorder& recorder, const GameExporter::ExportedGame& game, QObject* window)
        : QObject(window), m_recorder(recorder), m_game(game) {}
public slots:
    void answered(const QString& args) {
        const std::optional<record::ReportedAnswer> reported = record::parseAnswerCommand(args);
        if (!reported)
            return;
        record::Answer answer;
        answer.entry = m_game.entry(reported->question);
        if (answer.entry.isEmpty()) // not a question of this export: nothing to hold it against
            return;
        answer.package = m_game.package;
        answer.game = m_game.game;
        answer.answeredAt = m_recorder.now();
        answer.correct = reported->correct;
        answer.seconds = reported->seconds;
        answer.chars = reported->chars;
        answer.wrong = reported->wrong;
        answer.mode = reported->mode;
        answer.hints = reported->hints;
        answer.host = QSysInfo::machineHostName();
        // The games that type codes keep what was typed and the kind of a wrong code.
        if (content::hasDictionary(m_game.game)) {
            answer.typed = reported->typed.toLower();
            if (!answer.correct)
                answer.mistake = record::mistakeText(record::classifyMistake(
                    reported->typed, m_game.codesOf.value(reported->question), answer.mode, reported->timedOut));
        }
        m_recorder.record(answer);
        if (!m_game.placementLessons.isEmpty())
            placed(answer);
    }
    void modeChosen(const QString& args) {
        const std::optional<record::ModeChoice> choice = record::parseModeCommand(args);
        // The input methods (Cangjie, Quick) are those of the games that type codes.
        if (!choice || !content::hasDictionary(m_game.game))
            return;
        const QString prefix = QStringLiteral("pref.game%1.").arg(m_game.game);
        m_recorder.setMeta(prefix + QStringLiteral("mode"), choice->mode);
        m_recorder.setMeta(prefix + QStringLiteral("hints"), choice->hints ? QStringLiteral("1") : QStringLiteral("0"));
    }

private:
    // The placement round's answers so far place the pupil (a round left early places by what it asked).
    void placed(const record::Answer& answer) {
        m_placement.append({answer.entry, answer.correct, answer.seconds, answer.chars});
        const QString key = record::placementKey(m_game.game);
        const QList<content::Lesson>& lessons = m_game.placementLessons;
        record::PathPlacement placement =
            record::movedTo(record::parsePlacement(m_recorder.meta(key)), lessons,
                            record::placementStart(lessons, m_placement), 0, QStringLiteral("placement"));
        placement.offered = true;
        m_recorder.setMeta(key, record::placementText(placement));
    }

    record::Recorder& m_recorder;
    const GameExporter::ExportedGame m_game;
    QList<record::PlacementAnswer> m_placement;
};
} // namespace

class Forms::PlayerHandoff : public MovieHandoff {
public:
    // How many folders of ended games stay in the workspace (the latest, for a look at what was
    // played); older ones go, so a long day of games does not fill the temporary folder.
    static constexpr int KeptEndedGames = 8;

    explicit PlayerHandoff(Forms& forms) : m_forms(forms), m_return(forms) {}
    void setMovie(const QString& moviePath, const QString& caption) override {
        QWidget* w = m_forms.m_playerFactory ? m_forms.m_playerFactory(moviePath) : new frmShowSwf(moviePath);
        w->setWindowTitle(caption);
        // By signature, so that any player window with closedAt(QPoint) fits.
        QObject::connect(w, SIGNAL(closedAt(QPoint)), &m_return, SLOT(closedAt(QPoint)));
        // The game has ended when its window is gone: nothing reads its folder any more.
        const QString folder = QFileInfo(moviePath).absolutePath() + QLatin1Char('/');
        // A movie that sends no answers (or a window without the signals) records nothing.
        const GameExporter::ExportedGame* game = m_forms.exporter().exported(folder);
        if (m_forms.m_recorder && game && w->metaObject()->indexOfSignal("answered(QString)") >= 0 &&
            w->metaObject()->indexOfSignal("modeChosen(QString)") >= 0) {
            auto* relay = new AnswerRelay(*m_forms.m_recorder, *game, w);
            QObject::connect(w, SIGNAL(answered(QString)), relay, SLOT(answered(QString)));
            QObject::connect(w, SIGNAL(modeChosen(QString)), relay, SLOT(modeChosen(QString)));
        }
        QObject::connect(w, &QObject::destroyed, &m_return, [this, folder] {
            gameEnded(folder);
            // Once the screen the player returned to is up: a level the game reached gets its certificate.
            if (m_forms.m_recorder)
                QTimer::singleShot(0, &m_return, [this] { m_forms.offerCertificate(); });
        });
        m_forms.m_player = w;
    }

private:
    void gameEnded(const QString& folder) {
        const QString& work = m_forms.context().WorkPath;
        if (work.isEmpty() || !folder.startsWith(work))
            return;
        m_ended.append(folder);
        while (m_ended.size() > KeptEndedGames)
            modMain::RemoveGameFolder(m_ended.takeFirst());
    }

    Forms& m_forms;
    PlayerReturn m_return;
    QStringList m_ended; // folders of ended games, oldest first
};

Forms::Forms(LauncherContext& context)
    : m_context(context), m_exporter(std::make_unique<GameExporter>(context)),
      m_parameters(std::make_unique<ExportParameters>()), m_handoff(std::make_unique<PlayerHandoff>(*this)) {}

void Forms::offerCertificate() {
    if (!m_recorder)
        return;
    certificate::offer(*m_recorder, record::packageIdentity(m_context.AppPath), m_context.contentRoot(),
                       QApplication::activeWindow(), [](const QUrl& url) { QDesktopServices::openUrl(url); });
}

Forms::~Forms() {
    // The windows refer to this object: none may outlive it.
    const QList<QPointer<QWidget>> windows = {m_player.data(),  m_exporting.data(), m_setLang.data(),
                                              m_setGame.data(), m_progress.data(),  m_main.data()};
    for (const QPointer<QWidget>& w : windows)
        delete w.data();
}

// The screen in slot, made anew when there is none or when it has closed and only waits to be deleted.
template <typename T> T* Forms::loaded(QPointer<T>& slot) {
    if (!slot || slot->isClosed())
        slot = new T(*this);
    return slot;
}

::frmMain* Forms::frmMain() {
    return loaded(m_main);
}
::frmSetGame* Forms::frmSetGame() {
    return loaded(m_setGame);
}
::frmSetLang* Forms::frmSetLang() {
    return loaded(m_setLang);
}
::frmProgress* Forms::frmProgress() {
    return loaded(m_progress);
}

::frmExporting* Forms::frmExporting() {
    if (!m_exporting) {
        m_exporting = new ::frmExporting(exporter(), &playerHandoff(), exportParameters());
        if (m_exportRunner) {
            const ExportRunner runner = m_exportRunner;
            m_exporting->setRunner(
                [runner](int game, const QString& lang, ExportProgress&) { return runner(game, lang); });
        }
    }
    return m_exporting;
}

::frmMain* Forms::existingFrmMain() const {
    return m_main;
}
::frmSetGame* Forms::existingFrmSetGame() const {
    return m_setGame;
}
::frmSetLang* Forms::existingFrmSetLang() const {
    return m_setLang;
}
::frmExporting* Forms::existingFrmExporting() const {
    return m_exporting;
}
::frmProgress* Forms::existingFrmProgress() const {
    return m_progress;
}

GameExporter& Forms::exporter() {
    return *m_exporter;
}

ExportParameters& Forms::exportParameters() {
    return *m_parameters;
}

MovieHandoff& Forms::playerHandoff() {
    return *m_handoff;
}

QWidget* Forms::player() const {
    return m_player;
}

void Forms::showHomeAt(QPoint topLeft) {
    ::frmMain* home = frmMain();
    home->move(topLeft);
    home->showScreen();
}

void Forms::showGameSelectionAt(QPoint topLeft) {
    ::frmSetGame* games = frmSetGame();
    games->move(topLeft);
    games->showScreen();
}

void Forms::showSomeScreen() {
    for (ScreenBase* screen : {static_cast<ScreenBase*>(m_setLang), static_cast<ScreenBase*>(m_setGame),
                               static_cast<ScreenBase*>(m_progress), static_cast<ScreenBase*>(m_main)}) {
        if (screen && !screen->isClosed()) {
            screen->showScreen();
            return;
        }
    }
    const QRect display = ScreenBase::displayGeometry();
    ::frmMain* home = frmMain();
    showHomeAt(display.topLeft() +
               QPoint((display.width() - home->width()) / 2, (display.height() - home->height()) / 2));
}

record::Recorder* Forms::recorder() const {
    return m_recorder;
}

void Forms::setRecorder(record::Recorder* recorder) {
    m_recorder = recorder;
    m_exporter->setRecorder(recorder);
}

void Forms::setPlayerFactory(PlayerFactory factory) {
    m_playerFactory = std::move(factory);
}
void Forms::setExportRunner(ExportRunner runner) {
    m_exportRunner = std::move(runner);
}
#include "forms.moc"
