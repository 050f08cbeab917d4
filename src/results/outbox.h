#pragma once
// Outbox: the answers of a pupil's record file that are not on the school's results server yet (the
// record's outbox table, see record/recordschema.h), read and cleared through a connection of its own to
// the same SQLite file, so the sender's thread never shares the launcher's connection. The file is only
// opened when it is a record of the current version; nothing here creates or upgrades a record.
//
// Not thread-safe: one thread uses an object.
#include "record/answer.h"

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

    // Opens the record at path for reading and clearing its outbox. False with error() when the file is
    // missing, unreadable or not a current record.
    bool open(const QString& path);
    bool isOpen() const { return m_db != nullptr; }
    void close();

    // The pupil: meta "account" (else this process's login name) and "name" (else "").
    QString account() const { return m_account; }
    QString name() const { return m_name; }

    // The first at most limit waiting answers, oldest first. False with error() when the file cannot be
    // read (busy longer than a second, gone, damaged).
    bool take(int limit, QList<OutgoingAnswer>* answers);
    // Clears the outbox rows of ids (the server has them) in one transaction.
    bool remove(const QList<qint64>& ids);

    QString error() const { return m_error; }

private:
    bool fail(const QString& error);

    sqlite3* m_db = nullptr;
    QString m_account;
    QString m_name;
    QString m_error;
};

} // namespace results
