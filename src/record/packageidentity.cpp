/*
 * Takes the Id a package declares for itself and falls back to the folder's path.
 */
#include "record/packageidentity.h"

#include <QDir>
#include <QFileInfo>
#include <QSettings>

namespace record {

QString packageIdentity(const QString& packageRoot) {
    const QSettings ini(packageRoot + QStringLiteral("tamo.ini"), QSettings::IniFormat);
    const QString id = ini.value(QStringLiteral("Package/Id")).toString().trimmed();
    if (!id.isEmpty())
        return id;
    const QString canonical = QFileInfo(packageRoot).canonicalFilePath();
    // canonicalFilePath() is empty for a folder that does not exist, so the absolute path stands
    // in.
    return QDir::cleanPath(canonical.isEmpty() ? QFileInfo(packageRoot).absoluteFilePath() : canonical);
}

} // namespace record
