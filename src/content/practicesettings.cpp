#include "content/practicesettings.h"

#include "content/games.h"
#include "services/atomicfile.h"
#include "services/regularfile.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QList>
#include <QRegularExpression>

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

namespace {

bool isGroup(const IniLine& line, const char* name) {
    return line.kind == IniLine::Group && line.name.compare(QLatin1String(name), Qt::CaseInsensitive) == 0;
}

// The band number and the figure a [Levels] key names: "Level3" (figure empty), "Level3Speed",
// "Level3Lessons"; 0 when it names none.
int levelKey(const QString& key, QString* figure) {
    static const QRegularExpression pattern(QStringLiteral("^Level(\\d{1,3})(Speed|Lessons)?$"),
                                            QRegularExpression::CaseInsensitiveOption);
    const QRegularExpressionMatch m = pattern.match(key);
    if (!m.hasMatch())
        return 0;
    *figure = m.captured(2).toLower();
    return m.captured(1).toInt();
}

// A whole number from 0 to max, or -1.
int wholeUpTo(const QString& value, int max) {
    bool ok = false;
    const int n = value.toInt(&ok);
    return ok && n >= 0 && n <= max ? n : -1;
}

} // namespace

QList<LevelBand> defaultLevelBands() {
    const auto tr = [](const char* text) { return QCoreApplication::translate("ProgressPanel", text); };
    return {{tr("初學者"), 0, 0},
            {tr("小學徒"), 5, 1},
            {tr("小能手"), 10, 3},
            {tr("打字高手"), 20, 6},
            {tr("打字大師"), 35, 10}};
}

LevelSettings levelSettingsOf(const QByteArray& iniText) {
    LevelSettings settings;
    QMap<int, LevelBand> bands;
    QMap<int, bool> named;
    bool crlf = false;
    bool inGroup = false;
    for (const QByteArray& raw : splitLines(iniText, crlf)) {
        const IniLine line = parseLine(raw);
        if (line.kind == IniLine::Group) {
            inGroup = isGroup(line, "Levels");
            continue;
        }
        if (!inGroup || line.kind != IniLine::Key)
            continue;
        const auto problem = [&](const QString& what) { settings.problems.append({line.name, line.value, what}); };
        if (line.name.compare(QLatin1String("Accuracy"), Qt::CaseInsensitive) == 0) {
            const int a = wholeUpTo(line.value, 100);
            if (a >= 50)
                settings.accuracy = a;
            else
                problem(tr("[Levels] %1=%2 不是 50 至 100 之間的整數，用預設的 95%").arg(line.name, line.value));
            continue;
        }
        QString figure;
        const int n = levelKey(line.name, &figure);
        if (n < 1 || n > MaxLevels) {
            problem(tr("[Levels] 不認識 %1，略過").arg(line.name));
            continue;
        }
        LevelBand& band = bands[n];
        if (figure.isEmpty()) {
            band.name = line.value;
            named[n] = !line.value.isEmpty();
            if (line.value.isEmpty())
                problem(tr("[Levels] %1 沒有名稱，略過").arg(line.name));
            continue;
        }
        const int max = figure == QLatin1String("speed") ? MaxLevelSpeed : MaxLevelLessons;
        const int v = wholeUpTo(line.value, max);
        if (v < 0) {
            problem(tr("[Levels] %1=%2 不是 0 至 %3 之間的整數，略過").arg(line.name, line.value).arg(max));
            continue;
        }
        (figure == QLatin1String("speed") ? band.speed : band.lessons) = v;
    }
    LevelBand before;
    for (auto it = bands.cbegin(); it != bands.cend(); ++it) {
        if (!named.value(it.key())) {
            if (!named.contains(it.key())) // an empty name was said as it came
                settings.problems.append({QStringLiteral("Level%1").arg(it.key()), QString(),
                                          tr("[Levels] 第 %1 級沒有 Level%1= 名稱，它的門檻略過").arg(it.key())});
            continue;
        }
        LevelBand band = *it;
        if (settings.bands.isEmpty() && (band.speed || band.lessons)) {
            settings.problems.append({QStringLiteral("Level%1").arg(it.key()), band.name,
                                      tr("[Levels] 第一級「%1」是每個學生的起點，它的門檻不用").arg(band.name)});
            band.speed = band.lessons = 0;
        } else if (!settings.bands.isEmpty() && (band.speed < before.speed || band.lessons < before.lessons)) {
            settings.problems.append({QStringLiteral("Level%1").arg(it.key()), band.name,
                                      tr("[Levels] 「%1」的門檻比前一級「%2」還低，略過").arg(band.name, before.name)});
            continue;
        }
        settings.bands.append(band);
        before = band;
    }
    if (settings.bands.isEmpty())
        settings.bands = defaultLevelBands();
    return settings;
}

LevelSettings levelSettings(const QString& packageRoot) {
    QByteArray text;
    if (!RegularFile::read(QDir(packageRoot).filePath(IniName), text))
        return levelSettingsOf({});
    return levelSettingsOf(text);
}

} // namespace content
