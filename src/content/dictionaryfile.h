#pragma once
// Building and reading back an encrypted code dictionary file: the meta table with the key check, and one
// table (Char or Phrase) of rows (TextKey, Text, Code) where Text and Code are sealed values and TextKey is
// the indexed blind index of the text. Rows keep the order they were given in (rowid order), which is the
// order LookupCode returns a text's codes in.
#include "services/status.h"

#include <QList>
#include <QPair>
#include <QString>

class DictionaryKeys;

namespace DictionaryFile {
using Entry = QPair<QString, QString>; // text, code

// The tables a dictionary may hold: "Char" and "Phrase".
bool isTableName(const QString& table);

// Reads "text<TAB>code" lines (UTF-8, a leading byte-order mark and CR LF line ends tolerated, empty lines
// skipped). The failure names the file and, in its detail, the first bad line (1-based); also when no line
// holds an entry.
Status readEntries(const QString& inputPath, QList<Entry>& entries);

// Writes entries into a new dictionary at outputPath (replacing one that is there), in one transaction.
// The file is built beside outputPath under a temporary name and renamed at the end, so a failure leaves
// nothing behind and an earlier file intact. The failure names the file.
Status build(const DictionaryKeys& keys, const QString& table, const QList<Entry>& entries, const QString& outputPath);

// Reads every row of table back in stored order, using the key of the settings file at iniPath. The failure
// names the dictionary (SqlError::toStatus for its connection's).
Status dump(const QString& iniPath, const QString& table, const QString& dbPath, QList<Entry>& entries);
} // namespace DictionaryFile
