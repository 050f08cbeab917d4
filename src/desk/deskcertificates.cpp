#include "desk/deskcertificates.h"

#include <QCoreApplication>

namespace desk {

void takeLessonsDone(const ClassPath& path, ClassData* data) {
    for (auto pupil = path.pupils.cbegin(); pupil != path.pupils.cend(); ++pupil)
        for (auto game = pupil->cbegin(); game != pupil->cend(); ++game)
            data->pupilLessons[pupil.key()][game.key()] = game->reached;
}

QList<report::Certificate> classCertificates(const QList<ClassData>& classes, QDate date) {
    QList<report::Certificate> out;
    for (const ClassData& data : classes) {
        for (const PupilRow& row : pupilRows(data)) {
            if (row.band <= 0)
                continue;
            out.append({row.name.isEmpty() ? row.account : row.name, data.className, row.level, row.skill.speed,
                        data.scale.settings.accuracy, row.skill.lessons, date});
        }
    }
    return out;
}

Status writeClassCertificates(const QString& path, const QList<ClassData>& classes, QDate date) {
    const QList<report::Certificate> certificates = classCertificates(classes, date);
    if (certificates.isEmpty())
        return Status::notFound(path,
                                QCoreApplication::translate("desk", "還沒有學生達到第一級以上的等級，沒有證書可印"));
    return report::writeCertificates(path, certificates);
}

} // namespace desk
