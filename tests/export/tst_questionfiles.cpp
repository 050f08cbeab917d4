// The question files of the five games, byte for byte, and the shuffle that picks their questions.
#include "export/gameexporter.h"
#include "export/launchercontext.h"
#include "export/shufflearray.h"
#include "recordingprogress.h"
#include "services/message.h"
#include "support/launcherfixture.h"

#include <QSet>
#include <QTest>
#include <QXmlStreamReader>

namespace {
constexpr quint32 kSeed = 20261214;

// The documented draw, written out independently: from the top, k = int((j + 1) * r).
QStringList shuffled(QStringList list, quint32 seed) {
    QRandomGenerator random(seed);
    for (qsizetype j = list.size() - 1; j >= 0; --j) {
        const double r = random.generateDouble();
        list.swapItemsAt(qsizetype((j + 1) * r), j);
    }
    return list;
}

QByteArray questionList(const QStringList& lines) {
    return QByteArray("\xEF\xBB\xBF<?xml version=\"1.0\" encoding=\"utf-8\"?>\r\n<typing>\r\n   <game/>\r\n"
                      "   <questions total_que=\"20\">\r\n") +
           lines.join("\r\n").toUtf8() + "\r\n   </questions>\r\n</typing>";
}

QStringList numbered(const QString& pattern, int count) {
    QStringList out;
    for (int i = 0; i < count; ++i)
        out << pattern.arg(i, 2, 10, QLatin1Char('0'));
    return out;
}
} // namespace

class TestQuestionFiles : public QObject {
    Q_OBJECT
private slots:
    void shuffleIsPermutationReachingEveryPosition();
    void game1();
    void game23_data();
    void game23();
    void game2WithoutLanguageCopiesNothing();
    void partsOfTheFirstCode_data();
    void partsOfTheFirstCode();
    void soundNameCannotLeaveItsFolder_data();
    void soundNameCannotLeaveItsFolder();
    void game4TakesTwentyOfMore();
    void game5_data();
    void game5();
    void secondsComeFromTheSettings_data();
    void secondsComeFromTheSettings();
    void game5NamesItsPoem_data();
    void game5NamesItsPoem();
    void tooFewEntriesWriteNothing_data();
    void tooFewEntriesWriteNothing();
    void charactersXmlForbidsAreDropped_data();
    void charactersXmlForbidsAreDropped();
    void entityReferencesStayAsWritten_data();
    void entityReferencesStayAsWritten();
};

void TestQuestionFiles::shuffleIsPermutationReachingEveryPosition() {
    const QList<int> source{0, 1, 2, 3, 4};
    QRandomGenerator random(7);
    QSet<QList<int>> seen;
    QList<QSet<int>> positions(source.size());
    for (int run = 0; run < 2000; ++run) {
        QList<int> list = source;
        ShuffleArray(list, random);
        QList<int> sorted = list;
        std::sort(sorted.begin(), sorted.end());
        QCOMPARE(sorted, source);
        seen.insert(list);
        for (int p = 0; p < list.size(); ++p)
            positions[p].insert(list.at(p));
    }
    QCOMPARE(seen.size(), 120); // all 5! orders occur
    for (const QSet<int>& atPosition : positions)
        QCOMPARE(atPosition.size(), 5);

    QList<int> empty;
    ShuffleArray(empty, random);
    QVERIFY(empty.isEmpty());
    QList<int> one{42};
    ShuffleArray(one, random);
    QCOMPARE(one, QList<int>{42});
}

void TestQuestionFiles::game1() {
    LauncherFixture package;
    QVERIFY(package.isValid());
    QStringList names = numbered("n%1.png", 16);
    names << "x" << u"1我.png"_qs << u"1\U00020000.png"_qs << "a&\"<>.png";
    QStringList answers;
    for (int i = 0; i < 16; ++i)
        answers << (i < 10 ? "0" : "1");
    answers << "" << u"我"_qs << u"\U00020000"_qs << "&amp;";
    package.context.Game1Files = names;
    const QString dir = package.root + "out/";
    QDir().mkpath(dir);
    // The writer takes the table as the load left it; it opens only the copied pictures, to pass over one
    // that is no PNG image.
    for (const QString& name : names)
        QVERIFY(TestFiles::writeFile(dir + "content/" + name, fixture::Png));

    GameExporter exporter(package.context);
    RecordingProgress progress;
    progress.setMax(100);
    exporter.setProgress(&progress);
    exporter.seedRandom(kSeed);
    QVERIFY(exporter.WriteGame1Xml(dir));

    QStringList lines;
    for (const QString& name : shuffled(names, kSeed)) {
        const QString shown =
            QString(name).replace("&", "&amp;").replace("\"", "&quot;").replace("<", "&lt;").replace(">", "&gt;");
        lines << "       <question time=\"3\" qn=\"content/" + shown + "\" ans=\"" + answers.at(names.indexOf(name)) +
                     "\" />";
    }
    QCOMPARE(TestFiles::readFile(dir + "typing.xml"), questionList(lines));
    QCOMPARE(package.context.Game1Files, names); // the table is read, not shuffled
    QCOMPARE(progress.values.size(), 20);
}

void TestQuestionFiles::game23_data() {
    QTest::addColumn<int>("game");
    QTest::addColumn<QString>("lang");
    QTest::addColumn<QString>("soundFolder");
    QTest::newRow("game 2, Cantonese") << 2 << "CANT"
                                       << "data/GameData/game2_cant/";
    QTest::newRow("game 2, lower-case code picks the same folder") << 2 << "cant"
                                                                   << "data/GameData/game2_cant/";
    QTest::newRow("game 3, Mandarin") << 3 << "MAND"
                                      << "data/GameData/game3_mand/";
}

void TestQuestionFiles::game23() {
    QFETCH(int, game);
    QFETCH(QString, lang);
    QFETCH(QString, soundFolder);
    LauncherFixture package;
    QVERIFY(package.isValid());
    Msg::AnswerHook recorder;
    QVERIFY(package.writeKey());
    const QString dictionary = game == 2 ? QStringLiteral("data/jex_char.db") : QStringLiteral("data/jex_phrase.db");
    QVERIFY(package.writeDictionary(
        dictionary, game == 2 ? QStringLiteral("Char") : QStringLiteral("Phrase"),
        {{u"字"_qs, "ABC"}, {u"我"_qs, "HI"}, {"it's", "Q"}, {u"我"_qs, "HQI"}, {"a&b", "<x>"}}));

    // Sound names s00..s19; s07 has no sound file. Texts: no code, two codes, a quote, markup, a bar.
    QStringList records;
    for (int i = 0; i < 20; ++i) {
        QString text = QStringLiteral("t%1").arg(i);
        if (i == 1)
            text = u"我"_qs;
        if (i == 2)
            text = "it's";
        if (i == 3)
            text = u"字"_qs;
        if (i == 4)
            text = "a&b";
        records << QStringLiteral("s%1|").arg(i, 2, 10, QLatin1Char('0')) + text +
                       (i == 5 ? QStringLiteral("|ignored") : QString());
        if (i != 7)
            QVERIFY(package.write(soundFolder + QStringLiteral("s%1.mp3").arg(i, 2, 10, QLatin1Char('0')), "ID3"));
    }
    const QString dir = package.root + "out/";
    QDir().mkpath(dir + "content");
    (game == 2 ? package.context.Game2Items : package.context.Game3Items) = entries(records);

    GameExporter exporter(package.context);
    RecordingProgress progress;
    progress.setMax(100);
    exporter.setProgress(&progress);
    exporter.seedRandom(kSeed);
    const auto mode = LauncherContext::DictionaryMode(game - 1);
    QVERIFY(package.context.OpenDictionary(mode));
    QVERIFY(game == 2 ? exporter.WriteGame2Xml(dir, lang) : exporter.WriteGame3Xml(dir, lang));

    const QHash<QString, QString> codes{{u"字"_qs, "ABC"}, {u"我"_qs, "HI|HQI"}, {"it's", "Q"}, {"a&b", "&lt;x&gt;"}};
    QStringList lines;
    for (const QString& record : shuffled(records, kSeed)) {
        const QString sound = record.section('|', 0, 0);
        const QString text = record.section('|', 1, 1);
        lines << QStringLiteral("       <question time=\"%1\" qn=\"").arg(game == 2 ? 10 : 15) +
                     QString(text).replace("&", "&amp;") + "\" ans=\"" + codes.value(text) + "\" audio=\"content/" +
                     sound + ".mp3\" />";
    }
    QCOMPARE(TestFiles::readFile(dir + "typing.xml"), questionList(lines));

    QStringList copied = QDir(dir + "content").entryList(QDir::Files);
    QCOMPARE(copied.size(), 19);
    QVERIFY(!copied.contains("s07.mp3"));
    QCOMPARE(recorder.texts(), QStringList{"File: " + package.app + soundFolder + "s07.mp3 not found."});
    QCOMPARE(recorder.messages.at(0).icon, MsgIcon::Critical);
    QCOMPARE(progress.values.size(), 21);
}

void TestQuestionFiles::game2WithoutLanguageCopiesNothing() {
    LauncherFixture package;
    QVERIFY(package.isValid());
    Msg::AnswerHook recorder;
    QVERIFY(package.writeKey());
    QVERIFY(package.writeDictionary("data/jex_char.db", "Char", {{"t01", "A"}}));
    package.context.Game2Items = entries(numbered("s%1|t%1", 20));
    QVERIFY(package.write("data/GameData/game2_cant/s01.mp3", "ID3"));
    const QString dir = package.root + "out/";
    QDir().mkpath(dir + "content");

    GameExporter exporter(package.context);
    exporter.seedRandom(kSeed);
    const auto mode = LauncherContext::CharDictionary;
    QVERIFY(package.context.OpenDictionary(mode));
    QVERIFY(exporter.WriteGame2Xml(dir, ""));
    QStringList lines;
    for (const QString& record : shuffled(numbered("s%1|t%1", 20), kSeed)) {
        const QString text = record.section('|', 1, 1);
        lines << "       <question time=\"10\" qn=\"" + text + "\" ans=\"" +
                     (text == QLatin1String("t01") ? QStringLiteral("A") : QString()) + "\" audio=\"content/\" />";
    }
    QCOMPARE(TestFiles::readFile(dir + "typing.xml"), questionList(lines));
    QVERIFY(QDir(dir + "content").isEmpty());
    QVERIFY(recorder.messages.isEmpty());
}

void TestQuestionFiles::partsOfTheFirstCode_data() {
    QTest::addColumn<int>("game");
    QTest::addColumn<QByteArray>("decomp"); // the package's data/GameData/decomp.txt; empty: none
    QTest::addColumn<QStringList>("parts"); // "question=parts" of the questions that carry parts
    const QByteArray file = u"明\tab\t日a 月b\n晴\taqmb\t日a 青qmb\n晴\txamb\t日a 月b\n天\tmk\t一m 大k\n"_qs.toUtf8();
    QTest::newRow("game 2: the code shown first") << 2 << file << QStringList{u"明=日A+月B"_qs, u"晴=日A+青QMB"_qs};
    QTest::newRow("game 3: one item per character")
        << 3 << file << QStringList{u"明天=日A+月B 一M+大K"_qs, u"明白=日A+月B -"_qs, u"白天=- 一M+大K"_qs};
    QTest::newRow("no file: the question file as before") << 2 << QByteArray() << QStringList();
    QTest::newRow("a damaged file: the question file as before")
        << 3 << QByteArray("not a breakdown\n") << QStringList();
}

void TestQuestionFiles::partsOfTheFirstCode() {
    QFETCH(int, game);
    QFETCH(QByteArray, decomp);
    QFETCH(QStringList, parts);
    LauncherFixture package;
    QVERIFY(package.isValid());
    Msg::AnswerHook recorder;
    QVERIFY(package.writeKey());
    // 晴's first code is the one the game shows and the hint explains; its stand-in code comes second.
    if (game == 2)
        QVERIFY(package.writeDictionary("data/jex_char.db", "Char",
                                        {{u"明"_qs, "AB"}, {u"晴"_qs, "AQMB"}, {u"晴"_qs, "XAMB"}, {u"白"_qs, "HA"}}));
    else
        QVERIFY(package.writeDictionary("data/jex_phrase.db", "Phrase",
                                        {{u"明天"_qs, "AB MK"}, {u"明白"_qs, "AB HA"}, {u"白天"_qs, "HA MK"}}));
    if (!decomp.isEmpty())
        QVERIFY(package.write("data/GameData/decomp.txt", decomp));
    QStringList records = numbered("s%1|t%1", 17);
    if (game == 2)
        records << u"s17|明"_qs << u"s18|晴"_qs << u"s19|白"_qs;
    else
        records << u"s17|明天"_qs << u"s18|明白"_qs << u"s19|白天"_qs;
    (game == 2 ? package.context.Game2Items : package.context.Game3Items) = entries(records);
    const QString dir = package.root + "out/";
    QDir().mkpath(dir + "content");

    GameExporter exporter(package.context);
    exporter.seedRandom(kSeed);
    QVERIFY(package.context.OpenDictionary(LauncherContext::DictionaryMode(game - 1)));
    QVERIFY(game == 2 ? exporter.WriteGame2Xml(dir, QString()) : exporter.WriteGame3Xml(dir, QString()));

    QXmlStreamReader xml(TestFiles::readFile(dir + "typing.xml"));
    QStringList found;
    int questions = 0;
    while (!xml.atEnd()) {
        if (xml.readNext() == QXmlStreamReader::StartElement && xml.name() == QLatin1String("question")) {
            ++questions;
            if (xml.attributes().hasAttribute("parts"))
                found << xml.attributes().value("qn").toString() + "=" + xml.attributes().value("parts").toString();
        }
    }
    QVERIFY2(!xml.hasError(), qPrintable(xml.errorString()));
    QCOMPARE(questions, 20);
    found.sort();
    parts.sort();
    QCOMPARE(found, parts);
}

void TestQuestionFiles::soundNameCannotLeaveItsFolder_data() {
    QTest::addColumn<QString>("soundName");
    QTest::addColumn<bool>("plain"); // an ordinary name, copied like any other
    QTest::newRow("parent step") << "../evil" << false;
    QTest::newRow("parent step alone") << ".." << false;
    QTest::newRow("slash") << "sub/evil" << false;
    QTest::newRow("backslash") << "sub\\evil" << false;
    QTest::newRow("root") << "/evil" << false;
    QTest::newRow("drive alone") << "C:" << false;
    QTest::newRow("wildcard") << "*" << false;
    QTest::newRow("question mark") << "a?" << false;
    QTest::newRow("parent step inside a name") << "a..b" << true;
    QTest::newRow("colon inside a name") << "x:1" << true;
    QTest::newRow("drive letter before a name") << "C:evil" << true;
    QTest::newRow("dots before a name") << "..x" << true;
}

void TestQuestionFiles::soundNameCannotLeaveItsFolder() {
    QFETCH(QString, soundName);
    QFETCH(bool, plain);
    LauncherFixture package;
    QVERIFY(package.isValid());
    Msg::AnswerHook recorder;
    QVERIFY(package.writeKey());
    QVERIFY(package.writeDictionary("data/jex_char.db", "Char", {{"x", "X"}}));
    // Files the name could reach if it were used as a path.
    QVERIFY(package.write("data/GameData/evil.mp3", "outside"));
    QVERIFY(package.write("data/GameData/game2_cant/sub/evil.mp3", "nested"));
    // A name that merely ends in a dot is a plain name.
    QVERIFY(package.write("data/GameData/game2_cant/ok..mp3", "ID3"));
    if (plain)
        QVERIFY(package.write("data/GameData/game2_cant/" + soundName + ".mp3", "ID3"));
    QStringList records(19, "ok.|x");
    records << soundName + "|x";
    package.context.Game2Items = entries(records);
    const QString dir = package.root + "game/data/";
    QDir().mkpath(dir + "content");

    GameExporter exporter(package.context);
    exporter.seedRandom(kSeed);
    const auto mode = LauncherContext::CharDictionary;
    QVERIFY(package.context.OpenDictionary(mode));
    QVERIFY(exporter.WriteGame2Xml(dir, "CANT"));

    QStringList tree{"data/", "data/content/", "data/content/ok..mp3", "data/typing.xml"};
    if (plain) {
        QCOMPARE(recorder.texts(), QStringList());
        tree.insert(2, "data/content/" + soundName + ".mp3");
        tree.sort();
    } else {
        QCOMPARE(recorder.texts(),
                 QStringList{"File: " + package.app + "data/GameData/game2_cant/" + soundName + ".mp3 not found."});
    }
    QCOMPARE(TestFiles::tree(package.root + "game"), tree);
    const QByteArray xml = TestFiles::readFile(dir + "typing.xml");
    QVERIFY(xml.contains("audio=\"content/" + soundName.toUtf8() + ".mp3\" />"));
    QCOMPARE(xml.count("<question "), 20);
}

void TestQuestionFiles::game4TakesTwentyOfMore() {
    LauncherFixture package;
    QVERIFY(package.isValid());
    QStringList records = numbered("f%1|q%1", 24);
    records << "f|a \"b\" <c> & d|after bar";
    package.context.Game4Items = entries(records);
    const QString dir = package.root + "out/";
    QDir().mkpath(dir);
    GameExporter exporter(package.context);
    RecordingProgress progress;
    progress.setMax(100);
    exporter.setProgress(&progress);
    exporter.seedRandom(kSeed);
    QVERIFY(exporter.WriteGame4Xml(dir));

    QStringList lines;
    const QStringList order = shuffled(records, kSeed).mid(0, 20);
    for (const QString& record : order) {
        const QString text = record.section('|', 1, 1);
        lines << "       <question time=\"120\" qn=\"" +
                     (text.startsWith("a ") ? "a &quot;b&quot; &lt;c&gt; &amp; d" : text) + "\"/>";
    }
    QCOMPARE(TestFiles::readFile(dir + "typing.xml"), questionList(lines));
    QCOMPARE(QSet<QString>(order.begin(), order.end()).size(), 20);
    QCOMPARE(progress.values.size(), 20);
}

void TestQuestionFiles::game5_data() {
    QTest::addColumn<QList<QByteArray>>("files"); // contents of a.txt, b.TXT, c.txt in name order
    QTest::addColumn<QByteArray>("noise");
    QTest::newRow("one file is always used") << QList<QByteArray>{"\xEF\xBB\xBF\r\n  only one  "} << QByteArray();
    QTest::newRow("three files, inner and final CR LF kept, markup escaped")
        << QList<QByteArray>{"\xEF\xBB\xBF\r\n  first\r\nline & \"two\"\r\n", "\xEF\xBB\xBF <second> ",
                             "\xEF\xBB\xBF\r\nthird"}
        << QByteArray("not a text file");
}

void TestQuestionFiles::game5() {
    QFETCH(QList<QByteArray>, files);
    QFETCH(QByteArray, noise);
    LauncherFixture package;
    QVERIFY(package.isValid());
    const QStringList names{"a.txt", "b.TXT", "c.txt"};
    for (int i = 0; i < files.size(); ++i)
        QVERIFY(package.write("data/GameData/game5/" + names.at(i), files.at(i)));
    if (!noise.isEmpty())
        QVERIFY(package.write("data/GameData/game5/0.dat", noise));
    QVERIFY(package.context.LoadGameData(5));
    const QString dir = package.root + "out/";
    QDir().mkpath(dir);
    GameExporter exporter(package.context);
    RecordingProgress progress;
    progress.setMax(100);
    exporter.setProgress(&progress);
    exporter.seedRandom(kSeed);
    QVERIFY(exporter.WriteGame5Xml(dir));

    QStringList numbers;
    for (int i = 1; i <= files.size(); ++i)
        numbers << QString::number(i);
    const int chosen = shuffled(numbers, kSeed).first().toInt() - 1;
    QByteArray bytes = files.at(chosen);
    bytes.remove(0, bytes.startsWith("\xEF\xBB\xBF\r\n") ? 5 : 3);
    QString content = QString::fromUtf8(bytes);
    while (content.startsWith(' '))
        content.remove(0, 1);
    while (content.endsWith(' '))
        content.chop(1);
    content.replace("&", "&amp;").replace("\"", "&quot;").replace("<", "&lt;").replace(">", "&gt;");
    const QByteArray expected = "\xEF\xBB\xBF<?xml version=\"1.0\" encoding=\"utf-8\"?>\r\n"
                                "<game graphic=\"Bg.png\" retry=\"1\">\r\n<text>" +
                                content.toUtf8() + "</text>\r\n</game>";
    QCOMPARE(TestFiles::readFile(dir + "typing.xml"), expected);
    QCOMPARE(progress.values.size(), 5);
}

// The value of attribute on every element of that name in a question file, in order; "(none)" where the
// element has no such attribute.
QStringList attributesOf(const QByteArray& xml, const QString& element, const QString& attribute) {
    QStringList values;
    QXmlStreamReader reader(xml);
    while (!reader.atEnd() && !reader.hasError()) {
        if (reader.readNext() == QXmlStreamReader::StartElement && reader.name() == element)
            values << (reader.attributes().hasAttribute(attribute) ? reader.attributes().value(attribute).toString()
                                                                   : QStringLiteral("(none)"));
    }
    return values;
}

// The seconds per question of the package's [Practice] settings reach every question of the game's file:
// the game's default without the setting or with a value a game cannot take.
void TestQuestionFiles::secondsComeFromTheSettings_data() {
    QTest::addColumn<int>("game");
    QTest::addColumn<QByteArray>("practice"); // lines after [Practice]; none: no group
    QTest::addColumn<QString>("seconds");     // every question's time (game 5: its game's seconds)

    QTest::newRow("game 1, no group: the default") << 1 << QByteArray() << "3";
    QTest::newRow("game 1, set") << 1 << QByteArray("Game1Seconds=8\n") << "8";
    QTest::newRow("game 1, zero") << 1 << QByteArray("Game1Seconds=0\n") << "3";
    QTest::newRow("game 2, negative") << 2 << QByteArray("Game2Seconds=-5\n") << "10";
    QTest::newRow("game 2, set, another game's key beside")
        << 2 << QByteArray("Game1Seconds=7\nGame2Seconds=25\n") << "25";
    QTest::newRow("game 3, text") << 3 << QByteArray("Game3Seconds=slow\n") << "15";
    QTest::newRow("game 3, set with spaces, CR LF") << 3 << QByteArray("Game3Seconds = 40\r\n") << "40";
    QTest::newRow("game 4, huge") << 4 << QByteArray("Game4Seconds=99999999999\n") << "120";
    QTest::newRow("game 4, a fraction") << 4 << QByteArray("Game4Seconds=2.5\n") << "120";
    QTest::newRow("game 4, set") << 4 << QByteArray("Game4Seconds=300\n") << "300";
    QTest::newRow("game 5, default: no attribute") << 5 << QByteArray() << "(none)";
    QTest::newRow("game 5, set") << 5 << QByteArray("Game5Seconds=20\n") << "20";
    QTest::newRow("game 5, over the most") << 5 << QByteArray("Game5Seconds=1000\n") << "(none)";
}

void TestQuestionFiles::secondsComeFromTheSettings() {
    QFETCH(int, game);
    QFETCH(QByteArray, practice);
    QFETCH(QString, seconds);
    LauncherFixture package;
    QVERIFY(package.isValid());
    QByteArray ini = "[Dictionary]\nKey=" + fixture::Key.toUtf8() + "\n";
    if (!practice.isNull())
        ini += "[Practice]\n" + practice;
    QVERIFY(package.write("tamo.ini", ini));
    const QString dir = package.root + "out/";
    QDir().mkpath(dir + "content");
    GameExporter exporter(package.context);
    switch (game) {
    case 1:
        package.context.Game1Files = numbered("k%1.png", 20);
        for (const QString& name : std::as_const(package.context.Game1Files))
            QVERIFY(TestFiles::writeFile(dir + "content/" + name, fixture::Png));
        QVERIFY(exporter.WriteGame1Xml(dir));
        break;
    case 2:
    case 3:
        QVERIFY(package.writeDictionary(game == 2 ? QStringLiteral("data/jex_char.db")
                                                  : QStringLiteral("data/jex_phrase.db"),
                                        game == 2 ? QStringLiteral("Char") : QStringLiteral("Phrase"), {{"t01", "a"}}));
        (game == 2 ? package.context.Game2Items : package.context.Game3Items) = entries(numbered("s%1|t%1", 20));
        QVERIFY(package.context.OpenDictionary(LauncherContext::DictionaryMode(game - 1)));
        QVERIFY(game == 2 ? exporter.WriteGame2Xml(dir, QString()) : exporter.WriteGame3Xml(dir, QString()));
        break;
    case 4:
        package.context.Game4Items = entries(numbered("f%1|q%1", 20));
        QVERIFY(exporter.WriteGame4Xml(dir));
        break;
    case 5:
        QVERIFY(package.write("data/GameData/game5/a.txt", "\xEF\xBB\xBF\r\nline"));
        QVERIFY(package.context.LoadGameData(5));
        QVERIFY(exporter.WriteGame5Xml(dir));
        break;
    }
    const QByteArray xml = TestFiles::readFile(dir + "typing.xml");
    const QStringList times = game == 5 ? attributesOf(xml, "game", "seconds") : attributesOf(xml, "question", "time");
    QCOMPARE(times, QStringList(QList<QString>(game == 5 ? 1 : 20, seconds)));
}

// A poem file's title line becomes the game's title and author; the text is what follows it. A file without
// one (or whose first line only starts with a book's name) is typed whole.
void TestQuestionFiles::game5NamesItsPoem_data() {
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<QString>("gameLine"); // the question file's <game …> line
    QTest::addColumn<QString>("text");     // its <text> element's content

    QTest::newRow("title and author") << QByteArray("\xEF\xBB\xBF\r\n《靜夜思》李白\r\n床前明月光，\r\n疑是地上霜。")
                                      << QString(R"(<game graphic="Bg.png" retry="1" title="靜夜思" author="李白">)")
                                      << QString("床前明月光，\r\n疑是地上霜。");
    QTest::newRow("title with spaces and a dynasty, markup escaped")
        << QByteArray("《 A&B 》　唐．柳宗元\nline")
        << QString(R"(<game graphic="Bg.png" retry="1" title="A&amp;B" author="唐．柳宗元">)") << QString("line");
    QTest::newRow("title alone") << QByteArray("《春曉》\r\n春眠不覺曉")
                                 << QString(R"(<game graphic="Bg.png" retry="1" title="春曉">)")
                                 << QString("春眠不覺曉");
    QTest::newRow("no title: every line typed")
        << QByteArray("床前明月光，\r\n疑是地上霜。") << QString(R"(<game graphic="Bg.png" retry="1">)")
        << QString("床前明月光，\r\n疑是地上霜。");
    QTest::newRow("a first line that starts with a book's name is text")
        << QByteArray("《論語》說：學而時習之。\r\n不亦說乎") << QString(R"(<game graphic="Bg.png" retry="1">)")
        << QString("《論語》說：學而時習之。\r\n不亦說乎");
}

void TestQuestionFiles::game5NamesItsPoem() {
    QFETCH(QByteArray, file);
    QFETCH(QString, gameLine);
    QFETCH(QString, text);
    LauncherFixture package;
    QVERIFY(package.isValid());
    QVERIFY(package.write("data/GameData/game5/a.txt", file));
    QVERIFY(package.context.LoadGameData(5));
    const QString dir = package.root + "out/";
    QDir().mkpath(dir);
    GameExporter exporter(package.context);
    QVERIFY(exporter.WriteGame5Xml(dir));
    const QByteArray expected = "\xEF\xBB\xBF<?xml version=\"1.0\" encoding=\"utf-8\"?>\r\n" + gameLine.toUtf8() +
                                "\r\n<text>" + text.toUtf8() + "</text>\r\n</game>";
    QCOMPARE(TestFiles::readFile(dir + "typing.xml"), expected);
}

void TestQuestionFiles::tooFewEntriesWriteNothing_data() {
    QTest::addColumn<int>("game");
    QTest::addColumn<QString>("textFile"); // the data file a list of the game comes from, if any
    QTest::newRow("game 1") << 1 << QString();
    QTest::newRow("game 2") << 2 << "data/GameData/game2.txt";
    QTest::newRow("game 3") << 3 << "data/GameData/game3.txt";
    QTest::newRow("game 4") << 4 << "data/GameData/game4.txt";
    QTest::newRow("game 5") << 5 << QString();
}

void TestQuestionFiles::tooFewEntriesWriteNothing() {
    QFETCH(int, game);
    LauncherFixture package;
    QVERIFY(package.isValid());
    Msg::AnswerHook recorder;
    QVERIFY(package.write("data/GameData/game2_cant/s00.mp3", "ID3"));
    QVERIFY(package.write("data/GameData/game3_cant/s00.mp3", "ID3"));
    const QStringList nineteen = numbered("s%1|t%1", 19);
    package.context.Game1Files = numbered("n%1.png", 19);
    package.context.Game2Items = entries(nineteen);
    package.context.Game3Items = entries(nineteen);
    package.context.Game4Items = entries(nineteen);
    const QString dir = package.root + "out/";
    QDir().mkpath(dir + "content");
    GameExporter exporter(package.context);
    bool written = true;
    switch (game) {
    case 1:
        written = exporter.WriteGame1Xml(dir);
        break;
    case 2:
        written = exporter.WriteGame2Xml(dir, "CANT");
        break;
    case 3:
        written = exporter.WriteGame3Xml(dir, "CANT");
        break;
    case 4:
        written = exporter.WriteGame4Xml(dir);
        break;
    case 5:
        written = exporter.WriteGame5Xml(dir);
        break; // no text file in the package
    }
    QVERIFY(!written);
    QCOMPARE(TestFiles::tree(dir), QStringList{"content/"});
    // A list read from a text file names the file and what it held; the others say nothing.
    QFETCH(QString, textFile);
    if (textFile.isEmpty())
        QVERIFY(recorder.messages.isEmpty());
    else
        QCOMPARE(recorder.texts(),
                 QStringList{"File: " + package.app + textFile + " has too few usable lines: 19 found, 20 needed."});
}

void TestQuestionFiles::entityReferencesStayAsWritten_data() {
    QTest::addColumn<int>("game");
    for (int game = 1; game <= 5; ++game)
        QTest::newRow(qPrintable(QStringLiteral("game %1").arg(game))) << game;
}

// References that a package author wrote stay as written where XML defines them (its five named
// entities, decimal and hexadecimal references to characters it allows); every other '&' (entities XML
// does not know, references to forbidden characters) and every '<', '>' and '"' becomes an entity; in
// every text field of every game, and the file stays well-formed.
void TestQuestionFiles::entityReferencesStayAsWritten() {
    QFETCH(int, game);
    const QString raw = QStringLiteral("&quot;&#12288;&#x3000;&amp;&apos;&x.y; & &#; &#xG; &1; &a b;<i>\"q\""
                                       "&nbsp;&#0;&#x1F;&#xD800;&#xFFFE;&#1114112;&#99999999999;&#x10FFFF;");
    const QString written = QStringLiteral(
        "&quot;&#12288;&#x3000;&amp;&apos;&amp;x.y; &amp; &amp;#; &amp;#xG; &amp;1; &amp;a b;&lt;i&gt;&quot;q&quot;"
        "&amp;nbsp;&amp;#0;&amp;#x1F;&amp;#xD800;&amp;#xFFFE;&amp;#1114112;&amp;#99999999999;&#x10FFFF;");
    LauncherFixture package;
    QVERIFY(package.isValid());
    Msg::AnswerHook recorder;
    QVERIFY(package.writeKey());
    // The dictionary gives the value itself as the code, so the codes field carries it too.
    QVERIFY(
        package.writeDictionary(game == 2 ? QStringLiteral("data/jex_char.db") : QStringLiteral("data/jex_phrase.db"),
                                game == 2 ? QStringLiteral("Char") : QStringLiteral("Phrase"), {{raw, raw}}));
    package.context.Game1Files = QStringList(20, "z" + raw);
    QVERIFY(TestFiles::writeFile(package.root + "out/content/z" + raw, fixture::Png));
    package.context.Game2Items = package.context.Game3Items = package.context.Game4Items =
        entries(QStringList(20, "s|" + raw));
    QVERIFY(package.write("data/GameData/game5/a.txt", "\xEF\xBB\xBF\r\n" + raw.toUtf8()));
    QVERIFY(package.context.LoadGameData(5));
    const QString dir = package.root + "out/";
    QDir().mkpath(dir + "content");
    GameExporter exporter(package.context);
    exporter.seedRandom(kSeed);
    if (game == 2 || game == 3)
        QVERIFY(package.context.OpenDictionary(LauncherContext::dictionaryOf(game)));
    const bool ok = game == 1   ? exporter.WriteGame1Xml(dir)
                    : game == 2 ? exporter.WriteGame2Xml(dir, QString())
                    : game == 3 ? exporter.WriteGame3Xml(dir, QString())
                    : game == 4 ? exporter.WriteGame4Xml(dir)
                                : exporter.WriteGame5Xml(dir);
    QVERIFY(ok);
    const QString xml = QString::fromUtf8(TestFiles::readFile(dir + "typing.xml"));
    const QString expected = game == 1   ? "qn=\"content/z" + written + "\" ans=\"&amp;\""
                             : game == 5 ? "<text>" + written + "</text>"
                             : game == 4 ? "qn=\"" + written + "\"/>"
                                         : "qn=\"" + written + "\" ans=\"" + written + "\"";
    QVERIFY2(xml.contains(expected), qPrintable(xml.left(600)));
    QXmlStreamReader reader(TestFiles::readFile(dir + "typing.xml"));
    while (!reader.atEnd())
        reader.readNext();
    QVERIFY2(!reader.hasError(), qPrintable(reader.errorString()));
    QCOMPARE(recorder.texts(), QStringList());
}

QTEST_GUILESS_MAIN(TestQuestionFiles)
#include "tst_questionfiles.moc"

void TestQuestionFiles::charactersXmlForbidsAreDropped_data() {
    QTest::addColumn<int>("game");
    QTest::addColumn<QString>("text");    // the package's text
    QTest::addColumn<QString>("written"); // what the question file holds once read back
    const QString controls = QString(QChar(0)) + "a" + QChar(0x01) + "b" + QChar(0x1F) + "c" + QChar(0x7F);
    const QString nonCharacters = QString("d") + QChar(0xFFFE) + "e" + QChar(0xFFFF) + "f";
    const QString loneSurrogates = QString("g") + QChar(0xD800) + "h" + QChar(0xDC00) + "i";
    const QString kept = QString("jk") + QString::fromUtf8("\xF0\x9F\x98\x80") + QChar(0xE000) + QChar(0xFFFD);
    QTest::newRow("game 4: NUL and C0 controls") << 4 << controls << QString("abc") + QChar(0x7F);
    QTest::newRow("game 4: U+FFFE and U+FFFF") << 4 << nonCharacters << "def";
    QTest::newRow("game 4: lone surrogates") << 4 << loneSurrogates << "ghi";
    QTest::newRow("game 4: a character beyond U+FFFF, private use and U+FFFD kept") << 4 << kept << kept;
    QTest::newRow("game 5: NUL in a poem") << 5 << QString("poem") + QChar(0) + "line"
                                           << "poemline";
}

void TestQuestionFiles::charactersXmlForbidsAreDropped() {
    QFETCH(int, game);
    QFETCH(QString, text);
    QFETCH(QString, written);
    LauncherFixture package;
    QVERIFY(package.isValid());
    const QString dir = package.root + "out/";
    QDir().mkpath(dir);
    GameExporter exporter(package.context);
    exporter.seedRandom(kSeed);
    if (game == 4) {
        QStringList records;
        for (int i = 0; i < 20; ++i)
            records << "f|" + text;
        package.context.Game4Items = entries(records);
        QVERIFY(exporter.WriteGame4Xml(dir));
    } else {
        QVERIFY(package.write("data/GameData/game5/a.txt", "\xEF\xBB\xBF\r\n" + text.toUtf8()));
        QVERIFY(package.context.LoadGameData(5));
        QVERIFY(exporter.WriteGame5Xml(dir));
    }

    // Well-formed, and every text is the package's without the forbidden characters.
    QXmlStreamReader xml(TestFiles::readFile(dir + "typing.xml"));
    QStringList texts;
    while (!xml.atEnd()) {
        xml.readNext();
        if (xml.isStartElement() && xml.name() == QLatin1String("question"))
            texts << xml.attributes().value("qn").toString();
        else if (xml.isStartElement() && xml.name() == QLatin1String("text"))
            texts << xml.readElementText();
    }
    QVERIFY2(!xml.hasError(), qPrintable(xml.errorString()));
    QCOMPARE(texts, QStringList(game == 4 ? 20 : 1, written));
}
