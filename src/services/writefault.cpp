#include "services/writefault.h"

#include <QMutex>

namespace {
// Guards the current fault and its count: writers may run on other threads than the test's.
QMutex s_lock;
WriteFault* s_current = nullptr;
} // namespace

WriteFault::WriteFault(Step step, int errnoValue, qint64 after) : m_step(step), m_errno(errnoValue), m_after(after) {
    const QMutexLocker locker(&s_lock);
    m_hidden = s_current;
    s_current = this;
}

WriteFault::~WriteFault() {
    const QMutexLocker locker(&s_lock);
    s_current = m_hidden;
}

int WriteFault::struck() const {
    const QMutexLocker locker(&s_lock);
    return m_struck;
}

int WriteFault::at(Step step, qint64* allowed) {
    const QMutexLocker locker(&s_lock);
    if (!s_current || s_current->m_step != step)
        return 0;
    if (step == Step::Write) {
        if (!allowed || *allowed <= s_current->m_after)
            return 0;
        *allowed = s_current->m_after;
    }
    ++s_current->m_struck;
    return s_current->m_errno;
}
