#include "results/sender.h"

#include "record/answerfields.h"
#include "results/assignment.h"
#include "results/outbox.h"
#include "results/pgconnection.h"
#include "results/placement.h"
#include "results/recordfetch.h"

#include "services/message.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>

#include <algorithm>
#include <condition_variable>
#include <mutex>
#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

namespace results {

using std::chrono::milliseconds;

// What the GUI thread and the sending thread share. The thread holds it as long as it runs, so a thread
// left to finish on its own at exit never reaches freed memory.
struct Sender::Shared {
    QString recordPath;
    QString conninfo;
    Options options;
    int stopFd = ::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);  // readable from stop() on
    int nudgeFd = ::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK); // readable after a nudge() until read
    std::mutex mutex;
    std::condition_variable ended;
    bool finished = false;
    Progress progress;

    ~Shared() {
        ::close(stopFd);
        ::close(nudgeFd);
    }
    bool stopping() const {
        pollfd fd{stopFd, POLLIN, 0};
        return ::poll(&fd, 1, 0) > 0;
    }
    // Waits up to delay for stop(), or also a nudge() when nudges count; true unless stopped.
    bool sleep(milliseconds delay, bool nudges) {
        pollfd fds[2] = {{stopFd, POLLIN, 0}, {nudgeFd, POLLIN, 0}};
        const int n = ::poll(fds, nudges ? 2 : 1, int(delay.count()));
        if (n > 0 && (fds[0].revents & POLLIN))
            return false;
        if (nudges) {
            eventfd_t value;
            ::eventfd_read(nudgeFd, &value);
        }
        return true;
    }
    void reportFetch(const FetchResult& result) {
        std::lock_guard lock(mutex);
        progress.fetched += result.added;
        ++progress.fetches;
    }
    void report(bool connected, qint64 sent, const Status& error) {
        std::lock_guard lock(mutex);
        if (!error.isOk() && error.toString() != progress.lastError.toString())
            qWarning("results: %s", qUtf8Printable(error.toString()));
        progress.connected = connected;
        progress.sent += sent;
        progress.lastError = error;
    }
    void setPassword(PgConnection::Password password) {
        std::lock_guard lock(mutex);
        progress.password = password;
    }
    void count(qint64 refused, qint64 offered) {
        std::lock_guard lock(mutex);
        progress.refused += refused;
        progress.offered += offered;
    }
};

namespace {

// The server's columns of an answer: the pupil's (the record's meta), then the answer's fields.
QByteArray serverColumns() {
    return "account, name, " + record::answerColumns();
}

// One statement adding the answers, each field as one array parameter (a statement of the same short
// text whatever the batch's size, quick for the server to parse); an answer the server already has is left
// as it is. No conflict target is named, as that would need SELECT on the table, which the pupils' role
// does not have. $1 and $2 are the pupil's account and name.
const QByteArray& insertStatement() {
    static const QByteArray statement = [] {
        QByteArray arrays, names;
        int parameter = 2;
        for (const record::AnswerField& field : record::AnswerFields) {
            const QByteArray column = "c" + QByteArray::number(parameter);
            arrays += (arrays.isEmpty() ? "$" : ", $") + QByteArray::number(++parameter) +
                      "::" + QByteArray(field.serverType.data(), qsizetype(field.serverType.size())) + "[]";
            names += (names.isEmpty() ? "" : ", ") + column;
        }
        return "INSERT INTO tamo.answer(" + serverColumns() + ") SELECT $1, $2, " + names + " FROM unnest(" + arrays +
               ") AS a(" + names + ") ON CONFLICT DO NOTHING";
    }();
    return statement;
}

// The same columns as rows to copy, the server's quickest way in (it adds the rows in bulk, where the
// statement above checks each against the unique index before adding it). The copy takes all the rows or
// none: one the server already has (a resend) fails it with a unique violation, and the batch then goes
// through the statement above.
const QByteArray& copyStatement() {
    static const QByteArray statement = "COPY tamo.answer(" + serverColumns() + ") FROM STDIN";
    return statement;
}

// A value in COPY's text format: backslash, tab and line ends escaped (an empty text is '', never NULL).
void addCopyValue(QByteArray* row, const QByteArray& value, char end) {
    for (char c : value) {
        switch (c) {
        case '\\':
            *row += "\\\\";
            break;
        case '\t':
            *row += "\\t";
            break;
        case '\n':
            *row += "\\n";
            break;
        case '\r':
            *row += "\\r";
            break;
        default:
            *row += c;
        }
    }
    *row += end;
}

// The rows of copyStatement() for batch.
QByteArray copyRows(const Outbox& outbox, const QList<OutgoingAnswer>& batch) {
    const QByteArray account = outbox.account().toUtf8();
    const QByteArray name = outbox.name().toUtf8();
    QByteArray rows;
    rows.reserve(batch.size() * 160);
    for (const OutgoingAnswer& out : batch) {
        addCopyValue(&rows, account, '\t');
        addCopyValue(&rows, name, '\t');
        for (const record::AnswerField& field : record::AnswerFields)
            addCopyValue(&rows, record::serverText(field, out.answer),
                         &field == &record::AnswerFields.back() ? '\n' : '\t');
    }
    return rows;
}

// A text parameter: an empty text is '' (a null QByteArray would be SQL NULL).
QByteArray utf8(const QString& text) {
    return text.isEmpty() ? QByteArray("") : text.toUtf8();
}

// A PostgreSQL array literal of texts: each element quoted, its quotes and backslashes escaped.
class ArrayLiteral {
public:
    void add(QByteArray value) {
        value.replace('\\', "\\\\").replace('"', "\\\"");
        m_text += m_text.isEmpty() ? "{\"" : ",\"";
        m_text += value;
        m_text += '"';
    }
    QByteArray text() const { return m_text.isEmpty() ? QByteArray("{}") : m_text + '}'; }

private:
    QByteArray m_text;
};

// The parameters of insertStatement() for answers [first, first + count) of batch.
QList<QByteArray> insertParameters(const Outbox& outbox, const QList<OutgoingAnswer>& batch, qsizetype first,
                                   qsizetype count) {
    std::array<ArrayLiteral, record::AnswerFields.size()> columns;
    for (qsizetype i = first; i < first + count; ++i)
        for (std::size_t f = 0; f < columns.size(); ++f)
            columns[f].add(record::serverText(record::AnswerFields[f], batch[i].answer));
    QList<QByteArray> parameters{utf8(outbox.account()), utf8(outbox.name())};
    for (const ArrayLiteral& column : columns)
        parameters << column.text();
    return parameters;
}

// The server refuses the data itself (a value out of range, a broken constraint): sending it again as it
// is would not succeed until the server changes.
bool refusesTheData(const Status& status, const QByteArray& sqlState) {
    return status.is(Status::Code::Refused) && (sqlState.startsWith("22") || sqlState.startsWith("23"));
}

// An answer the server refused, and its words.
struct Refusal {
    qint64 id;
    QString uid;
    QByteArray sqlState;
    QString message;
};

// What became of a batch: the answers the server has (new or already there), those it refused for their
// data, and a failure that left the rest unsent (the server gone, or refusing for another reason).
struct BatchOutcome {
    QList<qint64> accepted;
    QList<Refusal> refused;
    Status failure;
};

// The batch copied; should that fail on the data (one the server has, one it refuses), the batch in one
// statement that skips those the server has; should the server refuse that one's data, each answer alone,
// so that one it refuses cannot hold up the rest.
BatchOutcome sendBatch(PgConnection& server, const Outbox& outbox, const QList<OutgoingAnswer>& batch,
                       milliseconds timeout) {
    BatchOutcome out;
    const auto acceptAll = [&] {
        for (const OutgoingAnswer& answer : batch)
            out.accepted << answer.id;
    };
    Status sent = server.copyIn(copyStatement(), copyRows(outbox, batch), timeout);
    if (sent.isOk()) {
        acceptAll();
        return out;
    }
    if (!refusesTheData(sent, server.sqlState())) {
        out.failure = sent;
        return out;
    }
    sent = server.exec(insertStatement(), insertParameters(outbox, batch, 0, batch.size()), timeout);
    if (sent.isOk()) {
        acceptAll();
        return out;
    }
    if (!refusesTheData(sent, server.sqlState())) {
        out.failure = sent;
        return out;
    }
    for (qsizetype i = 0; i < batch.size(); ++i) {
        if (batch.size() > 1)
            sent = server.exec(insertStatement(), insertParameters(outbox, batch, i, 1), timeout);
        if (sent.isOk()) {
            out.accepted << batch[i].id;
        } else if (refusesTheData(sent, server.sqlState())) {
            out.refused.append({batch[i].id, batch[i].answer.uid, server.sqlState(), server.serverMessage()});
        } else {
            out.failure = sent;
            break;
        }
    }
    return out;
}

} // namespace

Sender::Sender() = default;

Sender::~Sender() {
    stop();
}

Status Sender::start(const QString& recordPath, const QString& conninfo, const Options& options) {
    stop();
    if (conninfo.trimmed().isEmpty())
        return Status::ok();
    TAMO_RETURN_IF_ERROR(checkServerSetting(conninfo));
    m_shared = std::make_shared<Shared>();
    m_shared->recordPath = recordPath;
    m_shared->conninfo = conninfo;
    m_shared->options = options;
    m_thread = std::thread(&Sender::run, m_shared);
    return Status::ok();
}

void Sender::nudge() {
    if (m_shared)
        ::eventfd_write(m_shared->nudgeFd, 1);
}

void Sender::stop() {
    if (!m_shared)
        return;
    ::eventfd_write(m_shared->stopFd, 1);
    // Every wait of the thread watches the stop descriptor, so it ends at once unless it is inside a call
    // that cannot be woken (a name lookup, SQLite waiting for the launcher's write): such a thread is left
    // to end on its own rather than hold up the exit.
    std::unique_lock lock(m_shared->mutex);
    const bool ended = m_shared->ended.wait_for(lock, milliseconds(15), [this] { return m_shared->finished; });
    lock.unlock();
    if (ended)
        m_thread.join();
    else
        m_thread.detach();
    m_shared.reset();
}

Sender::Progress Sender::progress() const {
    if (!m_shared)
        return {};
    std::lock_guard lock(m_shared->mutex);
    return m_shared->progress;
}

void Sender::run(std::shared_ptr<Shared> shared) {
    using Clock = std::chrono::steady_clock;
    const Options& options = shared->options;
    Outbox outbox;
    PgConnection server(shared->stopFd);
    milliseconds retry = options.retryFirst;
    // The refused answers are offered again once the outbox is first open, then every refusedRetry.
    Clock::time_point nextOffer = Clock::now();
    // After a failure: wait, and wait longer each time the failure repeats.
    const auto backOff = [&](const Status& error) {
        shared->report(server.isOpen(), 0, error);
        const bool go = shared->sleep(retry, false);
        retry = std::min(retry * 2, options.retryLast);
        return go;
    };
    const auto connectServer = [&] {
        const Status opened = server.open(shared->conninfo, options.connectTimeout);
        shared->setPassword(server.password());
        return opened;
    };
    // A failure of the record: read it anew by its path after the pause.
    const auto recordFailed = [&](const Status& error) {
        outbox.close();
        return backOff(error);
    };
    QList<OutgoingAnswer> batch;
    // The fetch of the pupil's answers from other computers: due at once, then every fetchEvery. The
    // launcher makes a new pupil's record just after starting this thread: a fetch waits a moment for it.
    const bool fetching = options.fetchEvery.count() > 0;
    Clock::time_point nextFetch = Clock::now();
    int waitsForRecord = 0;
    for (;;) {
        if (shared->stopping())
            break;
        if (fetching && Clock::now() >= nextFetch) {
            if (!QFile::exists(shared->recordPath) && ++waitsForRecord <= 40) {
                if (!shared->sleep(milliseconds(250), false))
                    break;
                continue;
            }
            if (QFile::exists(shared->recordPath)) {
                if (!server.isOpen()) {
                    if (const Status opened = connectServer(); !opened) {
                        if (!backOff(opened))
                            break;
                        continue;
                    }
                }
                FetchResult fetched;
                const Status status =
                    fetchOwnAnswers(server, shared->recordPath, options.statementTimeout, &fetched, options.batch);
                if (!status && !server.isOpen()) {
                    if (!backOff(status))
                        break;
                    continue;
                }
                if (status) {
                    shared->reportFetch(fetched);
                    // The homework of the pupil's class comes on the same round (assignment.h).
                    QList<Assignment> homework;
                    bool available = false;
                    if (fetchAssignments(server, options.statementTimeout, &homework, &available) && available)
                        storeAssignments(shared->recordPath, homework);
                    // And the lessons the pupil's teacher moved them to (placement.h).
                    QList<record::TeacherMove> moves;
                    if (fetchPlacements(server, options.statementTimeout, &moves, &available) && available)
                        storePlacements(shared->recordPath, moves);
                } else
                    shared->report(true, 0, status);
            }
            nextFetch = Clock::now() + options.fetchEvery;
        }
        if (!outbox.isOpen()) {
            if (const Status opened = outbox.open(shared->recordPath); !opened) {
                // No record yet (no answer given) or one the launcher has set aside: wait for the next answer.
                shared->report(false, 0, opened);
                if (!shared->sleep(options.idleCheck, true))
                    break;
                continue;
            }
        }
        if (Clock::now() >= nextOffer) {
            qint64 offered = 0;
            if (const Status again = outbox.offerRefusedAgain(&offered); !again) {
                if (!recordFailed(again))
                    break;
                continue;
            }
            shared->count(0, offered);
            nextOffer = Clock::now() + options.refusedRetry;
        }
        if (const Status taken = outbox.take(options.batch, &batch); !taken) {
            if (!recordFailed(taken))
                break;
            continue;
        }
        if (batch.isEmpty()) {
            // Opened again by its path when there is more: a record the launcher has set aside and replaced
            // meanwhile is not read on through the old file.
            outbox.close();
            const milliseconds untilFetch =
                std::chrono::duration_cast<milliseconds>(nextFetch - Clock::now() + milliseconds(1));
            if (!shared->sleep(
                    fetching ? std::clamp(untilFetch, milliseconds(1), options.idleCheck) : options.idleCheck, true))
                break;
            continue;
        }
        if (!server.isOpen()) {
            if (const Status opened = connectServer(); !opened) {
                if (!backOff(opened))
                    break;
                continue;
            }
        }
        const BatchOutcome outcome = sendBatch(server, outbox, batch, options.statementTimeout);
        // What the server has is cleared here. Should this fail, it goes once more, harmlessly.
        Status kept = outcome.accepted.isEmpty() ? Status::ok() : outbox.remove(outcome.accepted);
        for (const Refusal& refusal : outcome.refused) {
            qWarning("results: answer %s refused: %s", qUtf8Printable(refusal.uid), qUtf8Printable(refusal.message));
            if (kept.isOk())
                kept = outbox.refuse(refusal.id, refusal.sqlState, refusal.message, QDateTime::currentDateTime());
        }
        if (!kept) {
            if (!recordFailed(kept))
                break;
            continue;
        }
        shared->count(outcome.refused.size(), 0);
        if (!outcome.failure.isOk()) {
            if (!outcome.accepted.isEmpty())
                shared->report(false, outcome.accepted.size(), outcome.failure);
            if (!backOff(outcome.failure))
                break;
            continue;
        }
        retry = options.retryFirst;
        shared->report(true, outcome.accepted.size(), Status::ok());
    }
    {
        std::lock_guard lock(shared->mutex);
        shared->finished = true;
    }
    shared->ended.notify_all();
}

Status startFromSettings(Sender& sender, const QString& recordPath, const QString& iniPath) {
    const Status started = sender.start(recordPath, serverSetting(iniPath));
    if (started.isOk())
        return started;
    qWarning("results: %s: %s", qUtf8Printable(iniPath), qUtf8Printable(started.toString()));
    const QString text =
        QCoreApplication::translate("Sender", "%1：%2。答題會先保存在這台電腦上，設定改好後再送到學校的"
                                              "伺服器。請老師或技術人員用 tamo-check 檢查這個套件。")
            .arg(QDir::toNativeSeparators(iniPath), settingProblem(started));
    // Said once the launcher's event loop runs, so the opening is not held up.
    QMetaObject::invokeMethod(
        QCoreApplication::instance(), [text] { Msg::ShowMessage(text, MsgIcon::Exclamation); }, Qt::QueuedConnection);
    return started;
}

} // namespace results
