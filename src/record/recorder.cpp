#include "record/recorder.h"

#include "record/answerfields.h"
#include "record/learningrecord.h"
#include "services/message.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTimer>

#include <optional>
#include <type_traits>
#include <variant>

#include <fcntl.h>
#include <unistd.h>

namespace record {
namespace {

// An answer as one line of the waiting file: its fields by name (answerfields.h), times in ms.
QByteArray toLine(const Answer& a) {
    QJsonObject o;
    for (const AnswerField& field : AnswerFields) {
        const QString name = QString::fromLatin1(field.name.data(), qsizetype(field.name.size()));
        std::visit(
            [&](auto member) {
                using T = std::decay_t<decltype(a.*member)>;
                if constexpr (std::is_same_v<T, QDateTime>)
                    o.insert(name, (a.*member).toMSecsSinceEpoch());
                else
                    o.insert(name, a.*member);
            },
            field.member);
    }
    return QJsonDocument(o).toJson(QJsonDocument::Compact) + '\n';
}

std::optional<Answer> fromLine(const QByteArray& line) {
    const QJsonObject o = QJsonDocument::fromJson(line).object();
    if (o.isEmpty())
        return std::nullopt;
    Answer a;
    for (const AnswerField& field : AnswerFields) {
        const QJsonValue v = o.value(QString::fromLatin1(field.name.data(), qsizetype(field.name.size())));
        std::visit(
            [&](auto member) {
                using T = std::decay_t<decltype(a.*member)>;
                if constexpr (std::is_same_v<T, QDateTime>)
                    a.*member = QDateTime::fromMSecsSinceEpoch(qint64(v.toDouble()));
                else if constexpr (std::is_same_v<T, QString>)
                    a.*member = v.toString();
                else if constexpr (std::is_same_v<T, bool>)
                    a.*member = v.toBool();
                else if constexpr (std::is_same_v<T, int>)
                    a.*member = v.toInt();
                else
                    a.*member = v.toDouble();
            },
            field.member);
    }
    if (a.uid.isEmpty())
        return std::nullopt;
    return a;
}

// Whether an answer that failed with status may go in later (the record's place, not the answer).
bool worthKeeping(const Status& status) {
    return status.is(Status::Code::Busy) || status.is(Status::Code::NoSpace) || status.is(Status::Code::IoError) ||
           status.is(Status::Code::Corrupt);
}

} // namespace

// Lives on the Recorder's thread and owns the connection and the answers waiting for it.
class RecorderWorker : public QObject {
public:
    RecorderWorker(Recorder* recorder, const QString& path)
        : m_recorder(recorder), m_path(path), m_waitingFile(path + QStringLiteral("-waiting")) {}

    void start() {
        m_retry = new QTimer(this);
        m_retry->setInterval(m_retryMs);
        connect(m_retry, &QTimer::timeout, this, [this] { writeWaiting(); });
        takeWaitingFile();
        if (ensureOpen())
            writeWaiting();
        else if (!m_waiting.isEmpty())
            m_retry->start();
    }

    void setRetry(int intervalMs, int lockWaitMs) {
        m_retryMs = intervalMs;
        m_record.setBusyTimeout(lockWaitMs);
        if (m_retry)
            m_retry->setInterval(intervalMs);
    }

    void add(const Answer& answer) {
        m_waiting.append(answer);
        // While the record is in trouble, the retry takes the answer with the others.
        if (!m_retry->isActive())
            writeWaiting();
    }

    int waiting() const { return int(m_waiting.size()); }

    void close() {
        m_retry->stop();
        writeWaiting();
        m_retry->stop();
        if (!m_waiting.isEmpty())
            keepInWaitingFile();
        m_record.close();
    }

    LearningRecord& record() { return m_record; }

private:
    bool ensureOpen() {
        if (m_record.isOpen())
            return true;
        const LearningRecord::OpenResult result = m_record.open(m_path);
        if (!result.setAside.isEmpty())
            saySetAside(result);
        if (!result.status.isOk()) {
            trouble(result.status);
            return false;
        }
        return true;
    }

    // Writes the answers waiting, in order, until the record refuses one for now.
    void writeWaiting() {
        if (m_waiting.isEmpty()) {
            m_retry->stop();
            return;
        }
        if (!ensureOpen()) {
            m_retry->start();
            return;
        }
        while (!m_waiting.isEmpty()) {
            const Status status = m_record.add(m_waiting.first());
            if (!status.isOk() && worthKeeping(status)) {
                if (status.is(Status::Code::Corrupt))
                    m_record.close(); // opened again on the next try, and set aside then
                trouble(status);
                m_retry->start();
                return;
            }
            m_waiting.removeFirst();
            answered(status.isOk());
        }
        m_retry->stop();
    }

    void answered(bool ok) {
        QMetaObject::invokeMethod(
            m_recorder, [r = m_recorder, ok] { emit r->answerWritten(ok); }, Qt::QueuedConnection);
    }

    // The answers a past run could not write, put in front of this run's.
    void takeWaitingFile() {
        QFile file(m_waitingFile);
        if (!file.open(QIODevice::ReadOnly))
            return;
        QList<Answer> earlier;
        while (!file.atEnd())
            if (const std::optional<Answer> a = fromLine(file.readLine()))
                earlier.append(*a);
        file.close();
        // Kept in memory now: written with the others, or into the file again at close.
        if (QFile::remove(m_waitingFile))
            m_waiting = earlier + m_waiting;
    }

    void keepInWaitingFile() {
        QByteArray lines;
        for (const Answer& a : std::as_const(m_waiting))
            lines += toLine(a);
        const int fd =
            ::open(QFile::encodeName(m_waitingFile).constData(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0600);
        if (fd < 0)
            return;
        const bool ok = ::write(fd, lines.constData(), size_t(lines.size())) == lines.size() && ::fsync(fd) == 0;
        ::close(fd);
        if (ok)
            m_waiting.clear();
    }

    void saySetAside(const LearningRecord::OpenResult& result) {
        const QString shown = QDir::toNativeSeparators(m_path);
        const QString aside = QDir::toNativeSeparators(result.setAside);
        if (result.newer) {
            tell(QCoreApplication::translate(
                     "Recorder", "學習紀錄 %1 是較新版本的中文打字樂園寫的，這個版本不能使用。它已改名為 %2 保存，"
                                 "從現在起使用新的學習紀錄。")
                     .arg(shown, aside));
        } else if (result.recovered >= 0) {
            tell(QCoreApplication::translate(
                     "Recorder",
                     "學習紀錄 %1 已損壞（%2）。它已改名為 %3 保存；其中還讀得出的 %4 個答題已移到新的學習紀錄，"
                     "從現在起使用新的學習紀錄。")
                     .arg(shown, result.reason.detail(), aside, QString::number(result.recovered)));
        } else {
            tell(QCoreApplication::translate(
                     "Recorder",
                     "學習紀錄 %1 已損壞或不是學習紀錄（%2）。它已改名為 %3 保存，從現在起使用新的學習紀錄。")
                     .arg(shown, result.reason.detail(), aside));
        }
    }

    // Once per start: a pupil is not to be interrupted by the same warning after every answer.
    void trouble(const Status& why) {
        if (m_warned)
            return;
        m_warned = true;
        const QString shown = QDir::toNativeSeparators(m_path);
        if (why.is(Status::Code::Busy))
            tell(QCoreApplication::translate(
                     "Recorder",
                     "學習紀錄 %1 正被另一個程式使用。遊戲照常進行，答題先保留著，等那個程式放開紀錄就會寫入，"
                     "不會遺失。")
                     .arg(shown));
        else
            tell(QCoreApplication::translate(
                     "Recorder", "現在無法寫入學習紀錄 %1（%2）。遊戲照常進行，答題先保留著，能寫入時就會記下；"
                                 "離開打字樂園時仍無法寫入的答題不會保存。")
                     .arg(shown, why.message()));
    }

    void tell(const QString& text) {
        QMetaObject::invokeMethod(
            m_recorder, [text] { Msg::ShowMessage(text, MsgIcon::Exclamation); }, Qt::QueuedConnection);
    }

    Recorder* m_recorder;
    QString m_path;
    QString m_waitingFile;
    LearningRecord m_record;
    QList<Answer> m_waiting;
    QTimer* m_retry = nullptr;
    int m_retryMs = 2000;
    bool m_warned = false;
};

Recorder::Recorder(const QString& path, QObject* parent)
    : QObject(parent), m_path(path), m_clock([] { return QDateTime::currentDateTime(); }),
      m_worker(new RecorderWorker(this, path)) {
    m_thread.setObjectName(QStringLiteral("LearningRecord"));
    m_worker->moveToThread(&m_thread);
    m_thread.start(QThread::LowPriority);
    QMetaObject::invokeMethod(
        m_worker, [w = m_worker] { w->start(); }, Qt::QueuedConnection);
}

Recorder::~Recorder() {
    close();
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

void Recorder::setRetry(int intervalMs, int lockWaitMs) {
    onWorker([&] {
        m_worker->setRetry(intervalMs, lockWaitMs);
        return true;
    });
}

void Recorder::record(Answer answer) {
    if (m_closed)
        return;
    if (answer.uid.isEmpty())
        answer.uid = newAnswerUid();
    QMetaObject::invokeMethod(
        m_worker, [w = m_worker, answer] { w->add(answer); }, Qt::QueuedConnection);
}

void Recorder::setMeta(const QString& key, const QString& value) {
    if (m_closed)
        return;
    QMetaObject::invokeMethod(
        m_worker, [w = m_worker, key, value] { w->record().setMeta(key, value); }, Qt::QueuedConnection);
}

QHash<QString, Schedule> Recorder::schedules(const QString& package, int game) {
    return onWorker([&] { return m_worker->record().schedules(package, game); });
}

QHash<QString, qint64> Recorder::answerCounts(const QString& package, int game) {
    return onWorker([&] { return m_worker->record().answerCounts(package, game); });
}

QHash<QString, QList<RecentAnswer>> Recorder::recentAnswers(const QString& package, int game,
                                                            const QStringList& entries, int perEntry) {
    return onWorker([&] { return m_worker->record().recentAnswers(package, game, entries, perEntry); });
}

ReviewHistory Recorder::reviewHistory(const QString& package, int game) {
    return onWorker([&] { return m_worker->record().reviewHistory(package, game); });
}

bool Recorder::hasReview(const QString& package, int game) {
    return onWorker([&] { return m_worker->record().hasReview(package, game); });
}

QString Recorder::meta(const QString& key) {
    return onWorker([&] { return m_worker->record().meta(key); });
}

int Recorder::waiting() {
    return onWorker([&] { return m_worker->waiting(); });
}

void Recorder::flush() {
    onWorker([] { return true; });
}

void Recorder::close() {
    if (m_closed)
        return;
    m_closed = true;
    onWorker([&] {
        m_worker->close();
        return true;
    });
}

} // namespace record
