#include "widgets/activationwatch.h"

#include <QEvent>
#include <QTimer>
#include <QWidget>

ActivationWatch::ActivationWatch(QObject* owner, QWidget* next, std::function<void()> done)
    : QObject(owner), m_next(next), m_done(std::move(done)) {
    next->installEventFilter(this);
    // A window manager may refuse the next window the keyboard: this one closes anyway.
    QTimer::singleShot(1000, this, &ActivationWatch::finish);
}

bool ActivationWatch::eventFilter(QObject* watched, QEvent* event) {
    // After the activation has been delivered, not from inside it.
    if (watched == m_next && event->type() == QEvent::WindowActivate)
        QTimer::singleShot(0, this, &ActivationWatch::finish);
    return false;
}

void ActivationWatch::finish() {
    const std::function<void()> done = std::exchange(m_done, {});
    if (!done)
        return;
    if (m_next)
        m_next->removeEventFilter(this);
    deleteLater();
    done();
}
