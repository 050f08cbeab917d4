#pragma once
// Sender: takes the answers waiting in a pupil's record (its outbox) to the school's results server, on a
// thread of its own, so the launcher's GUI thread never touches the network.
//
// What it guarantees:
// - Nothing lost: an outbox row is cleared only after the server has committed its answer.
// - Nothing twice: each answer carries its uid, unique on the server. A batch is copied in (COPY, all its
//   answers or none); when the server already has one of them (reply lost, crash between commit and
//   clearing, two computers with the same record) the copy fails and the batch goes again with
//   "ON CONFLICT DO NOTHING", so a resend changes nothing.
// - The pupil never waits: connects and statements have short deadlines; a server that is down, refuses
//   the password or hangs is dropped and tried again later (2 s, then twice as long each time up to a
//   minute); nudge() and stop() return at once, stop() within a frame whatever the thread is doing (a
//   thread still in a call then finishes it on its own and ends with the process).
// - A full outbox (a week offline) goes in batches of a few hundred answers, one statement (one round trip,
//   one transaction) each.
// - Nothing refused is lost: an answer the server refuses for its data (SQLSTATE class 22 or 23, such as
//   a constraint the school added) goes to the record's refused answers (outbox.h) with the server's
//   words, so it holds up nothing, and is offered again when the server may have changed: when the sender
//   starts (each start of the launcher) and then every Options::refusedRetry, never more often.
// - A setting libpq cannot use (serversetting.h) starts nothing: the answers wait in the outbox.
//
// Each answer is tagged with the pupil's account and name (the record's meta), the computer's name, the
// package identity, its uid and its own time (the lab computer's clock, right or wrong); the server adds
// its receive time. The launcher makes one Sender for the pupil's record when tamo.ini's
// [Results] Server= is set (startFromSettings), nudges it after each recorded answer and stops it at exit.
//
// The same thread brings the pupil's answers from other computers into the record (the record follows
// the pupil from seat to seat; recordfetch.h), the homework of the pupil's class (assignment.h) and the
// lessons their teacher moved them to (placement.h):
// first thing after the start, then every few minutes.
//
// Use from one thread (the GUI thread); the sending thread shares nothing else with it.
#include "results/pgconnection.h"
#include "results/serversetting.h"
#include "services/status.h"

#include <QString>

#include <chrono>
#include <memory>
#include <thread>

namespace results {

class Sender {
public:
    struct Options {
        std::chrono::milliseconds connectTimeout{3000};
        std::chrono::milliseconds statementTimeout{10000};
        std::chrono::milliseconds retryFirst{2000}; // after a failure; doubles up to retryLast
        std::chrono::milliseconds retryLast{60000};
        std::chrono::milliseconds idleCheck{30000};      // looks at the outbox this often even without a nudge
        std::chrono::milliseconds refusedRetry{3600000}; // refused answers are offered again this often
        int batch = 500;                                 // answers per statement
        // The pupil's answers from other computers are fetched into the record at start and this often
        // (0: never). See recordfetch.h.
        std::chrono::milliseconds fetchEvery{std::chrono::minutes(3)};
    };

    // What the thread last saw (for tests and a log).
    struct Progress {
        bool connected = false;
        qint64 sent = 0;    // answers the server has confirmed (new or already there) since start
        qint64 refused = 0; // refusals of an answer since start (one answer refused twice counts twice)
        qint64 offered = 0; // refused answers offered again since start
        qint64 fetched = 0; // answers from other computers added to the record since start
        int fetches = 0;    // fetches that went through since start
        // The server asked for the pupil's password and none was found, or refused the one found (the
        // launcher then asks the pupil; pgpass.h). Reset by a connection that goes through.
        PgConnection::Password password = PgConnection::Password::Fine;
        Status lastError; // the last failure, OK after a success
    };

    Sender();
    ~Sender(); // stop()
    Sender(const Sender&) = delete;
    Sender& operator=(const Sender&) = delete;

    // Starts sending the outbox of the record at recordPath to the server of conninfo (a libpq connection
    // string). An empty conninfo starts nothing (local only); one checkServerSetting() refuses starts
    // nothing and is returned. A running sender is stopped first.
    Status start(const QString& recordPath, const QString& conninfo, const Options& options);
    Status start(const QString& recordPath, const QString& conninfo) { return start(recordPath, conninfo, Options()); }
    bool isRunning() const { return m_shared != nullptr; }
    // An answer was recorded: look at the outbox now rather than at the next check.
    void nudge();
    // Ends the thread: returns within a frame.
    void stop();

    Progress progress() const;

private:
    struct Shared;
    static void run(std::shared_ptr<Shared> shared);

    std::shared_ptr<Shared> m_shared;
    std::thread m_thread;
};

// The launcher's start of sender: the server of the package's tamo.ini at iniPath, for the record at
// recordPath. A setting that cannot be used is said once, through the message seam (Msg::ShowMessage, when
// the event loop runs), naming the file; the answers then wait in the record. Returns what start() did.
Status startFromSettings(Sender& sender, const QString& recordPath, const QString& iniPath);

} // namespace results
