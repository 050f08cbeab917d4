#include "player/moviewindow.h"

#include "player/modswfrightclick.h"
#include "player/swf.h"

#include <QCloseEvent>
#include <QOpenGLWidget>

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

void MovieWindow::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    activateWindow();
    m_player->setFocus();
}

void MovieWindow::closeEvent(QCloseEvent* event) {
    if (!m_closed) {
        m_closed = true;
        emit closedAt(pos());
    }
    event->accept();
}
