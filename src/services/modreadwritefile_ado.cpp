#include "services/modreadwritefile_ado.h"

#include "services/atomicfile.h"
#include "services/regularfile.h"

#include <QFile>
#include <QFileInfo>
#include <QStringDecoder>
#include <QStringEncoder>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

const QByteArray Utf8Bom("\xEF\xBB\xBF");
// The game data files start with a byte-order mark and an empty first line.
const QByteArray Utf8BomCrLf("\xEF\xBB\xBF\r\n");

bool isUtf8(const QString& charset) {
    const QStringDecoder probe(charset.toLatin1().constData());
    return probe.isValid() && qstrcmp(probe.name(), "UTF-8") == 0;
}

QString failedToOpen(const QString& path) {
    return QStringLiteral("Failed to open \"%1\"").arg(path);
}

QString failedToSave(const QString& path) {
    return QStringLiteral("Failed to save \"%1\"").arg(path);
}

QString unknownCharset(const QString& charset) {
    return QStringLiteral("Unknown character set \"%1\"").arg(charset);
}

// Ends the program on a request that can only come from a programming fault.
[[noreturn]] void endAtOnce(const QString& reason) {
    std::fprintf(stderr, "%s\n", qPrintable(reason));
    std::fflush(stderr);
    std::_Exit(1);
}

} // namespace

namespace modReadWriteFile_ADO {

bool ReadTextFile(QString& text, const QString& path, const QString& charset, QString& errorText) {
    // A folder, a FIFO or a device in the file's place fails here, without waiting on it.
    QByteArray bytes;
    if (!RegularFile::read(path, bytes)) {
        errorText = failedToOpen(path);
        return false;
    }

    const bool utf8 = isUtf8(charset);
    // For UTF-8 the mark is skipped here, so that the decoder keeps anything after it as text.
    QStringDecoder decoder(charset.toLatin1().constData(),
                           utf8 ? QStringConverter::Flag::ConvertInitialBom : QStringConverter::Flag::Default);
    if (!decoder.isValid()) {
        errorText = unknownCharset(charset);
        return false;
    }
    qsizetype start = 0;
    if (utf8) {
        if (bytes.startsWith(Utf8BomCrLf))
            start = Utf8BomCrLf.size();
        else if (bytes.startsWith(Utf8Bom))
            start = Utf8Bom.size();
    }
    text = decoder.decode(QByteArrayView(bytes).sliced(start));
    return true;
}

bool WriteTextFile(const QString& text, const QString& path, const QString& mode, const QString& charset,
                   QString& errorText) {
    const Status written = writeText(text, path, mode, charset);
    if (written.isOk())
        return true;
    errorText = written.is(Status::Code::Unsupported) ? unknownCharset(charset) : failedToSave(path);
    return false;
}

Status writeText(const QString& text, const QString& path, const QString& mode, const QString& charset) {
    QString oldText;
    if (mode == ModeAppend) {
        if (QFileInfo(path).isFile()) {
            QString ignored;
            ReadTextFile(oldText, path, charset, ignored);
        }
    } else if (mode != ModeReplace) {
        endAtOnce(QStringLiteral("Write File: Invalid Mode."));
    }

    QStringEncoder encoder(charset.toLatin1().constData());
    if (!encoder.isValid())
        return Status::error(Status::Code::Unsupported, path, unknownCharset(charset));
    QByteArray bytes;
    if (isUtf8(charset))
        bytes = Utf8Bom;
    bytes += encoder.encode(oldText);
    bytes += encoder.encode(text);

    // A read-only file is not replaced, even by a user whom the platform would let do it.
    const QFileInfo target(path);
    if (target.isFile() && !(target.permissions() & QFileDevice::WriteOwner))
        return Status::ioError(path, QString::fromLocal8Bit(std::strerror(EACCES)));
    // Written beside the target and renamed over it, so a failed write (a full disk) leaves the old file whole.
    return AtomicFile::write(path, bytes);
}

} // namespace modReadWriteFile_ADO
