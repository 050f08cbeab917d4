#include "content/practicesettings.h"

#include <QSettings>

namespace content {

PracticeSettings practiceSettings(const QString& packageRoot) {
    PracticeSettings settings;
    const QSettings ini(packageRoot + QStringLiteral("tamo.ini"), QSettings::IniFormat);
    const QString choice = ini.value(QStringLiteral("Practice/Choice")).toString().trimmed().toLower();
    settings.adaptive = choice != QLatin1String("random");
    return settings;
}

} // namespace content
