#include "services/detachedstart.h"

#include <QDir>
#include <QProcess>

#ifndef Q_OS_WIN
#include <fcntl.h>
#endif

namespace {
// Marks every open descriptor above standard error close-on-exec. The caller is about to give way to
// another program: what it opens afterwards, and its own use of these descriptors, are unchanged.
void keepDescriptorsToOurselves() {
#ifndef Q_OS_WIN
    const QStringList open = QDir(QStringLiteral("/proc/self/fd")).entryList(QDir::AllEntries | QDir::System);
    for (const QString& name : open) {
        bool number = false;
        const int fd = name.toInt(&number);
        if (!number || fd <= 2)
            continue;
        const int flags = ::fcntl(fd, F_GETFD);
        if (flags >= 0 && !(flags & FD_CLOEXEC))
            ::fcntl(fd, F_SETFD, flags | FD_CLOEXEC);
    }
#endif
}
} // namespace

namespace DetachedStart {
bool start(const QString& program, const QStringList& arguments, const QString& folder) {
    keepDescriptorsToOurselves();
    return QProcess::startDetached(program, arguments, folder);
}
} // namespace DetachedStart
