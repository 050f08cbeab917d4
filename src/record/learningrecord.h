#pragma once
// LearningRecord: one connection to a pupil's record file (recordschema.h), for the thread that made it.
//
// open() makes the folder (mode 0700) and the file (mode 0600) when they are missing, and sets a file
// that is not a record of this version aside before starting a fresh one: a corrupt file or another
// program's database as "<file>.broken-<yyyyMMdd-hhmmss>", a record of a newer Tamo as
// "<file>.newer-<yyyyMMdd-hhmmss>" (with its -wal and -shm files), so nothing a pupil played is lost and a
// later Tamo can still read it. The file is in WAL mode with synchronous=NORMAL, and each answer is one
// transaction: a killed process loses at most the answer it was writing, and a commit waits for no
// disk flush.
//
// add() writes an answer, its outbox row (for the results server) and the entry's new schedule, all or
// nothing. meta "account", "name" (the pupil's full name from the system, when it knows one) and
// "created" are filled on open.
#include "record/answer.h"
#include "record/schedule.h"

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
        bool ok = false;
        QString setAside;   // where an unusable file went (empty: none was set aside)
        bool newer = false; // the file set aside was a record of a newer Tamo
        QString reason;     // why the file was set aside, or why the record cannot be opened
    };
    // Opens the record at path, as above; now stamps "created" of a fresh one.
    OpenResult open(const QString& path, const QDateTime& now = QDateTime::currentDateTime());
    bool isOpen() const;
    QString path() const;

    // Records an answer (answer.answeredAt gives its day and the schedule's clock). False with error
    // set when it could not be written; the record is then as it was.
    bool add(const Answer& answer, QString* error = nullptr);

    // Every schedule of the package's game, by entry.
    QHash<QString, Schedule> schedules(const QString& package, int game);
    // How many answers each entry of the package's game has.
    QHash<QString, qint64> answerCounts(const QString& package, int game);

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
