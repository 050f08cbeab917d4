#include "content/schoolfolder.h"

#include "content/gameformat.h"
#include "content/games.h"
#include "content/packagepath.h"
#include "content/textfile.h"
#include "services/atomicfile.h"
#include "services/regularfile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringList>

#include <cerrno>
#include <filesystem>
#include <system_error>

namespace content {
namespace {
// Copies the folder from into to (made when missing), file by file: the files' bytes, not their modes.
// Left out: the files named in skip (paths relative to the package folder, as relative names from), what a
// killed save left (AtomicFile::isLeftover), and links that lead to a folder or out of within.
Status copyTree(const QString& from, const QString& to, const QString& relative, const QStringList& skip,
                const QString& within) {
    if (!QDir().mkpath(to))
        return Status::fromErrno(errno, to);
    const QFileInfoList entries =
        QDir(from).entryInfoList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
    for (const QFileInfo& entry : entries) {
        const QString name = entry.fileName();
        if (entry.isSymLink() && (entry.isDir() || !entry.canonicalFilePath().startsWith(within)))
            continue;
        if (entry.isDir()) {
            TAMO_RETURN_IF_ERROR(copyTree(entry.filePath() + QLatin1Char('/'), to + name + QLatin1Char('/'),
                                          relative + name + QLatin1Char('/'), skip, within));
        } else if (entry.isFile() && !skip.contains(relative + name) && !AtomicFile::isLeftover(name)) {
            QFile::remove(to + name);
            QFile in(entry.filePath());
            if (!in.copy(to + name))
                return Status::ioError(to + name, in.errorString());
        }
    }
    return {};
}

// The package's settings without their [Content] group: a content root names no school folder of its own.
QByteArray settingsForSchool(const QByteArray& ini) {
    QByteArray kept;
    bool inContent = false;
    for (const QByteArray& line : ini.split('\n')) {
        const QByteArray trimmed = line.trimmed();
        if (trimmed.startsWith('['))
            inContent = trimmed.compare("[Content]", Qt::CaseInsensitive) == 0;
        if (!inContent)
            kept += line + '\n';
    }
    kept.chop(1);
    return kept;
}
} // namespace

Status canMakeSchoolFolder(const QString& school) {
    // The school folder is made at the first save, in the nearest folder of its path that exists.
    QFileInfo existing(school);
    while (!existing.exists() && !existing.isRoot() && existing.absoluteFilePath() != existing.absolutePath())
        existing = QFileInfo(existing.absolutePath());
    if (!existing.isDir() || !isWritableHere(existing.absoluteFilePath()))
        return Status::error(Status::Code::Refused, school, existing.absoluteFilePath());
    return {};
}

// Folders rwxr-xr-x and files rw-r--r--: the launcher of every pupil reads the school's material, only the
// owner (root, for the installed package) changes it.
void shareWithEveryone(const QString& folder) {
    namespace fs = std::filesystem;
    using fs::perms;
    std::error_code ec;
    const fs::path root(QFile::encodeName(folder).toStdString());
    fs::permissions(
        root, perms::owner_all | perms::group_read | perms::group_exec | perms::others_read | perms::others_exec, ec);
    for (auto it = fs::recursive_directory_iterator(root, ec); !ec && it != fs::recursive_directory_iterator();
         it.increment(ec)) {
        std::error_code entryError;
        if (it->is_symlink(entryError))
            continue;
        if (it->is_directory(entryError))
            fs::permissions(it->path(),
                            perms::owner_all | perms::group_read | perms::group_exec | perms::others_read |
                                perms::others_exec,
                            entryError);
        else if (it->is_regular_file(entryError))
            fs::permissions(it->path(), perms::owner_read | perms::owner_write | perms::group_read | perms::others_read,
                            entryError);
    }
}

Status makeSchoolFolder(const QString& package, const QString& school) {
    if (!QDir().mkpath(school))
        return Status::fromErrno(errno, school);
    // What a copy cut short left goes first: without tamo.ini the folder holds no material yet.
    const QString copy = school + QStringLiteral("data.copying/");
    QDir(copy).removeRecursively();
    QDir(school + QStringLiteral("data")).removeRecursively();
    QStringList engines;
    for (const GameInfo& g : Games)
        engines << engineMovie(g.number);
    const QString within = QFileInfo(package).canonicalFilePath() + QLatin1Char('/');
    TAMO_RETURN_IF_ERROR(copyTree(package + QStringLiteral("data/"), copy, QStringLiteral("data/"), engines, within));
    if (!QDir().rename(copy, school + QStringLiteral("data")))
        return Status::fromErrno(errno, school + QStringLiteral("data"));
    QByteArray ini;
    if (!RegularFile::read(package + QStringLiteral("tamo.ini"), ini))
        ini.clear();
    shareWithEveryone(school);
    return writeAtomically(school + QStringLiteral("tamo.ini"), settingsForSchool(ini));
}

} // namespace content
