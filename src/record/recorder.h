#pragma once
// Recorder: the launcher's side of the learning record. It keeps one LearningRecord on a thread of its own,
// so a write (a slow or full disk) never holds up the game's frames: record() and setMeta() return at once
// and run in the order they were called; the reads (schedules(), answerCounts(), meta()) wait until every
// write called before them is in.
//
// The record opens when the Recorder is made. A record that had to be set aside (learningrecord.h) is
// said once, in a message through Msg::ShowMessage; a record that cannot be written (no folder, a full
// disk) is said once per start as a warning, then answers are dropped silently (each one tries the record
// again), and the games play on either way. GUI thread only, apart from its own thread.
#include "record/answer.h"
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
    ~Recorder() override; // the writes called so far are finished first

    // The clock of answers and of the question choice; the system's by default. Tests set their own.
    void setClock(std::function<QDateTime()> clock);
    QDateTime now() const;

    // Queues an answer (its uid is made here when empty).
    void record(Answer answer);
    void setMeta(const QString& key, const QString& value);

    QHash<QString, Schedule> schedules(const QString& package, int game);
    QHash<QString, qint64> answerCounts(const QString& package, int game);
    QString meta(const QString& key);
    // Returns once every write called so far is done.
    void flush();

signals:
    // An answer was written (true) or dropped (false). Emitted on the GUI thread.
    void answerWritten(bool ok);

private:
    template <typename F> auto onWorker(F work);

    std::function<QDateTime()> m_clock;
    QThread m_thread;
    RecorderWorker* m_worker = nullptr;
};

} // namespace record
