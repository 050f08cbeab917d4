#include "results/pgconnection.h"

#include <libpq-fe.h>
#include <poll.h>

namespace results {

using std::chrono::duration_cast;
using std::chrono::milliseconds;

PgConnection::PgConnection(int wakeFd) : m_wakeFd(wakeFd) {}

PgConnection::~PgConnection() {
    close();
}

bool PgConnection::isOpen() const {
    return m_conn && PQstatus(m_conn) == CONNECTION_OK;
}

void PgConnection::close() {
    if (m_conn) {
        // The connection is non-blocking by then (or not yet connected), so the farewell message is sent
        // only when the socket takes it at once: a hanging server does not hold this up.
        PQfinish(m_conn);
        m_conn = nullptr;
    }
}

Status PgConnection::fail(Status::Code code, const QString& detail, const QByteArray& state, const QString& message) {
    m_sqlState = state;
    m_serverMessage = message;
    return Status::error(code, QStringLiteral("results server"), detail.trimmed());
}

PgConnection::Wait PgConnection::waitFor(bool forWrite, Clock::time_point deadline) {
    for (;;) {
        const auto left = duration_cast<milliseconds>(deadline - Clock::now()).count();
        if (left <= 0)
            return Wait::TimedOut;
        pollfd fds[2] = {{PQsocket(m_conn), short(forWrite ? POLLOUT | POLLIN : POLLIN), 0}, {m_wakeFd, POLLIN, 0}};
        const int n = ::poll(fds, m_wakeFd >= 0 ? 2 : 1, int(left));
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return Wait::Failed;
        }
        if (m_wakeFd >= 0 && (fds[1].revents & POLLIN))
            return Wait::Woken;
        if (n > 0)
            return Wait::Ready;
    }
}

Status PgConnection::open(const QString& conninfo, milliseconds timeout) {
    close();
    m_password = Password::Fine;
    const auto deadline = Clock::now() + timeout;
    const QByteArray info = conninfo.toUtf8();
    // The school's string comes last, so whatever it says wins; the name only tells the server's
    // administrator who is connected.
    const char* keywords[] = {"fallback_application_name", "dbname", nullptr};
    const char* values[] = {"tamo", info.constData(), nullptr};
    m_conn = PQconnectStartParams(keywords, values, 1);
    if (!m_conn)
        return fail(Status::Code::Unavailable, QStringLiteral("out of memory"));
    if (PQstatus(m_conn) == CONNECTION_BAD) {
        const Status failed = fail(Status::Code::Unavailable, QString::fromUtf8(PQerrorMessage(m_conn)));
        close();
        return failed;
    }
    PostgresPollingStatusType status = PGRES_POLLING_WRITING;
    for (;;) {
        if (status == PGRES_POLLING_OK)
            break;
        if (status == PGRES_POLLING_FAILED) {
            m_password = PQconnectionNeedsPassword(m_conn) ? Password::Needed
                         : PQconnectionUsedPassword(m_conn) && QByteArray(PQerrorMessage(m_conn)).contains("password")
                             ? Password::Refused
                             : Password::Fine;
            const Status failed = fail(Status::Code::Unavailable, QString::fromUtf8(PQerrorMessage(m_conn)));
            close();
            return failed;
        }
        const Wait wait = waitFor(status == PGRES_POLLING_WRITING, deadline);
        if (wait != Wait::Ready)
            return abandon(wait, timeout);
        status = PQconnectPoll(m_conn);
    }
    if (PQsetnonblocking(m_conn, 1) != 0) {
        const Status failed = fail(Status::Code::Unavailable, QString::fromUtf8(PQerrorMessage(m_conn)));
        close();
        return failed;
    }
    m_sqlState.clear();
    m_serverMessage.clear();
    return Status::ok();
}

Status PgConnection::encryptPassword(const QByteArray& password, const QByteArray& role, QByteArray* hash) {
    if (!m_conn)
        return fail(Status::Code::Unavailable, QStringLiteral("not connected"));
    char* made = PQencryptPasswordConn(m_conn, password.constData(), role.constData(), "scram-sha-256");
    if (!made)
        return fail(Status::Code::Unavailable, QString::fromUtf8(PQerrorMessage(m_conn)));
    *hash = QByteArray(made);
    PQfreemem(made);
    return Status::ok();
}

Status PgConnection::waitForNotifications(milliseconds timeout, QList<QByteArray>* channels) {
    channels->clear();
    if (!isOpen())
        return fail(Status::Code::Unavailable, QStringLiteral("not connected"));
    const auto deadline = Clock::now() + timeout;
    const auto take = [&] {
        while (PGnotify* note = PQnotifies(m_conn)) {
            channels->append(QByteArray(note->relname));
            PQfreemem(note);
        }
    };
    for (;;) {
        if (!PQconsumeInput(m_conn))
            return lost();
        take();
        if (!channels->isEmpty())
            return Status::ok();
        const Wait wait = waitFor(false, deadline);
        if (wait == Wait::TimedOut)
            return Status::ok();
        if (wait == Wait::Woken)
            return fail(Status::Code::Cancelled, QStringLiteral("woken"));
        if (wait == Wait::Failed)
            return lost();
    }
}

Status PgConnection::lost() {
    const Status failed = fail(Status::Code::Unavailable, QString::fromUtf8(PQerrorMessage(m_conn)));
    close();
    return failed;
}

Status PgConnection::abandon(Wait wait, milliseconds timeout) {
    close();
    if (wait == Wait::Woken)
        return fail(Status::Code::Cancelled, QStringLiteral("woken"));
    return fail(Status::Code::Unavailable,
                wait == Wait::TimedOut ? QStringLiteral("no answer from the server within %1 ms").arg(timeout.count())
                                       : QStringLiteral("poll failed"));
}

Status PgConnection::flush(Clock::time_point deadline, milliseconds timeout) {
    // libpq's rule for non-blocking sends: read whatever the server says while waiting to write.
    for (;;) {
        const int flushed = PQflush(m_conn);
        if (flushed == 0)
            return Status::ok();
        if (flushed < 0)
            return lost();
        const Wait wait = waitFor(true, deadline);
        if (wait != Wait::Ready)
            return abandon(wait, timeout);
        if (!PQconsumeInput(m_conn))
            return lost();
    }
}

Status PgConnection::exec(const QByteArray& sql, const QList<QByteArray>& parameters, milliseconds timeout,
                          PgRows* rows) {
    if (!isOpen())
        return fail(Status::Code::Unavailable, QStringLiteral("not connected"));
    const auto deadline = Clock::now() + timeout;
    std::vector<const char*> values;
    values.reserve(parameters.size());
    for (const QByteArray& parameter : parameters)
        values.push_back(parameter.isNull() ? nullptr : parameter.constData());
    if (!PQsendQueryParams(m_conn, sql.constData(), int(values.size()), nullptr, values.data(), nullptr, nullptr, 0))
        return lost();
    return finish(nullptr, deadline, timeout, rows);
}

Status PgConnection::copyIn(const QByteArray& sql, const QByteArray& data, milliseconds timeout, qint64* rows) {
    if (!isOpen())
        return fail(Status::Code::Unavailable, QStringLiteral("not connected"));
    const auto deadline = Clock::now() + timeout;
    if (!PQsendQueryParams(m_conn, sql.constData(), 0, nullptr, nullptr, nullptr, nullptr, 0))
        return lost();
    PgRows out;
    TAMO_RETURN_IF_ERROR(finish(&data, deadline, timeout, &out));
    if (rows)
        *rows = out.affected;
    return Status::ok();
}

Status PgConnection::finish(const QByteArray* copyData, Clock::time_point deadline, milliseconds timeout,
                            PgRows* rows) {
    TAMO_RETURN_IF_ERROR(flush(deadline, timeout));
    bool ok = true;
    QString error;
    QString primary;
    QByteArray state;
    PgRows out;
    for (;;) {
        while (PQisBusy(m_conn)) {
            const Wait wait = waitFor(false, deadline);
            if (wait != Wait::Ready)
                return abandon(wait, timeout);
            if (!PQconsumeInput(m_conn))
                return lost();
        }
        PGresult* result = PQgetResult(m_conn);
        if (!result)
            break;
        const ExecStatusType status = PQresultStatus(result);
        if (status == PGRES_COPY_IN) {
            PQclear(result);
            // The rows, then their end; a statement that wants rows it was not given ends at once, refused.
            const char* refusal = copyData ? nullptr : "no rows to copy";
            const QByteArray none;
            const QByteArray& data = copyData ? *copyData : none;
            int put = 1;
            while (!data.isEmpty() && (put = PQputCopyData(m_conn, data.constData(), int(data.size()))) == 0)
                TAMO_RETURN_IF_ERROR(flush(deadline, timeout));
            if (!data.isEmpty() && put < 0)
                return lost();
            while ((put = PQputCopyEnd(m_conn, refusal)) == 0)
                TAMO_RETURN_IF_ERROR(flush(deadline, timeout));
            if (put < 0)
                return lost();
            TAMO_RETURN_IF_ERROR(flush(deadline, timeout));
            continue;
        }
        if (status == PGRES_COPY_OUT || status == PGRES_COPY_BOTH) {
            // Rows sent out by a copy are not read here: the connection is dropped rather than left midway.
            PQclear(result);
            close();
            return fail(Status::Code::Unavailable,
                        QStringLiteral("the server sends rows by COPY, which this connection does not read"));
        }
        if (status == PGRES_TUPLES_OK || status == PGRES_COMMAND_OK) {
            out = {};
            out.affected = QByteArray(PQcmdTuples(result)).toLongLong();
            const int n = PQntuples(result);
            const int columns = PQnfields(result);
            out.rows.reserve(n);
            for (int row = 0; row < n; ++row) {
                QList<QByteArray> values;
                values.reserve(columns);
                for (int column = 0; column < columns; ++column)
                    values.append(PQgetisnull(result, row, column)
                                      ? QByteArray()
                                      : QByteArray(PQgetvalue(result, row, column), PQgetlength(result, row, column)));
                out.rows.append(std::move(values));
            }
        } else {
            ok = false;
            error = QString::fromUtf8(PQresultErrorMessage(result));
            state = PQresultErrorField(result, PG_DIAG_SQLSTATE);
            primary = QString::fromUtf8(PQresultErrorField(result, PG_DIAG_MESSAGE_PRIMARY));
        }
        PQclear(result);
    }
    if (PQstatus(m_conn) != CONNECTION_OK) {
        const Status failed = fail(Status::Code::Unavailable,
                                   error.isEmpty() ? QString::fromUtf8(PQerrorMessage(m_conn)) : error, state, primary);
        close();
        return failed;
    }
    if (!ok)
        return fail(Status::Code::Refused, error, state, primary);
    if (rows)
        *rows = std::move(out);
    m_sqlState.clear();
    m_serverMessage.clear();
    return Status::ok();
}

} // namespace results
