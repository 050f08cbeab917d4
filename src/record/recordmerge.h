#pragma once
// Merging answers of the pupil made on other computers into the pupil's record here (the record that
// follows the pupil from seat to seat: the sender fetches them from the school's results server).
//
// mergeAnswers() adds the answers the record lacks (by uid: an answer already here, this computer's own
// sent ones included, is never added twice), with no outbox row (the server has them), and brings the
// schedule of every entry they touch up to date by playing that entry's answers again in the order they
// were given, so an answer from another seat counts as if it had been given here, whatever order the
// seats' answers arrive in. All in one transaction: the record takes all of them or none.
//
// Opens its own connection to the record at path (the caller's thread may be any); waits up to busyWait
// for another program holding the record.
#include "record/answer.h"
#include "services/status.h"

#include <QList>
#include <QString>

#include <chrono>

namespace record {

Status mergeAnswers(const QString& path, const QList<Answer>& answers, int* added,
                    std::chrono::milliseconds busyWait = std::chrono::seconds(5));

// meta's value of key in the record at path ("" when missing), and setting it, for marks such as how far
// the fetch has come; each in a connection of its own.
QString recordMeta(const QString& path, const QString& key);
Status setRecordMeta(const QString& path, const QString& key, const QString& value);

} // namespace record
