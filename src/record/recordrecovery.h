#pragma once
// Taking a damaged learning record's answers into a fresh one, the way of SQLite's ".recover" where this
// SQLite has no recovery extension: each table read in key order, and where a page cannot be read, the
// read starts again past it (the keys tried further and further on), so one damaged page costs only the
// rows on it. The damaged file is opened read-only and never changed.
//
// Answers go in with their uid (one already there is not doubled), in the outbox when they were in the
// damaged file's outbox (all of them when its outbox cannot be read whole: a resend is harmless), the
// pupil's settings from meta where the fresh record has none, and every schedule replayed from the
// answers in time order (schedules are derived from answers).
#include <QString>

struct sqlite3;

namespace record {

// Recovers from the damaged file at path into the open record into, in one transaction. The number of
// answers taken over, or -1 when the file cannot be read as a record at all (nothing was taken).
qint64 recoverInto(sqlite3* into, const QString& path);

} // namespace record
