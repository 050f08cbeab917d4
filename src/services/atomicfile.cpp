/*
 * A save goes through a temporary file in the target's own folder, which is written, given its
 * mode, synced and closed before a rename puts it in the target's place. The first step that fails
 * leaves its errno as the reason, and the steps after it are skipped. Clean-up judges files by
 * name alone, so it must not run in a folder while a save there is under way.
 */
#include "services/atomicfile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {
QString systemReason(int error) {
    return QString::fromLocal8Bit(std::strerror(error));
}

// Writes all of bytes to fd, going on after a partial write or an interrupted call.
bool writeAll(int fd, const QByteArray& bytes, int& error) {
    const char* data = bytes.constData();
    qsizetype left = bytes.size();
    while (left > 0) {
        const ssize_t written = ::write(fd, data, size_t(left));
        if (written < 0) {
            if (errno == EINTR)
                continue;
            error = errno;
            return false;
        }
        data += written;
        left -= written;
    }
    return true;
}
} // namespace

bool AtomicFile::write(const QString& path, const QByteArray& bytes, QString& reason) {
    const QByteArray target = QFile::encodeName(path);
    QByteArray temporary = target + ".XXXXXX.part";
    // The 5 is the length of ".part"; mkstemps fills in the six X before it, so temporary then
    // holds the real name.
    const int fd = ::mkstemps(temporary.data(), 5);
    if (fd < 0) {
        reason = systemReason(errno);
        return false;
    }
    int error = 0;
    struct stat old {};
    mode_t mode = 0666;
    if (::stat(target.constData(), &old) == 0) {
        mode = old.st_mode & 07777;
    } else {
        // The umask can only be read by setting it, so it is put straight back. With 022, 0666
        // becomes 0644.
        const mode_t mask = ::umask(0);
        ::umask(mask);
        mode &= ~mask;
    }
    bool ok = writeAll(fd, bytes, error);
    // mkstemps creates the file as 0600; without this the saved file would be closed to other
    // users.
    if (ok && ::fchmod(fd, mode) != 0)
        ok = (error = errno, false);
    // Synced before the rename, or a crash could leave the target's name on missing bytes.
    if (ok && ::fsync(fd) != 0)
        ok = (error = errno, false);
    // Closed even after a failure, but an earlier error stays the reason.
    if (::close(fd) != 0 && ok)
        ok = (error = errno, false);
    if (ok && ::rename(temporary.constData(), target.constData()) != 0)
        ok = (error = errno, false);
    if (!ok) {
        ::unlink(temporary.constData());
        reason = systemReason(error);
        return false;
    }
    // The rename itself reaches the disk with the folder's entry.
    const QByteArray folder = QFile::encodeName(QFileInfo(path).absolutePath());
    const int dirFd = ::open(folder.constData(), O_RDONLY | O_DIRECTORY);
    if (dirFd >= 0) {
        ::fsync(dirFd);
        ::close(dirFd);
    }
    return true;
}

bool AtomicFile::isLeftover(const QString& fileName) {
    static const QRegularExpression olderTemporary(QStringLiteral("^.+\\.[^.]+\\.[A-Za-z0-9]{6}$"));
    return fileName.endsWith(QLatin1String(".part")) || fileName.endsWith(QLatin1String(".renaming")) ||
           olderTemporary.match(fileName).hasMatch();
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
