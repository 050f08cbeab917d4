#pragma once
// The content library's failures in words: the one place where a Status from this library becomes the
// sentence a user reads (the editor and the tools show what describe() gives). The library reports
// failures as Status values (services/status.h) and never words them itself:
//
//   OutsideRoot         a save refused: the files (context) lie behind links out of the package
//   Unsupported         a save refused: the files (context, each with why) could not be read faithfully
//   Busy, no detail     a save refused: the files (context) were changed on disk since they were read
//   Refused, no detail  the place (context) in the package folder may not be written
//   Refused, detail     the school's content folder (context) may not be written: detail cannot be
//   anything else       a file operation failed: what Status::message() says of it
#include "services/status.h"

#include <QString>

namespace content {

QString describe(const Status& status);

} // namespace content
