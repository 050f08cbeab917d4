#include "record/recorder.h"

#include "record/learningrecord.h"
#include "services/message.h"

#include <QCoreApplication>
#include <QDir>

namespace record {

// Lives on the Recorder's thread and owns the connection.
class RecorderWorker : public QObject {
public:
    RecorderWorker(Recorder* recorder, const QString& path) : m_recorder(recorder), m_path(path) {}

    void open() {
        const LearningRecord::OpenResult result = m_record.open(m_path);
        const QString shown = QDir::toNativeSeparators(m_path);
        if (!result.setAside.isEmpty()) {
            const QString aside = QDir::toNativeSeparators(result.setAside);
            tell(result.newer
                     ? QCoreApplication::translate("Recorder",
                                                   "學習紀錄 %1 是較新版本的中文打字樂園寫的，這個版本不能使用。"
                                                   "它已改名為 %2 保存，從現在起使用新的學習紀錄。")
                           .arg(shown, aside)
                     : QCoreApplication::translate("Recorder",
                                                   "學習紀錄 %1 已損壞或不是學習紀錄（%2）。它已改名為 %3 保存，"
                                                   "從現在起使用新的學習紀錄。")
                           .arg(shown, result.reason, aside));
        }
        if (!result.ok)
            cannotWrite(result.reason);
    }

    void add(const Answer& answer) {
        QString error;
        bool ok = m_record.isOpen() || (m_record.open(m_path).ok);
        if (ok)
            ok = m_record.add(answer, &error);
        else
            error = QCoreApplication::translate("Recorder", "無法開啟");
        if (!ok)
            cannotWrite(error);
        QMetaObject::invokeMethod(
            m_recorder, [r = m_recorder, ok] { emit r->answerWritten(ok); }, Qt::QueuedConnection);
    }

    LearningRecord& record() { return m_record; }

private:
    // Once per start: a pupil is not to be interrupted by the same warning after every answer.
    void cannotWrite(const QString& why) {
        if (m_warned)
            return;
        m_warned = true;
        tell(QCoreApplication::translate("Recorder", "無法寫入學習紀錄 %1：%2。遊戲照常進行，但這次的答題不會記下。")
                 .arg(QDir::toNativeSeparators(m_path), why));
    }

    void tell(const QString& text) {
        QMetaObject::invokeMethod(
            m_recorder, [text] { Msg::ShowMessage(text, MsgIcon::Exclamation); }, Qt::QueuedConnection);
    }

    Recorder* m_recorder;
    QString m_path;
    LearningRecord m_record;
    bool m_warned = false;
};

Recorder::Recorder(const QString& path, QObject* parent)
    : QObject(parent), m_clock([] { return QDateTime::currentDateTime(); }), m_worker(new RecorderWorker(this, path)) {
    m_thread.setObjectName(QStringLiteral("LearningRecord"));
    m_worker->moveToThread(&m_thread);
    m_thread.start(QThread::LowPriority);
    QMetaObject::invokeMethod(
        m_worker, [w = m_worker] { w->open(); }, Qt::QueuedConnection);
}

Recorder::~Recorder() {
    flush();
    m_thread.quit();
    m_thread.wait();
    delete m_worker;
}

template <typename F> auto Recorder::onWorker(F work) {
    decltype(work()) result{};
    QMetaObject::invokeMethod(
        m_worker, [&] { result = work(); }, Qt::BlockingQueuedConnection);
    return result;
}

void Recorder::setClock(std::function<QDateTime()> clock) {
    m_clock = std::move(clock);
}

QDateTime Recorder::now() const {
    return m_clock();
}

void Recorder::record(Answer answer) {
    if (answer.uid.isEmpty())
        answer.uid = newAnswerUid();
    QMetaObject::invokeMethod(
        m_worker, [w = m_worker, answer] { w->add(answer); }, Qt::QueuedConnection);
}

void Recorder::setMeta(const QString& key, const QString& value) {
    QMetaObject::invokeMethod(
        m_worker, [w = m_worker, key, value] { w->record().setMeta(key, value); }, Qt::QueuedConnection);
}

QHash<QString, Schedule> Recorder::schedules(const QString& package, int game) {
    return onWorker([&] { return m_worker->record().schedules(package, game); });
}

QHash<QString, qint64> Recorder::answerCounts(const QString& package, int game) {
    return onWorker([&] { return m_worker->record().answerCounts(package, game); });
}

QString Recorder::meta(const QString& key) {
    return onWorker([&] { return m_worker->record().meta(key); });
}

void Recorder::flush() {
    onWorker([] { return true; });
}

} // namespace record
