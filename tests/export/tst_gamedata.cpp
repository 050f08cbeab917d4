// Loading the five game tables from a package folder.
#include "export/launchercontext.h"
#include "services/message.h"
#include "support/launcherfixture.h"

#include <QDir>
#include <QTest>

class TestGameData : public QObject {
    Q_OBJECT
private slots:
    void textFileRecords_data();
    void textFileRecords();
    void missingSourceShowsCriticalMessage_data();
    void missingSourceShowsCriticalMessage();
    void failedLoadKeepsTable();
    void secondLoadReplacesTable();
    void largeTableIsNotCut();
    void game1NeedsTwentyFiles_data();
    void game1NeedsTwentyFiles();
    void game5CountsTextFiles();
    void namedListIsLoaded_data();
    void namedListIsLoaded();
    void unknownGameIsRefusedSilently_data();
    void unknownGameIsRefusedSilently();
};

void TestGameData::textFileRecords_data() {
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QStringList>("records");

    QTest::newRow("mark and CR LF skipped, last line end adds nothing")
        << QByteArray("\xEF\xBB\xBF\r\na\t\xE6\x88\x91\r\nb\tc\r\n") << QStringList{u"a|我"_qs, "b|c"};
    QTest::newRow("no mark: first line kept whole")
        << QByteArray("abcdefg\th\r\nx\ty") << QStringList{"abcdefg|h", "x|y"};
    QTest::newRow("lone mark skipped") << QByteArray("\xEF\xBB\xBF"
                                                     "a\tb")
                                       << QStringList{"a|b"};
    QTest::newRow("spaces around fields trimmed, inner spaces and tabs kept")
        << QByteArray("\xEF\xBB\xBF\r\n  s 1 \t  t x  \r\n") << QStringList{"s 1|t x"};
    QTest::newRow("only spaces trimmed, not other white space") << QByteArray("\xEF\xBB\xBF\r\n\x0b"
                                                                              "a\tb\xC2\xA0\r\n")
                                                                << QStringList{u"\u000ba|b\u00a0"_qs};
    QTest::newRow("third field ignored") << QByteArray("\xEF\xBB\xBF\r\na\tb\tc\r\n") << QStringList{"a|b"};
    QTest::newRow("lone LF ends a line too")
        << QByteArray("\xEF\xBB\xBF\r\na\tb\nc\td\r\n") << QStringList{"a|b", "c|d"};
    QTest::newRow("LF lines only after the lead bytes")
        << QByteArray("\xEF\xBB\xBF\r\na\tb\nc\td\ne\tf") << QStringList{"a|b", "c|d", "e|f"};
    QTest::newRow("lone CR stays part of the text")
        << QByteArray("\xEF\xBB\xBF\r\na\tb\rc\r\n") << QStringList{"a|b\rc"};
    QTest::newRow("line without TAB skipped")
        << QByteArray("\xEF\xBB\xBF\r\na\tb\r\nno tab here\r\nc\td") << QStringList{"a|b", "c|d"};
    QTest::newRow("line of spaces is no empty line but has no TAB")
        << QByteArray("\xEF\xBB\xBF\r\n   \r\na\tb") << QStringList{"a|b"};
    QTest::newRow("only empty lines: no entry") << QByteArray("\xEF\xBB\xBF\r\n\r\n\r\n") << QStringList{};
    QTest::newRow("bar inside a field kept") << QByteArray("\xEF\xBB\xBF\r\na\tb|c\r\n") << QStringList{"a|b|c"};
}

void TestGameData::textFileRecords() {
    QFETCH(QByteArray, bytes);
    QFETCH(QStringList, records);
    LauncherFixture package;
    QVERIFY(package.isValid());
    Msg::AnswerHook recorder;
    for (int game = 2; game <= 4; ++game)
        QVERIFY(package.write(QStringLiteral("data/GameData/game%1.txt").arg(game), bytes));

    QVERIFY(package.context.LoadGameData(2));
    QVERIFY(package.context.LoadGameData(3));
    QVERIFY(package.context.LoadGameData(4));
    QCOMPARE(::records(package.context.Game2Items), records);
    QCOMPARE(::records(package.context.Game3Items), records);
    QCOMPARE(::records(package.context.Game4Items), records);
    QCOMPARE(package.context.Game2Items.size(), records.size());
    QCOMPARE(package.context.Game3Items.size(), records.size());
    QCOMPARE(package.context.Game4Items.size(), records.size());
    QVERIFY(recorder.messages.isEmpty());
}

void TestGameData::missingSourceShowsCriticalMessage_data() {
    QTest::addColumn<int>("game");
    QTest::addColumn<QString>("message");
    // "@" stands for the package folder: each message names what is missing.
    QTest::newRow("game 1 folder missing")
        << 1
        << "Error loading game1 data: @data/game1/data/content/ holds 0 usable pictures (PNG files whose second "
           "character is a letter A to Z), 20 needed.";
    QTest::newRow("game 2") << 2 << "Cannot find game2 data: @data/GameData/game2.txt not found.";
    QTest::newRow("game 3") << 3 << "Cannot find game3 data: @data/GameData/game3.txt not found.";
    QTest::newRow("game 4") << 4 << "Cannot find game4 data: @data/GameData/game4.txt not found.";
    QTest::newRow("game 5 folder missing")
        << 5 << "Cannot find game5 data: @data/GameData/game5/ holds no text file (.txt).";
}

void TestGameData::missingSourceShowsCriticalMessage() {
    QFETCH(int, game);
    QFETCH(QString, message);
    LauncherFixture package;
    QVERIFY(package.isValid());
    Msg::AnswerHook recorder;
    QVERIFY(!package.context.LoadGameData(game));
    QCOMPARE(recorder.messages.size(), 1);
    QCOMPARE(recorder.messages.at(0).text, message.replace("@", package.app));
    QCOMPARE(recorder.messages.at(0).icon, MsgIcon::Critical);
    QCOMPARE(recorder.messages.at(0).caption, modMain::AppTitle);
}

void TestGameData::failedLoadKeepsTable() {
    LauncherFixture package;
    QVERIFY(package.isValid());
    Msg::AnswerHook recorder;
    QVERIFY(package.writeGameText(2, {"a\tb", "c\td"}));
    QVERIFY(package.context.LoadGameData(2));
    QFile::remove(package.app + "data/GameData/game2.txt");
    QVERIFY(!package.context.LoadGameData(2));
    QCOMPARE(records(package.context.Game2Items), (QStringList{"a|b", "c|d"}));
    QCOMPARE(package.context.Game2Items.size(), 2);
}

void TestGameData::secondLoadReplacesTable() {
    LauncherFixture package;
    QVERIFY(package.isValid());
    QVERIFY(package.writeGameText(3, {"a\tb", "c\td", "e\tf"}));
    QVERIFY(package.context.LoadGameData(3));
    QVERIFY(package.writeGameText(3, {"x\ty"}));
    QVERIFY(package.context.LoadGameData(3));
    QCOMPARE(records(package.context.Game3Items), (QStringList{"x|y"}));
    QCOMPARE(package.context.Game3Items.size(), 1);
}

void TestGameData::largeTableIsNotCut() {
    LauncherFixture package;
    QVERIFY(package.isValid());
    QStringList lines;
    for (int i = 0; i < 40000; ++i)
        lines << QStringLiteral("s%1\tt%1").arg(i);
    QVERIFY(package.writeGameText(4, lines));
    QVERIFY(package.context.LoadGameData(4));
    QCOMPARE(package.context.Game4Items.size(), 40000);
    QCOMPARE(package.context.Game4Items.size(), 40000);
    QCOMPARE(records({package.context.Game4Items.last()}), QStringList{"s39999|t39999"});
}

void TestGameData::game1NeedsTwentyFiles_data() {
    QTest::addColumn<int>("files");
    QTest::addColumn<bool>("loaded");
    QTest::newRow("19 files refused") << 19 << false;
    QTest::newRow("20 files loaded") << 20 << true;
    QTest::newRow("25 files loaded") << 25 << true;
}

void TestGameData::game1NeedsTwentyFiles() {
    QFETCH(int, files);
    QFETCH(bool, loaded);
    LauncherFixture package;
    QVERIFY(package.isValid());
    Msg::AnswerHook recorder;
    package.context.Game1Files = QStringList{"before"};
    QStringList names;
    for (int i = 0; i < files; ++i) {
        // Upper case sorts before lower case, 10 before 9: ordinal order, as the folder listing gives it.
        const QString name = QStringLiteral("%1k%2.png").arg(i % 2 ? "b" : "B").arg(i);
        QVERIFY(package.write("data/game1/data/content/" + name, "x"));
        names << name;
    }
    QVERIFY(package.write("data/game1/data/content/sub/inner.png", "x")); // a subfolder's files do not count
    QCOMPARE(package.context.LoadGameData(1), loaded);
    if (loaded) {
        std::sort(names.begin(), names.end());
        QCOMPARE(package.context.Game1Files, names);
        QVERIFY(recorder.messages.isEmpty());
    } else {
        QCOMPARE(package.context.Game1Files, QStringList{"before"});
        QCOMPARE(recorder.texts(), QStringList{"Error loading game1 data: " + package.app +
                                               "data/game1/data/content/ holds " + QString::number(files) +
                                               " usable pictures (PNG files whose second "
                                               "character is a letter A to Z), 20 needed."});
        QCOMPARE(recorder.messages.at(0).icon, MsgIcon::Critical);
    }
}

void TestGameData::game5CountsTextFiles() {
    LauncherFixture package;
    QVERIFY(package.isValid());
    Msg::AnswerHook recorder;
    QVERIFY(package.write("data/GameData/game5/b.TXT", "x"));
    QVERIFY(package.write("data/GameData/game5/a.txt", "x"));
    QVERIFY(package.write("data/GameData/game5/c.doc", "x"));
    QVERIFY(package.context.LoadGameData(5));
    QCOMPARE(package.context.Game5Numbers, (QStringList{"1", "2"}));
    QCOMPARE(package.context.Game5Numbers.size(), 2);

    QFile::remove(package.app + "data/GameData/game5/b.TXT");
    QFile::remove(package.app + "data/GameData/game5/a.txt");
    QVERIFY(!package.context.LoadGameData(5));
    QCOMPARE(recorder.texts(),
             QStringList{"Cannot find game5 data: " + package.app + "data/GameData/game5/ holds no text file (.txt)."});
}

// Which list a load reads: the chosen one, else the index's default, else gameN.txt (game 5: a chosen or
// default poem alone, else every poem). "@" in message stands for the package folder.
void TestGameData::namedListIsLoaded_data() {
    QTest::addColumn<int>("game");
    QTest::addColumn<QByteArray>("index"); // data/GameData/lists.ini; empty: none
    QTest::addColumn<QString>("chosen");
    QTest::addColumn<QStringList>("records"); // game 5: Game5Numbers
    QTest::addColumn<QString>("message");     // "" when the load succeeds
    const QByteArray none;
    QTest::newRow("one-list package, no index") << 2 << none << "" << QStringList{"m1|main"} << "";
    QTest::newRow("index names the first list's name only")
        << 2 << QByteArray("[game2]\r\nname=第一課\r\n") << "" << QStringList{"m1|main"} << "";
    QTest::newRow("first list chosen by its name")
        << 2 << QByteArray("[game2]\r\nname=第一課\r\n") << u"第一課"_qs << QStringList{"m1|main"} << "";
    QTest::newRow("default list of the index")
        << 2 << QByteArray("[game2]\r\ndefault=第三課\r\n") << "" << QStringList{"t1|three"} << "";
    QTest::newRow("chosen list over the default")
        << 2 << QByteArray("[game2]\r\ndefault=第三課\r\n") << u"中秋節"_qs << QStringList{"f1|moon"} << "";
    QTest::newRow("default that names no list: the first list")
        << 2 << QByteArray("[game2]\r\ndefault=第九課\r\n") << "" << QStringList{"m1|main"} << "";
    QTest::newRow("other game's section is not this game's")
        << 2 << QByteArray("[game3]\r\ndefault=第三課\r\n") << "" << QStringList{"m1|main"} << "";
    QTest::newRow("chosen list missing") << 2 << none << u"第九課"_qs << QStringList{}
                                         << u"Cannot find game2 data: @data/GameData/game2/第九課.txt not found."_qs;
    QTest::newRow("game 4 further list") << 4 << none << u"中秋節"_qs << QStringList{"f1|moon"} << "";
    QTest::newRow("every poem without a default") << 5 << none << "" << QStringList{"1", "2", "3"} << "";
    QTest::newRow("default poem alone") << 5 << QByteArray("[game5]\r\ndefault=靜夜思\r\n") << "" << QStringList{"3"}
                                        << "";
    QTest::newRow("chosen poem alone") << 5 << none << u"春曉"_qs << QStringList{"2"} << "";
    QTest::newRow("chosen poem missing") << 5 << none << u"登鸛雀樓"_qs << QStringList{}
                                         << u"Cannot find game5 data: @data/GameData/game5/登鸛雀樓.txt not found."_qs;
}

void TestGameData::namedListIsLoaded() {
    QFETCH(int, game);
    QFETCH(QByteArray, index);
    QFETCH(QString, chosen);
    QFETCH(QStringList, records);
    QFETCH(QString, message);
    LauncherFixture package;
    QVERIFY(package.isValid());
    Msg::AnswerHook recorder;
    const QByteArray bom("\xEF\xBB\xBF\r\n");
    const QString folder = QStringLiteral("data/GameData/game%1").arg(game);
    if (game == 5) {
        QDir(package.app + folder).removeRecursively();
        QVERIFY(package.write(folder + u"/a.txt"_qs, "a"));
        QVERIFY(package.write(folder + u"/春曉.txt"_qs, "b"));
        QVERIFY(package.write(folder + u"/靜夜思.txt"_qs, "c"));
    } else {
        QVERIFY(package.write(folder + u".txt"_qs, bom + "m1\tmain\r\n"));
        QVERIFY(package.write(folder + u"/第三課.txt"_qs, bom + "t1\tthree\r\n"));
        QVERIFY(package.write(folder + u"/中秋節.txt"_qs, bom + "f1\tmoon\r\n"));
    }
    if (!index.isEmpty())
        QVERIFY(package.write(u"data/GameData/lists.ini"_qs, index));
    package.context.setPractisedList(game, chosen);
    QCOMPARE(package.context.LoadGameData(game), message.isEmpty());
    if (message.isEmpty()) {
        QCOMPARE(game == 5 ? package.context.Game5Numbers : ::records(package.context.items(game)), records);
        QVERIFY(recorder.messages.isEmpty());
    } else {
        QCOMPARE(recorder.texts(), QStringList{QString(message).replace(u"@"_qs, package.app)});
    }
}

void TestGameData::unknownGameIsRefusedSilently_data() {
    QTest::addColumn<int>("game");
    QTest::newRow("0") << 0;
    QTest::newRow("6") << 6;
    QTest::newRow("-1") << -1;
}

void TestGameData::unknownGameIsRefusedSilently() {
    QFETCH(int, game);
    LauncherFixture package;
    QVERIFY(package.isValid());
    Msg::AnswerHook recorder;
    QVERIFY(!package.context.LoadGameData(game));
    QVERIFY(recorder.messages.isEmpty());
}

QTEST_GUILESS_MAIN(TestGameData)
#include "tst_gamedata.moc"
