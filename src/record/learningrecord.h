#pragma once
// LearningRecord: one connection to a pupil's record file (recordschema.h), for the thread that made it.
//
// open() makes the folder (mode 0700) and the file (mode 0600) when they are missing. A file that is not
// a record of this version is set aside before a fresh one starts: a damaged file or another program's
// database as "<file>.broken-<yyyyMMdd-hhmmss>", a record of a newer Tamo as "<file>.newer-<yyyyMMdd-hhmmss>"
// (with its -wal and -shm files), so nothing a pupil played is lost and a later Tamo can still read it.
// From a damaged record, every answer SQLite can still read (table by table, skipping unreadable pages)
// goes into the fresh one, its queue for the server with it, and the schedules are replayed from them.
// Only a file whose content is damaged is ever set aside: when the disk fails (full, over quota,
// read-only, I/O) or another program locks the file, open() fails and leaves the file as it is.
//
// The file is in WAL mode with synchronous=NORMAL, and each answer is one transaction: a killed process
// loses at most the answer it was writing, and a commit waits for no disk flush. On a network file
// system the file keeps a rollback journal instead, each commit flushed (recordstorage.h). close() checkpoints the
// write-ahead log into the file itself, so that the file alone (copied, say) holds every answer.
//
// add() writes an answer, its outbox row (for the results server) and the entry's new schedule, all or
// nothing. meta "account", "name" (the pupil's full name from the system, when it knows one) and
// "created" are filled on open.
#include "record/answer.h"
#include "record/pathchoice.h"
#include "record/reviewchoice.h"
#include "record/schedule.h"
#include "services/status.h"

#include <QDateTime>
#include <QHash>
#include <QString>
#include <memory>

namespace record {

class LearningRecord {
public:
    LearningRecord();
    ~LearningRecord();
    LearningRecord(const LearningRecord&) = delete;
    LearningRecord& operator=(const LearningRecord&) = delete;

    struct OpenResult {
        Status status;         // OK: the record is open; else why it cannot be used now (the file left as it is)
        QString setAside;      // where an unusable file went (empty: none was set aside)
        bool newer = false;    // the file set aside was a record of a newer Tamo
        Status reason;         // why the file was set aside
        qint64 recovered = -1; // answers taken over from the damaged file set aside (-1: none was read)
    };
    // Opens the record at path, as above; now stamps "created" of a fresh one.
    OpenResult open(const QString& path, const QDateTime& now = QDateTime::currentDateTime());
    bool isOpen() const;
    QString path() const;
    // How long a write waits for a lock another connection holds before it fails as Busy.
    void setBusyTimeout(int ms);

    // Records an answer (answer.answeredAt gives its day and the schedule's clock). On failure the record
    // is as it was; the status says why (Busy, NoSpace, IoError: the answer may be written later).
    Status add(const Answer& answer);

    // Commits nothing new: moves the write-ahead log into the file (truncating the log) and closes the
    // connection. Safe to call when closed.
    Status close();

    // Every schedule of the package's game, by entry.
    QHash<QString, Schedule> schedules(const QString& package, int game);
    // How many answers each entry of the package's game has.
    QHash<QString, qint64> answerCounts(const QString& package, int game);
    // The latest answers (at most perEntry each, newest first) of each of entries that has any.
    QHash<QString, QList<RecentAnswer>> recentAnswers(const QString& package, int game, const QStringList& entries,
                                                      int perEntry);

    // For a 重溫錯字 round of the package's game: the times of each entry's wrong answers, and the keys of the
    // package's answers of the code games (2 and 3).
    ReviewHistory reviewHistory(const QString& package, int game);
    // Whether that history has mistakes (ReviewHistory::hasMistakes), asked without reading it whole.
    bool hasReview(const QString& package, int game);

    // meta's value of key (empty when missing), and setting it (false on failure).
    QString meta(const QString& key);
    bool setMeta(const QString& key, const QString& value);

    // The pupil's account and full name as the system knows them.
    static QString systemAccount();
    static QString systemFullName();

private:
    struct Impl;
    std::unique_ptr<Impl> d;
};

} // namespace record
