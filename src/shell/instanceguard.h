#pragma once
// InstanceGuard: keeps one running copy of the launcher per user. The first copy holds a lock file
// and listens on a local socket of the same name; a later copy finds the lock taken, connects,
// sends "raise" and learns that it must end. The lock decides who is first (two copies started at
// the same moment cannot both win); the socket only carries the request. A copy that crashed
// leaves a lock whose process is gone and a socket no one answers: the next copy takes both over.
// A later copy ends only when a running copy of the same user holds the lock or answered (accepted its
// connection: a socket someone else listens on does not count). When the running copy cannot be
// reached or does not reply (stopped, hung), the later copy ends too and says why (unanswered()).
// A lock that no running copy holds and that cannot be taken over (planted by someone else, or on a
// full disk) never keeps the launcher from starting: it starts with a one-line warning on standard error.
//
// The socket lies beside the lock when its path fits a local socket's address (about 100 bytes) and
// nothing else occupies it; otherwise (a long TMPDIR, a folder at that path) the copy listens on a
// Linux abstract socket whose name is made from the lock's path, and later copies try both. Anyone may
// connect to an abstract socket, so the running copy only acts on requests from its own user.
#include <QList>
#include <QLockFile>
#include <QObject>
#include <QPair>
#include <QString>
#include <functional>

class QLocalServer;

class InstanceGuard : public QObject {
    Q_OBJECT
public:
    // name: the socket's name (the lock file is the same name + ".lock" beside it); by default
    // defaultName(). Both live in folder (ending in '/'), by default the user's own temporary
    // folder (clsFile::GetTempFolder), which no other user can write.
    explicit InstanceGuard(const QString& name = defaultName(), QObject* parent = nullptr);
    InstanceGuard(const QString& name, const QString& folder, QObject* parent);
    ~InstanceGuard() override;

    // True when this is the first copy: it now listens and brings its windows forward whenever a
    // later copy asks. False when another copy of the user runs: it has been asked to come forward,
    // and unanswered() tells whether it replied. Also true, after a warning on standard error, when
    // there is no folder for the lock or the lock can be neither taken nor taken over and no running
    // copy holds it.
    bool claim();

    // After claim() returned false: empty when the running copy replied (it comes forward), else one
    // line for the user on why it cannot be brought forward (it does not reply, or cannot be reached).
    QString unanswered() const { return m_unanswered; }

    // Gives up the lock and the socket (before the process ends without destructors).
    void release();

    // "tamo-" followed by the user's id (POSIX) or name (Windows); only that user may connect.
    static QString defaultName();

    // Shows the visible windows of this copy restored if minimised, raises them and activates
    // the one the user should deal with (an open modal box first).
    // When no window of this copy is visible, calls the fallback set here (the launcher shows a
    // screen), so a second start never leaves the user without a window.
    static void bringWindowsForward();
    static void setWhenNothingShows(std::function<void()> fallback);

private:
    enum class Answer { Replied, Silent, NoOne };
    void onNewConnection();
    Answer askRunningCopy() const;
    bool take();
    bool listen();
    // The addresses a copy may listen on, in the order tried: the socket beside the lock, when its
    // path fits, then the abstract one (Linux).
    QList<QPair<QString, bool>> addresses() const; // name, abstract
    // The process id of a running process that holds the lock, or 0.
    qint64 runningHolder() const;

    QString m_name; // the socket's full path
    QLockFile m_lock;
    QLocalServer* m_server = nullptr;
    QString m_unanswered;
};
