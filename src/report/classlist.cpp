#include "report/classlist.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QRegularExpression>
#include <QTextStream>

namespace report {

Status readClassList(const QString& path, QList<ListedPupil>* pupils) {
    const auto tr = [](const char* text) { return QCoreApplication::translate("tamo-report", text); };
    pupils->clear();
    if (QFileInfo(path).exists() && !QFileInfo(path).isFile())
        return Status::notAFile(path, tr("%1：不是一般的檔案，無法讀取班級名單").arg(path));
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return Status::ioError(path, tr("%1：無法讀取班級名單（%2）").arg(path, file.errorString()));
    QString className;
    QHash<QString, int> numbers; // class -> pupils listed so far
    int lineNumber = 0;
    QTextStream in(&file);
    in.setEncoding(QStringConverter::Utf8);
    while (!in.atEnd()) {
        ++lineNumber;
        QString line = in.readLine();
        if (lineNumber == 1 && line.startsWith(QChar(0xFEFF)))
            line.remove(0, 1);
        line = line.section(QLatin1Char('#'), 0, 0).trimmed();
        if (line.isEmpty())
            continue;
        if (line.startsWith(QLatin1Char('[')) && line.endsWith(QLatin1Char(']'))) {
            className = line.mid(1, line.size() - 2).trimmed();
            continue;
        }
        const qsizetype space = line.indexOf(QRegularExpression(QStringLiteral("\\s")));
        ListedPupil pupil;
        pupil.account = space < 0 ? line : line.left(space);
        pupil.name = space < 0 ? QString() : line.mid(space).trimmed();
        pupil.className = className;
        pupil.number = ++numbers[className];
        pupils->append(pupil);
    }
    if (pupils->isEmpty())
        return Status::invalid(path, tr("%1：班級名單裏沒有學生").arg(path));
    return Status::ok();
}

} // namespace report
