#include "content/practicesettings.h"

#include "content/games.h"
#include "services/atomicfile.h"
#include "services/regularfile.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QList>

namespace content {
namespace {
const QString Group = QStringLiteral("Practice");
const QString IniName = QStringLiteral("tamo.ini");

QString tr(const char* text) {
    return QCoreApplication::translate("content::PracticeSettings", text);
}

// One line of an INI text, as the settings reader sees it: a group header, a key with its value, or
// anything else (a comment, an empty line).
struct IniLine {
    enum Kind { Other, Group, Key } kind = Other;
    QString name; // the group's or the key's name, without the spaces around it
    QString value;
};

IniLine parseLine(const QByteArray& raw) {
    const QString line = QString::fromUtf8(raw).trimmed();
    IniLine out;
    if (line.isEmpty() || line.startsWith(QLatin1Char(';')) || line.startsWith(QLatin1Char('#')))
        return out;
    if (line.startsWith(QLatin1Char('[')) && line.endsWith(QLatin1Char(']'))) {
        out.kind = IniLine::Group;
        out.name = line.mid(1, line.size() - 2).trimmed();
        return out;
    }
    const qsizetype eq = line.indexOf(QLatin1Char('='));
    if (eq <= 0)
        return out;
    out.kind = IniLine::Key;
    out.name = line.left(eq).trimmed();
    out.value = line.mid(eq + 1).trimmed();
    if (out.value.size() >= 2 && out.value.startsWith(QLatin1Char('"')) && out.value.endsWith(QLatin1Char('"')))
        out.value = out.value.mid(1, out.value.size() - 2);
    return out;
}

// The text's lines without their line ends, and whether they end in CR LF.
QList<QByteArray> splitLines(const QByteArray& text, bool& crlf) {
    crlf = text.contains("\r\n");
    QList<QByteArray> lines = text.split('\n');
    for (QByteArray& line : lines)
        if (line.endsWith('\r'))
            line.chop(1);
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast(); // the final line end
    return lines;
}

bool isPracticeGroup(const IniLine& line) {
    return line.kind == IniLine::Group && line.name.compare(Group, Qt::CaseInsensitive) == 0;
}
} // namespace

GameSeconds defaultSeconds() {
    GameSeconds seconds;
    for (const GameInfo& g : Games)
        seconds.insert(g.number, g.defaultSeconds);
    return seconds;
}

int defaultSeconds(int game) {
    const GameInfo* g = gameInfo(game);
    return g ? g->defaultSeconds : 0;
}

QString secondsKey(int game) {
    return QStringLiteral("Game%1Seconds").arg(game);
}

bool isUsableSeconds(int seconds) {
    return seconds >= 1 && seconds <= MaxSeconds;
}

PracticeSettings practiceSettingsOf(const QByteArray& iniText) {
    PracticeSettings settings;
    bool crlf = false;
    bool inGroup = false;
    for (const QByteArray& raw : splitLines(iniText, crlf)) {
        const IniLine line = parseLine(raw);
        if (line.kind == IniLine::Group) {
            inGroup = isPracticeGroup(line);
            continue;
        }
        if (!inGroup || line.kind != IniLine::Key)
            continue;
        if (line.name.compare(QLatin1String("Choice"), Qt::CaseInsensitive) == 0)
            settings.adaptive = line.value.compare(QLatin1String("random"), Qt::CaseInsensitive) != 0;
        if (line.name.compare(QLatin1String("Path"), Qt::CaseInsensitive) == 0)
            settings.path = line.value.compare(QLatin1String("off"), Qt::CaseInsensitive) != 0;
        for (const GameInfo& g : Games) {
            const int game = g.number;
            if (line.name.compare(secondsKey(game), Qt::CaseInsensitive) != 0)
                continue;
            bool ok = false;
            const int value = line.value.toInt(&ok);
            if (ok && isUsableSeconds(value)) {
                settings.seconds[game] = value;
            } else {
                settings.seconds[game] = defaultSeconds(game);
                settings.problems.append({line.name, line.value,
                                          tr("%1=%2 不是 1 至 %3 之間的整數秒數，遊戲 %4 用預設的 %5 秒")
                                              .arg(line.name, line.value, QString::number(MaxSeconds),
                                                   QString::number(game), QString::number(defaultSeconds(game)))});
            }
        }
    }
    return settings;
}

PracticeSettings practiceSettings(const QString& packageRoot) {
    QByteArray text;
    if (!RegularFile::read(QDir(packageRoot).filePath(IniName), text))
        return {};
    return practiceSettingsOf(text);
}

QByteArray withPracticeSeconds(const QByteArray& iniText, const GameSeconds& seconds) {
    bool crlf = false;
    QList<QByteArray> lines = splitLines(iniText, crlf);
    const QByteArray end = crlf ? "\r\n" : "\n";
    QMap<int, bool> written;
    qsizetype groupEnd = -1; // the line after the group's last key, where missing keys go
    bool inGroup = false;
    for (qsizetype i = 0; i < lines.size(); ++i) {
        const IniLine line = parseLine(lines.at(i));
        if (line.kind == IniLine::Group) {
            inGroup = isPracticeGroup(line);
            if (inGroup)
                groupEnd = i + 1;
            continue;
        }
        if (!inGroup || line.kind != IniLine::Key)
            continue;
        groupEnd = i + 1;
        for (const GameInfo& g : Games) {
            const int game = g.number;
            if (line.name.compare(secondsKey(game), Qt::CaseInsensitive) == 0) {
                lines[i] = (line.name + QLatin1Char('=') + QString::number(seconds.value(game))).toUtf8();
                written[game] = true;
            }
        }
    }
    QList<QByteArray> missing;
    for (const GameInfo& g : Games)
        if (!written.value(g.number))
            missing << (secondsKey(g.number) + QLatin1Char('=') + QString::number(seconds.value(g.number))).toUtf8();
    if (groupEnd < 0) {
        if (!lines.isEmpty() && !lines.last().trimmed().isEmpty())
            lines << QByteArray();
        lines << ('[' + Group.toUtf8() + ']');
        lines << missing;
    } else {
        for (qsizetype k = 0; k < missing.size(); ++k)
            lines.insert(groupEnd + k, missing.at(k));
    }
    return lines.join(end) + end;
}

Status writePracticeSeconds(const QString& packageRoot, const GameSeconds& seconds) {
    const QString path = QDir(packageRoot).filePath(IniName);
    QByteArray text;
    if (QFileInfo::exists(path))
        TAMO_RETURN_IF_ERROR(RegularFile::read(path, text));
    return AtomicFile::write(path, withPracticeSeconds(text, seconds));
}

} // namespace content
