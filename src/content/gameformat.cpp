#include "content/gameformat.h"

#include "content/clssqldb.h"
#include "content/games.h"
#include "services/regularfile.h"

#include <QCoreApplication>
#include <QFile>
#include <QHash>
#include <QRegularExpression>

namespace content {

QString languageSuffix(Language language) {
    return language == Language::Cantonese ? QStringLiteral("cant") : QStringLiteral("mand");
}

QString gameName(int game) {
    const GameInfo* g = gameInfo(game);
    return g ? QCoreApplication::translate(GameNameContext, g->name) : QString();
}

QString listPath(int game) {
    const GameInfo* g = gameInfo(game);
    return g && g->listFile ? QString::fromUtf8(g->listFile) : QString();
}

QString soundFolder(int game, Language language) {
    return QStringLiteral("data/GameData/game%1_%2/").arg(game).arg(languageSuffix(language));
}

QString soundPath(int game, Language language, const QString& sound) {
    return soundFolder(game, language) + sound + QStringLiteral(".mp3");
}

QString dictionaryPath(int game) {
    const GameInfo* g = gameInfo(game);
    return g && g->dictionary ? QString::fromUtf8(g->dictionary) : QString();
}

QString dictionaryTable(int game) {
    const GameInfo* g = gameInfo(game);
    return g && g->table ? QString::fromUtf8(g->table) : QString();
}

QString gameFolder(int game) {
    return QStringLiteral("data/game%1/").arg(game);
}

QString engineMovie(int game) {
    return gameFolder(game) + QStringLiteral("typing0%1.swf").arg(game);
}

QString trimSpaces(const QString& field) {
    qsizetype start = 0, end = field.size();
    while (start < end && field.at(start) == QLatin1Char(' '))
        ++start;
    while (end > start && field.at(end - 1) == QLatin1Char(' '))
        --end;
    return field.mid(start, end - start);
}

bool isPlainFileName(const QString& name) {
    if (name.isEmpty())
        return false;
    if (name.contains(QLatin1Char('/')) || name.contains(QLatin1Char('\\')))
        return false;
    if (name == QLatin1String(".."))
        return false;
    if (name.contains(QLatin1Char('*')) || name.contains(QLatin1Char('?')) || name.contains(QChar(0)))
        return false;
    if (name.size() == 2 && name.at(0).isLetter() && name.at(0).unicode() < 128 && name.at(1) == QLatin1Char(':'))
        return false;
    return true;
}

QStringList linesOf(const QString& text) {
    // A line ends at CR LF or at a lone LF (a file saved by a Linux editor); a lone CR stays text.
    static const QRegularExpression lineEnd(QStringLiteral("\r?\n"));
    return text.split(lineEnd, Qt::SkipEmptyParts);
}

Entry parseLine(const QString& line) {
    Entry entry;
    const QStringList fields = line.split(QLatin1Char('\t'));
    entry.hasTab = fields.size() >= 2;
    entry.sound = trimSpaces(fields.value(0));
    entry.text = trimSpaces(fields.value(1));
    return entry;
}

QString makeLine(const QString& sound, const QString& text) {
    return sound + QLatin1Char('\t') + text;
}

namespace {
// The length in code points, counted only as far as limit + 1.
qsizetype lengthUpTo(const QString& text, qsizetype limit) {
    if (text.size() <= limit)
        return text.size();
    qsizetype count = 0;
    for (qsizetype i = 0; i < text.size() && count <= limit; ++i)
        if (!text.at(i).isLowSurrogate())
            ++count;
    return count;
}
} // namespace

LineFault lineFault(const Entry& entry) {
    if (!entry.hasTab)
        return LineFault::NoTab;
    if (entry.text.trimmed().isEmpty())
        return LineFault::EmptyText;
    if (lengthUpTo(entry.text, MaxQuestionLength) > MaxQuestionLength)
        return LineFault::TooLong;
    return LineFault::None;
}

QList<Entry> questionEntries(const QStringList& lines) {
    QList<Entry> entries;
    entries.reserve(lines.size());
    for (const QString& line : lines) {
        Entry entry = parseLine(line);
        if (lineFault(entry) == LineFault::None)
            entries.append(std::move(entry));
    }
    return entries;
}

TextFault textFault(const QString& text) {
    if (text.trimmed().isEmpty())
        return TextFault::Empty;
    if (lengthUpTo(text, MaxTextLength) > MaxTextLength)
        return TextFault::TooLong;
    return TextFault::None;
}

bool lookupCodes(clsSqlDb& dictionary, int game, const QString& text, QStringList& codes, SqlError& error) {
    // One query text per table, made once: the connection keeps its statement prepared by the text.
    static QHash<int, QString> queries;
    auto query = queries.constFind(game);
    if (query == queries.cend())
        query = queries.insert(game, QStringLiteral("SELECT DECRYPT(Code) FROM %1 WHERE TextKey = ?1 ORDER BY rowid")
                                         .arg(dictionaryTable(game)));
    QList<QStringList> rows;
    codes.clear();
    if (!dictionary.Exec(*query, {dictionary.blindIndex(text)}, rows, error))
        return false;
    codes.reserve(rows.size());
    for (const QStringList& row : std::as_const(rows))
        codes << row.value(0);
    return true;
}

DictionaryFault dictionaryFault(clsSqlDb& dictionary, int game, QString& detail) {
    QList<QStringList> rows;
    SqlError error;
    detail.clear();
    if (!dictionary.Exec(QStringLiteral("SELECT 1 FROM %1 LIMIT 1").arg(dictionaryTable(game)), {}, rows, error)) {
        detail = error.description;
        return DictionaryFault::NoTable;
    }
    return rows.isEmpty() ? DictionaryFault::Empty : DictionaryFault::None;
}

QString pictureKey(const QString& fileName) {
    const QList<uint> codePoints = fileName.toUcs4();
    if (codePoints.size() < 2)
        return QString();
    const char32_t c = codePoints.at(1);
    return QString::fromUcs4(&c, 1);
}

bool isTypableKey(const QString& fileName) {
    // The second code point, found without converting the name: the launcher asks this of every picture.
    const qsizetype second =
        fileName.size() > 1 && fileName.at(0).isHighSurrogate() && fileName.at(1).isLowSurrogate() ? 2 : 1;
    if (second >= fileName.size())
        return false;
    const char16_t c = fileName.at(second).unicode();
    return (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z');
}

PictureFault pictureFault(const QString& fileName) {
    if (fileName.startsWith(QLatin1Char('.')) || !fileName.endsWith(QLatin1String(".png"), Qt::CaseInsensitive))
        return PictureFault::NotPicture;
    bool ascii = true;
    for (const QChar c : fileName) {
        if (c == QLatin1Char('#') || c == QLatin1Char('?') || c == QLatin1Char('%') || c == QLatin1Char('\\') ||
            c.unicode() < 0x20 || c.unicode() == 0x7F || c == QChar::ReplacementCharacter)
            return PictureFault::UnsafeName;
        ascii = ascii && c.unicode() < 0x80;
    }
    // A name whose bytes are not valid in the file system's encoding is read with replacement characters,
    // or does not come back as the same bytes: the game could not ask for that file by this name. Plain
    // ASCII always comes back, and most names are plain ASCII: the round trip is kept for the others.
    if (!ascii && QFile::decodeName(QFile::encodeName(fileName)) != fileName)
        return PictureFault::UnsafeName;
    if (!isTypableKey(fileName))
        return PictureFault::NoKey;
    return PictureFault::None;
}

QStringList usablePictures(const QStringList& fileNames) {
    QStringList usable;
    usable.reserve(fileNames.size());
    for (const QString& name : fileNames)
        if (pictureFault(name) == PictureFault::None)
            usable << name;
    return usable;
}

PictureFile inspectPicture(const QString& path) {
    PictureFile picture;
    QFile file;
    if (const Status open = RegularFile::open(path, file); !open) {
        picture.error = open.detail();
        return picture;
    }
    picture.bytes = file.size();
    const QByteArray head = file.read(24);
    if (file.error() != QFileDevice::NoError) {
        picture.error = file.errorString();
        return picture;
    }
    if (!head.startsWith(QByteArray("\x89PNG\r\n\x1A\n", 8))) {
        picture.fault = PictureFile::NotPng;
        return picture;
    }
    const auto bigEndian = [&head](int at) {
        return quint32(quint8(head[at])) << 24 | quint32(quint8(head[at + 1])) << 16 |
               quint32(quint8(head[at + 2])) << 8 | quint32(quint8(head[at + 3]));
    };
    if (head.size() == 24 && head.mid(12, 4) == "IHDR") {
        picture.width = bigEndian(16);
        picture.height = bigEndian(20);
    }
    const bool tooLarge =
        picture.bytes > MaxPictureBytes || qint64(picture.width) * qint64(picture.height) > MaxPicturePixels;
    picture.fault = tooLarge ? PictureFile::TooLarge : PictureFile::None;
    return picture;
}

bool isSwfFile(const QString& path) {
    QByteArray head;
    if (!RegularFile::read(path, head, 3))
        return false;
    return head == "FWS" || head == "CWS" || head == "ZWS";
}

bool isMp3File(const QString& path) {
    QByteArray head;
    if (!RegularFile::read(path, head, 3) || head.size() < 2)
        return false;
    return head.startsWith("ID3") || (quint8(head[0]) == 0xFF && (quint8(head[1]) & 0xE0) == 0xE0);
}

bool isPngFile(const QString& path) {
    QByteArray head;
    return RegularFile::read(path, head, 8).isOk() && head == QByteArray("\x89PNG\r\n\x1A\n", 8);
}

} // namespace content
