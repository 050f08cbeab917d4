#include "shell/instanceguard.h"

#include "services/modfso.h"
#include "services/workspaceplatform.h"

#include <QApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QLocalServer>
#include <QLocalSocket>
#include <QThread>
#include <QWidget>

#include <algorithm>
#include <cstdio>

#ifndef Q_OS_WIN
#include <unistd.h>
#endif

namespace {
const QByteArray RaiseRequest("raise\n");
const QByteArray Acknowledged("ok\n");
constexpr int AnswerTimeoutMs = 2000;

std::function<void()>& whenNothingShows() {
    static std::function<void()> fallback;
    return fallback;
}

bool isOrdinaryWindow(const QWidget* w) {
    const Qt::WindowType type = w->windowType();
    return type == Qt::Window || type == Qt::Dialog;
}
} // namespace

InstanceGuard::InstanceGuard(const QString& name, QObject* parent)
    : InstanceGuard(name, clsFile().GetTempFolder(), parent) {}

InstanceGuard::InstanceGuard(const QString& name, const QString& folder, QObject* parent)
    : QObject(parent), m_name(folder.isEmpty() ? QString() : folder + name),
      m_lock(folder.isEmpty() ? QString() : m_name + QStringLiteral(".lock")), m_server(new QLocalServer(this)) {
    // A running copy keeps its lock however long it runs; only a lock whose process is gone is stale.
    m_lock.setStaleLockTime(0);
    m_server->setSocketOptions(QLocalServer::UserAccessOption);
    connect(m_server, &QLocalServer::newConnection, this, &InstanceGuard::onNewConnection);
}

InstanceGuard::~InstanceGuard() {
    release();
}

QString InstanceGuard::defaultName() {
#ifdef Q_OS_WIN
    return QStringLiteral("tamo-") + qEnvironmentVariable("USERNAME");
#else
    return QStringLiteral("tamo-%1").arg(::getuid());
#endif
}

bool InstanceGuard::take() {
    if (!m_lock.tryLock(0))
        return false;
    // A socket left by a copy that crashed answers no one; it is replaced.
    QLocalServer::removeServer(m_name);
    if (!m_server->listen(m_name))
        std::fprintf(stderr, "Tamo: cannot listen for a second copy: %s\n", qPrintable(m_server->errorString()));
    return true;
}

bool InstanceGuard::claim() {
    if (m_name.isEmpty()) {
        std::fprintf(stderr, "Tamo: no temporary folder for the single-copy lock; starting without it\n");
        return true;
    }
    if (take())
        return true;
    const QLockFile::LockError error = m_lock.error();
    if (error == QLockFile::LockFailedError) {
        if (askRunningCopy())
            return false;
        // Held, but no copy of this user answers for it: a stale lock the usual check could not
        // remove, or one planted by someone else. Taken over where possible.
        m_lock.removeStaleLockFile();
        if (take())
            return true;
    }
    std::fprintf(stderr, "Tamo: cannot tell whether another copy runs (lock %s, error %d); starting anyway\n",
                 qPrintable(m_name + QStringLiteral(".lock")), int(m_lock.error() ? m_lock.error() : error));
    return true;
}

void InstanceGuard::release() {
    m_server->close();
    m_lock.unlock();
}

bool InstanceGuard::askRunningCopy() const {
    // The running copy may have taken its lock a moment ago and not be listening yet.
    const QDeadlineTimer deadline(AnswerTimeoutMs);
    QLocalSocket socket;
    do {
        socket.connectToServer(m_name);
        if (socket.waitForConnected(int(deadline.remainingTime())))
            break;
        socket.abort();
        QThread::msleep(50);
    } while (!deadline.hasExpired());
    // Only a copy of this very user counts: a socket someone else put in the folder proves nothing.
    if (socket.state() != QLocalSocket::ConnectedState ||
        !WorkspacePlatform::peerIsUser(qintptr(socket.socketDescriptor())))
        return false;
    socket.write(RaiseRequest);
    socket.waitForBytesWritten(AnswerTimeoutMs);
    // The reply only tells that the request arrived: a process of this user that accepted the
    // connection on this name is a running copy, even one too busy to reply in time.
    const QDeadlineTimer answerDeadline(AnswerTimeoutMs);
    while (!socket.canReadLine() && socket.waitForReadyRead(int(answerDeadline.remainingTime())))
        ;
    return true;
}

void InstanceGuard::onNewConnection() {
    while (QLocalSocket* socket = m_server->nextPendingConnection()) {
        connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
        connect(socket, &QLocalSocket::readyRead, socket, [socket] {
            if (!socket->canReadLine())
                return;
            if (socket->readLine() == RaiseRequest) {
                bringWindowsForward();
                socket->write(Acknowledged);
                socket->flush();
            }
            socket->disconnectFromServer();
        });
    }
}

void InstanceGuard::setWhenNothingShows(std::function<void()> fallback) {
    whenNothingShows() = std::move(fallback);
}

void InstanceGuard::bringWindowsForward() {
    const QList<QWidget*> all = QApplication::topLevelWidgets();
    const bool anyVisible =
        std::any_of(all.cbegin(), all.cend(), [](const QWidget* w) { return isOrdinaryWindow(w) && w->isVisible(); });
    if (!anyVisible && whenNothingShows())
        whenNothingShows()();
    QWidget* focus = QApplication::activeModalWidget();
    const QList<QWidget*> windows = QApplication::topLevelWidgets();
    for (QWidget* w : windows) {
        if (!isOrdinaryWindow(w) || !w->isVisible())
            continue;
        if (w->isMinimized())
            w->setWindowState(w->windowState() & ~Qt::WindowMinimized);
        w->raise();
        if (!focus)
            focus = w;
    }
    if (focus) {
        focus->raise();
        focus->activateWindow();
    }
}
