#include "export/window/frmexporting.h"

#include "export/gameexporter.h"
#include "widgets/artwork.h"
#include "widgets/picturebox.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QDateTime>
#include <QEventLoop>
#include <QGuiApplication>
#include <QProgressBar>
#include <QScreen>
#include <cmath>

namespace {
// The disabled window would draw its bar greyed; the bar keeps its lively colours instead.
void keepActiveLook(QWidget* widget) {
    QPalette pal = widget->palette();
    for (int role = 0; role < QPalette::NColorRoles; ++role)
        pal.setColor(QPalette::Disabled, QPalette::ColorRole(role),
                     pal.color(QPalette::Active, QPalette::ColorRole(role)));
    widget->setPalette(pal);
}
} // namespace

frmExporting::frmExporting(GameExporter& exporter, MovieHandoff* handoff, ExportParameters& parameters, QWidget* parent)
    : QWidget(parent, Qt::Tool | Qt::FramelessWindowHint), m_parameters(parameters) {
    setAttribute(Qt::WA_DeleteOnClose);
    setAutoFillBackground(true);
    QPalette pal = palette();
    // The panel's rim colour: the soft edge of its rounded outline blends into it.
    pal.setColor(QPalette::Window, QColor(255, 140, 40));
    setPalette(pal);

    m_picture = new PictureBox(this);
    m_picture->setGeometry(0, 0, 255, 120);
    m_picture->setPixmap(Artwork::pixmap(QStringLiteral("exporting")));
    m_picture->setEnabled(false);
    setFixedSize(m_picture->size());
    // The window takes the panel's rounded outline, so no square corner shows around it.
    setMask(m_picture->pixmap().mask());

    m_bar = new QProgressBar(this);
    m_bar->setGeometry(27, 80, 203, 17);
    m_bar->setTextVisible(false);
    m_bar->setRange(0, int(std::lround(m_max)));
    m_bar->setValue(0);
    keepActiveLook(m_bar);
    m_bar->show();

    // The window takes no input at all; the export runs by itself.
    setEnabled(false);

    m_timer2.setSingleShot(true);
    m_timer2.setInterval(StartDelayMs);
    connect(&m_timer2, &QTimer::timeout, this, &frmExporting::onTimer2);

    exporter.seedRandom(quint64(QDateTime::currentMSecsSinceEpoch()));
    m_runner = [&exporter, handoff](int game, const QString& lang, ExportProgress& progress) {
        exporter.setProgress(&progress);
        exporter.setHandoff(handoff);
        const bool ok = exporter.ExportGame(game, lang);
        exporter.setProgress(nullptr);
        return ok;
    };
}

frmExporting::~frmExporting() {
    if (m_loop)
        m_loop->quit();
}

void frmExporting::showModal(QWidget* owner, std::optional<QPoint> centre) {
    if (owner && parentWidget() != owner)
        setParent(owner, windowFlags());
    const QRect over = owner ? owner->frameGeometry()
                             : (QGuiApplication::primaryScreen() ? QGuiApplication::primaryScreen()->geometry()
                                                                 : QRect(0, 0, 1024, 768));
    if (owner && centre)
        move(owner->mapToGlobal(*centre) - QPoint(width() / 2, height() / 2));
    else
        move(over.x() + (over.width() - width()) / 2, over.y() + (over.height() - height()) / 2);
    setWindowModality(Qt::ApplicationModal);
    // Each showing reports its own export: nothing of the previous one carries over.
    m_parameters.pReturn = false;
    setValue(0);
    m_timer2.start();
    show();

    QEventLoop loop;
    m_loop = &loop;
    QPointer<frmExporting> self(this);
    if (isVisible())
        loop.exec(QEventLoop::DialogExec);
    if (self)
        m_loop = nullptr;
}

void frmExporting::onTimer2() {
    m_timer2.stop();
    QPointer<frmExporting> self(this);
    m_running = true;
    const bool ok = m_runner ? m_runner(m_parameters.pGame, m_parameters.pLang, *this) : false;
    m_parameters.pReturn = ok;
    if (!self)
        return;
    m_running = false;
    hide();
    if (m_loop)
        m_loop->quit();
}

void frmExporting::setMax(double max) {
    m_max = max;
    m_bar->setMaximum(std::max(0, int(std::lround(max))));
}

void frmExporting::setValue(double value) {
    m_value = value;
    m_bar->setValue(int(std::lround(value)));
}

void frmExporting::processEvents() {
    RunPendingEvents();
}

void frmExporting::closeEvent(QCloseEvent* event) {
    // The window system may not close the window while it is shown: neither during the wait (the
    // screen would take an export that never ran for the last one) nor while the export runs (it
    // would pull the bar from under it). It closes when its export is over and the screen says so.
    if (m_running || (event->spontaneous() && isVisible())) {
        event->ignore();
        return;
    }
    QWidget::closeEvent(event);
    if (m_loop)
        m_loop->quit();
}
