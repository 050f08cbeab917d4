#include "modswfrightclick.h"

#include <QChildEvent>
#include <QMouseEvent>
#include <QWidget>

namespace {
bool isRightButtonEvent(QEvent* event) {
    switch (event->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick: {
        const auto* mouse = static_cast<QMouseEvent*>(event);
        // The button that changed, and for a press while the right button is held, that one too:
        // the web engine reports held buttons to the movie with every event.
        return mouse->button() == Qt::RightButton;
    }
    case QEvent::ContextMenu:
        return true;
    default:
        return false;
    }
}
} // namespace

RightClickFilter::RightClickFilter(QWidget* host) : QObject(host) { hookTree(host); }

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
    Q_UNUSED(watched);
    return isRightButtonEvent(event);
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
