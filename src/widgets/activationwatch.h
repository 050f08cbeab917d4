#pragma once
// Closing a window the moment another is shown in its place leaves the keyboard to nobody on X11
// until the new window is activated, and a key pressed then is lost. A window that hands over keeps
// itself up until the new one has the keyboard: whenActivated tells it when.
#include <QObject>
#include <QPointer>
#include <functional>

class QWidget;

// Calls done once, when next is activated or at the latest a second later. Deleting the watch (a
// child of owner, so it goes with owner) cancels it.
class ActivationWatch : public QObject {
public:
    ActivationWatch(QObject* owner, QWidget* next, std::function<void()> done);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void finish();

    QPointer<QWidget> m_next;
    std::function<void()> m_done;
};
