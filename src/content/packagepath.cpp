#include "content/packagepath.h"

#include "services/modfso.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSet>
#include <QStringList>

#include <filesystem>
#include <system_error>

namespace fs = std::filesystem;

namespace content {
namespace {
// More links than this on one path is a loop (the kernel gives up at 40 too).
constexpr int kMaxLinks = 40;

fs::path toPath(const QString& path) {
    return fs::path(QFile::encodeName(path).toStdString());
}

QString fromPath(const fs::path& path) {
    return QFile::decodeName(QByteArray::fromStdString(path.native()));
}

// path, made absolute against root, without a trailing separator (so that its last component is a name).
fs::path absoluteIn(const QString& root, const QString& path) {
    QString p = QDir::isAbsolutePath(path) ? path : root + QLatin1Char('/') + path;
    while (p.size() > 1 && p.endsWith(QLatin1Char('/')))
        p.chop(1);
    return toPath(p);
}

// The real location of an absolute path: canonical where it exists; else its parent's real location and
// its name, a dangling link followed to where its target would be. Empty when the links loop.
fs::path resolve(const fs::path& path, int& links) {
    std::error_code ec;
    fs::path real = fs::canonical(path, ec);
    if (!ec)
        return real;
    const fs::path parent = path.parent_path();
    if (parent.empty() || parent == path)
        return path;
    const fs::path base = resolve(parent, links);
    if (base.empty())
        return base;
    const fs::path name = path.filename();
    if (name == ".")
        return base;
    if (name == "..")
        return base.parent_path();
    const fs::path joined = base / name;
    if (!fs::is_symlink(fs::symlink_status(joined, ec)))
        return joined;
    if (++links > kMaxLinks)
        return fs::path();
    const fs::path target = fs::read_symlink(joined, ec);
    if (ec)
        return fs::path();
    return resolve(target.is_absolute() ? target : base / target, links);
}

fs::path resolve(const fs::path& path) {
    int links = 0;
    return resolve(path, links);
}

bool isWithin(const fs::path& root, const fs::path& path) {
    if (root.empty() || path.empty())
        return false;
    auto p = path.begin();
    for (auto r = root.begin(); r != root.end(); ++r, ++p) {
        // A trailing separator of the root (a root of "/") is an empty last component.
        if (r->empty() && std::next(r) == root.end())
            return true;
        if (p == path.end() || *r != *p)
            return false;
    }
    return true;
}

fs::path realRoot(const QString& root) {
    std::error_code ec;
    const fs::path real = fs::canonical(toPath(root), ec);
    return ec ? fs::path() : real;
}

// Walks the folder at path (package-relative as relative) for links that lead outside realRootPath.
void collectOutsideLinks(const fs::path& realRootPath, const fs::path& path, const QString& relative,
                         QSet<QString>& seen, QList<OutsideLink>& links, int depth) {
    std::error_code ec;
    const fs::path real = fs::canonical(path, ec);
    if (ec || depth > kMaxLinks || seen.contains(fromPath(real)))
        return;
    seen.insert(fromPath(real));
    for (fs::directory_iterator it(real, ec), end; !ec && it != end; it.increment(ec)) {
        const QString name = fromPath(it->path().filename());
        const QString entry = relative + QLatin1Char('/') + name;
        std::error_code typeEc;
        if (it->is_symlink(typeEc)) {
            const fs::path target = resolve(it->path());
            if (!isWithin(realRootPath, target)) {
                links.append({entry, fromPath(target)});
                continue;
            }
        }
        if (it->is_directory(typeEc))
            collectOutsideLinks(realRootPath, it->path(), entry, seen, links, depth + 1);
    }
}
} // namespace

bool isInsidePackage(const QString& root, const QString& path) {
    return isWithin(realRoot(root), resolve(absoluteIn(root, path)));
}

bool isFileInPackage(const QString& root, const QString& path) {
    const QString absolute = fromPath(absoluteIn(root, path));
    return modFSO::FileExists_FSO(absolute) && isInsidePackage(root, absolute);
}

bool isFolderInPackage(const QString& root, const QString& path) {
    const QString absolute = fromPath(absoluteIn(root, path));
    return modFSO::FolderExists_FSO(absolute) && isInsidePackage(root, absolute);
}

QString realLocation(const QString& path) {
    return fromPath(resolve(toPath(QDir::isAbsolutePath(path) ? path : QDir::current().absoluteFilePath(path))));
}

OutsideLink outsideLinkOf(const QString& root, const QString& relative) {
    const fs::path realRootPath = realRoot(root);
    QString part;
    for (const QString& component : relative.split(QLatin1Char('/'), Qt::SkipEmptyParts)) {
        part += part.isEmpty() ? component : QLatin1Char('/') + component;
        const fs::path real = resolve(absoluteIn(root, part));
        if (!isWithin(realRootPath, real))
            return {part, fromPath(real)};
    }
    return {};
}

QList<OutsideLink> outsideLinksIn(const QString& root, const QString& relative) {
    QList<OutsideLink> links;
    const QString folder = relative.endsWith(QLatin1Char('/')) ? relative.chopped(1) : relative;
    const OutsideLink out = outsideLinkOf(root, folder);
    if (!out.where.isEmpty()) {
        links.append(out);
        return links;
    }
    QSet<QString> seen;
    collectOutsideLinks(realRoot(root), absoluteIn(root, folder), folder, seen, links, 0);
    return links;
}

QStringList packageFiles(const QString& root, const QString& folder, const QString& suffix) {
    if (!isInsidePackage(root, folder))
        return {};
    const QString f = fromPath(absoluteIn(root, folder)) + QLatin1Char('/');
    QStringList links;
    QStringList names = modFSO::ListFilesAndLinks(f, suffix, &links);
    // Only a link can lead out of a folder that lies inside: a plain file is checked no further.
    QSet<QString> outside;
    for (const QString& link : std::as_const(links))
        if (!isInsidePackage(root, f + link))
            outside.insert(link);
    if (!outside.isEmpty())
        names.removeIf([&outside](const QString& name) { return outside.contains(name); });
    return names;
}

bool isWritableHere(const QString& path) {
    const QFileInfo info(path);
    return info.isWritable() && (info.permissions() & QFileDevice::WriteOwner);
}

} // namespace content
