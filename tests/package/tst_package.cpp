// The sample package as the build lays it out (TAMO_PACKAGE_DIR): its layout, the byte form of its data
// files, the sounds and pictures the games name, and codes for every text of the two coding games, read
// through the launcher's own loader and dictionary lookup.
#include "export/gamedata.h"
#include "export/gameexporter.h"
#include "services/appcontext.h"
#include "support/messagerecorder.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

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

private:
    QString m_package;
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
} // namespace

void TestPackage::initTestCase() {
    m_package = qEnvironmentVariable("TAMO_PACKAGE_DIR");
    QVERIFY2(!m_package.isEmpty(), "TAMO_PACKAGE_DIR is not set");
    if (!m_package.endsWith(QLatin1Char('/')))
        m_package += QLatin1Char('/');
    QVERIFY2(QFileInfo::exists(m_package + QStringLiteral("tamo.ini")), "the package has not been built");
    modMain::AppPath = m_package;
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
    MessageRecorder recorder;
    for (int game = 1; game <= 5; ++game)
        QVERIFY2(LoadGameData(game), qPrintable(QStringLiteral("game %1").arg(game)));
    QCOMPARE(recorder.texts(), QStringList());
    QVERIFY(modMain::Game1Files.size() >= 20);
    QVERIFY(modMain::Game2Count >= 60);
    QVERIFY(modMain::Game3Count >= 60);
    QVERIFY(modMain::Game4Count >= 30);
    QVERIFY(modMain::Game5Count >= 6);
    for (const QString& entry : modMain::Game2Items)
        QVERIFY2(entry.section(QLatin1Char('|'), 1).size() == 1, qPrintable(entry));
}

void TestPackage::everySoundExists_data() {
    QTest::addColumn<int>("game");
    QTest::addColumn<QString>("folder");
    for (int game : {2, 3})
        for (const char* lang : {"cant", "mand"})
            QTest::newRow(qPrintable(QStringLiteral("game%1_%2").arg(game).arg(lang)))
                << game << QStringLiteral("data/GameData/game%1_%2/").arg(game).arg(lang);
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
    QTest::newRow("characters of game 2") << 1 << 2;
    QTest::newRow("phrases of game 3") << 2 << 3;
}

// Through the launcher's own lookup: the dictionary opens with the package's key and answers every text
// with Cangjie codes (lower-case letters).
void TestPackage::everyTextHasCodes() {
    QFETCH(int, dictMode);
    QFETCH(int, game);
    MessageRecorder recorder;
    GameExporter exporter;
    exporter.DictMode = GameExporter::DictionaryMode(dictMode);
    QVERIFY(exporter.OpenDictionary());
    static const QRegularExpression codes(QStringLiteral("^[a-z]+(\\|[a-z]+)*$"));
    const QList<QStringList> lines = records(m_package + QStringLiteral("data/GameData/game%1.txt").arg(game));
    QVERIFY(!lines.isEmpty());
    for (const QStringList& fields : lines) {
        const QString text = fields.value(1);
        const QString code = exporter.LookupCode(text);
        QVERIFY2(codes.match(code).hasMatch(), qPrintable(text + QStringLiteral(": \"") + code + '"'));
    }
    if (dictMode == 1)
        QCOMPARE(exporter.LookupCode(QStringLiteral("日")), QStringLiteral("a"));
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
    modMain::WorkPath = workspace.path() + QLatin1Char('/');
    MessageRecorder recorder;
    GameExporter exporter;
    exporter.seedRandom(quint64(game) * 7919);

    QVERIFY(exporter.ExportGame(game, lang));
    QCOMPARE(recorder.texts(), QStringList());
    const QString folder = modMain::WorkPath + QStringLiteral("game001/");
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

QTEST_GUILESS_MAIN(TestPackage)
#include "tst_package.moc"
