#pragma once
// The desk's reports as a spreadsheet (.xlsx, written with libxlsxwriter), which Excel and LibreOffice
// open as it is, without an import dialog: a sheet per class (its pupils' figures, numbers as numbers,
// dates as dates) and a sheet of each class's hardest entries. A text that a spreadsheet would take for a
// formula is written as text, never as a formula.
#include "desk/deskdata.h"

namespace desk {

// Writes the workbook at path (replaced whole, checked as the report's outputs are).
Status writeXlsx(const QString& path, const QList<ClassData>& classes);

} // namespace desk
