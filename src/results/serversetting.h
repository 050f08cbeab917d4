#pragma once
// The school's results server as a package's tamo.ini names it ([Results] Server=, a libpq connection
// string), and whether that text can be used at all: libpq must be able to read it (PQconninfoParse: no
// unknown keyword, no unclosed quote, every keyword with "="), it is at most LongestSetting characters, and
// a port and sslmode are values libpq takes. A setting that passes may still name a server that is down or
// a wrong password; those only a connection finds.
#include "services/status.h"

#include <QString>

namespace results {

inline constexpr qsizetype LongestSetting = 4096;

// The server setting of the package whose tamo.ini is at iniPath: [Results] Server=, trimmed ("" when
// absent or empty: local only).
QString serverSetting(const QString& iniPath);

// OK for an empty setting (local only) and for one libpq can use; otherwise InvalidInput with the context
// "[Results] Server" and what is wrong in libpq's words (cut to a line).
Status checkServerSetting(const QString& conninfo);

// What is wrong with an unusable setting, in a sentence for the teacher or technician (Traditional Chinese).
QString settingProblem(const Status& status);

} // namespace results
