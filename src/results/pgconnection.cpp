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

bool PgConnection::fail(const QString& error, const QByteArray& state) {
    m_error = error.trimmed();
    m_sqlState = state;
    return false;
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

bool PgConnection::open(const QString& conninfo, milliseconds timeout) {
    close();
    const auto deadline = Clock::now() + timeout;
    const QByteArray info = conninfo.toUtf8();
    // The school's string comes last, so whatever it says wins; the name only tells the server's
    // administrator who is connected.
    const char* keywords[] = {"fallback_application_name", "dbname", nullptr};
    const char* values[] = {"tamo", info.constData(), nullptr};
    m_conn = PQconnectStartParams(keywords, values, 1);
    if (!m_conn)
        return fail(QStringLiteral("out of memory"));
    if (PQstatus(m_conn) == CONNECTION_BAD) {
        fail(QString::fromUtf8(PQerrorMessage(m_conn)));
        close();
        return false;
    }
    PostgresPollingStatusType status = PGRES_POLLING_WRITING;
    for (;;) {
        if (status == PGRES_POLLING_OK)
            break;
        if (status == PGRES_POLLING_FAILED) {
            fail(QString::fromUtf8(PQerrorMessage(m_conn)));
            close();
            return false;
        }
        const Wait wait = waitFor(status == PGRES_POLLING_WRITING, deadline);
        if (wait != Wait::Ready) {
            close();
            return fail(wait == Wait::Woken ? QStringLiteral("woken")
                        : wait == Wait::TimedOut
                            ? QStringLiteral("no answer from the server within %1 ms").arg(timeout.count())
                            : QStringLiteral("poll failed"));
        }
        status = PQconnectPoll(m_conn);
    }
    if (PQsetnonblocking(m_conn, 1) != 0) {
        fail(QString::fromUtf8(PQerrorMessage(m_conn)));
        close();
        return false;
    }
    m_error.clear();
    m_sqlState.clear();
    return true;
}

QByteArray PgConnection::encryptPassword(const QByteArray& password, const QByteArray& role) {
    if (!m_conn) {
        fail(QStringLiteral("not connected"));
        return {};
    }
    char* hash = PQencryptPasswordConn(m_conn, password.constData(), role.constData(), "scram-sha-256");
    if (!hash) {
        fail(QString::fromUtf8(PQerrorMessage(m_conn)));
        return {};
    }
    const QByteArray out(hash);
    PQfreemem(hash);
    return out;
}

bool PgConnection::lost() {
    fail(QString::fromUtf8(PQerrorMessage(m_conn)));
    close();
    return false;
}

bool PgConnection::abandon(Wait wait, milliseconds timeout) {
    close();
    return fail(wait == Wait::Woken      ? QStringLiteral("woken")
                : wait == Wait::TimedOut ? QStringLiteral("no answer from the server within %1 ms").arg(timeout.count())
                                         : QStringLiteral("poll failed"));
}

bool PgConnection::flush(Clock::time_point deadline, milliseconds timeout) {
    // libpq's rule for non-blocking sends: read whatever the server says while waiting to write.
    for (;;) {
        const int flushed = PQflush(m_conn);
        if (flushed == 0)
            return true;
        if (flushed < 0)
            return lost();
        const Wait wait = waitFor(true, deadline);
        if (wait != Wait::Ready)
            return abandon(wait, timeout);
        if (!PQconsumeInput(m_conn))
            return lost();
    }
}

bool PgConnection::exec(const QByteArray& sql, const QList<QByteArray>& parameters, milliseconds timeout,
                        PgRows* rows) {
    if (!isOpen())
        return fail(QStringLiteral("not connected"));
    const auto deadline = Clock::now() + timeout;
    std::vector<const char*> values;
    values.reserve(parameters.size());
    for (const QByteArray& parameter : parameters)
        values.push_back(parameter.isNull() ? nullptr : parameter.constData());
    if (!PQsendQueryParams(m_conn, sql.constData(), int(values.size()), nullptr, values.data(), nullptr, nullptr, 0))
        return lost();
    return finish(nullptr, deadline, timeout, rows);
}

bool PgConnection::copyIn(const QByteArray& sql, const QByteArray& data, milliseconds timeout, qint64* rows) {
    if (!isOpen())
        return fail(QStringLiteral("not connected"));
    const auto deadline = Clock::now() + timeout;
    if (!PQsendQueryParams(m_conn, sql.constData(), 0, nullptr, nullptr, nullptr, nullptr, 0))
        return lost();
    PgRows out;
    if (!finish(&data, deadline, timeout, &out))
        return false;
    if (rows)
        *rows = out.affected;
    return true;
}

bool PgConnection::finish(const QByteArray* copyData, Clock::time_point deadline, milliseconds timeout, PgRows* rows) {
    if (!flush(deadline, timeout))
        return false;
    bool ok = true;
    QString error;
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
                if (!flush(deadline, timeout))
                    return false;
            if (!data.isEmpty() && put < 0)
                return lost();
            while ((put = PQputCopyEnd(m_conn, refusal)) == 0)
                if (!flush(deadline, timeout))
                    return false;
            if (put < 0 || !flush(deadline, timeout))
                return put < 0 ? lost() : false;
            continue;
        }
        if (status == PGRES_COPY_OUT || status == PGRES_COPY_BOTH) {
            // Rows sent out by a copy are not read here: the connection is dropped rather than left midway.
            PQclear(result);
            close();
            return fail(QStringLiteral("the server sends rows by COPY, which this connection does not read"));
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
        }
        PQclear(result);
    }
    if (PQstatus(m_conn) != CONNECTION_OK) {
        fail(error.isEmpty() ? QString::fromUtf8(PQerrorMessage(m_conn)) : error, state);
        close();
        return false;
    }
    if (!ok)
        return fail(error, state);
    if (rows)
        *rows = std::move(out);
    m_error.clear();
    m_sqlState.clear();
    return true;
}

} // namespace results
