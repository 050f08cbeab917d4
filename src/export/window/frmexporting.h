#pragma once
// frmExporting: the small modal window that runs one export. It shows the 255 x 120 "處理中" panel
// with a progress bar, starts the export two seconds after each showing, records the outcome in
// pReturn and hides, which returns showModal to the screen that showed it.
//
// pGame, pLang and pReturn live in an ExportParameters object that outlives the window, so they keep
// their values while the window is closed; the window only forwards to it. The window is borderless,
// disabled (it takes no input), not listed in the task bar and centred over its owner. It deletes
// itself when closed.
#include "export/exportprogress.h"

#include <QPointer>
#include <QTimer>
#include <QWidget>
#include <functional>
#include <optional>

class GameExporter;
class MovieHandoff;
class PictureBox;
class QEventLoop;
class QProgressBar;

struct ExportParameters {
    int pGame = 0;        // 1 to 5
    QString pLang;        // "CANT", "MAND" or "" (no sound); games 2 and 3 only
    QString pList;        // the named list (game 5: poem) to practise, "" for the package's default
    bool pReview = false; // games 2 and 3: a 重溫錯字 round of the pupil's mistakes
    bool pReturn = false;
};

class frmExporting : public QWidget, public ExportProgress {
    Q_OBJECT
public:
    // One export run: the game, the language and the bar to advance; true on success.
    using Runner = std::function<bool(int game, const QString& lang, ExportProgress& progress)>;

    // Runs exports with exporter, which hands finished games to handoff. Both outlive the window.
    // Seeds the exporter's random source from the clock, once per window.
    frmExporting(GameExporter& exporter, MovieHandoff* handoff, ExportParameters& parameters,
                 QWidget* parent = nullptr);
    ~frmExporting() override;

    int pGame() const { return m_parameters.pGame; }
    void setPGame(int game) { m_parameters.pGame = game; }
    QString pLang() const { return m_parameters.pLang; }
    void setPLang(const QString& lang) { m_parameters.pLang = lang; }
    bool pReturn() const { return m_parameters.pReturn; }

    // Shows the window modally over owner (centred on centre, a point of owner, or on the middle of
    // owner; on the primary screen without one) and returns once its export has finished and it has
    // hidden itself.
    void showModal(QWidget* owner, std::optional<QPoint> centre = {});

    // Replaces how an export is run (tests use it to stand in for the export core).
    void setRunner(Runner runner) { m_runner = std::move(runner); }

    // The export's progress, shown on the bar.
    void setMax(double max) override;
    double Max() const override { return m_max; }
    void setValue(double value) override;
    double Value() const override { return m_value; }
    void processEvents() override;

    QProgressBar* progressBar() const { return m_bar; }
    // How long after a showing the export starts.
    static constexpr int StartDelayMs = 2000;

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void onTimer2();

    ExportParameters& m_parameters;
    Runner m_runner;
    PictureBox* m_picture = nullptr;
    QProgressBar* m_bar = nullptr;
    QTimer m_timer2;
    double m_max = 100;
    double m_value = 0;
    bool m_running = false;
    QPointer<QEventLoop> m_loop;
};
