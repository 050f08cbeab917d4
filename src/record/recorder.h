#pragma once
// Recorder: the launcher's side of the learning record. It keeps one LearningRecord on a thread of its own,
// so a write (a slow or full disk, a lock) never holds up the game's frames: record() and setMeta() return
// at once and run in the order they were called; the reads (schedules(), answerCounts(), meta()) wait
// until every write called before them has been tried.
//
// The record opens when the Recorder is made. A record that had to be set aside (learningrecord.h) is
// said once, in a message through Msg::ShowMessage, with the number of answers taken over from it. When
// the record cannot take answers now (another program holds it, the disk is full or refuses), the
// answers are kept waiting in order and tried again every retry interval: nothing is set aside, the
// trouble is said once per start (promptly, as a warning naming the file), and the games play on. An
// answer the record refuses for itself (its fields) is dropped. close() (and the destructor) writes what
// waits, moves the write-ahead log into the file and closes it; answers that still cannot go into the
// record then (a lock held on) are kept beside it in "<record>-waiting" and go in at the next start.
// GUI thread only, apart from its own thread.
#include "record/answer.h"
#include "record/pathchoice.h"
#include "record/reviewchoice.h"
#include "record/schedule.h"

#include <QDateTime>
#include <QHash>
#include <QObject>
#include <QThread>
#include <functional>

namespace record {

class RecorderWorker;

class Recorder : public QObject {
    Q_OBJECT
public:
    explicit Recorder(const QString& path, QObject* parent = nullptr);
    ~Recorder() override; // close()

    // The clock of answers and of the question choice; the system's by default. Tests set their own.
    void setClock(std::function<QDateTime()> clock);
    QDateTime now() const;
    // The record file's path, as given.
    QString path() const { return m_path; }
    // How often answers kept waiting are tried again, and how long one try waits for a lock (ms).
    void setRetry(int intervalMs, int lockWaitMs);

    // Queues an answer (its uid is made here when empty).
    void record(Answer answer);
    void setMeta(const QString& key, const QString& value);

    QHash<QString, Schedule> schedules(const QString& package, int game);
    QHash<QString, qint64> answerCounts(const QString& package, int game);
    QHash<QString, QList<RecentAnswer>> recentAnswers(const QString& package, int game, const QStringList& entries,
                                                      int perEntry);
    ReviewHistory reviewHistory(const QString& package, int game);
    bool hasReview(const QString& package, int game);
    QString meta(const QString& key);
    // How many answers wait for the record to take them.
    int waiting();
    // Returns once every write called so far has been tried.
    void flush();
    // Writes what waits, checkpoints and closes the record, as above. Later calls, record() and
    // setMeta() after it do nothing.
    void close();

signals:
    // An answer was written (true) or dropped (false). Emitted on the GUI thread.
    void answerWritten(bool ok);

private:
    template <typename F> auto onWorker(F work);

    QString m_path;
    std::function<QDateTime()> m_clock;
    QThread m_thread;
    RecorderWorker* m_worker = nullptr;
    bool m_closed = false;
};

} // namespace record
