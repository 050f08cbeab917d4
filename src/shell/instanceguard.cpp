#include "shell/instanceguard.h"

#include "services/modfso.h"
#include "services/workspaceplatform.h"

#include <QApplication>
#include <QCryptographicHash>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocalServer>
#include <QLocalSocket>
#include <QThread>
#include <QWidget>

#include <algorithm>
#include <cerrno>
#include <cstdio>

#ifndef Q_OS_WIN
#include <fcntl.h>
#include <sys/file.h>
#include <sys/un.h>
#include <unistd.h>
#endif

namespace {
const QByteArray RaiseRequest("raise\n");
const QByteArray Acknowledged("ok\n");
constexpr int AnswerTimeoutMs = 2000;
// How long a running copy that accepted the request may take to reply before the later copy gives up
// on it and says so. A copy that has just started may hold its event loop for seconds while the web
// engine starts on a busy machine: only one that stays silent far longer is taken as stopped or hung.
constexpr int ReplyTimeoutMs = 10000;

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

QList<QPair<QString, bool>> InstanceGuard::addresses() const {
    QList<QPair<QString, bool>> list;
#ifdef Q_OS_WIN
    list.append({m_name, false});
#else
    // A local socket's address holds a path of at most sizeof(sun_path) - 1 bytes.
    if (QFile::encodeName(m_name).size() < qsizetype(sizeof(sockaddr_un::sun_path)))
        list.append({m_name, false});
#ifdef Q_OS_LINUX
    // Made from the lock's full path, so every copy that shares the lock finds the same socket.
    const QByteArray digest =
        QCryptographicHash::hash(QFile::encodeName(m_name), QCryptographicHash::Sha256).toHex().left(32);
    list.append({QFileInfo(m_name).fileName().left(40) + QLatin1Char('-') + QString::fromLatin1(digest), true});
#endif
#endif
    return list;
}

bool InstanceGuard::listen() {
    QString error;
    for (const auto& [name, abstract] : addresses()) {
        m_server->close();
        m_server->setSocketOptions(abstract ? QLocalServer::AbstractNamespaceOption : QLocalServer::UserAccessOption);
        // A socket left by a copy that crashed answers no one; it is replaced.
        if (!abstract)
            QLocalServer::removeServer(name);
        if (m_server->listen(name))
            return true;
        error = m_server->errorString();
    }
    std::fprintf(stderr, "Tamo: cannot listen for a second copy: %s\n", qPrintable(error));
    return false;
}

bool InstanceGuard::take() {
    if (!m_lock.tryLock(0))
        return false;
    listen();
    return true;
}

qint64 InstanceGuard::runningHolder() const {
#ifdef Q_OS_WIN
    return 0;
#else
    // QLockFile keeps an exclusive flock on the lock for as long as its holder runs: a lock that can
    // be flocked now is held by no running process (a planted or left-over file).
    const int fd = ::open(QFile::encodeName(m_lock.fileName()).constData(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0)
        return 0;
    qint64 pid = 0;
    if (::flock(fd, LOCK_EX | LOCK_NB) == 0) {
        ::flock(fd, LOCK_UN);
    } else if (errno == EWOULDBLOCK) {
        QString host, app;
        if (!m_lock.getLockInfo(&pid, &host, &app) || pid <= 0)
            pid = -1;
    }
    ::close(fd);
    return pid;
#endif
}

bool InstanceGuard::claim() {
    m_unanswered.clear();
    if (m_name.isEmpty()) {
        std::fprintf(stderr, "Tamo: no temporary folder for the single-copy lock; starting without it\n");
        return true;
    }
    if (take())
        return true;
    const QLockFile::LockError error = m_lock.error();
    if (error == QLockFile::LockFailedError) {
        switch (askRunningCopy()) {
        case Answer::Replied:
            return false;
        case Answer::Silent:
            // Stopped or hung: it has the request and comes forward once it runs again.
            m_unanswered = tr("Tamo 已經在執行，但沒有回應，所以無法把它帶到前面。請等它恢復，或把它關閉後再開啟。");
            return false;
        case Answer::NoOne:
            break;
        }
        if (const qint64 pid = runningHolder()) {
            const QString who = pid > 0 ? tr("（程序 %1）").arg(pid) : QString();
            m_unanswered = tr("Tamo 已經在執行%1，但無法和它聯絡，所以無法把它帶到前面。請把它關閉後再開啟。").arg(who);
            return false;
        }
        // Held, but no running copy holds it: a stale lock the usual check could not remove, or
        // one planted by someone else. Taken over where possible.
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

InstanceGuard::Answer InstanceGuard::askRunningCopy() const {
    // The running copy may have taken its lock a moment ago and not be listening yet.
    const QDeadlineTimer deadline(AnswerTimeoutMs);
    const QList<QPair<QString, bool>> candidates = addresses();
    QLocalSocket socket;
    bool connected = false;
    do {
        for (const auto& [name, abstract] : candidates) {
            socket.setSocketOptions(abstract ? QLocalSocket::AbstractNamespaceOption : QLocalSocket::NoOptions);
            socket.connectToServer(name);
            // Only a copy of this very user counts: a socket someone else listens on proves nothing.
            connected = socket.waitForConnected(int(qMax<qint64>(1, deadline.remainingTime()))) &&
                        WorkspacePlatform::peerIsUser(qintptr(socket.socketDescriptor()));
            if (connected)
                break;
            socket.abort();
        }
        if (connected)
            break;
        QThread::msleep(50);
    } while (!deadline.hasExpired());
    if (!connected)
        return Answer::NoOne;
    socket.write(RaiseRequest);
    socket.waitForBytesWritten(AnswerTimeoutMs);
    const QDeadlineTimer answerDeadline(ReplyTimeoutMs);
    while (!socket.canReadLine() && socket.waitForReadyRead(int(qMax<qint64>(1, answerDeadline.remainingTime()))))
        ;
    return socket.canReadLine() && socket.readLine() == Acknowledged ? Answer::Replied : Answer::Silent;
}

void InstanceGuard::onNewConnection() {
    while (QLocalSocket* socket = m_server->nextPendingConnection()) {
        // An abstract socket admits every user: only this user's copies may ask.
        if (!WorkspacePlatform::peerIsUser(qintptr(socket->socketDescriptor()))) {
            socket->abort();
            socket->deleteLater();
            continue;
        }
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
