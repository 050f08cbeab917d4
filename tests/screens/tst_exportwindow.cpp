// The export window: its look and place, one export per showing two seconds after it is shown,
// the outcome in pReturn, the bar driven by the export's steps, and parameters that outlive it.
#include "export/gameexporter.h"
#include "export/launchercontext.h"
#include "export/moviehandoff.h"
#include "export/window/frmexporting.h"
#include "screens/pointer.h"
#include "services/appcontext.h"
#include "services/message.h"

#include <QDir>
#include <QElapsedTimer>
#include <QProgressBar>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <optional>

class TestExportWindow : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void lookAndPlace();
    void oneExportPerShowing_data();
    void oneExportPerShowing();
    void showingEndedWithoutExportReportsFailure();
    void barFollowsSteps();
    void parametersOutliveWindow();
    void gameOutOfRangeFailsQuietly_data();
    void gameOutOfRangeFailsQuietly();

private:
    QTemporaryDir m_work;
    LauncherContext m_context;
    GameExporter m_exporter{m_context};
};

void TestExportWindow::initTestCase() {
    silenceOffscreenRaise();
    QVERIFY(m_work.isValid());
    m_context.WorkPath = m_work.path() + '/';
    m_context.AppPath = m_work.path() + QStringLiteral("/nopackage/");
}

void TestExportWindow::lookAndPlace() {
    ExportParameters params;
    QWidget owner(nullptr, Qt::Window | Qt::FramelessWindowHint);
    owner.setGeometry(100, 50, 1024, 768);
    owner.show();
    auto* window = new frmExporting(m_exporter, nullptr, params);
    QPointer<frmExporting> guard(window);
    // What the window looks like while its export runs.
    struct Seen {
        bool visible, enabled;
        QSize size;
        QPoint pos;
        Qt::WindowFlags flags;
        Qt::WindowModality modality;
        QWidget* parent;
        QRect bar;
        int barMinimum;
        bool barVisible;
    };
    std::optional<Seen> seen;
    window->setRunner([&](int, const QString&, ExportProgress&) {
        seen = Seen{window->isVisible(),
                    window->isEnabled(),
                    window->size(),
                    window->pos(),
                    window->windowFlags(),
                    window->windowModality(),
                    window->parentWidget(),
                    window->progressBar()->geometry(),
                    window->progressBar()->minimum(),
                    window->progressBar()->isVisible()};
        return true;
    });
    window->showModal(&owner);
    QVERIFY(seen);
    QVERIFY(seen->visible);
    QCOMPARE(seen->size, QSize(255, 120));
    QCOMPARE(seen->pos, QPoint(100 + (1024 - 255) / 2, 50 + (768 - 120) / 2));
    QVERIFY(!seen->enabled);
    QVERIFY(seen->flags & Qt::FramelessWindowHint);
    QCOMPARE(seen->flags & Qt::WindowType_Mask, Qt::Tool); // kept out of the task bar
    QCOMPARE(seen->modality, Qt::ApplicationModal);
    QCOMPARE(seen->parent, &owner);
    QCOMPARE(seen->bar, QRect(27, 80, 203, 17));
    QCOMPARE(seen->barMinimum, 0);
    QVERIFY(seen->barVisible);
    QVERIFY(guard && !window->isVisible());
    window->close();
    QTRY_VERIFY(!guard);
}

// pReturn speaks only for the export of this showing: a showing that ends before its export ran (the
// program closing the window during the wait) leaves no success of the previous export behind.
void TestExportWindow::showingEndedWithoutExportReportsFailure() {
    ExportParameters params;
    params.pGame = 4;
    params.pReturn = true;
    auto* window = new frmExporting(m_exporter, nullptr, params);
    int runs = 0;
    window->setRunner([&](int, const QString&, ExportProgress&) { return ++runs > 0; });
    QTimer::singleShot(200, window, &QWidget::close);
    window->showModal(nullptr);
    QCOMPARE(runs, 0);
    QVERIFY(!params.pReturn);
}

void TestExportWindow::oneExportPerShowing_data() {
    QTest::addColumn<bool>("result");
    QTest::newRow("success") << true;
    QTest::newRow("failure") << false;
}

void TestExportWindow::oneExportPerShowing() {
    QFETCH(bool, result);
    ExportParameters params;
    params.pGame = 4;
    params.pLang = "MAND";
    params.pReturn = !result;
    frmExporting window(m_exporter, nullptr, params);
    QStringList runs;
    QElapsedTimer clock;
    qint64 startedAfter = -1;
    double barAtStart = -1;
    window.setRunner([&](int game, const QString& lang, ExportProgress& progress) {
        startedAfter = clock.elapsed();
        barAtStart = progress.Value();
        runs << QString::number(game) + ':' + lang;
        return result;
    });
    clock.start();
    window.showModal(nullptr);
    QCOMPARE(runs, QStringList{"4:MAND"});
    QVERIFY2(startedAfter >= frmExporting::StartDelayMs - 150, qPrintable(QString::number(startedAfter)));
    QCOMPARE(barAtStart, 0.0);
    QCOMPARE(window.pReturn(), result);
    QVERIFY(!window.isVisible());

    // Shown again, it runs again, once, two seconds after this showing.
    QTest::qWait(300); // a stray run of the hidden window would show by now: none is nothing to wait on
    QCOMPARE(runs.size(), 1);
    window.showModal(nullptr);
    QCOMPARE(runs.size(), 2);
}

void TestExportWindow::barFollowsSteps() {
    ExportParameters params;
    frmExporting window(m_exporter, nullptr, params);
    QList<int> seen;
    window.setRunner([&](int, const QString&, ExportProgress& progress) {
        progress.setMax(4);
        for (int i = 0; i < 4; ++i) {
            StepProgress(progress);
            seen << window.progressBar()->value();
        }
        return true;
    });
    window.showModal(nullptr);
    QCOMPARE(seen, QList<int>({1, 2, 3, 4}));
    QCOMPARE(window.progressBar()->maximum(), 4);
    QCOMPARE(window.progressBar()->value(), window.progressBar()->maximum());
    // The next showing starts from an empty bar.
    window.setRunner([&](int, const QString&, ExportProgress& progress) {
        seen << int(progress.Value());
        return false;
    });
    window.showModal(nullptr);
    QCOMPARE(seen.last(), 0);
}

void TestExportWindow::parametersOutliveWindow() {
    ExportParameters params;
    {
        frmExporting first(m_exporter, nullptr, params);
        first.setPGame(3);
        first.setPLang("CANT");
    }
    frmExporting second(m_exporter, nullptr, params);
    QCOMPARE(second.pGame(), 3);
    QCOMPARE(second.pLang(), QString("CANT"));
}

void TestExportWindow::gameOutOfRangeFailsQuietly_data() {
    QTest::addColumn<int>("game");
    QTest::newRow("game 0") << 0;
    QTest::newRow("game 6") << 6;
}

void TestExportWindow::gameOutOfRangeFailsQuietly() {
    QFETCH(int, game);
    Msg::AnswerHook messages;
    ExportParameters params;
    params.pGame = game;
    params.pReturn = true;
    frmExporting window(m_exporter, nullptr, params);
    window.showModal(nullptr); // the real export core
    QCOMPARE(window.pReturn(), false);
    QCOMPARE(messages.texts(), QStringList());
    QCOMPARE(QDir(m_work.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), QStringList());
}

QTEST_MAIN(TestExportWindow)
#include "tst_exportwindow.moc"
