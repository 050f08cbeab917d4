#include "results/sender.h"

#include "record/answerfields.h"
#include "results/outbox.h"
#include "results/pgconnection.h"

#include <QSettings>
#include <QTimeZone>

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
    Status status;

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
    void report(bool connected, qint64 sent, const QString& error) {
        std::lock_guard lock(mutex);
        if (!error.isEmpty() && error != status.lastError)
            qWarning("results: %s", qUtf8Printable(error));
        status.connected = connected;
        status.sent += sent;
        status.lastError = error;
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

// The server refuses the data itself (a value out of range, a broken constraint): sending it again would
// never succeed.
bool refusesTheData(const QByteArray& sqlState) {
    return sqlState.startsWith("22") || sqlState.startsWith("23");
}

} // namespace

Sender::Sender() = default;

Sender::~Sender() {
    stop();
}

void Sender::start(const QString& recordPath, const QString& conninfo, const Options& options) {
    stop();
    if (conninfo.trimmed().isEmpty())
        return;
    m_shared = std::make_shared<Shared>();
    m_shared->recordPath = recordPath;
    m_shared->conninfo = conninfo;
    m_shared->options = options;
    m_thread = std::thread(&Sender::run, m_shared);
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

Sender::Status Sender::status() const {
    if (!m_shared)
        return {};
    std::lock_guard lock(m_shared->mutex);
    return m_shared->status;
}

void Sender::run(std::shared_ptr<Shared> shared) {
    const Options& options = shared->options;
    Outbox outbox;
    PgConnection server(shared->stopFd);
    milliseconds retry = options.retryFirst;
    // After a failure: wait, and wait longer each time the failure repeats.
    const auto backOff = [&](const QString& error) {
        shared->report(server.isOpen(), 0, error);
        const bool go = shared->sleep(retry, false);
        retry = std::min(retry * 2, options.retryLast);
        return go;
    };
    QList<OutgoingAnswer> batch;
    for (;;) {
        if (shared->stopping())
            break;
        if (!outbox.isOpen() && !outbox.open(shared->recordPath)) {
            // No record yet (no answer given) or one the launcher has set aside: wait for the next answer.
            shared->report(false, 0, outbox.error());
            if (!shared->sleep(options.idleCheck, true))
                break;
            continue;
        }
        if (!outbox.take(options.batch, &batch)) {
            const QString error = outbox.error();
            outbox.close();
            if (!backOff(error))
                break;
            continue;
        }
        if (batch.isEmpty()) {
            // Opened again by its path when there is more: a record the launcher has set aside and replaced
            // meanwhile is not read on through the old file.
            outbox.close();
            if (!shared->sleep(options.idleCheck, true))
                break;
            continue;
        }
        if (!server.isOpen() && !server.open(shared->conninfo, options.connectTimeout)) {
            if (!backOff(server.error()))
                break;
            continue;
        }
        // The batch copied; should that fail on the data (one the server has, one it refuses), the batch
        // in one statement that skips those the server has; should the server refuse that one's data, each
        // answer alone, and one it refuses by itself leaves the outbox (it stays in the pupil's record) so
        // it cannot hold up the rest.
        QList<qint64> ids;
        qint64 accepted = 0;
        bool sent = true;
        qsizetype tries = 1 + (batch.size() > 1 ? batch.size() : 0);
        if (server.copyIn(copyStatement(), copyRows(outbox, batch), options.statementTimeout)) {
            for (const OutgoingAnswer& out : std::as_const(batch))
                ids << out.id;
            accepted = batch.size();
            tries = 0;
        } else if (!server.isOpen() || !refusesTheData(server.sqlState())) {
            sent = false;
        }
        for (qsizetype attempt = 0; attempt < tries && sent; ++attempt) {
            const qsizetype first = attempt == 0 ? 0 : attempt - 1;
            const qsizetype count = attempt == 0 ? batch.size() : 1;
            if (server.exec(insertStatement(), insertParameters(outbox, batch, first, count),
                            options.statementTimeout)) {
                for (qsizetype i = first; i < first + count; ++i)
                    ids << batch[i].id;
                accepted += count;
                if (attempt == 0)
                    break;
            } else if (server.isOpen() && refusesTheData(server.sqlState())) {
                if (count == 1) {
                    shared->report(
                        true, 0, QStringLiteral("answer %1 refused: %2").arg(batch[first].answer.uid, server.error()));
                    ids << batch[first].id;
                }
            } else {
                sent = false;
            }
        }
        const QString sendError = server.error();
        // What the server has is cleared here. Should this fail, it goes once more, harmlessly.
        if (!ids.isEmpty() && !outbox.remove(ids)) {
            const QString error = outbox.error();
            outbox.close();
            if (!backOff(error))
                break;
            continue;
        }
        if (!sent) {
            if (accepted)
                shared->report(false, accepted, sendError);
            if (!backOff(sendError))
                break;
            continue;
        }
        retry = options.retryFirst;
        shared->report(true, accepted, QString());
    }
    {
        std::lock_guard lock(shared->mutex);
        shared->finished = true;
    }
    shared->ended.notify_all();
}

QString serverSetting(const QString& iniPath) {
    QSettings settings(iniPath, QSettings::IniFormat);
    // An unquoted value with a comma comes back as a list: a connection string is one text.
    return settings.value(QStringLiteral("Results/Server")).toStringList().join(QLatin1Char(',')).trimmed();
}

} // namespace results
