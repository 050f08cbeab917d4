/*
 * Works out the record's place from the environment on each call; it creates no folder.
 */
#include "record/recordlocation.h"

#include <QDir>

namespace record {

QString recordFolder() {
    QString base = qEnvironmentVariable("XDG_DATA_HOME");
    // The XDG specification has relative paths ignored.
    if (base.isEmpty() || !QDir::isAbsolutePath(base))
        base = QDir::homePath() + QStringLiteral("/.local/share");
    return QDir::cleanPath(base + QStringLiteral("/tamo")) + QLatin1Char('/');
}

QString recordPath() {
    return recordFolder() + QStringLiteral("record.sqlite");
}

} // namespace record
