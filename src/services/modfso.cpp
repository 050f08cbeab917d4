#include "services/modfso.h"

#include "services/atomicfile.h"

#include "services/message.h"
#include "services/workspaceplatform.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <system_error>
#include <utility>
#include <vector>

#ifndef Q_OS_WIN
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace fs = std::filesystem;

namespace {

// How a failed platform request is treated: access denied shows the in-use message where an
// operation says so, nothing found is harmless for deletions, everything else is a plain failure.
enum class Failure { None, AccessDenied, NotFound, Other };

Failure classify(const std::error_code& ec) {
    if (!ec)
        return Failure::None;
    if (ec == std::errc::permission_denied || ec == std::errc::operation_not_permitted ||
        ec == std::errc::read_only_file_system || ec == std::errc::text_file_busy ||
        ec == std::errc::device_or_resource_busy)
        return Failure::AccessDenied;
    if (ec == std::errc::no_such_file_or_directory || ec == std::errc::not_a_directory)
        return Failure::NotFound;
    return Failure::Other;
}

fs::path toPath(const QString& path) {
#ifdef Q_OS_WIN
    return fs::path(path.toStdWString());
#else
    return fs::path(QFile::encodeName(path).toStdString());
#endif
}

QString fromPath(const fs::path& path) {
#ifdef Q_OS_WIN
    return QString::fromStdWString(path.wstring());
#else
    return QFile::decodeName(QByteArray::fromStdString(path.native()));
#endif
}

// Only the last component of a path (its file name) can be a pattern: the folders before it are
// taken literally, so a '*' or '?' in the temporary or package folder's name is just a character.
bool hasWildcard(const QString& path) {
    const QStringView name = QStringView(path).mid(path.lastIndexOf(QLatin1Char('/')) + 1);
    return name.contains(QLatin1Char('*')) || name.contains(QLatin1Char('?'));
}

QString stripTrailingSlash(const QString& path) {
    if (path.size() > 1 && path.endsWith(QLatin1Char('/')))
        return path.chopped(1);
    return path;
}

// The part up to and including the last '/', or the empty text when there is none.
QString GetFolderPart(const QString& path) {
    const qsizetype slash = path.lastIndexOf(QLatin1Char('/'));
    return slash < 0 ? QString() : path.left(slash + 1);
}

// The part after the last '/', or the empty text when there is none.
QString GetFilePart(const QString& path) {
    const qsizetype slash = path.lastIndexOf(QLatin1Char('/'));
    return slash < 0 ? QString() : path.mid(slash + 1);
}

// No short aliases exist here: a path's long form is the path itself when it exists (with a
// pattern: when its folder part exists, the pattern kept), else the empty text.
QString GetLongPath(const QString& path) {
    if (hasWildcard(path)) {
        const QString folder = GetFolderPart(path);
        if (folder.isEmpty() || !QFileInfo::exists(folder))
            return QString();
        return path;
    }
    if (path.isEmpty() || !QFileInfo::exists(path))
        return QString();
    return path;
}

// Windows-style name matching: '*' is any run of characters, '?' exactly one, letters compared
// without regard to case; "*.*" fits every name, as it always has for these patterns.
bool matchesPattern(const QString& name, const QString& pattern) {
    if (pattern == QLatin1String("*.*"))
        return true;
    const QString n = name.toCaseFolded();
    const QString p = pattern.toCaseFolded();
    qsizetype ni = 0, pi = 0, starP = -1, starN = 0;
    while (ni < n.size()) {
        if (pi < p.size() && (p[pi] == QLatin1Char('?') || p[pi] == n[ni])) {
            ++ni;
            ++pi;
        } else if (pi < p.size() && p[pi] == QLatin1Char('*')) {
            starP = pi++;
            starN = ni;
        } else if (starP >= 0) {
            pi = starP + 1;
            ni = ++starN;
        } else {
            return false;
        }
    }
    while (pi < p.size() && p[pi] == QLatin1Char('*'))
        ++pi;
    return pi == p.size();
}

bool matchesSuffix(const QString& name, const QString& lowerSuffix) {
    return lowerSuffix.isEmpty() || name.toLower().endsWith(lowerSuffix);
}

// The regular files directly in folder (hidden ones too), in the file system's order; links among them
// are also put in links when it is given. Whether an entry is a link comes with the folder's entries
// themselves, so it costs no look at the file.
QStringList filesIn(const QString& folder, QStringList* links = nullptr) {
    QStringList names;
    std::error_code ec;
    for (fs::directory_iterator it(toPath(folder), ec), end; !ec && it != end; it.increment(ec)) {
        std::error_code typeEc;
        if (!it->is_regular_file(typeEc))
            continue;
        names << fromPath(it->path().filename());
        if (links && it->is_symlink(typeEc))
            *links << names.last();
    }
    return names;
}

// A file whose owner may not write it is read-only, whoever runs the program: overwriting it
// or removing it without force is refused as access denied.
[[maybe_unused]] bool isReadOnlyFile(const fs::path& path) {
    std::error_code ec;
    const fs::file_status st = fs::status(path, ec);
    return !ec && fs::is_regular_file(st) && (st.permissions() & fs::perms::owner_write) == fs::perms::none;
}

std::error_code accessDenied() {
    return std::make_error_code(std::errc::permission_denied);
}

// Where the links met in a copy may lead: the real folder within (the package's folder) when the source
// lies in it, else the real folder being copied (for a file: its folder). A link that resolves
// outside is not followed; a package cannot copy the rest of the disk into the workspace.
fs::path confinementRoot(const QString& source, bool sourceIsFolder, const QString& within) {
    std::error_code ec;
    if (!within.isEmpty() && QDir::cleanPath(source).startsWith(within)) {
        const fs::path app = fs::canonical(toPath(within), ec);
        if (!ec)
            return app;
    }
    const QString folder = sourceIsFolder ? stripTrailingSlash(source) : stripTrailingSlash(GetFolderPart(source));
    const fs::path own = fs::canonical(toPath(folder.isEmpty() ? QStringLiteral(".") : folder), ec);
    return ec ? fs::path() : own;
}

bool isWithin(const fs::path& root, const fs::path& path) {
    if (root.empty())
        return false;
    auto r = root.begin();
    auto p = path.begin();
    for (; r != root.end(); ++r, ++p) {
        if (p == path.end() || *r != *p)
            return false;
    }
    return true;
}

// The real path of source when it lies inside root; else an error that reads like a missing file.
std::error_code resolveInside(const fs::path& root, const fs::path& source, fs::path& real) {
    std::error_code ec;
    real = fs::canonical(source, ec);
    if (ec)
        return ec;
    if (!isWithin(root, real))
        return std::make_error_code(std::errc::no_such_file_or_directory);
    return std::error_code();
}

#ifndef Q_OS_WIN
// The copies walk the source with file descriptors: each folder is opened relative to its parent
// without following a link, and its listing's entry types say which names are links. Only those
// are resolved (and confined); everything else is copied as it stands, with copy_file_range where
// the kernel offers it, so the confinement costs next to nothing against a plain copy.

std::error_code lastError() {
    return std::error_code(errno, std::generic_category());
}

// The source file or folder a copy could not open, with why: a copy that fails there blames the source,
// not its destination (an unreadable picture is no workspace in use). Set by unreadable(), cleared when a
// copy starts; the copies run on one thread at a time, each its own.
thread_local fs::path t_unreadable;
thread_local std::error_code t_unreadableError;
// Where a folder copy that leaves out the links it may not follow lists them; null when such a link fails
// the copy instead.
thread_local QStringList* t_leftOut = nullptr;

std::error_code unreadable(const fs::path& source) {
    const std::error_code ec = lastError();
    if (t_unreadable.empty()) {
        t_unreadable = source;
        t_unreadableError = ec;
    }
    return ec;
}

// Closes a descriptor when it goes out of scope.
class Fd {
public:
    explicit Fd(int fd = -1) : m_fd(fd) {}
    ~Fd() {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    Fd(const Fd&) = delete;
    Fd& operator=(const Fd&) = delete;
    int get() const { return m_fd; }
    int release() {
        const int fd = m_fd;
        m_fd = -1;
        return fd;
    }
    void reset(int fd) {
        if (m_fd >= 0)
            ::close(m_fd);
        m_fd = fd;
    }

private:
    int m_fd;
};

// Copies the bytes of in to out (both at their start): copy_file_range while the kernel takes it,
// read and write otherwise.
std::error_code copyBytes(int in, int out, off_t size) {
    off_t copied = 0;
    bool ranges = true;
    char buffer[128 * 1024];
    for (;;) {
        ssize_t n;
        if (ranges) {
            n = ::copy_file_range(in, nullptr, out, nullptr, size_t(1) << 30, 0);
            if (n < 0 &&
                (errno == EXDEV || errno == ENOSYS || errno == EINVAL || errno == EOPNOTSUPP || errno == EPERM)) {
                ranges = false;
                continue;
            }
            // Some file systems report nothing to copy for a file that has bytes: read it instead.
            if (n == 0 && copied == 0 && size > 0) {
                ranges = false;
                continue;
            }
        } else {
            n = ::read(in, buffer, sizeof buffer);
            for (ssize_t written = 0; n > 0 && written < n;) {
                const ssize_t w = ::write(out, buffer + written, size_t(n - written));
                if (w < 0 && errno != EINTR)
                    return lastError();
                written += std::max<ssize_t>(w, 0);
            }
        }
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return lastError();
        }
        if (n == 0)
            return std::error_code();
        copied += n;
    }
}

// Copies the regular file open as in over target (name inside the folder targetDir, or a path when
// targetDir is AT_FDCWD). A read-only target is refused as access denied; the copy gets the source's
// permissions and is writable by its owner, so that an exported game folder built from a read-only
// package can be cleared again.
std::error_code copyOpenFile(int in, int targetDir, const char* target) {
    struct stat st;
    if (::fstat(in, &st) != 0)
        return lastError();
    if (!S_ISREG(st.st_mode))
        return std::make_error_code(std::errc::not_supported);
    const mode_t mode = (st.st_mode & 07777) | S_IWUSR;
    Fd out(::openat(targetDir, target, O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, mode));
    if (out.get() < 0) {
        if (errno != EEXIST)
            return lastError();
        struct stat existing;
        if (::fstatat(targetDir, target, &existing, 0) == 0 && S_ISREG(existing.st_mode) &&
            (existing.st_mode & S_IWUSR) == 0)
            return accessDenied();
        out.reset(::openat(targetDir, target, O_WRONLY | O_TRUNC | O_CLOEXEC));
        if (out.get() < 0)
            return lastError();
    }
    if (const std::error_code ec = copyBytes(in, out.get(), st.st_size))
        return ec;
    // The mode asked for at creation has passed through the umask; the copy keeps the source's.
    if (::fchmod(out.get(), mode) != 0)
        return lastError();
    return ::close(out.release()) == 0 ? std::error_code() : lastError();
}

// Copies the regular file at source (a path, links followed: it is already resolved) over target.
std::error_code copyFileAt(const fs::path& source, int targetDir, const char* target) {
    // O_NONBLOCK: a FIFO put in a file's place must not hold the copy up; it is then refused.
    Fd in(::open(source.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC));
    if (in.get() < 0)
        return unreadable(source);
    return copyOpenFile(in.get(), targetDir, target);
}

using FolderId = std::pair<dev_t, ino_t>;

std::error_code copyFolderFd(int sourceDir, const fs::path& sourcePath, int targetDir, const fs::path& root,
                             std::vector<FolderId>& ancestors);

// Opens (making it when missing) the folder name inside targetDir, or the path name when targetDir is
// AT_FDCWD, and copies the folder open as sourceDir into it.
std::error_code copyIntoFolder(int sourceDir, const fs::path& sourcePath, int targetDir, const char* name,
                               const fs::path& root, std::vector<FolderId>& ancestors) {
    if (::mkdirat(targetDir, name, 0777) != 0 && errno != EEXIST)
        return lastError();
    Fd target(::openat(targetDir, name, O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (target.get() < 0)
        return lastError();
    struct stat st;
    if (::fstat(sourceDir, &st) != 0)
        return lastError();
    ancestors.emplace_back(st.st_dev, st.st_ino);
    const std::error_code ec = copyFolderFd(sourceDir, sourcePath, target.get(), root, ancestors);
    ancestors.pop_back();
    return ec;
}

// A link met in the copy: followed when it resolves inside root, else it fails the copy like a
// missing file; a link back to a folder being copied (a loop) is left out.
std::error_code copyLink(const fs::path& link, int targetDir, const char* name, const fs::path& root,
                         std::vector<FolderId>& ancestors) {
    fs::path real;
    if (const std::error_code outside = resolveInside(root, link, real)) {
        if (!t_leftOut)
            return outside;
        t_leftOut->append(fromPath(link));
        return std::error_code();
    }
    struct stat st;
    if (::stat(real.c_str(), &st) != 0)
        return lastError();
    if (!S_ISDIR(st.st_mode))
        return copyFileAt(real, targetDir, name);
    if (std::find(ancestors.begin(), ancestors.end(), FolderId(st.st_dev, st.st_ino)) != ancestors.end())
        return std::error_code();
    Fd folder(::open(real.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (folder.get() < 0)
        return lastError();
    return copyIntoFolder(folder.get(), real, targetDir, name, root, ancestors);
}

// Copies the entries of the folder open as sourceDir (at sourcePath, for resolving its links) into the
// folder open as targetDir, merging with what is there.
std::error_code copyFolderFd(int sourceDir, const fs::path& sourcePath, int targetDir, const fs::path& root,
                             std::vector<FolderId>& ancestors) {
    if (ancestors.size() > 64)
        return std::make_error_code(std::errc::too_many_symbolic_link_levels);
    const int listingFd = ::openat(sourceDir, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (listingFd < 0)
        return lastError();
    DIR* listing = ::fdopendir(listingFd);
    if (!listing) {
        const std::error_code ec = lastError();
        ::close(listingFd);
        return ec;
    }
    std::error_code ec;
    errno = 0;
    while (const dirent* entry = ::readdir(listing)) {
        const char* name = entry->d_name;
        if (name[0] == '.' && (name[1] == '\0' || (name[1] == '.' && name[2] == '\0')))
            continue;
        unsigned char type = entry->d_type;
        if (type == DT_UNKNOWN) {
            struct stat st;
            if (::fstatat(sourceDir, name, &st, AT_SYMLINK_NOFOLLOW) != 0) {
                ec = lastError();
                break;
            }
            type = S_ISDIR(st.st_mode) ? DT_DIR : S_ISLNK(st.st_mode) ? DT_LNK : S_ISREG(st.st_mode) ? DT_REG : DT_FIFO;
        }
        if (type == DT_REG) {
            Fd in(::openat(sourceDir, name, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
            // Swapped for a link since the listing: dealt with as the link it now is.
            if (in.get() < 0 && errno == ELOOP)
                ec = copyLink(sourcePath / name, targetDir, name, root, ancestors);
            else
                ec = in.get() < 0 ? unreadable(sourcePath / name) : copyOpenFile(in.get(), targetDir, name);
        } else if (type == DT_DIR) {
            Fd sub(::openat(sourceDir, name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
            if (sub.get() < 0 && (errno == ELOOP || errno == ENOTDIR))
                ec = copyLink(sourcePath / name, targetDir, name, root, ancestors);
            else
                ec = sub.get() < 0 ? unreadable(sourcePath / name)
                                   : copyIntoFolder(sub.get(), sourcePath / name, targetDir, name, root, ancestors);
        } else if (type == DT_LNK) {
            ec = copyLink(sourcePath / name, targetDir, name, root, ancestors);
        } else {
            ec = std::make_error_code(std::errc::not_supported);
        }
        if (ec)
            break;
        errno = 0;
    }
    if (!ec && errno != 0)
        ec = lastError();
    ::closedir(listing);
    return ec;
}

// Copies one file (its real path) over whatever is at target.
std::error_code copyOneFile(const fs::path& source, const fs::path& target) {
    return copyFileAt(source, AT_FDCWD, target.c_str());
}

#else

// Copies one file over whatever is at target. The copy is made writable by its owner, so that
// an exported game folder built from a read-only package can be cleared again.
std::error_code copyOneFile(const fs::path& source, const fs::path& target) {
    std::error_code ec;
    if (isReadOnlyFile(target))
        return accessDenied();
    fs::copy_file(source, target, fs::copy_options::overwrite_existing, ec);
    if (ec)
        return ec;
    fs::permissions(target, fs::perms::owner_write, fs::perm_options::add, ec);
    return std::error_code();
}

// Copies source's tree into target (created when missing), merging with what is there. Links are
// copied as what they point to when that lies inside root, and fail the copy like a missing file
// otherwise; a link back to a folder being copied (a loop) is left out. ancestors holds the real
// folders from the top of the copy down to source.
std::error_code copyTree(const fs::path& source, const fs::path& target, const fs::path& root,
                         std::vector<fs::path>& ancestors) {
    if (ancestors.size() > 64)
        return std::make_error_code(std::errc::too_many_symbolic_link_levels);
    std::error_code ec;
    if (!fs::is_directory(target, ec)) {
        fs::create_directory(target, ec);
        if (ec)
            return ec;
    }
    for (fs::directory_iterator it(source, ec), end; it != end; it.increment(ec)) {
        if (ec)
            return ec;
        const fs::path to = target / it->path().filename();
        fs::path real;
        if (const std::error_code outside = resolveInside(root, it->path(), real))
            return outside;
        std::error_code typeEc;
        if (fs::is_directory(real, typeEc)) {
            if (std::find(ancestors.begin(), ancestors.end(), real) != ancestors.end())
                continue;
            ancestors.push_back(real);
            ec = copyTree(real, to, root, ancestors);
            ancestors.pop_back();
        } else {
            ec = copyOneFile(real, to);
        }
        if (ec)
            return ec;
    }
    return ec;
}

#endif

// Removes a tree without following links inside it (a link is removed, not its target) and
// without force: read-only files stay. Goes on past failures so that as much as possible is
// cleared; returns the first failure.
std::error_code removeTree(const fs::path& path) {
    std::error_code first;
    auto note = [&first](const std::error_code& ec) {
        if (ec && !first)
            first = ec;
    };
    std::error_code ec;
    const fs::file_status st = fs::symlink_status(path, ec);
    if (ec)
        return ec;
    if (fs::is_directory(st)) {
        for (fs::directory_iterator it(path, ec), end; it != end; it.increment(ec)) {
            if (ec)
                break;
            note(removeTree(it->path()));
        }
        note(ec);
    } else if (fs::is_regular_file(st) && (st.permissions() & fs::perms::owner_write) == fs::perms::none) {
        return accessDenied();
    }
    if (first)
        return first;
    fs::remove(path, ec);
    return ec;
}

void showInUse(const QString& path) {
    modFSO::ShowInUseMessage(path);
}

bool isNoSpace(const std::error_code& ec) {
    return ec == std::errc::no_space_on_device || ec.value() == EDQUOT;
}

// A copy that failed reading its source names that file and why.
[[maybe_unused]] void showUnreadable(const QString& path, const std::error_code& ec) {
    Msg::ShowMessage(QCoreApplication::translate("modFSO", "無法讀取 %1：%2")
                         .arg(QDir::toNativeSeparators(path), QString::fromLocal8Bit(ec.message())),
                     MsgIcon::Critical);
}

// A copy that failed for want of room says so, naming where it wrote.
void showNoSpace(const QString& path) {
    Msg::ShowMessage(QCoreApplication::translate("modFSO", "%1 所在的磁碟已滿，無法寫入。請清出空間再試。")
                         .arg(QDir::toNativeSeparators(path)),
                     MsgIcon::Critical);
}

} // namespace

namespace modFSO {

bool FileExists_FSO(const QString& path) {
    if (path.isEmpty() || hasWildcard(path) || path.endsWith(QLatin1Char('/')))
        return false;
    return QFileInfo(path).isFile();
}

bool FolderExists_FSO(const QString& path) {
    // A folder path has no pattern part: every character of it is literal.
    if (path.isEmpty())
        return false;
    return QFileInfo(path).isDir();
}

QStringList ListFiles_FSO(const QString& folder, const QString& suffix) {
    return ListFilesAndLinks(folder, suffix, nullptr);
}

QStringList ListFilesAndLinks(const QString& folder, const QString& suffix, QStringList* links) {
    if (links)
        links->clear();
    if (!FolderExists_FSO(folder))
        return {};
    const QString lowerSuffix = suffix.toLower();
    QStringList names = filesIn(folder, links);
    // What a killed save left behind is not content.
    const auto skipped = [&lowerSuffix](const QString& name) {
        return !matchesSuffix(name, lowerSuffix) || AtomicFile::isLeftover(name);
    };
    names.removeIf(skipped);
    if (links)
        links->removeIf(skipped);
    // Ordinal by UTF-16 code units: "B.png" before "a.png", "10.png" before "9.png".
    std::sort(names.begin(), names.end(),
              [](const QString& a, const QString& b) { return QString::compare(a, b, Qt::CaseSensitive) < 0; });
    return names;
}

int CountFiles_FSO(const QString& folder, const QString& suffix) {
    if (!FolderExists_FSO(folder))
        return 0;
    const QString lowerSuffix = suffix.toLower();
    const QStringList names = filesIn(folder);
    return int(std::count_if(names.begin(), names.end(), [&lowerSuffix](const QString& name) {
        return matchesSuffix(name, lowerSuffix) && !AtomicFile::isLeftover(name);
    }));
}

QString GetFileByIndex_FSO(const QString& folder, const QString& suffix, int index) {
    if (index < 1)
        return QString();
    const QStringList names = ListFiles_FSO(folder, suffix);
    return index <= names.size() ? names.at(index - 1) : QString();
}

bool DeleteFile_FSO(const QString& path) {
    const QString p = GetLongPath(path);
    if (p.isEmpty())
        return true;
    std::error_code ec;
    if (hasWildcard(p)) {
        const QString folder = GetFolderPart(p);
        if (!FolderExists_FSO(folder))
            return true;
        const QString pattern = GetFilePart(p);
        for (const QString& name : filesIn(folder)) {
            if (!matchesPattern(name, pattern))
                continue;
            fs::remove(toPath(folder + name), ec);
            if (classify(ec) != Failure::None && classify(ec) != Failure::NotFound)
                return false;
        }
        return true;
    }
    if (!FileExists_FSO(p))
        return true;
    fs::remove(toPath(p), ec);
    const Failure failure = classify(ec);
    return failure == Failure::None || failure == Failure::NotFound;
}

bool DeleteFolder_FSO(const QString& path) {
    const QString p = stripTrailingSlash(GetLongPath(path));
    if (!FolderExists_FSO(p))
        return false;
    return !removeTree(toPath(p));
}

bool CreateFolder_FSO(const QString& path) {
    if (FolderExists_FSO(path))
        return false;
    if (path.isEmpty())
        return false;
    std::error_code ec;
    const bool created = fs::create_directory(toPath(stripTrailingSlash(path)), ec);
    if (classify(ec) == Failure::AccessDenied)
        showInUse(path);
    return created && !ec;
}

bool CopyFile_FSO(const QString& source, const QString& destination, const QString& within) {
    const QString s = GetLongPath(source);
    QString d;
    const QString destFolder = GetFolderPart(destination);
    if (!destFolder.isEmpty() && FolderExists_FSO(destFolder)) {
        d = GetLongPath(destFolder);
        if (!d.isEmpty())
            d += GetFilePart(destination);
    }

    const bool pattern = hasWildcard(s);
    if (s.isEmpty() || (pattern ? !FolderExists_FSO(GetFolderPart(s)) : !FileExists_FSO(s)))
        return false;
    if (d.isEmpty())
        return false;

    const fs::path root = confinementRoot(s, false, within);
    fs::path real;
    std::error_code ec;
#ifndef Q_OS_WIN
    t_unreadable.clear();
#endif
    if (pattern) {
        const QString folder = GetFolderPart(s);
        const QString filePattern = GetFilePart(s);
        if (!FolderExists_FSO(d))
            return false;
        const QString into = d.endsWith(QLatin1Char('/')) ? d : d + QLatin1Char('/');
        bool any = false;
        for (const QString& name : filesIn(folder)) {
            // A name whose link leads out of the package is passed over like a name that is not there.
            if (!matchesPattern(name, filePattern) || resolveInside(root, toPath(folder + name), real))
                continue;
            any = true;
            ec = copyOneFile(real, toPath(into + name));
            if (ec)
                break;
        }
        if (!any)
            return false;
    } else {
        const QString target = d.endsWith(QLatin1Char('/')) ? d + GetFilePart(s) : d;
        // A file whose link leads out of the package counts as missing.
        if (resolveInside(root, toPath(s), real))
            return false;
        ec = copyOneFile(real, toPath(target));
    }
#ifndef Q_OS_WIN
    if (ec && !t_unreadable.empty()) {
        showUnreadable(fromPath(t_unreadable), t_unreadableError);
        return false;
    }
#endif
    if (isNoSpace(ec))
        showNoSpace(d);
    else if (classify(ec) == Failure::AccessDenied)
        showInUse(d);
    return !ec;
}

bool CopyFolder_FSO(const QString& source, const QString& destination, const QString& within, QStringList* leftOut) {
    if (!FolderExists_FSO(source) || destination.isEmpty())
        return false;
    const fs::path from = toPath(stripTrailingSlash(source));
    const fs::path to = toPath(stripTrailingSlash(destination));

    // A destination inside the source would be copied into itself without end.
    std::error_code fromEc, toEc;
    const fs::path canonicalFrom = fs::weakly_canonical(from, fromEc);
    const fs::path canonicalTo = fs::weakly_canonical(to, toEc);
    if (!fromEc && !toEc) {
        auto f = canonicalFrom.begin();
        auto t = canonicalTo.begin();
        while (f != canonicalFrom.end() && t != canonicalTo.end() && *f == *t) {
            ++f;
            ++t;
        }
        if (f == canonicalFrom.end())
            return false;
    }

    const fs::path root = confinementRoot(source, true, within);
    fs::path realFrom;
    std::error_code ec = resolveInside(root, from, realFrom);
    if (!ec) {
#ifdef Q_OS_WIN
        std::vector<fs::path> ancestors{realFrom};
        ec = copyTree(realFrom, to, root, ancestors);
#else
        t_unreadable.clear();
        if (leftOut)
            leftOut->clear();
        t_leftOut = leftOut;
        const Fd folder(::open(realFrom.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
        std::vector<FolderId> ancestors;
        ec = folder.get() < 0 ? unreadable(realFrom)
                              : copyIntoFolder(folder.get(), realFrom, AT_FDCWD, to.c_str(), root, ancestors);
        t_leftOut = nullptr;
        if (ec && !t_unreadable.empty()) {
            showUnreadable(fromPath(t_unreadable), t_unreadableError);
            return false;
        }
#endif
    }
    if (isNoSpace(ec))
        showNoSpace(destination);
    else if (classify(ec) == Failure::AccessDenied)
        showInUse(destination);
    return !ec;
}

void ShowInUseMessage(const QString& path) {
    Msg::ShowMessage(QCoreApplication::translate("modFSO", "%1 正在使用，請選擇其他路徑儲存。").arg(path),
                     MsgIcon::None);
}

} // namespace modFSO

QString clsFile::GetTempFolder() const {
    QString note;
    QString temp = WorkspacePlatform::userTempFolder(&note);
    if (!note.isEmpty())
        std::fprintf(stderr, "Tamo: %s\n", qPrintable(note));
    // No folder at all stays empty: a lone '/' would make the root the temporary folder.
    if (!temp.isEmpty() && !temp.endsWith(QLatin1Char('/')))
        temp += QLatin1Char('/');
    return temp;
}
