#include "player/moviewindow.h"

#include "player/modswfrightclick.h"
#include "player/swf.h"

#include <QCloseEvent>

MovieWindow::MovieWindow(QWidget* parent) : QWidget(parent, Qt::Window | Qt::FramelessWindowHint) {
    setAttribute(Qt::WA_DeleteOnClose);
    setFixedSize(1024, 768);
    m_player = new swf(this);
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
