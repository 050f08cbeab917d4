#include "screens/certificateoffer.h"

#include "record/recorder.h"
#include "services/message.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

namespace certificate {
namespace {

QString tr(const char* text) {
    return QCoreApplication::translate("certificate", text);
}

// A file of folder named name, or with " (2)", " (3)"... before its suffix when that is taken.
QString freePath(const QString& folder, const QString& name) {
    const QFileInfo info(name);
    QString path = QDir(folder).filePath(name);
    for (int n = 2; QFileInfo::exists(path) && n < 1000; ++n)
        path =
            QDir(folder).filePath(QStringLiteral("%1 (%2).%3").arg(info.completeBaseName()).arg(n).arg(info.suffix()));
    return path;
}

QString figuresText(const report::Certificate& c) {
    QStringList figures;
    if (c.speed > 0)
        figures << tr("每分鐘打 %1 字").arg(std::floor(c.speed * 10) / 10);
    if (c.lessons > 0)
        figures << tr("完成 %1 課倉頡課程").arg(c.lessons);
    return figures.join(tr("，"));
}

} // namespace

std::optional<report::Certificate> newLevel(const record::RecordSummary& summary, const progress::LevelScale& scale,
                                            const QString& known, QDate today) {
    const progress::Skill skill = progress::skillOf(summary.pupil, summary.lessonsDone, scale);
    const int band = progress::bandOf(skill, scale);
    int knownBand = -1;
    for (int i = 0; i < scale.settings.bands.size(); ++i)
        if (scale.settings.bands.at(i).name == known)
            knownBand = i;
    if (band == 0 || band <= knownBand)
        return std::nullopt;
    const QString name = summary.pupil.name.isEmpty() ? summary.pupil.account : summary.pupil.name;
    return report::Certificate{
        name,          QString(), scale.settings.bands.at(band).name, skill.speed, scale.settings.accuracy,
        skill.lessons, today};
}

QString certificateFolder() {
    const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    if (!documents.isEmpty() && QDir().mkpath(documents))
        return documents;
    return QDir::homePath();
}

void offer(record::Recorder& recorder, const QString& packageId, const QString& contentRoot, QObject* parent,
           const std::function<void(const QUrl&)>& open) {
    recorder.flush(); // the game's last answers count
    const progress::LevelScale scale = progress::levelScale(contentRoot);
    record::SummaryFilter filter;
    filter.package = packageId;
    filter.lessons = scale.lessons;
    filter.today = QDate::currentDate();
    record::RecordSummary summary;
    if (!record::summariseRecord(recorder.path(), filter, &summary))
        return;
    const std::optional<report::Certificate> certificate =
        newLevel(summary, scale, recorder.meta(KnownLevelKey), filter.today);
    if (!certificate)
        return;
    recorder.setMeta(KnownLevelKey, certificate->level); // offered once, whatever the answer
    // No unless the pupil says yes: a message closed with Escape, or answered where no one sees it,
    // writes nothing and opens nothing.
    const QString figures = figuresText(*certificate);
    const Msg::Button answer =
        Msg::present({tr("恭喜你！你的打字等級升到「%1」了！%2\n\n要領取你的證書嗎？")
                          .arg(certificate->level, figures.isEmpty() ? QString() : tr("\n（%1）").arg(figures)),
                      MsgIcon::Information, tr("新的等級"), Msg::Yes | Msg::No, Msg::No},
                     parent);
    if (answer != Msg::Yes)
        return;
    const QString path = freePath(certificateFolder(), report::certificateFileName(*certificate));
    if (const Status written = report::writeCertificates(path, {*certificate}); !written) {
        Msg::present({tr("證書無法儲存：%1").arg(written.message()), MsgIcon::Exclamation, tr("新的等級")}, parent);
        return;
    }
    if (open)
        open(QUrl::fromLocalFile(path));
    Msg::present({tr("你的證書已存到：\n%1").arg(QDir::toNativeSeparators(path)), MsgIcon::Information, tr("新的等級")},
                 parent);
}

} // namespace certificate
