#include "services/atomicfile.h"

#include "services/regularfile.h"
#include "services/writefault.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {
using Step = WriteFault::Step;

// Makes a system call, unless the test's WriteFault makes it fail instead (-1 with errno set).
template <typename Call> int faulted(Step step, Call call) {
    if (const int fault = WriteFault::at(step)) {
        errno = fault;
        return -1;
    }
    return call();
}

// Writes all of bytes to fd, going on after a partial write or an interrupted call; 0 or the errno.
int writeAll(int fd, const QByteArray& bytes) {
    const char* data = bytes.constData();
    qint64 left = bytes.size();
    const int fault = WriteFault::at(Step::Write, &left);
    while (left > 0) {
        const ssize_t written = ::write(fd, data, size_t(left));
        if (written < 0) {
            if (errno == EINTR)
                continue;
            return errno;
        }
        data += written;
        left -= written;
    }
    return fault;
}

// The mode a new file gets: that of the file it replaces, else the usual one under the umask.
mode_t modeFor(const QByteArray& target) {
    struct stat old {};
    if (::stat(target.constData(), &old) == 0)
        return old.st_mode & 07777;
    const mode_t mask = ::umask(0);
    ::umask(mask);
    return 0666 & ~mask;
}

// The rename itself reaches the disk with the folder's entry.
void syncFolderOf(const QByteArray& target) {
    const QByteArray folder = QFile::encodeName(QFileInfo(QFile::decodeName(target)).absolutePath());
    const int dirFd = ::open(folder.constData(), O_RDONLY | O_DIRECTORY);
    if (dirFd >= 0) {
        ::fsync(dirFd);
        ::close(dirFd);
    }
}

// Writes bytes into the new file fd (named temporary) with target's mode; 0 or the errno.
int fill(int fd, const QByteArray& bytes, const QByteArray& target) {
    int error = writeAll(fd, bytes);
    if (error == 0 && ::fchmod(fd, modeFor(target)) != 0)
        error = errno;
    if (error == 0 && faulted(Step::Sync, [fd] { return ::fsync(fd); }) != 0)
        error = errno;
    // A close that fails (a delayed write error of a network disk) has still closed the file.
    const int closeFault = WriteFault::at(Step::Close);
    if (::close(fd) != 0 && error == 0)
        error = errno;
    if (closeFault != 0 && error == 0)
        error = closeFault;
    return error;
}
} // namespace

Status AtomicFile::targetOf(const QString& path, QString* file) {
    const QByteArray name = QFile::encodeName(path);
    struct stat st {};
    if (::lstat(name.constData(), &st) != 0) {
        if (errno != ENOENT)
            return Status::fromErrno(errno, path);
        *file = path;
        return Status::ok();
    }
    if (S_ISLNK(st.st_mode)) {
        char real[PATH_MAX];
        if (!::realpath(name.constData(), real) || ::stat(real, &st) != 0)
            return Status::notFound(path, QCoreApplication::translate("AtomicFile", "連結所指的檔案不存在"));
        *file = QFile::decodeName(real);
    } else {
        *file = path;
    }
    if (!S_ISREG(st.st_mode))
        return Status::notAFile(path, RegularFile::kindOf(*file));
    return Status::ok();
}

Status AtomicFile::write(const QString& path, const QByteArray& bytes) {
    QString file;
    TAMO_RETURN_IF_ERROR(targetOf(path, &file));
    const QByteArray target = QFile::encodeName(file);
    QByteArray temporary = target + ".XXXXXX.part";
    const int fd = faulted(Step::Open, [&temporary] { return ::mkstemps(temporary.data(), 5); });
    if (fd < 0)
        return Status::fromErrno(errno, path);
    int error = fill(fd, bytes, target);
    if (error == 0 && faulted(Step::Rename, [&] { return ::rename(temporary.constData(), target.constData()); }) != 0)
        error = errno;
    if (error != 0) {
        ::unlink(temporary.constData());
        return Status::fromErrno(error, path);
    }
    syncFolderOf(target);
    return Status::ok();
}

Status AtomicFile::replace(const QString& written, const QString& path) {
    QString file;
    Status status = targetOf(path, &file);
    const QByteArray from = QFile::encodeName(written), to = QFile::encodeName(file);
    if (status.isOk() && faulted(Step::Rename, [&] { return ::rename(from.constData(), to.constData()); }) != 0)
        status = Status::fromErrno(errno, path);
    if (!status.isOk()) {
        QFile::remove(written);
        return status;
    }
    syncFolderOf(QFile::encodeName(file));
    return Status::ok();
}

bool AtomicFile::isLeftover(const QString& fileName) {
    if (fileName.endsWith(QLatin1String(".part")) || fileName.endsWith(QLatin1String(".renaming")))
        return true;
    // "<name>.<ext>.XXXXXX", read by hand: every listing asks this of each of its names, and a regular
    // expression made it a good part of a large folder's listing time.
    const qsizetype size = fileName.size();
    constexpr qsizetype Suffix = 7; // ".XXXXXX"
    if (size < Suffix + 3 || fileName.at(size - Suffix) != QLatin1Char('.'))
        return false;
    for (qsizetype i = size - Suffix + 1; i < size; ++i) {
        const char16_t c = fileName.at(i).unicode();
        if (!((c >= u'0' && c <= u'9') || (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z')))
            return false;
    }
    const QStringView saved = QStringView(fileName).first(size - Suffix);
    const qsizetype dot = saved.lastIndexOf(QLatin1Char('.'));
    return dot >= 1 && dot < saved.size() - 1;
}

QStringList AtomicFile::removeLeftovers(const QString& folder) {
    QStringList removed;
    const QDir dir(folder);
    for (const QString& name : dir.entryList(QDir::Files | QDir::Hidden | QDir::System)) {
        if (!isLeftover(name))
            continue;
        if (name.endsWith(QLatin1String(".renaming"))) {
            // Drops the 9 characters of ".renaming": "cat.png.renaming" gives "cat.png".
            const QString original = name.chopped(9);
            // When giving the name back fails and it is still free, neither branch removes the
            // file, so its only copy stays.
            if (!QFileInfo::exists(dir.filePath(original)) && QFile::rename(dir.filePath(name), dir.filePath(original)))
                removed << name;
            else if (QFileInfo::exists(dir.filePath(original)) && QFile::remove(dir.filePath(name)))
                removed << name;
            continue;
        }
        if (QFile::remove(dir.filePath(name)))
            removed << name;
    }
    return removed;
}
