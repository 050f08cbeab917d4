#pragma once
// Where a teacher's report goes. The report replaces its files whole (AtomicFile), so it must never be
// pointed at what it reads: an output that is one of the inputs (a record, the class list; also through a
// link or a hard link), a second name of the other output, or anything but a regular file (a device such as
// /dev/null, a FIFO, a socket, a folder) is refused before anything is written. describe() is the report's
// one wording of its failures, naming the file and what is wrong.
#include "services/status.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

namespace report {

// OK when every output may be written: each is a regular file or absent (a link is followed), none is the
// same file as an input or as another output. Else the first refusal: NotAFile or NotFound (the output's
// kind in the detail), or InvalidInput with the output as context and the input or output it is the same file as in the
// detail.
Status checkOutputs(const QStringList& outputs, const QStringList& inputs);

// Writes bytes as the whole content of path (checked as above, without inputs); path is unchanged on failure.
Status writeOutput(const QString& path, const QByteArray& bytes);

// A failure of checkOutputs() or writeOutput() as the one line tamo-report says: "<file>：<what is wrong>".
QString describe(const Status& status);

} // namespace report
