#include "record/recordstorage.h"

#include <QFile>
#include <QFileInfo>

#include <sys/vfs.h>

namespace record {
namespace {

// statfs() f_type of the network file systems (linux/magic.h and the file systems' own headers).
constexpr unsigned long NetworkTypes[] = {
    0x6969,     // NFS
    0x517B,     // SMB
    0xFF534D42, // CIFS
    0xFE534D42, // SMB2
    0x5346414F, // AFS (OpenAFS)
    0x6B414653, // AFS (kernel)
    0x00C36400, // Ceph
    0x01021997, // 9P
    0x65735546, // FUSE
    0x73757245, // Coda
    0x47504653, // GPFS
};

} // namespace

bool onNetworkFileSystem(const QString& path) {
    const QFileInfo info(path);
    const QString folder = info.isDir() ? info.absoluteFilePath() : info.absolutePath();
    struct statfs fs {};
    if (::statfs(QFile::encodeName(folder).constData(), &fs) != 0)
        return false;
    for (unsigned long type : NetworkTypes)
        if ((static_cast<unsigned long>(fs.f_type) & 0xFFFFFFFFUL) == type)
            return true;
    return false;
}

QByteArray journalPragmas(const QString& path) {
    const QByteArray chosen = qgetenv("TAMO_RECORD_JOURNAL").trimmed().toLower();
    const bool network = chosen == "delete" || (chosen != "wal" && onNetworkFileSystem(path));
    return network ? QByteArrayLiteral("PRAGMA journal_mode=DELETE; PRAGMA synchronous=FULL;")
                   : QByteArrayLiteral("PRAGMA journal_mode=WAL; PRAGMA synchronous=NORMAL;");
}

} // namespace record
