#include "player/modswfrightclick.h"

#include <QChildEvent>
#include <QCoreApplication>
#include <QMouseEvent>
#include <QWidget>

namespace {
bool isMouseButtonEvent(QEvent::Type type) {
    return type == QEvent::MouseButtonPress || type == QEvent::MouseButtonRelease ||
           type == QEvent::MouseButtonDblClick || type == QEvent::MouseMove;
}
} // namespace

RightClickFilter::RightClickFilter(QWidget* host) : QObject(host) {
    hookTree(host);
}

void RightClickFilter::hookTree(QObject* root) {
    // Installing twice would call the filter twice; removing first keeps one installation.
    root->removeEventFilter(this);
    root->installEventFilter(this);
    for (QObject* child : root->children()) {
        if (child != this)
            hookTree(child);
    }
}

bool RightClickFilter::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::ChildAdded) {
        QObject* child = static_cast<QChildEvent*>(event)->child();
        if (child && child != this)
            hookTree(child);
        return false;
    }
    if (event->type() == QEvent::ContextMenu)
        return true;
    if (!isMouseButtonEvent(event->type()))
        return false;
    const auto* mouse = static_cast<QMouseEvent*>(event);
    // Only single right presses and releases are eaten; a right double click goes on to the movie,
    // and so does the release that ends it, so the movie never sees a right button left held.
    if (mouse->button() == Qt::RightButton) {
        if (event->type() == QEvent::MouseButtonDblClick) {
            m_doubleClickHeld = true;
            return false;
        }
        if (event->type() == QEvent::MouseButtonRelease && m_doubleClickHeld) {
            m_doubleClickHeld = false;
            return false;
        }
        return true;
    }
    if (!(mouse->buttons() & Qt::RightButton))
        return false;
    // Another mouse event while the right button is held still lists it among the held buttons.
    // The web engine would take a left press then as a chord of a right press it never saw, and
    // the movie would miss the click: pass the event on without the right button.
    QMouseEvent copy(mouse->type(), mouse->position(), mouse->scenePosition(), mouse->globalPosition(), mouse->button(),
                     mouse->buttons() & ~Qt::RightButton, mouse->modifiers(), mouse->pointingDevice());
    copy.setTimestamp(mouse->timestamp());
    QCoreApplication::sendEvent(watched, &copy);
    return true;
}

namespace modSwfRightClick {
void HookFlashWindows(QWidget* host, int first, int last) {
    Q_UNUSED(first);
    Q_UNUSED(last);
    if (!host || host->findChild<RightClickFilter*>(QString(), Qt::FindDirectChildrenOnly))
        return;
    new RightClickFilter(host);
}
} // namespace modSwfRightClick
