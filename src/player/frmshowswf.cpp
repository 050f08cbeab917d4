#include "frmshowswf.h"

#include "hotbutton.h"
#include "modswfrightclick.h"
#include "swf.h"

#include <QCloseEvent>
#include <QPainter>

namespace {
// The close button's margin from the window's top and right edges.
constexpr int ExitMargin = 3;
constexpr int ExitSize = 21;

enum class ExitLook { Normal, Hot, Down, Disabled };

// A rounded red square with a white cross; brighter under the mouse, sunk while pressed.
QPixmap exitPicture(ExitLook look) {
    QPixmap picture(ExitSize, ExitSize);
    picture.fill(Qt::transparent);
    QPainter p(&picture);
    p.setRenderHint(QPainter::Antialiasing);
    QColor face(0xb0, 0x20, 0x20);
    QColor cross(Qt::white);
    int shift = 0;
    switch (look) {
    case ExitLook::Normal:
        break;
    case ExitLook::Hot:
        face = QColor(0xe0, 0x30, 0x30);
        break;
    case ExitLook::Down:
        face = QColor(0x80, 0x10, 0x10);
        shift = 1;
        break;
    case ExitLook::Disabled:
        face = QColor(0x80, 0x80, 0x80);
        cross = QColor(0xc8, 0xc8, 0xc8);
        break;
    }
    p.setPen(QPen(QColor(0x40, 0x00, 0x00), 1));
    p.setBrush(face);
    p.drawRoundedRect(QRectF(0.5, 0.5, ExitSize - 1, ExitSize - 1), 4, 4);
    p.setPen(QPen(cross, 2.5, Qt::SolidLine, Qt::RoundCap));
    const qreal a = 6 + shift, b = ExitSize - 6 + shift;
    p.drawLine(QPointF(a, a), QPointF(b, b));
    p.drawLine(QPointF(a, b), QPointF(b, a));
    return picture;
}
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
    m_btnExit->setPictureNormal(exitPicture(ExitLook::Normal));
    m_btnExit->setPictureHot(exitPicture(ExitLook::Hot));
    m_btnExit->setPictureDown(exitPicture(ExitLook::Down));
    m_btnExit->setPictureDisabled(exitPicture(ExitLook::Disabled));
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
