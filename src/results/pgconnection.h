#pragma once
// PgConnection: one connection to the school's results server through libpq, used directly rather than
// through Qt's QPSQL driver because every step here must be bounded in time and abandonable: the connect
// is libpq's non-blocking one (PQconnectStart/PQconnectPoll) and each statement is sent and read with
// poll() against a deadline, so a server that is down, unreachable or hanging costs at most the timeout and
// is then dropped, never waited for. poll() also watches a wake-up descriptor, so the owner (the sender
// leaving at exit) interrupts any wait at once. QSqlDatabase has neither per-call deadlines nor a way to
// interrupt a blocking call, and a connection may only be used on the thread that made it; QPSQL is also
// a separate Debian package (libqt6sql6-psql) that the launcher would need only for this.
//
// Failures are a Status: Unavailable when the server cannot be reached, answers too late or the connection
// is lost (trying again later may work), Refused when the server refuses a statement (sqlState() says why),
// Cancelled when woken. Its context is "results server", its detail libpq's or the server's words.
//
// Not thread-safe: one thread uses an object. Statements take text parameters.
#include "services/status.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

#include <chrono>
#include <memory>

struct pg_conn;
struct pg_result;

namespace results {

// One result of a statement: rows of text values (a SQL NULL is a null QByteArray).
struct PgRows {
    QList<QList<QByteArray>> rows;
    qint64 affected = 0; // rows inserted, updated or deleted
};

class PgConnection {
public:
    using Clock = std::chrono::steady_clock;

    // wakeFd: a descriptor that becomes readable when the owner wants every wait to end (-1: none).
    explicit PgConnection(int wakeFd = -1);
    ~PgConnection();
    PgConnection(const PgConnection&) = delete;
    PgConnection& operator=(const PgConnection&) = delete;

    // Connects with conninfo (a libpq connection string), giving up after timeout or when woken. Any
    // earlier connection is closed first.
    Status open(const QString& conninfo, std::chrono::milliseconds timeout);
    bool isOpen() const;
    // Drops the connection without waiting for the server.
    void close();

    // Runs sql with text parameters (null QByteArray: NULL) and gives its last result's rows (a COPY to or
    // from the client fails, and one out drops the connection: copyIn() copies rows in). On a timeout
    // or wake-up the connection is dropped (the server may still finish the statement on its own). On a
    // failure sqlState() is set; a lost connection is then closed.
    Status exec(const QByteArray& sql, const QList<QByteArray>& parameters, std::chrono::milliseconds timeout,
                PgRows* rows = nullptr);
    // Runs sql, a "COPY ... FROM STDIN" in text format, with data as its rows, in one round trip and one
    // transaction (the server takes all the rows or none). Deadline, wake-up and failures as exec();
    // *rows: the rows the server took.
    Status copyIn(const QByteArray& sql, const QByteArray& data, std::chrono::milliseconds timeout,
                  qint64* rows = nullptr);

    // Waits until the server sends a notification of a channel this connection LISTENs to, at most
    // timeout; *channels gets the channel of every notification waiting then (several that came together
    // are taken at once). OK with none when the time ran out; Cancelled when woken; Unavailable when the
    // connection is lost (it is then closed).
    Status waitForNotifications(std::chrono::milliseconds timeout, QList<QByteArray>* channels);

    // The password's SCRAM-SHA-256 hash, as the server keeps it (asked for by name: libpq would otherwise
    // ask the server for its setting with a blocking query), made here so that the password itself never
    // reaches the server or its logs. Fails when not open.
    Status encryptPassword(const QByteArray& password, const QByteArray& role, QByteArray* hash);

    // Whether the last open() failed for want of a password (the server asked for one and neither the
    // connection string nor the password file gave it), or because the one given was refused.
    enum class Password { Fine, Needed, Refused };
    Password password() const { return m_password; }

    // The server's SQLSTATE of the last failure ("" when none came from the server, e.g. a lost connection).
    QByteArray sqlState() const { return m_sqlState; }
    // The server's primary message of the last failure, without its detail (which may quote the row).
    QString serverMessage() const { return m_serverMessage; }

private:
    enum class Wait { Ready, TimedOut, Woken, Failed };
    Wait waitFor(bool forWrite, Clock::time_point deadline);
    // After a statement was queued: sends it (and data, for a COPY) and reads its results.
    Status finish(const QByteArray* copyData, Clock::time_point deadline, std::chrono::milliseconds timeout,
                  PgRows* rows);
    // Sends whatever libpq holds, reading what the server says meanwhile; a failure closes the connection.
    Status flush(Clock::time_point deadline, std::chrono::milliseconds timeout);
    Status abandon(Wait wait, std::chrono::milliseconds timeout);
    Status lost();
    Status fail(Status::Code code, const QString& detail, const QByteArray& state = {}, const QString& message = {});

    int m_wakeFd;
    pg_conn* m_conn = nullptr;
    QByteArray m_sqlState;
    QString m_serverMessage;
    Password m_password = Password::Fine;
};

} // namespace results
