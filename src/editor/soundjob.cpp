#include "editor/soundjob.h"

#include "content/contentwords.h"
#include "content/soundmaker.h"

#include <QThread>

namespace editor {

SoundJob::SoundJob(QList<Task> tasks, QObject* parent) : QObject(parent), m_tasks(std::move(tasks)) {}

SoundJob::~SoundJob() {
    m_cancelled = true;
    if (m_thread)
        m_thread->wait();
}

void SoundJob::start() {
    if (m_running || m_thread)
        return;
    m_running = true;
    // The worker reads only its own copy of the tasks and the cancel flag; each outcome goes back as a
    // queued call on this object, so the receiving thread sees them in order and the end after them all.
    m_thread.reset(QThread::create([this, tasks = m_tasks] {
        for (const Task& task : tasks) {
            if (m_cancelled)
                break;
            const Status made = task.recording.isEmpty() ? content::sound::speak(task.language, task.text, task.file)
                                                         : content::sound::importRecording(task.recording, task.file);
            const bool ok = made.isOk();
            const QString error = content::describe(made);
            QMetaObject::invokeMethod(
                this, [this, task, ok, error] { arrived(task, ok, error); }, Qt::QueuedConnection);
            if (!ok)
                break;
        }
        QMetaObject::invokeMethod(
            this, [this] { ended(); }, Qt::QueuedConnection);
    }));
    m_thread->start();
}

void SoundJob::cancel() {
    m_cancelled = true;
}

void SoundJob::arrived(const Task& task, bool ok, const QString& error) {
    ++m_done;
    if (ok)
        m_made.append(task);
    else
        m_error = error;
    emit progressed(m_done, total());
}

void SoundJob::ended() {
    m_thread->wait(); // its last step was to post this
    m_running = false;
    emit finished();
}

} // namespace editor
