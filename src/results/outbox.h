#pragma once
// Outbox: the answers of a pupil's record file that are not on the school's results server yet (the
// record's outbox table, see record/recordschema.h), read and cleared through a connection of its own to
// the same SQLite file, so the sender's thread never shares the launcher's connection. The file is only
// opened when it is a record of the current version; nothing here creates or upgrades a record.
//
// Answers the server refuses for their data (a value out of range, a constraint the school added) leave
// the outbox for the record's refused table, with the server's SQLSTATE, its words and when, so they
// hold up nothing; offerRefusedAgain() puts them back in the outbox when the server may have changed, and
// they leave the refused table once the server takes them. They stay in the pupil's record throughout.
//
// Not thread-safe: one thread uses an object.
#include "record/answer.h"
#include "services/status.h"

#include <QDateTime>
#include <QList>
#include <QString>

struct sqlite3;

namespace results {

// An answer waiting to be sent, with who gave it.
struct OutgoingAnswer {
    qint64 id = 0; // the answer's row in the record (the outbox's key)
    record::Answer answer;
};

class Outbox {
public:
    Outbox() = default;
    ~Outbox();
    Outbox(const Outbox&) = delete;
    Outbox& operator=(const Outbox&) = delete;

    // Opens the record at path for reading and clearing its outbox. Fails when the file is missing
    // (NotFound), unreadable or not a current record.
    Status open(const QString& path);
    bool isOpen() const { return m_db != nullptr; }
    void close();

    // The pupil: meta "account" (else this process's login name) and "name" (else "").
    QString account() const { return m_account; }
    QString name() const { return m_name; }

    // The first at most limit waiting answers, oldest first. Fails when the file cannot be read (busy
    // longer than a second, gone, damaged).
    Status take(int limit, QList<OutgoingAnswer>* answers);
    // Clears the outbox rows of ids (the server has them), and their refusals, in one transaction.
    Status remove(const QList<qint64>& ids);
    // Moves the answer id from the outbox to the refused answers: the server's SQLSTATE and words, at.
    Status refuse(qint64 id, const QByteArray& sqlState, const QString& message, const QDateTime& at);
    // Puts every refused answer back in the outbox to be offered once more; *offered: how many.
    Status offerRefusedAgain(qint64* offered = nullptr);

private:
    Status fail(const QString& detail) const;
    Status exec(const char* sql) const;

    sqlite3* m_db = nullptr;
    QString m_path;
    QString m_account;
    QString m_name;
};

// Refused answers of one kind: the same SQLSTATE and words.
struct RefusedAnswers {
    QByteArray sqlState;
    QString message;
    qint64 answers = 0;
    QDateTime first, last; // the first and the latest refusal of any of them
};

// What a pupil's record holds for the school's server: answers waiting to be sent (refused ones not
// counted) and the refused ones, most answers first.
struct OutboxSummary {
    qint64 waiting = 0;
    QList<RefusedAnswers> refused;
    qint64 refusedAnswers() const;
};

// Reads the summary of the record at path without changing it (a record of an earlier version has no
// refused answers). NotFound when there is no such file; Corrupt when it is no learning record.
Status readOutboxSummary(const QString& path, OutboxSummary* summary);

} // namespace results
