#include "player/moviewindow.h"

#include "player/modswfrightclick.h"
#include "player/nativebackground.h"
#include "player/playerpage.h"
#include "player/swf.h"
#include "widgets/activationwatch.h"

#include <QApplication>
#include <QCloseEvent>
#include <QOpenGLWidget>

namespace {
QList<QWidget*> visibleWindowsBut(const QWidget* self) {
    QList<QWidget*> windows;
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w != self && w->isVisible() && w->windowType() == Qt::Window)
            windows << w;
    return windows;
}
} // namespace

MovieWindow::MovieWindow(QWidget* parent, swf::Start start) : QWidget(parent, Qt::Window | Qt::FramelessWindowHint) {
    setAttribute(Qt::WA_DeleteOnClose);
    setFixedSize(1024, 768);
    // The web view draws through OpenGL. A window that first gains such a child while on the screen
    // is made anew by the platform, and shows black meanwhile; an OpenGL child from the start (this
    // one hidden and idle) has the window made for OpenGL before it is first shown.
    (new QOpenGLWidget(this))->hide();
    m_player = new swf(this, start);
    m_player->setGeometry(rect());
    connect(m_player, &swf::FSCommand, this, &MovieWindow::onFSCommand);
}

void MovieWindow::playMovie(const QString& fullPath) {
    m_player->setMovie(fullPath);
    modSwfRightClick::HookFlashWindows(this, 0, -1);
}

void MovieWindow::setFirstPicture(const QImage& picture) {
    m_firstPicture = picture;
}

void MovieWindow::showEvent(QShowEvent* event) {
    if (!m_backgroundSet) {
        // Before the window is mapped (Qt maps it after this event): its first moment on the
        // screen shows this picture, not the black of a window that has not drawn yet.
        m_backgroundSet = true;
        QImage picture = m_firstPicture;
        if (picture.isNull()) {
            picture = QImage(size(), QImage::Format_RGB32);
            picture.fill(QColor(PlayerPage::Background));
        }
        NativeBackground::set(this, picture);
    }
    QWidget::showEvent(event);
    activateWindow();
    m_player->setFocus();
}

void MovieWindow::closeEvent(QCloseEvent* event) {
    if (m_handingBack) {
        // Already handing over: it closes when the next window has the keyboard.
        event->ignore();
        return;
    }
    if (!m_closed) {
        m_closed = true;
        const bool hadKeyboard = isActiveWindow();
        const QList<QWidget*> shownBefore = visibleWindowsBut(this);
        emit closedAt(pos());
        if (hadKeyboard) {
            for (QWidget* w : visibleWindowsBut(this)) {
                if (!shownBefore.contains(w)) {
                    m_next = w;
                    m_handingBack = true;
                    qApp->installEventFilter(this);
                    new ActivationWatch(this, w, [this] { finishClosing(); });
                    event->ignore();
                    return;
                }
            }
        }
    }
    event->accept();
}

bool MovieWindow::eventFilter(QObject* watched, QEvent* event) {
    if (!m_handingBack || !m_next)
        return QWidget::eventFilter(watched, event);
    const QEvent::Type type = event->type();
    const bool key = type == QEvent::KeyPress || type == QEvent::KeyRelease || type == QEvent::ShortcutOverride;
    if (key && watched->isWidgetType() && static_cast<QWidget*>(watched)->window() == this) {
        if (type != QEvent::ShortcutOverride)
            QCoreApplication::sendEvent(m_next, event);
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

void MovieWindow::finishClosing() {
    m_handingBack = false;
    qApp->removeEventFilter(this);
    m_next = nullptr;
    close();
}
