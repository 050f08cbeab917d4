#pragma once
// tamo-teacher's exports without a window, for a technician's scripts:
//   tamo-teacher --server CONNINFO [--class NAME]... --pdf FILE --xlsx FILE --csv FILE
//   tamo-teacher --records FOLDER [--class-list FILE] [--class NAME]... --pdf FILE --xlsx FILE --csv FILE
// with --from DATE and --to DATE (YYYY-MM-DD, inclusive) for the days. Without --class, every class the
// login teaches (or of the folder). Exit codes as tamo-report: 2 for a wrong call, 1 when something could
// not be read or written, 0 otherwise; each problem one line on the standard error.
#include <QString>
#include <QStringList>

namespace desk {

// Whether the call asks for an export (then no window is opened).
bool isExportCall(const QStringList& arguments);
int runExport(const QStringList& arguments);

// The package folder the desk belongs to: the one of tamo.ini beside the program, or ../lib/tamo/ of it
// ("" when none).
QString packageFolder();
// The server of the package's tamo.ini ("" when none).
QString packageServer();

} // namespace desk
