#pragma once
// Whole text files in a named character set.
#include "services/status.h"

#include <QString>

namespace modReadWriteFile_ADO {
// The write modes of WriteTextFile: replace the file, or append to its old text.
inline const QString ModeReplace = QStringLiteral("W");
inline const QString ModeAppend = QStringLiteral("A");

// Reads the file at path whole into text. For "UTF-8" a leading EF BB BF CR LF (five bytes) or a
// lone EF BB BF is skipped. Returns false with errorText = "Failed to open \"path\"" when the file
// cannot be read; text is then left as it was. A character set the platform does not know gives
// false with errorText = "Unknown character set \"name\"" (for WriteTextFile too; nothing is written).
bool ReadTextFile(QString& text, const QString& path, const QString& charset, QString& errorText);

// Writes text to path: mode ModeReplace ("W") replaces the file, ModeAppend ("A") appends to its
// old text. "UTF-8" output starts with the byte-order mark EF BB BF. An unknown mode ends the program at once
// (errorText = "Write File: Invalid Mode."). Returns false with errorText = "Failed to save \"path\""
// when the file could not be written (missing folder, read-only file, full disk: the old file is then
// left as it was), true otherwise.
bool WriteTextFile(const QString& text, const QString& path, const QString& mode, const QString& charset,
                   QString& errorText);

// WriteTextFile with the failure said: Unsupported for an unknown character set, IoError for a read-only
// file, and AtomicFile's failures (NotAFile, NotFound, NoSpace, IoError), each naming path.
Status writeText(const QString& text, const QString& path, const QString& mode, const QString& charset);
} // namespace modReadWriteFile_ADO
