#include "content/textfile.h"

#include "services/atomicfile.h"
#include "services/regularfile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringDecoder>

#include <cerrno>

namespace content {
namespace {
const QByteArray kBom("\xEF\xBB\xBF");
const QByteArray kCrLf("\r\n");

// The number of the first non-empty line (lines end at LF, a CR before it is part of the line end) for
// which faulty(line) holds, counted from 1 as linesOf() counts; 0 when there is none.
template <typename Fault> int firstLineWith(QByteArrayView bytes, Fault faulty) {
    int number = 0;
    qsizetype start = 0;
    while (start < bytes.size()) {
        qsizetype end = bytes.indexOf('\n', start);
        if (end < 0)
            end = bytes.size();
        QByteArrayView line = bytes.sliced(start, end - start);
        if (line.endsWith('\r') && end < bytes.size())
            line.chop(1);
        if (!line.isEmpty()) {
            ++number;
            if (faulty(line))
                return number;
        }
        start = end + 1;
    }
    return 0;
}

bool invalidUtf8(QByteArrayView line) {
    QStringDecoder decoder(QStringDecoder::Utf8, QStringConverter::Flag::Stateless);
    const QString decoded = decoder.decode(line); // the decoding runs when its result is taken
    return decoder.hasError();
}

// Whether bytes hold pattern at an even offset: a UTF-16 code unit of the file, not two bytes that only
// happen to sit side by side.
bool holdsAligned(QByteArrayView bytes, QByteArrayView pattern) {
    for (qsizetype at = bytes.indexOf(pattern); at >= 0; at = bytes.indexOf(pattern, at + 1))
        if (at % 2 == 0)
            return true;
    return false;
}

// UTF-16 shows by its byte-order mark, or without one by a line end written in it (CR LF as 0D 00 0A 00
// or 00 0D 00 0A, a lone LF beside a NUL) in a file where NUL bytes are common, as they are in UTF-16
// text. A few NUL bytes in a UTF-8 file are no UTF-16.
bool looksUtf16(QByteArrayView bytes) {
    if (bytes.startsWith("\xFF\xFE") || bytes.startsWith("\xFE\xFF"))
        return true;
    if (holdsAligned(bytes, QByteArrayView("\r\0\n\0", 4)) || holdsAligned(bytes, QByteArrayView("\0\r\0\n", 4)))
        return true;
    const qsizetype nuls = bytes.count('\0');
    return nuls * 4 >= bytes.size() &&
           (holdsAligned(bytes, QByteArrayView("\n\0", 2)) || holdsAligned(bytes, QByteArrayView("\0\n", 2)));
}
} // namespace

TextFile readTextFile(const QString& path) {
    TextFile file;
    const QFileInfo info(path);
    file.exists = info.exists();
    if (!file.exists)
        return file;
    // A folder, a FIFO or a device in the file's place is refused before it is opened.
    if (const Status read = RegularFile::read(path, file.original); !read) {
        file.error = read.detail();
        return file;
    }
    file.readable = true;
    const QByteArray& bytes = file.original;
    qsizetype start = 0;
    file.form.byteOrderMark = bytes.startsWith(kBom);
    file.form.leadingCrLf = file.form.byteOrderMark && bytes.mid(3, 2) == kCrLf;
    if (file.form.byteOrderMark)
        start = file.form.leadingCrLf ? 5 : 3;
    file.form.trailingCrLf = bytes.size() > start && bytes.endsWith(kCrLf);
    QStringDecoder decoder(QStringDecoder::Utf8, QStringConverter::Flag::Stateless);
    file.text = decoder.decode(QByteArrayView(bytes).sliced(start));
    file.validUtf8 = !decoder.hasError();
    if (looksUtf16(bytes)) {
        file.utf16 = true;
        file.validUtf8 = false;
    } else if (!file.validUtf8) {
        file.invalidLine = firstLineWith(QByteArrayView(bytes).sliced(start), invalidUtf8);
    } else if (bytes.contains('\0')) {
        file.nulLine =
            firstLineWith(QByteArrayView(bytes).sliced(start), [](QByteArrayView line) { return line.contains('\0'); });
    }
    return file;
}

static QByteArray prefix(const TextForm& form) {
    if (!form.byteOrderMark)
        return QByteArray();
    return form.leadingCrLf ? kBom + kCrLf : kBom;
}

QByteArray linesBytes(const QStringList& lines, const TextForm& form) {
    QByteArray bytes = prefix(form);
    bytes += lines.join(QStringLiteral("\r\n")).toUtf8();
    if (form.trailingCrLf && !lines.isEmpty())
        bytes += kCrLf;
    return bytes;
}

QByteArray textBytes(const QString& text, const TextForm& form) {
    QByteArray bytes = prefix(form) + text.toUtf8();
    if (form.trailingCrLf && !text.endsWith(QStringLiteral("\r\n")))
        bytes += kCrLf;
    return bytes;
}

Status writeAtomically(const QString& path, const QByteArray& bytes) {
    const QString folder = QFileInfo(path).absolutePath();
    if (!QDir().mkpath(folder))
        return Status::fromErrno(errno, folder);
    return AtomicFile::write(path, bytes);
}

} // namespace content
