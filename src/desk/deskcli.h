#pragma once
// tamo-teacher's exports without a window, for a technician's scripts:
//   tamo-teacher --server CONNINFO [--class NAME]... --pdf FILE --xlsx FILE --csv FILE
//   tamo-teacher --records FOLDER [--class-list FILE] [--class NAME]... --pdf FILE --xlsx FILE --csv FILE
// and --certificates FILE: a certificate page for each pupil of those classes above the first level.
// with --from DATE and --to DATE (YYYY-MM-DD, inclusive) for the days. Without --class, every class the
// login teaches (or of the folder). Exit codes as tamo-report: 2 for a wrong call, 1 when something could
// not be read or written, 0 otherwise; each problem one line on the standard error. --help prints every
// option and ends with 0.
#include <QString>
#include <QStringList>

namespace desk {

// What tamo-teacher's command line asks, read before any application object exists, so that help and a
// wrong call are answered without a display.
struct DeskCall {
    enum Kind { Window, Export, Answered };
    Kind kind = Window;
    int exitCode = 0;                     // Answered: help printed (0) or a wrong call said (2)
    QString conninfo, records, classList; // Window: --server, --records, --class-list
};
DeskCall readCall(const QStringList& arguments);

// Whether the call asks for an export (then no window is opened).
bool isExportCall(const QStringList& arguments);
int runExport(const QStringList& arguments);

// The package folder the desk belongs to: the one of tamo.ini beside the program, or ../lib/tamo/ of it
// ("" when none).
QString packageFolder();
// The server of the package's tamo.ini ("" when none).
QString packageServer();

} // namespace desk
