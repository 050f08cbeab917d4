#include "player/frmshowswf.h"

#include "player/modswfrightclick.h"
#include "player/swf.h"
#include "widgets/artwork.h"
#include "widgets/hotbutton.h"

#include <QCloseEvent>

namespace {
// The close button's margin from the window's top and right edges.
constexpr int ExitMargin = 3;
} // namespace

frmShowSwf::frmShowSwf(const QString& moviePath, QWidget* parent)
    : QWidget(parent, Qt::Window | Qt::FramelessWindowHint), m_moviePath(moviePath) {
    setAttribute(Qt::WA_DeleteOnClose);
    setFixedSize(1024, 768);
    setWindowTitle(QStringLiteral("Form1"));

    m_swf = new swf(this);
    m_swf->setGeometry(rect());
    connect(m_swf, &swf::FSCommand, this, &frmShowSwf::onFSCommand);

    // Above the movie, so the game can always be left even if its movie hangs.
    m_btnExit = new HotButton(this);
    Artwork::setButtonPictures(*m_btnExit, QStringLiteral("player_exit"));
    m_btnExit->setToolTip(QStringLiteral("離開"));
    m_btnExit->move(width() - m_btnExit->width() - ExitMargin, ExitMargin);
    m_btnExit->raise();
    connect(m_btnExit, &HotButton::Click, this, &QWidget::close);

    m_swf->setMovie(m_moviePath);
    modSwfRightClick::HookFlashWindows(this, 0, -1);
}

QString frmShowSwf::MoviePath() const {
    return m_moviePath;
}

void frmShowSwf::onFSCommand(const QString& command, const QString& args) {
    Q_UNUSED(args);
    if (command.toUpper() == QLatin1String("QUIT"))
        close();
}

void frmShowSwf::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // The game is typed on at once: keys go to the movie without a click first.
    activateWindow();
    m_swf->setFocus();
}

void frmShowSwf::closeEvent(QCloseEvent* event) {
    if (!m_closed) {
        m_closed = true;
        emit closedAt(pos());
    }
    hide();
    event->accept();
}
