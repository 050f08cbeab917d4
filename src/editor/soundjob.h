#pragma once
// Sounds made on a worker thread, one after another, so the window stays usable while espeak-ng and
// lame (or a recording's converter) run. Everything a task needs is in the task: the worker never touches
// the package's content, and what it made is handed back, in order, to the thread that started the job,
// which applies it. cancel() stops the job after the sound in flight; what was made until then is kept.
#include "content/gameformat.h"

#include <QList>
#include <QObject>
#include <QString>
#include <atomic>
#include <memory>

class QThread;

namespace editor {

class SoundJob : public QObject {
    Q_OBJECT
public:
    struct Task {
        int game = 2;
        content::Language language = content::Language::Cantonese;
        QString sound;     // the entry's sound name
        QString text;      // spoken by speech synthesis, unless
        QString recording; // a recording to import is given
        QString file;      // the mp3 to make
    };

    explicit SoundJob(QList<Task> tasks, QObject* parent = nullptr);
    // Cancels the job and waits for the sound in flight.
    ~SoundJob() override;

    void start();
    void cancel();
    bool isRunning() const { return m_running; }
    int total() const { return int(m_tasks.size()); }
    // The tasks whose sound was made, in order; complete once finished() was emitted.
    const QList<Task>& made() const { return m_made; }
    // Why the job stopped early ("" when it did every task or was cancelled).
    QString error() const { return m_error; }

signals:
    void progressed(int done, int total);
    void finished();

private:
    void arrived(const Task& task, bool ok, const QString& error);
    void ended();

    QList<Task> m_tasks;
    QList<Task> m_made;
    QString m_error;
    std::atomic_bool m_cancelled{false};
    std::unique_ptr<QThread> m_thread;
    int m_done = 0;
    bool m_running = false;
};

} // namespace editor
