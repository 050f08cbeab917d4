#include "desk/aside.h"

#include <QEventLoop>
#include <QThread>
#include <QWidget>

namespace desk {

Status aside(QWidget* window, const std::function<Status()>& read) {
    Status result;
    QEventLoop loop;
    QThread* thread = QThread::create([&] { result = read(); });
    QObject::connect(thread, &QThread::finished, &loop, &QEventLoop::quit);
    window->setEnabled(false);
    thread->start();
    loop.exec(QEventLoop::ExcludeUserInputEvents);
    thread->wait();
    delete thread;
    window->setEnabled(true);
    return result;
}

} // namespace desk
