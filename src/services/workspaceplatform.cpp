#include "services/workspaceplatform.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace {
// TMPDIR when it names an existing folder (its real path), else the empty text.
QString folderFromTmpdir(QString* note) {
    const QString tmpdir = qEnvironmentVariable("TMPDIR");
    if (tmpdir.isEmpty())
        return QString();
    const QFileInfo info(tmpdir);
    const QString real = info.canonicalFilePath();
    if (QDir::isAbsolutePath(tmpdir) && !real.isEmpty() && QFileInfo(real).isDir())
        return real;
    if (note)
        *note = QStringLiteral("TMPDIR (%1) is not a folder; the user's own temporary folder is used").arg(tmpdir);
    return QString();
}
} // namespace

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

bool isPrivateFolder(const QString& path) {
    return folderKind(path) == FolderKind::OwnFolder;
}

CreateResult createFolderIn(const QString& parent, const QString& name) {
    if (!isPrivateFolder(parent))
        return CreateResult::Refused;
    QDir dir(parent);
    if (dir.exists(name))
        return CreateResult::Exists;
    return dir.mkdir(name) ? CreateResult::Created : CreateResult::Refused;
}

bool peerIsUser(qintptr) {
    // Named pipes of the launcher only admit the user who made them.
    return true;
}

QString userTempFolder(QString* note) {
    // Windows' temporary folder already belongs to the user alone.
    const QString fromTmpdir = folderFromTmpdir(note);
    if (!fromTmpdir.isEmpty())
        return fromTmpdir;
    const QString temp = QFileInfo(QDir::tempPath()).canonicalFilePath();
    return QFileInfo(temp).isDir() ? temp : QString();
}
} // namespace WorkspacePlatform

#else

#include <QStandardPaths>

#include <cerrno>
#include <fcntl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {
QByteArray nativePath(const QString& path) {
    QString p = path;
    while (p.size() > 1 && p.endsWith(QLatin1Char('/')))
        p.chop(1);
    return QFile::encodeName(p);
}

// The folder opened without following a link, or -1.
int openFolder(const QString& path) {
    return ::open(nativePath(path).constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
}

bool isPrivate(const struct stat& st) {
    return S_ISDIR(st.st_mode) && st.st_uid == ::geteuid() && (st.st_mode & (S_IWGRP | S_IWOTH)) == 0;
}

// Makes path (mode 0700) when it is missing; true when it is then the user's own private folder.
bool ensurePrivateFolder(const QString& path) {
    if (::mkdir(nativePath(path).constData(), 0700) != 0 && errno != EEXIST)
        return false;
    return WorkspacePlatform::makePrivate(path);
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
    const int fd = openFolder(path);
    if (fd < 0)
        return false;
    struct stat st;
    bool ok = ::fstat(fd, &st) == 0 && st.st_uid == ::geteuid();
    if (ok && (st.st_mode & 07777) != 0700)
        ok = ::fchmod(fd, 0700) == 0;
    ::close(fd);
    return ok;
}

bool isPrivateFolder(const QString& path) {
    struct stat st;
    return !path.isEmpty() && ::lstat(nativePath(path).constData(), &st) == 0 && isPrivate(st);
}

CreateResult createFolderIn(const QString& parent, const QString& name) {
    if (name.isEmpty() || name.contains(QLatin1Char('/')) || name == QLatin1String(".") || name == QLatin1String(".."))
        return CreateResult::Refused;
    const int fd = openFolder(parent);
    if (fd < 0)
        return CreateResult::Refused;
    // The checks and the new folder concern the very folder opened, whatever the path names now.
    struct stat st;
    CreateResult result = CreateResult::Refused;
    if (::fstat(fd, &st) == 0 && isPrivate(st)) {
        if (::mkdirat(fd, QFile::encodeName(name).constData(), 0700) == 0)
            result = CreateResult::Created;
        else if (errno == EEXIST)
            result = CreateResult::Exists;
        else if (errno == ENOSPC || errno == EDQUOT)
            result = CreateResult::NoSpace;
    }
    ::close(fd);
    return result;
}

bool peerIsUser(qintptr socketDescriptor) {
    if (socketDescriptor < 0)
        return false;
#ifdef SO_PEERCRED
    struct ucred peer {};
    socklen_t size = sizeof(peer);
    return ::getsockopt(int(socketDescriptor), SOL_SOCKET, SO_PEERCRED, &peer, &size) == 0 && peer.uid == ::geteuid();
#else
    uid_t uid = 0;
    gid_t gid = 0;
    return ::getpeereid(int(socketDescriptor), &uid, &gid) == 0 && uid == ::geteuid();
#endif
}

QString userTempFolder(QString* note) {
    const QString fromTmpdir = folderFromTmpdir(note);
    // A temporary folder of the user's alone is used as it is. A shared one (TMPDIR=/tmp, a folder
    // others may write into, another user's) holds a folder of the user's own, as /tmp does without
    // TMPDIR: otherwise the first user's workspace and lock would keep every other user out.
    if (!fromTmpdir.isEmpty() && isPrivateFolder(fromTmpdir))
        return fromTmpdir;
    const QString base = fromTmpdir.isEmpty() ? QStringLiteral("/tmp") : fromTmpdir;
    // The user's folder in a folder open to others is checked to be theirs, a real folder, made private.
    const QString shared = base + QStringLiteral("/tamo-%1").arg(::geteuid());
    if (ensurePrivateFolder(shared))
        return shared;
    // Another user holds that name: the user's cache folder, which no one else can write.
    const QString cache = QStandardPaths::writableLocation(QStandardPaths::GenericCacheLocation);
    if (QDir::isAbsolutePath(cache) && QDir().mkpath(cache)) {
        const QString own = QFileInfo(cache).canonicalFilePath() + QStringLiteral("/tamo");
        if (ensurePrivateFolder(own)) {
            if (note && note->isEmpty())
                *note = QStringLiteral("%1 belongs to someone else; %2 is used instead").arg(shared, own);
            return own;
        }
    }
    if (note)
        *note = QStringLiteral("no private temporary folder could be made (%1 belongs to someone else)").arg(shared);
    return QString();
}
} // namespace WorkspacePlatform

#endif
