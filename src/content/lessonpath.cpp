#include "content/lessonpath.h"

#include "services/atomicfile.h"
#include "services/regularfile.h"

#include <QDir>
#include <QFileInfo>

namespace content {
namespace {

bool readCodes(const QString& value, Lesson& lesson) {
    const QStringList parts = value.split(QLatin1Char('-'));
    bool okMin = false, okMax = false;
    const int low = parts.value(0).trimmed().toInt(&okMin);
    const int high = parts.size() == 2 ? parts.at(1).trimmed().toInt(&okMax) : low;
    if (parts.size() > 2 || !okMin || (parts.size() == 2 && !okMax) || low < 1 || high < low || high > 5)
        return false;
    lesson.minCodes = low;
    lesson.maxCodes = high;
    return true;
}

// Sets key of lesson from value; false when the value cannot be used or the key is unknown.
bool setKey(const QString& key, const QString& value, Lesson& lesson, QString& why) {
    bool ok = false;
    if (key == QLatin1String("Game")) {
        lesson.game = value.toInt(&ok);
    } else if (key == QLatin1String("Codes")) {
        ok = readCodes(value, lesson);
    } else if (key == QLatin1String("Accuracy")) {
        lesson.accuracy = value.toInt(&ok);
        ok = ok && lesson.accuracy >= 0 && lesson.accuracy <= 100;
    } else if (key == QLatin1String("Seconds")) {
        lesson.seconds = value.toDouble(&ok);
        ok = ok && lesson.seconds > 0;
    } else if (key == QLatin1String("Answers")) {
        lesson.answers = value.toInt(&ok);
        ok = ok && lesson.answers >= 1;
    } else if (key == QLatin1String("Entries")) {
        lesson.entries = value.split(QLatin1Char(' '), Qt::SkipEmptyParts);
        ok = true;
    } else {
        why = QStringLiteral("unknown key %1").arg(key);
        return false;
    }
    if (!ok)
        why = QStringLiteral("%1 cannot be %2").arg(key, value);
    return ok;
}

QString codesText(const Lesson& l) {
    return l.minCodes == l.maxCodes ? QString::number(l.minCodes)
                                    : QStringLiteral("%1-%2").arg(l.minCodes).arg(l.maxCodes);
}

} // namespace

QList<Lesson> LessonPath::ofGame(int game) const {
    QList<Lesson> out;
    for (const Lesson& l : lessons)
        if (l.game == game)
            out << l;
    return out;
}

LessonPath parseLessonPath(const QByteArray& text) {
    LessonPath path;
    QString all = QString::fromUtf8(text);
    if (all.startsWith(QChar(0xFEFF)))
        all.remove(0, 1);
    const QStringList lines = all.split(QLatin1Char('\n'));
    Lesson* current = nullptr;
    for (qsizetype i = 0; i < lines.size(); ++i) {
        const QString line = lines.at(i).trimmed();
        const int number = int(i + 1);
        if (line.isEmpty() || line.startsWith(QLatin1Char('#')))
            continue;
        if (line.startsWith(QLatin1Char('[')) && line.endsWith(QLatin1Char(']'))) {
            path.lessons.append(Lesson{});
            current = &path.lessons.last();
            current->name = line.mid(1, line.size() - 2).trimmed();
            continue;
        }
        const qsizetype eq = line.indexOf(QLatin1Char('='));
        if (!current || eq < 1) {
            path.problems.append({number, QStringLiteral("a line outside a lesson or without a key")});
            continue;
        }
        QString why;
        if (!setKey(line.left(eq).trimmed(), line.mid(eq + 1).trimmed(), *current, why))
            path.problems.append({number, why});
    }
    return path;
}

QByteArray lessonPathText(const QList<Lesson>& lessons) {
    QString out;
    for (const Lesson& l : lessons) {
        if (!out.isEmpty())
            out += QLatin1Char('\n');
        out += QStringLiteral("[%1]\nGame=%2\n").arg(l.name).arg(l.game);
        if (l.minCodes > 0)
            out += QStringLiteral("Codes=%1\n").arg(codesText(l));
        out += QStringLiteral("Accuracy=%1\nSeconds=%2\nAnswers=%3\nEntries=%4\n")
                   .arg(l.accuracy)
                   .arg(l.seconds)
                   .arg(l.answers)
                   .arg(l.entries.join(QLatin1Char(' ')));
    }
    return out.toUtf8();
}

LessonPath readLessonPath(const QString& packageRoot) {
    const QString file = QDir(packageRoot).filePath(PathFile);
    QByteArray text;
    if (!QFileInfo::exists(file) || !RegularFile::read(file, text).isOk())
        return {};
    return parseLessonPath(text);
}

Status writeLessonPath(const QString& packageRoot, const QList<Lesson>& lessons) {
    return AtomicFile::write(QDir(packageRoot).filePath(PathFile), lessonPathText(lessons));
}

} // namespace content
