#pragma once
// LabWatcher: the lab now, kept up to date. A thread of its own connects to the results server with the
// teacher's login, LISTENs to the channel tamo_answer (which the server notifies after each statement that
// adds answers) and reads today's answers again at once on each notification, and every few seconds
// without one (so that a pupil whose answers stopped arriving is marked as time passes, and a lost
// notification is made up). What it reads arrives on the owner's thread as updated(); a server that
// cannot be reached is said by failed() and tried again. The destructor wakes and joins the thread.
#include "desk/deskdata.h"

#include <QObject>

#include <atomic>
#include <chrono>
#include <thread>

namespace results {
class PgConnection;
}

namespace desk {

class LabWatcher : public QObject {
    Q_OBJECT
public:
    explicit LabWatcher(QString conninfo, QObject* parent = nullptr,
                        std::chrono::milliseconds refresh = std::chrono::seconds(5));
    ~LabWatcher() override;
    // Starts watching (once).
    void start();

signals:
    void updated(const desk::LabNow& now);
    void failed(const QString& message);

private:
    void run();
    bool sleepFor(std::chrono::milliseconds time); // false when woken

    QString m_conninfo;
    std::chrono::milliseconds m_refresh;
    int m_wake[2] = {-1, -1};
    std::atomic<bool> m_leaving = false;
    std::thread m_thread;
};

// Reads the lab now through an open connection.
Status readLabNow(results::PgConnection& server, LabNow* now);

} // namespace desk

Q_DECLARE_METATYPE(desk::LabNow)
