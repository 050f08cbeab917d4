#include "results/serversetting.h"

#include <QCoreApplication>
#include <QSettings>

#include <libpq-fe.h>

namespace results {
namespace {

const QString Context = QStringLiteral("[Results] Server");

// libpq's words on one line and of a readable length (they may quote a long piece of the setting).
QString oneLine(const char* words) {
    QString line = QString::fromUtf8(words).simplified();
    if (line.size() > 160)
        line = line.left(160) + QStringLiteral("…");
    return line;
}

bool usablePort(const QString& ports) {
    const QStringList list = ports.split(QLatin1Char(','));
    for (const QString& port : list) {
        bool number = false;
        const int value = port.trimmed().toInt(&number);
        if (!port.trimmed().isEmpty() && (!number || value < 1 || value > 65535))
            return false;
    }
    return true;
}

bool usableSslMode(const QString& mode) {
    static const QStringList modes{QStringLiteral("disable"),   QStringLiteral("allow"),
                                   QStringLiteral("prefer"),    QStringLiteral("require"),
                                   QStringLiteral("verify-ca"), QStringLiteral("verify-full")};
    return mode.isEmpty() || modes.contains(mode);
}

} // namespace

QString serverSetting(const QString& iniPath) {
    QSettings settings(iniPath, QSettings::IniFormat);
    // An unquoted value with a comma comes back as a list: a connection string is one text.
    return settings.value(QStringLiteral("Results/Server")).toStringList().join(QLatin1Char(',')).trimmed();
}

Status checkServerSetting(const QString& conninfo) {
    if (conninfo.trimmed().isEmpty())
        return Status::ok();
    if (conninfo.size() > LongestSetting)
        return Status::invalid(Context,
                               QStringLiteral("%1 characters, more than %2").arg(conninfo.size()).arg(LongestSetting));
    char* error = nullptr;
    PQconninfoOption* options = PQconninfoParse(conninfo.toUtf8().constData(), &error);
    if (!options) {
        const Status refused = Status::invalid(Context, error ? oneLine(error) : QStringLiteral("out of memory"));
        PQfreemem(error);
        return refused;
    }
    Status status;
    for (const PQconninfoOption* option = options; option->keyword && status.isOk(); ++option) {
        if (!option->val)
            continue;
        const QString keyword = QString::fromLatin1(option->keyword);
        const QString value = QString::fromUtf8(option->val);
        if (keyword == QLatin1String("port") && !usablePort(value))
            status = Status::invalid(Context, QStringLiteral("invalid port number: \"%1\"").arg(oneLine(option->val)));
        else if (keyword == QLatin1String("sslmode") && !usableSslMode(value))
            status =
                Status::invalid(Context, QStringLiteral("invalid sslmode value: \"%1\"").arg(oneLine(option->val)));
    }
    PQconninfoFree(options);
    return status;
}

QString settingProblem(const Status& status) {
    return QCoreApplication::translate("ServerSetting", "學校成績伺服器的設定 [Results] Server 無法使用（%1）")
        .arg(status.detail());
}

} // namespace results
