#include "resultscheck.h"

#include "results/outbox.h"
#include "results/serversetting.h"

#include <QCoreApplication>
#include <QDir>
#include <QLocale>

namespace resultscheck {
namespace {

QString tr(const char* text) {
    return QCoreApplication::translate("tamo-check", text);
}

QString when(const QDateTime& time) {
    return time.toLocalTime().toString(QStringLiteral("yyyy-MM-dd hh:mm"));
}

} // namespace

QList<content::Problem> serverSettingProblems(const QString& packageFolder) {
    const Status setting =
        results::checkServerSetting(results::serverSetting(QDir(packageFolder).filePath(QStringLiteral("tamo.ini"))));
    if (setting.isOk())
        return {};
    content::Problem problem;
    problem.severity = content::Severity::Error;
    problem.where = QStringLiteral("tamo.ini");
    problem.what = results::settingProblem(setting) + tr("：答題只會保存在各台電腦上，送不到伺服器");
    return {problem};
}

Status recordProblems(const QString& path, QList<content::Problem>* problems) {
    problems->clear();
    results::OutboxSummary summary;
    TAMO_RETURN_IF_ERROR(results::readOutboxSummary(path, &summary));
    const QString where = QDir::toNativeSeparators(path);
    if (summary.waiting > 0)
        problems->append(
            {content::Severity::Warning, where, tr("%1 個答題等著送到學校的成績伺服器").arg(summary.waiting)});
    for (const results::RefusedAnswers& kind : std::as_const(summary.refused))
        problems->append({content::Severity::Error, where,
                          tr("%1 個答題被學校的成績伺服器拒絕（%2：%3），最早在 %4，最近在 %5；答題保存在這台電腦上，"
                             "每次啟動和每小時會再送一次")
                              .arg(QString::number(kind.answers), QString::fromLatin1(kind.sqlState), kind.message,
                                   when(kind.first), when(kind.last))});
    return Status::ok();
}

} // namespace resultscheck
