#pragma once
// modSwfRightClick: keeps the right mouse button away from the movies. The players draw into
// child widgets of the web view that appear after the host is built (and again whenever a page
// moves to a new view), so the filter follows QEvent::ChildAdded down the whole widget tree.
// Over a movie, right-button press, release and double click and context-menu requests are
// swallowed; left clicks, the wheel and the keyboard pass unchanged.
#include <QObject>

class QWidget;

namespace modSwfRightClick {
// Hooks every widget below host, now and later. Calling it again for the same host is harmless.
// first and last are accepted for the callers' sake: a filter covers every player window, so
// there are no slots to choose from.
void HookFlashWindows(QWidget* host, int first = 0, int last = -1);
} // namespace modSwfRightClick

// The filter itself, one per host (a child of it).
class RightClickFilter : public QObject {
    Q_OBJECT
public:
    explicit RightClickFilter(QWidget* host);
    void hookTree(QObject* root);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // A right double click went on to the movie; its release goes on too.
    bool m_doubleClickHeld = false;
};
