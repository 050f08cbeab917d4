#include "services/contentroot.h"

#include <QDir>
#include <QFileInfo>
#include <QSettings>

namespace {
QString withSlash(const QString& folder) {
    return folder.endsWith(QLatin1Char('/')) ? folder : folder + QLatin1Char('/');
}
} // namespace

namespace ContentRoot {

QString schoolFolder(const QString& packageFolder) {
    const QString ini = withSlash(packageFolder) + QStringLiteral("tamo.ini");
    if (!QFileInfo(ini).isFile())
        return QString();
    const QString named = QSettings(ini, QSettings::IniFormat).value(QStringLiteral("Content/Folder")).toString();
    if (named.trimmed().isEmpty())
        return QString();
    // Relative to the package folder, so that a package installed under another root (a chroot, dpkg --root)
    // keeps its school folder under that root too.
    const QString folder = QDir::cleanPath(QDir(packageFolder).absoluteFilePath(named));
    // The package folder itself is no school folder: its material is the sample.
    if (folder == QDir::cleanPath(QDir(packageFolder).absolutePath()))
        return QString();
    return withSlash(folder);
}

bool holdsContent(const QString& folder) {
    const QString f = withSlash(folder);
    return QFileInfo(f + QStringLiteral("tamo.ini")).isFile() && QFileInfo(f + QStringLiteral("data")).isDir();
}

QString of(const QString& packageFolder) {
    const QString school = schoolFolder(packageFolder);
    return !school.isEmpty() && holdsContent(school) ? school : withSlash(packageFolder);
}

} // namespace ContentRoot
