#include "services/regularfile.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

#include <cerrno>
#include <cstring>

#ifndef Q_OS_WIN
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace {
QString tr(const char* text) {
    return QCoreApplication::translate("RegularFile", text);
}

QString native(const QString& path) {
    return QDir::toNativeSeparators(path);
}

#ifndef Q_OS_WIN
QString kindOfMode(mode_t mode) {
    if (S_ISDIR(mode))
        return tr("是資料夾，不是檔案");
    if (S_ISFIFO(mode))
        return tr("是具名管道（FIFO），不是一般的檔案");
    if (S_ISSOCK(mode))
        return tr("是通訊端（socket），不是一般的檔案");
    if (S_ISCHR(mode) || S_ISBLK(mode))
        return tr("是裝置，不是一般的檔案");
    if (!S_ISREG(mode))
        return tr("不是一般的檔案");
    return {};
}

Status failure(const QString& path, int error) {
    const QString detail = QString::fromLocal8Bit(std::strerror(error));
    if (error == ENOENT || error == ENOTDIR)
        return Status::notFound(native(path), detail);
    return Status::ioError(native(path), detail);
}
#endif
} // namespace

namespace RegularFile {

QString kindOf(const QString& path) {
#ifndef Q_OS_WIN
    struct stat st;
    if (path.isEmpty() || ::stat(QFile::encodeName(path).constData(), &st) != 0)
        return {};
    return kindOfMode(st.st_mode);
#else
    const QFileInfo info(path);
    if (!info.exists() || info.isFile())
        return {};
    return info.isDir() ? tr("是資料夾，不是檔案") : tr("不是一般的檔案");
#endif
}

Status open(const QString& path, QFile& file) {
    if (path.isEmpty())
        return Status::notFound(path);
#ifndef Q_OS_WIN
    const QByteArray name = QFile::encodeName(path);
    // The type is looked at before the open, so a device is never opened, and again on what was opened,
    // in case something else was put in the file's place meanwhile. O_NONBLOCK keeps a FIFO's open from
    // waiting for a writer.
    struct stat st;
    if (::stat(name.constData(), &st) != 0)
        return failure(path, errno);
    if (!S_ISREG(st.st_mode))
        return Status::notAFile(native(path), kindOfMode(st.st_mode));
    const int fd = ::open(name.constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return failure(path, errno);
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        const int error = errno;
        ::close(fd);
        return S_ISREG(st.st_mode) ? failure(path, error) : Status::notAFile(native(path), kindOfMode(st.st_mode));
    }
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    if (!file.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        ::close(fd);
        return Status::ioError(native(path), file.errorString());
    }
    return Status::ok();
#else
    const QFileInfo info(path);
    if (!info.exists())
        return Status::notFound(native(path));
    if (!info.isFile())
        return Status::notAFile(native(path), kindOf(path));
    file.setFileName(path);
    if (!file.open(QIODevice::ReadOnly))
        return Status::ioError(native(path), file.errorString());
    return Status::ok();
#endif
}

Status read(const QString& path, QByteArray& bytes, qint64 maxBytes) {
    bytes.clear();
#ifndef Q_OS_WIN
    // The head of a file (the checker looks at every sound's and picture's first bytes): read with the
    // descriptor alone, the same checks as open() without a QFile's set-up and buffer.
    if (maxBytes >= 0 && maxBytes <= 4096) {
        const QByteArray name = QFile::encodeName(path);
        struct stat st;
        if (::stat(name.constData(), &st) != 0)
            return failure(path, errno);
        if (!S_ISREG(st.st_mode))
            return Status::notAFile(native(path), kindOfMode(st.st_mode));
        const int fd = ::open(name.constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
        if (fd < 0)
            return failure(path, errno);
        char head[4096];
        ssize_t got = -1;
        int error = 0;
        if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode)) {
            got = ::pread(fd, head, size_t(maxBytes), 0);
            error = errno;
        } else {
            error = errno;
        }
        ::close(fd);
        if (!S_ISREG(st.st_mode))
            return Status::notAFile(native(path), kindOfMode(st.st_mode));
        if (got < 0)
            return failure(path, error);
        bytes = QByteArray(head, qsizetype(got));
        return Status::ok();
    }
#endif
    QFile file;
    TAMO_RETURN_IF_ERROR(open(path, file));
    bytes = maxBytes >= 0 ? file.read(maxBytes) : file.readAll();
    if (file.error() != QFileDevice::NoError) {
        bytes.clear();
        return Status::ioError(native(path), file.errorString());
    }
    return Status::ok();
}

} // namespace RegularFile
