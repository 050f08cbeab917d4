#include "services/workspaceplatform.h"

#include <QFile>
#include <QFileInfo>

#ifdef Q_OS_WIN

namespace WorkspacePlatform {
FolderKind folderKind(const QString& path) {
    const QFileInfo info(path);
    if (!info.exists() && !info.isSymLink())
        return FolderKind::Missing;
    return info.isDir() && !info.isSymLink() ? FolderKind::OwnFolder : FolderKind::SomethingElse;
}

bool ownsEntry(const QString&) {
    return true;
}

bool makePrivate(const QString& path) {
    return folderKind(path) == FolderKind::OwnFolder;
}
} // namespace WorkspacePlatform

#else

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {
QByteArray nativePath(const QString& path) {
    QString p = path;
    while (p.size() > 1 && p.endsWith(QLatin1Char('/')))
        p.chop(1);
    return QFile::encodeName(p);
}
} // namespace

namespace WorkspacePlatform {
FolderKind folderKind(const QString& path) {
    struct stat st;
    if (::lstat(nativePath(path).constData(), &st) != 0)
        return errno == ENOENT ? FolderKind::Missing : FolderKind::SomethingElse;
    return S_ISDIR(st.st_mode) && st.st_uid == ::geteuid() ? FolderKind::OwnFolder : FolderKind::SomethingElse;
}

bool ownsEntry(const QString& path) {
    struct stat st;
    return ::lstat(nativePath(path).constData(), &st) == 0 && st.st_uid == ::geteuid();
}

bool makePrivate(const QString& path) {
    // Opened without following a link, so the folder examined is the folder changed.
    const int fd = ::open(nativePath(path).constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0)
        return false;
    struct stat st;
    bool ok = ::fstat(fd, &st) == 0 && st.st_uid == ::geteuid();
    if (ok && (st.st_mode & 07777) != 0700)
        ok = ::fchmod(fd, 0700) == 0;
    ::close(fd);
    return ok;
}
} // namespace WorkspacePlatform

#endif
