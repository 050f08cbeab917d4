#pragma once
// The teacher's report as a CSV file for spreadsheets: UTF-8 with a byte-order mark (so that
// spreadsheet programs take the Chinese as UTF-8), lines ended by CR LF, fields quoted where they hold a
// comma, a quote or a line break, and text that a spreadsheet would take for a formula (=, +, -, @, also
// after leading white space) led by an apostrophe. A header row, then one row per pupil and game: every
// game, or the report's one game; its last two columns are the pupil's answers dated after the report was
// made (counted in no other column) and the account the record states when it differs from the one shown.
// Numbers use a full stop for the decimal point.
#include "record/classreport.h"

#include <QByteArray>

namespace report {

QByteArray csvReport(const record::ClassReport& report);

} // namespace report
