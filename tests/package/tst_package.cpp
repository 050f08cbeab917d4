// The sample package as the build lays it out (TAMO_PACKAGE_DIR): its layout, the byte form of its data
// files, the sounds and pictures the games name, and codes for every text of the two coding games, read
// through the launcher's own loader and dictionary lookup; the phrase codes against Debian's Cangjie 5 table,
// and what espeak-ng makes of every sound's input against the reading the package's lists give.
#include "content/lessonpath.h"
#include "content/poemtext.h"
#include "export/gameexporter.h"
#include "export/launchercontext.h"
#include "services/appcontext.h"
#include "services/message.h"
#include "support/testfiles.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

#include <sqlite3.h>

class TestPackage : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void layoutIsComplete_data();
    void layoutIsComplete();
    void dataFilesHaveTheirByteForm_data();
    void dataFilesHaveTheirByteForm();
    void launcherLoadsEveryGame();
    void everySoundExists_data();
    void everySoundExists();
    void game1PicturesNameTheirKey();
    void everyTextHasCodes_data();
    void everyTextHasCodes();
    void everyGameExports_data();
    void everyGameExports();
    void phraseCodesAreTypedInCangjie();
    void readingsComeFromTheDictionaries();
    void soundsSayTheListedReading_data();
    void soundsSayTheListedReading();
    void brokenCopyExports_data();
    void brokenCopyExports();
    void samplePoemsNameTitleAndAuthor();
    void samplePathTakesEveryEntryOnce();
    void auxiliaryShapesHaveTheirLessons_data();
    void auxiliaryShapesHaveTheirLessons();
    void oneNameEverywhere_data();
    void oneNameEverywhere();

private:
    QString m_package;
    LauncherContext m_context; // the launcher's context on the sample package
};

namespace {
const QByteArray kLead("\xEF\xBB\xBF\r\n");

QByteArray readAll(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The "name<TAB>text" records of a game data file, after its lead bytes.
QList<QStringList> records(const QString& path) {
    QList<QStringList> out;
    const QString text = QString::fromUtf8(readAll(path).mid(kLead.size()));
    for (const QString& line : text.split(QStringLiteral("\r\n"), Qt::SkipEmptyParts))
        out << line.split(QLatin1Char('\t'));
    return out;
}

// Debian's Cangjie 5 table: every character's codes made of letters only (the others are for symbol keys).
QHash<QString, QSet<QString>> cangjieCodes(const QString& path) {
    QHash<QString, QSet<QString>> table;
    sqlite3* db = nullptr;
    sqlite3_stmt* query = nullptr;
    if (sqlite3_open_v2(path.toUtf8().constData(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK &&
        sqlite3_prepare_v2(db, "SELECT phrase, tabkeys FROM phrases", -1, &query, nullptr) == SQLITE_OK) {
        static const QRegularExpression letters(QStringLiteral("^[a-z]+$"));
        while (sqlite3_step(query) == SQLITE_ROW) {
            const QString text = QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(query, 0)));
            const QString code = QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(query, 1)));
            if (text.toUcs4().size() == 1 && letters.match(code).hasMatch())
                table[text].insert(code);
        }
    }
    sqlite3_finalize(query);
    sqlite3_close(db);
    return table;
}

// Runs a program to its end; its standard output, or a null string when it could not run or failed.
QString output(const QString& program, const QStringList& arguments) {
    QProcess process;
    process.start(program, arguments);
    if (!process.waitForFinished(60000) || process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0)
        return {};
    return QString::fromUtf8(process.readAllStandardOutput());
}

// espeak-ng's phoneme words for each of several texts, read in one run as sentences of their own: one list of
// words per text, one word per syllable of a romanised reading, stress marks and word ends left out
// ("t'i1N_|" gives "ti1N").
QList<QStringList> phonemes(const QString& voice, const QStringList& texts) {
    const QString said =
        output(QStringLiteral("espeak-ng"), {QStringLiteral("-q"), QStringLiteral("-x"), QStringLiteral("-v"), voice,
                                             texts.join(QStringLiteral(".\n"))});
    static const QRegularExpression marks(QStringLiteral("[',_|]"));
    static const QRegularExpression space(QStringLiteral("\\s+"));
    QList<QStringList> out;
    for (QString line : said.split(QLatin1Char('\n'), Qt::SkipEmptyParts))
        out << line.remove(marks).split(space, Qt::SkipEmptyParts);
    return out;
}

// Whether espeak-ng's Cantonese phonemes say a Jyutping syllable: they are the syllable's letters with the
// tone number moved in after the vowel ("ting1" is "ti1N", N being "ng").
bool saysJyutping(QString said, const QString& syllable) {
    said = said.replace(QLatin1Char('N'), QStringLiteral("ng")).toLower();
    QString tone;
    QString letters;
    for (const QChar c : std::as_const(said))
        (c.isDigit() ? tone : letters) += c;
    return letters + tone == syllable;
}

// Whether espeak-ng's Mandarin phonemes say a Pinyin syllable: the same initial consonant and the tone's
// pitch contour. A third tone before another third tone is said rising, as Mandarin does.
bool saysPinyin(const QString& said, const QString& syllable, bool thirdToneFollows) {
    // espeak-ng's initials for Pinyin's, longest first; a syllable without one (a, y, w) has none of them.
    static const QList<QPair<QString, QString>> initials = {
        {"tS;h", "q"}, {"ts.h", "ch"}, {"tS;", "j"}, {"ts.", "zh"}, {"tsh", "c"}, {"S;", "x"}, {"s.", "sh"},
        {"z.", "r"},   {"ts", "z"},    {"ph", "p"},  {"th", "t"},   {"kh", "k"},  {"p", "b"},  {"t", "d"},
        {"k", "g"},    {"X", "h"},     {"m", "m"},   {"f", "f"},    {"n", "n"},   {"l", "l"},  {"s", "s"}};
    QString saidInitial;
    for (const auto& [phoneme, initial] : initials) {
        if (said.startsWith(phoneme)) {
            saidInitial = initial;
            break;
        }
    }
    static const QRegularExpression pinyinInitial(QStringLiteral("^(zh|ch|sh|[bpmfdtnlgkhjqxrzcs])"));
    if (saidInitial != pinyinInitial.match(syllable).captured(1))
        return false;
    static const QHash<QString, QChar> contours = {
        {"55", u'1'}, {"35", u'2'}, {"214", u'3'}, {"21", u'3'}, {"51", u'4'}};
    static const QRegularExpression digits(QStringLiteral("\\d+"));
    const QString contour = digits.match(said).captured();
    const QChar tone = syllable.back();
    if (tone == u'3' && thirdToneFollows && contour == QLatin1String("35"))
        return true;
    return contours.value(contour, u'5') == tone;
}
} // namespace

void TestPackage::initTestCase() {
    m_package = qEnvironmentVariable("TAMO_PACKAGE_DIR");
    QVERIFY2(!m_package.isEmpty(), "TAMO_PACKAGE_DIR is not set");
    if (!m_package.endsWith(QLatin1Char('/')))
        m_package += QLatin1Char('/');
    QVERIFY2(QFileInfo::exists(m_package + QStringLiteral("tamo.ini")), "the package has not been built");
    m_context.AppPath = m_package;
}

void TestPackage::layoutIsComplete_data() {
    QTest::addColumn<QString>("path");
    QTest::addColumn<bool>("isFolder");
    const QList<QPair<QString, bool>> entries = {
        {"opening.swf", false},
        {"tamo.ini", false},
        {"help/help.htm", false},
        {"data/jex_char.db", false},
        {"data/jex_phrase.db", false},
        {"data/GameData/game2.txt", false},
        {"data/GameData/game3.txt", false},
        {"data/GameData/game4.txt", false},
        {"data/GameData/game5", true},
        {"data/GameData/game2_cant", true},
        {"data/GameData/game2_mand", true},
        {"data/GameData/game3_cant", true},
        {"data/GameData/game3_mand", true},
        {"data/game1/data/content", true},
        {"data/game5/data/Bg.png", false},
    };
    for (const auto& [path, isFolder] : entries)
        QTest::newRow(qPrintable(path)) << path << isFolder;
    for (int game = 1; game <= 5; ++game) {
        const QString movie = QStringLiteral("data/game%1/typing%2.swf").arg(game).arg(game, 2, 10, QLatin1Char('0'));
        const QString data = QStringLiteral("data/game%1/data").arg(game);
        QTest::newRow(qPrintable(movie)) << movie << false;
        QTest::newRow(qPrintable(data)) << data << true;
    }
}

void TestPackage::layoutIsComplete() {
    QFETCH(QString, path);
    QFETCH(bool, isFolder);
    const QFileInfo info(m_package + path);
    QVERIFY2(info.exists(), qPrintable(path + " is missing"));
    QCOMPARE(info.isDir(), isFolder);
    if (!isFolder)
        QVERIFY2(info.size() > 0, qPrintable(path + " is empty"));
}

void TestPackage::dataFilesHaveTheirByteForm_data() {
    QTest::addColumn<QString>("path");
    QTest::addColumn<int>("fields"); // TAB-separated fields per line; 1 for a poem
    for (int game = 2; game <= 4; ++game)
        QTest::newRow(qPrintable(QStringLiteral("game%1").arg(game)))
            << QStringLiteral("data/GameData/game%1.txt").arg(game) << 2;
    const QDir poems(m_package + QStringLiteral("data/GameData/game5"));
    for (const QString& name : poems.entryList({QStringLiteral("*.txt")}, QDir::Files))
        QTest::newRow(qPrintable(name)) << QStringLiteral("data/GameData/game5/") + name << 1;
}

// The launcher reads these files from their sixth byte and splits them at CR LF: the mark and an empty
// first line must come first, and no line may end in a lone LF or CR.
void TestPackage::dataFilesHaveTheirByteForm() {
    QFETCH(QString, path);
    QFETCH(int, fields);
    const QByteArray bytes = readAll(m_package + path);
    QVERIFY2(bytes.startsWith(kLead), "does not start with EF BB BF 0D 0A");
    const QByteArray body = bytes.mid(kLead.size());
    QVERIFY(!body.trimmed().isEmpty());
    QCOMPARE(body.count('\n'), body.count("\r\n"));
    QCOMPARE(body.count('\r'), body.count("\r\n"));
    QVERIFY2(QString::fromUtf8(body).toUtf8() == body, "not valid UTF-8");
    for (const QByteArray& line : body.split('\n')) {
        const QByteArray content = line.endsWith('\r') ? line.chopped(1) : line;
        if (content.isEmpty() && fields == 2)
            continue; // the line end of the last record
        const QList<QByteArray> parts = content.split('\t');
        QVERIFY2(parts.size() == fields, content.constData());
        for (const QByteArray& part : parts)
            QVERIFY2(!part.trimmed().isEmpty(), content.constData());
    }
}

// Each game's table has enough entries for a question file of twenty questions.
void TestPackage::launcherLoadsEveryGame() {
    Msg::AnswerHook recorder;
    for (int game = 1; game <= 5; ++game)
        QVERIFY2(m_context.LoadGameData(game), qPrintable(QStringLiteral("game %1").arg(game)));
    QCOMPARE(recorder.texts(), QStringList());
    QVERIFY(m_context.Game1Files.size() >= 20);
    QVERIFY(m_context.Game2Items.size() >= 60);
    QVERIFY(m_context.Game3Items.size() >= 60);
    QVERIFY(m_context.Game4Items.size() >= 30);
    QVERIFY(m_context.Game5Numbers.size() >= 6);
    for (const content::Entry& entry : std::as_const(m_context.Game2Items))
        QVERIFY2(entry.text.size() == 1, qPrintable(entry.sound + QLatin1Char('|') + entry.text));
}

void TestPackage::everySoundExists_data() {
    QTest::addColumn<int>("game");
    QTest::addColumn<QString>("folder");
    for (int game : {2, 3})
        for (const char* lang : {"cant", "mand"})
            QTest::newRow(qPrintable(QStringLiteral("game%1_%2").arg(game).arg(QLatin1String(lang))))
                << game << QStringLiteral("data/GameData/game%1_%2/").arg(game).arg(QLatin1String(lang));
}

void TestPackage::everySoundExists() {
    QFETCH(int, game);
    QFETCH(QString, folder);
    const QList<QStringList> lines = records(m_package + QStringLiteral("data/GameData/game%1.txt").arg(game));
    QVERIFY(!lines.isEmpty());
    static const QRegularExpression asciiName(QStringLiteral("^[A-Za-z0-9_-]+$"));
    for (const QStringList& fields : lines) {
        const QString name = fields.value(0);
        QVERIFY2(asciiName.match(name).hasMatch(), qPrintable(name));
        const QByteArray sound = readAll(m_package + folder + name + QStringLiteral(".mp3"));
        QVERIFY2(sound.size() > 1000, qPrintable(folder + name + ".mp3 is missing or nearly empty"));
        // An MP3 starts with an ID3 tag or with a frame's sync bits.
        QVERIFY2(sound.startsWith("ID3") || (quint8(sound[0]) == 0xFF && (quint8(sound[1]) & 0xE0) == 0xE0),
                 qPrintable(name + ".mp3 is no MP3"));
    }
}

// The launcher takes the second character of a picture's name as the answer the child types.
void TestPackage::game1PicturesNameTheirKey() {
    const QDir content(m_package + QStringLiteral("data/game1/data/content"));
    const QStringList names = content.entryList(QDir::Files);
    QVERIFY(names.size() >= 20);
    for (const QString& name : names) {
        QVERIFY2(name.size() > 1 && name.at(1) >= u'A' && name.at(1) <= u'Y', qPrintable(name));
        QVERIFY2(readAll(content.filePath(name)).startsWith("\x89PNG\r\n\x1A\n"), qPrintable(name + " is no PNG"));
    }
}

void TestPackage::everyTextHasCodes_data() {
    QTest::addColumn<int>("dictMode");
    QTest::addColumn<int>("game");
    QTest::addColumn<QString>("pattern");
    QTest::newRow("characters of game 2") << 1 << 2 << QStringLiteral("^[a-z]+(\\|[a-z]+)*$");
    // A phrase's codes are the characters' codes as typed, a space between characters.
    QTest::newRow("phrases of game 3") << 2 << 3 << QStringLiteral("^[a-z]+( [a-z]+)+(\\|[a-z]+( [a-z]+)+)*$");
}

// Through the launcher's own lookup: the dictionary opens with the package's key and answers every text
// with Cangjie codes (lower-case letters).
void TestPackage::everyTextHasCodes() {
    QFETCH(int, dictMode);
    QFETCH(int, game);
    QFETCH(QString, pattern);
    Msg::AnswerHook recorder;
    const auto mode = LauncherContext::DictionaryMode(dictMode);
    QVERIFY(m_context.OpenDictionary(mode));
    const QRegularExpression codes(pattern);
    const QList<QStringList> lines = records(m_package + QStringLiteral("data/GameData/game%1.txt").arg(game));
    QVERIFY(!lines.isEmpty());
    for (const QStringList& fields : lines) {
        const QString text = fields.value(1);
        const QString code = m_context.LookupCode(mode, text);
        QVERIFY2(codes.match(code).hasMatch(), qPrintable(text + QStringLiteral(": \"") + code + '"'));
    }
    if (dictMode == 1)
        QCOMPARE(m_context.LookupCode(mode, QStringLiteral("日")), QStringLiteral("a"));
    QCOMPARE(recorder.texts(), QStringList());
}

void TestPackage::everyGameExports_data() {
    QTest::addColumn<int>("game");
    QTest::addColumn<QString>("lang");
    QTest::addColumn<int>("sounds"); // sound files the question file brings into data/content/
    QTest::newRow("game 1") << 1 << QString() << 0;
    QTest::newRow("game 2 in Cantonese") << 2 << QStringLiteral("CANT") << 20;
    QTest::newRow("game 3 in Mandarin") << 3 << QStringLiteral("MAND") << 20;
    QTest::newRow("game 3 silent") << 3 << QString() << 0;
    QTest::newRow("game 4") << 4 << QString() << 0;
    QTest::newRow("game 5") << 5 << QString() << 0;
}

// The launcher's whole export runs on the sample package without a single message, and the game folder
// holds the engine, the question file and the chosen questions' sounds.
void TestPackage::everyGameExports() {
    QFETCH(int, game);
    QFETCH(QString, lang);
    QFETCH(int, sounds);
    QTemporaryDir workspace;
    QVERIFY(workspace.isValid());
    LauncherContext context({m_package, QString(), workspace.path() + QLatin1Char('/'), QString()});
    Msg::AnswerHook recorder;
    GameExporter exporter(context);
    exporter.seedRandom(quint64(game) * 7919);

    QVERIFY(exporter.ExportGame(game, lang));
    QCOMPARE(recorder.texts(), QStringList());
    const QString folder = context.WorkPath + QStringLiteral("game001/");
    QVERIFY(QFileInfo(folder + QStringLiteral("start.swf")).size() > 0);
    const QString xml = QString::fromUtf8(readAll(folder + QStringLiteral("data/typing.xml")));
    if (game == 5) {
        QVERIFY2(
            xml.contains(QRegularExpression(QStringLiteral("<text>[\\x{4e00}-\\x{9fff}][^<]*\\r\\n[^<]*。</text>"))),
            qPrintable(xml));
        QVERIFY(QFileInfo::exists(folder + QStringLiteral("data/Bg.png")));
        return;
    }
    QCOMPARE(xml.count(QStringLiteral("<question ")), 20);
    QVERIFY2(!xml.contains(QStringLiteral("ans=\"\"")), qPrintable(xml));
    const QStringList mp3 = QDir(folder + QStringLiteral("data/content")).entryList({QStringLiteral("*.mp3")});
    QCOMPARE(mp3.size(), sounds);
}

// A phrase's codes are what a pupil types in a Cangjie input method: every character's full code from
// Debian's Cangjie 5 table, a space between characters, and every combination of the characters' codes in the
// order the character dictionary offers them.
void TestPackage::phraseCodesAreTypedInCangjie() {
    const auto table = cangjieCodes(QStringLiteral(TAMO_CANGJIE_TABLE));
    QVERIFY2(table.size() > 20000, TAMO_CANGJIE_TABLE " is not Debian's Cangjie 5 table");
    Msg::AnswerHook recorder;
    const auto characters = LauncherContext::CharDictionary;
    const auto phrases = LauncherContext::PhraseDictionary;
    QVERIFY(m_context.OpenDictionary(characters));
    QVERIFY(m_context.OpenDictionary(phrases));
    static const QRegularExpression letters(QStringLiteral("^[a-z]+$"));
    const QList<QStringList> lines = records(m_package + QStringLiteral("data/GameData/game3.txt"));
    QVERIFY(lines.size() >= 60);
    for (const QStringList& fields : lines) {
        const QString phrase = fields.value(1);
        QStringList expected{QString()};
        for (const uint ucs4 : phrase.toUcs4()) {
            const QString character = QString::fromUcs4(reinterpret_cast<const char32_t*>(&ucs4), 1);
            const QStringList own = m_context.LookupCode(characters, character).split(QLatin1Char('|')).filter(letters);
            QVERIFY2(!own.isEmpty(), qPrintable(character));
            QCOMPARE(QSet<QString>(own.cbegin(), own.cend()), table.value(character));
            QStringList longer;
            for (const QString& start : std::as_const(expected))
                for (const QString& code : own)
                    longer << (start.isEmpty() ? code : start + QLatin1Char(' ') + code);
            expected = longer;
        }
        QCOMPARE(m_context.LookupCode(phrases, phrase).split(QLatin1Char('|')), expected);
    }
    // 學校 as the input method takes it, not the first and last letters run together (hddk is another character).
    QCOMPARE(m_context.LookupCode(phrases, QStringLiteral("學校")), QStringLiteral("hbnd dyck"));
    // The code of ordinary use comes first, so it is the one the hint shows; the X (難) codes stay accepted.
    QCOMPARE(m_context.LookupCode(phrases, QStringLiteral("中午")), QStringLiteral("l oj|l xoj"));
    QCOMPARE(m_context.LookupCode(characters, QStringLiteral("曰")).section(QLatin1Char('|'), 0, 0),
             QStringLiteral("a"));
    QCOMPARE(recorder.texts(), QStringList());
}

// The lists' readings are the reading dictionaries' (rime-data-jyut6ping3, rime-data-terra-pinyin), with the
// choices checked by hand where a character has several: the script that wrote them finds nothing to change.
void TestPackage::readingsComeFromTheDictionaries() {
    const QString package = qEnvironmentVariable("TAMO_SOURCE_DIR") + QStringLiteral("/package/");
    QProcess script;
    script.start(QStringLiteral("python3"),
                 {package + QStringLiteral("tools/readings.py"), QStringLiteral("--check"),
                  package + QStringLiteral("content/game2.txt"), package + QStringLiteral("content/game3.txt")});
    QVERIFY(script.waitForFinished(60000));
    QVERIFY2(script.exitStatus() == QProcess::NormalExit && script.exitCode() == 0,
             script.readAllStandardError().constData());
    QCOMPARE(script.readAllStandardOutput(), QByteArray()); // no reading left to be checked by hand
}

void TestPackage::soundsSayTheListedReading_data() {
    QTest::addColumn<int>("game");
    QTest::addColumn<QString>("voice");
    QTest::addColumn<int>("field"); // the list's field of the reading the voice speaks
    for (int game : {2, 3}) {
        QTest::newRow(qPrintable(QStringLiteral("game %1 in Cantonese").arg(game)))
            << game << QStringLiteral("yue-Latn-jyutping") << 3;
        QTest::newRow(qPrintable(QStringLiteral("game %1 in Mandarin").arg(game)))
            << game << QStringLiteral("cmn-latn-pinyin") << 4;
    }
}

// The build hands espeak-ng each entry's input through speak.sh; the phonemes espeak-ng makes of it say the
// reading the list gives, syllable by syllable (a character read on its own would let the voice guess).
void TestPackage::soundsSayTheListedReading() {
    QFETCH(int, game);
    QFETCH(QString, voice);
    QFETCH(int, field);
    const QString package = qEnvironmentVariable("TAMO_SOURCE_DIR") + QStringLiteral("/package/");
    const QString list = package + QStringLiteral("content/game%1.txt").arg(game);
    QHash<QString, QString> readings;
    const QString source = QString::fromUtf8(readAll(list));
    for (const QString& line : source.split(QLatin1Char('\n'), Qt::SkipEmptyParts))
        readings.insert(line.section(QLatin1Char('\t'), 0, 0), line.section(QLatin1Char('\t'), field - 1, field - 1));
    QVERIFY2(readings.size() >= 60, qPrintable(list));

    const QString inputs =
        output(QStringLiteral("bash"), {package + QStringLiteral("tools/speak.sh"), QStringLiteral("--inputs"), voice,
                                        QString::number(field), list});
    const QStringList lines = inputs.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    QCOMPARE(lines.size(), readings.size());
    QStringList names;
    QStringList texts;
    for (const QString& line : lines) {
        names << line.section(QLatin1Char('\t'), 0, 0);
        texts << line.section(QLatin1Char('\t'), 1);
    }
    const QList<QStringList> saidAll = phonemes(voice, texts);
    QCOMPARE(saidAll.size(), texts.size());
    const bool cantonese = field == 3;
    for (qsizetype n = 0; n < names.size(); ++n) {
        const QString& name = names.at(n);
        const QStringList syllables = readings.value(name).split(QLatin1Char(' '));
        const QStringList& said = saidAll.at(n);
        const QString what = name + QStringLiteral(": ") + readings.value(name) + QStringLiteral(" said as ") +
                             said.join(QLatin1Char(' '));
        QVERIFY2(said.size() == syllables.size(), qPrintable(what));
        for (qsizetype i = 0; i < said.size(); ++i) {
            const bool thirdFollows = i + 1 < syllables.size() && syllables.at(i + 1).endsWith(QLatin1Char('3'));
            const bool says = cantonese ? saysJyutping(said.at(i), syllables.at(i))
                                        : saysPinyin(said.at(i), syllables.at(i), thirdFollows);
            QVERIFY2(says, qPrintable(what));
        }
    }
}

void TestPackage::brokenCopyExports_data() {
    QTest::addColumn<int>("game");
    QTest::addColumn<QString>("lang");
    QTest::addColumn<QString>("breakage"); // "lf": game4.txt with LF lines; "short": game4.txt of 3 lines
    QTest::addColumn<bool>("exports");
    QTest::newRow("game 2 in Cantonese, wildcards in both folders") << 2 << QStringLiteral("CANT") << QString() << true;
    QTest::newRow("game 1, wildcards in both folders") << 1 << QString() << QString() << true;
    QTest::newRow("game 4 saved with LF lines") << 4 << QString() << QStringLiteral("lf") << true;
    QTest::newRow("game 4 with three lines") << 4 << QString() << QStringLiteral("short") << false;
}

// A copy of the sample package in a folder named with '*', exported into a workspace whose path holds
// '?', with its game 4 text broken as a package author might: only the folder-less file name part of a
// path is ever a pattern, LF lines read as lines, and too short a list says which file and how much.
void TestPackage::brokenCopyExports() {
    QFETCH(int, game);
    QFETCH(QString, lang);
    QFETCH(QString, breakage);
    QFETCH(bool, exports);
    QTemporaryDir root;
    QVERIFY(root.isValid());
    const QString package = root.filePath(QStringLiteral("pack*age/"));
    for (QDirIterator it(m_package, QDir::AllEntries | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
         it.hasNext();) {
        const QString from = it.next();
        const QString to = package + QDir(m_package).relativeFilePath(from);
        QVERIFY(QDir().mkpath(it.fileInfo().isDir() ? to : QFileInfo(to).absolutePath()));
        QVERIFY(it.fileInfo().isDir() || QFile::copy(from, to));
    }
    const QString game4 = package + QStringLiteral("data/GameData/game4.txt");
    QByteArray text = readAll(game4);
    if (breakage == QLatin1String("lf"))
        text.replace("\r\n", "\n");
    else if (breakage == QLatin1String("short"))
        text = text.left(text.indexOf("\r\n", text.indexOf("\r\n", text.indexOf("\r\n", kLead.size()) + 2) + 2) + 2);
    QVERIFY(TestFiles::writeFile(game4, text));
    LauncherContext context({package, QString(), root.filePath(QStringLiteral("tmp?/jextemp/")), QString()});
    QVERIFY(QDir().mkpath(context.WorkPath));
    Msg::AnswerHook recorder;
    GameExporter exporter(context);
    exporter.seedRandom(7);
    const bool exported = exporter.ExportGame(game, lang);

    QCOMPARE(exported, exports);
    if (exports) {
        QCOMPARE(recorder.texts(), QStringList());
        const QString xml = QString::fromUtf8(readAll(context.WorkPath + QStringLiteral("game001/data/typing.xml")));
        QCOMPARE(xml.count(QStringLiteral("<question ")), 20);
        QVERIFY2(!xml.contains(QLatin1Char('\r') + QStringLiteral("\"")), "a line end inside a value");
    } else {
        QCOMPARE(recorder.texts(), QStringList{QStringLiteral("File: %1 has too few usable lines: 3 found, 20 needed.")
                                                   .arg(QDir::toNativeSeparators(game4))});
    }
}

// Every sample poem names its title and author in its first line (shown above the poem in game 5) and has
// lines to type after it.
void TestPackage::samplePoemsNameTitleAndAuthor() {
    const QDir poems(m_package + QStringLiteral("data/GameData/game5"));
    const QStringList names = poems.entryList({QStringLiteral("*.txt")}, QDir::Files);
    QVERIFY(!names.isEmpty());
    for (const QString& name : names) {
        const content::PoemText poem =
            content::splitPoem(QString::fromUtf8(readAll(poems.filePath(name)).mid(kLead.size())));
        QVERIFY2(!poem.title.isEmpty() && !poem.author.isEmpty(), qPrintable(name));
        QVERIFY2(poem.body.count(QStringLiteral("\r\n")) >= 1, qPrintable(name));
    }
}

// The program has one Chinese name wherever it shows one: the home screen's picture says 中文打字樂園, and
// so do the help page's title and heading and the desktop menu in Chinese.
// The sample path: the 24 one-key characters, the four lessons of the keys' auxiliary shapes, then game 2's
// other characters by their code's length and game 3's phrases, every entry of both lists in exactly one
// lesson, each lesson's code length one of each of its characters' codes.
void TestPackage::samplePathTakesEveryEntryOnce() {
    const content::LessonPath path = content::readLessonPath(m_package);
    QCOMPARE(path.problems.size(), 0);
    QVERIFY(path.lessons.size() > 6);
    const QHash<QString, QSet<QString>> codes = cangjieCodes(QStringLiteral(TAMO_CANGJIE_TABLE));
    QStringList titles;
    QHash<QString, int> lessonOf;
    for (int i = 0; i < path.lessons.size(); ++i) {
        const content::Lesson& l = path.lessons.at(i);
        QVERIFY2(l.name.startsWith(QStringLiteral("第%1課 ").arg(i + 1)), qPrintable(l.name));
        const QString title = l.name.section(QLatin1Char(' '), 1);
        if (titles.isEmpty() || titles.last() != title)
            titles << title;
        for (const QString& e : l.entries) {
            QVERIFY2(!lessonOf.contains(e), qPrintable(e + " twice"));
            lessonOf.insert(e, i);
            if (l.game != 2)
                continue;
            const QSet<QString>& own = codes.value(e);
            QVERIFY2(std::any_of(own.cbegin(), own.cend(),
                                 [&](const QString& k) { return k.size() >= l.minCodes && k.size() <= l.maxCodes; }),
                     qPrintable(l.name + ": " + e));
        }
    }
    QCOMPARE(titles,
             (QStringList{QStringLiteral("二十四個單鍵字"), QStringLiteral("日月金水火土的輔助字形"),
                          QStringLiteral("竹戈十大中一弓的輔助字形"), QStringLiteral("人心手的輔助字形"),
                          QStringLiteral("尸廿山女田卜的輔助字形"), QStringLiteral("兩碼字"), QStringLiteral("三碼字"),
                          QStringLiteral("四碼和五碼字"), QStringLiteral("兩字詞"), QStringLiteral("三字和四字詞")}));
    QCOMPARE(path.lessons.first().entries.size(), 24);
    for (int game : {2, 3})
        for (const QStringList& record : records(m_package + QStringLiteral("data/GameData/game%1.txt").arg(game)))
            QVERIFY2(lessonOf.contains(record.value(1)), qPrintable(record.value(1) + " is in no lesson"));
}

// A character whose part is an auxiliary shape of a key is in the lesson of that key's shapes, right after
// the one-key lesson, and its code has the key.
void TestPackage::auxiliaryShapesHaveTheirLessons_data() {
    QTest::addColumn<QString>("character");
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("keyName");
    QTest::newRow("忄 in 情") << QStringLiteral("情") << "p" << QStringLiteral("心");
    QTest::newRow("扌 in 打") << QStringLiteral("打") << "q" << QStringLiteral("手");
    QTest::newRow("亻 in 你") << QStringLiteral("你") << "o" << QStringLiteral("人");
    QTest::newRow("戶 in 房") << QStringLiteral("房") << "s" << QStringLiteral("尸");
    QTest::newRow("艹 in 草") << QStringLiteral("草") << "t" << QStringLiteral("廿");
    QTest::newRow("氵 in 海") << QStringLiteral("海") << "e" << QStringLiteral("水");
    QTest::newRow("宀 in 家") << QStringLiteral("家") << "j" << QStringLiteral("十");
    QTest::newRow("囗 in 國") << QStringLiteral("國") << "w" << QStringLiteral("田");
}

void TestPackage::auxiliaryShapesHaveTheirLessons() {
    QFETCH(QString, character);
    QFETCH(QString, key);
    QFETCH(QString, keyName);
    const QList<content::Lesson> lessons = content::readLessonPath(m_package).lessons;
    const auto in = std::find_if(lessons.cbegin(), lessons.cend(),
                                 [&](const content::Lesson& l) { return l.entries.contains(character); });
    QVERIFY2(in != lessons.cend(), qPrintable(character + " is in no lesson"));
    const qsizetype index = in - lessons.cbegin();
    QVERIFY2(index >= 1 && index <= 4, qPrintable(in->name));
    QVERIFY2(in->name.contains(QStringLiteral("輔助字形")) && in->name.section(' ', 1).contains(keyName),
             qPrintable(in->name));
    const QSet<QString> codes = cangjieCodes(QStringLiteral(TAMO_CANGJIE_TABLE)).value(character);
    QVERIFY2(std::any_of(codes.cbegin(), codes.cend(), [&](const QString& k) { return k.contains(key); }),
             qPrintable(character));
}

void TestPackage::oneNameEverywhere_data() {
    QTest::addColumn<QString>("file");
    QTest::addColumn<QString>("pattern"); // must match; the older name must not appear at all
    QTest::newRow("help page title") << m_package + "help/help.htm"
                                     << "<title>中文打字樂園[^<]*</title>";
    QTest::newRow("help page heading") << m_package + "help/help.htm"
                                       << "<h1>中文打字樂園</h1>";
    QTest::newRow("desktop menu, Chinese")
        << QStringLiteral(TAMO_SOURCE_DIR "/dist/org.tamo.Tamo.desktop") << "\nName\\[zh_HK\\]=中文打字樂園\n";
    QTest::newRow("AppStream, Chinese") << QStringLiteral(TAMO_SOURCE_DIR "/dist/org.tamo.Tamo.metainfo.xml.in")
                                        << "<name xml:lang=\"zh-HK\">中文打字樂園</name>";
}

void TestPackage::oneNameEverywhere() {
    QFETCH(QString, file);
    QFETCH(QString, pattern);
    const QString text = QString::fromUtf8(readAll(file));
    QVERIFY2(text.contains(QRegularExpression(pattern)), qPrintable(file));
    QVERIFY2(!text.contains(QStringLiteral("倉頡打字樂園")), qPrintable(file));
}

QTEST_GUILESS_MAIN(TestPackage)
#include "tst_package.moc"
