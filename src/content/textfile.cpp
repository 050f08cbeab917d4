#include "content/textfile.h"

#include "services/atomicfile.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringDecoder>

namespace content {
namespace {
const QByteArray kBom("\xEF\xBB\xBF");
const QByteArray kCrLf("\r\n");

QString tr(const char* text) {
    return QCoreApplication::translate("content::TextFile", text);
}
// The number of the first non-empty line (lines end at LF, a CR before it is part of the line end) whose
// bytes are not valid UTF-8, counted from 1 as linesOf() counts; 0 when every line is valid.
int firstInvalidLine(QByteArrayView bytes) {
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
            QStringDecoder decoder(QStringDecoder::Utf8, QStringConverter::Flag::Stateless);
            const QString decoded = decoder.decode(line); // the decoding runs when its result is taken
            if (decoder.hasError())
                return number;
        }
        start = end + 1;
    }
    return 0;
}
} // namespace

TextFile readTextFile(const QString& path) {
    TextFile file;
    const QFileInfo info(path);
    file.exists = info.exists();
    if (!file.exists)
        return file;
    QFile in(path);
    if (info.isDir() || !in.open(QIODevice::ReadOnly)) {
        file.error = info.isDir() ? tr("是資料夾，不是檔案") : in.errorString();
        return file;
    }
    file.original = in.readAll();
    if (in.error() != QFileDevice::NoError) {
        file.error = in.errorString();
        file.original.clear();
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
    // UTF-16 shows by its byte-order mark, or without one by the NUL byte beside every line end.
    if (bytes.startsWith("\xFF\xFE") || bytes.startsWith("\xFE\xFF") || bytes.contains(QByteArrayView("\n\0", 2)) ||
        bytes.contains(QByteArrayView("\0\n", 2))) {
        file.utf16 = true;
        file.validUtf8 = false;
    } else if (!file.validUtf8) {
        file.invalidLine = firstInvalidLine(QByteArrayView(bytes).sliced(start));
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

bool writeAtomically(const QString& path, const QByteArray& bytes, QString& error) {
    if (!QDir().mkpath(QFileInfo(path).absolutePath())) {
        error = tr("無法建立資料夾 %1").arg(QFileInfo(path).absolutePath());
        return false;
    }
    if (const Status written = AtomicFile::write(path, bytes); !written.isOk()) {
        error = tr("無法寫入 %1：%2。原來的檔案沒有改動。").arg(QDir::toNativeSeparators(path), written.detail());
        return false;
    }
    return true;
}

} // namespace content
