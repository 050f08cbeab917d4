#pragma once
// A game-data text file as the launcher reads it, with the form it was written in, so that a rewrite keeps
// that form: an optional byte-order mark, an optional empty first line right after it (EF BB BF 0D 0A),
// CR LF line ends and whether the last line ends in CR LF. The launcher skips the first five bytes when
// they are EF BB BF 0D 0A, or the first three when they are the mark alone; so does this reader.
#include "services/status.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

namespace content {

struct TextForm {
    bool byteOrderMark = true;
    bool leadingCrLf = true;  // an empty first line after the mark
    bool trailingCrLf = true; // the last line ends in CR LF
    bool operator==(const TextForm&) const = default;
};

struct TextFile {
    bool exists = false;
    bool readable = false; // false when the file exists but could not be read
    bool validUtf8 = true;
    // What the launcher cannot read as UTF-8 text: a file in UTF-16 (it starts with that encoding's
    // byte-order mark, or its line ends are written in UTF-16), or the first line (counted from 1 as
    // linesOf() counts) whose bytes are not valid UTF-8; 0 when there is none or the file is in UTF-16.
    bool utf16 = false;
    int invalidLine = 0;
    // The first line (counted as invalidLine) that holds a NUL byte in a file that is valid UTF-8 otherwise:
    // no text has one, and the game's question file cannot carry it. 0 when there is none.
    int nulLine = 0;
    QByteArray original; // the bytes as read: a file whose new bytes equal these is not rewritten
    TextForm form;
    QString text;  // decoded after the skipped prefix
    QString error; // why it could not be read
};

// Reads path whole; never fails, the result says what was found.
TextFile readTextFile(const QString& path);

// The bytes of lines (joined with CR LF) in form.
QByteArray linesBytes(const QStringList& lines, const TextForm& form);
// The bytes of a whole text in form (no trailing CR LF is added unless form asks for it).
QByteArray textBytes(const QString& text, const TextForm& form);

// Writes bytes through a temporary file beside path and a rename, so a crash or a full disk leaves the old
// file whole; its folder is made when missing. The failure names the file (or the folder that could not be
// made), as AtomicFile::write says it.
Status writeAtomically(const QString& path, const QByteArray& bytes);

} // namespace content
