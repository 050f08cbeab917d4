#pragma once
// The teacher's class list, as tamo-report and the teacher's desk take it: plain UTF-8 text (with or
// without a byte-order mark), one account per line, optionally followed by the pupil's name after a space
// or tab; a line "[NAME]" starts the pupils of class NAME; "#" starts a comment. Pupils are numbered in
// the list's order within their class (1, 2, ...).
#include "services/status.h"

#include <QList>
#include <QString>

namespace report {

struct ListedPupil {
    QString account, name, className;
    int number = 0;
};

// Reads the list at path. Fails (its detail the one line a tool says, "<file>：<what is wrong>") for
// something that is not a regular file (a FIFO or a device would block), a file that cannot be read, or a
// list without pupils.
Status readClassList(const QString& path, QList<ListedPupil>* pupils);

} // namespace report
