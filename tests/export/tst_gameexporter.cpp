// Whole exports: the folder each game leaves behind, the progress plan, the hand-off and the free folder.
#include "export/exportprogress.h"
#include "export/gameexporter.h"
#include "export/launchercontext.h"
#include "recordingprogress.h"
#include "services/message.h"
#include "support/launcherfixture.h"

#include <QProcess>
#include <QTest>
#include <QThread>
#include <QTimer>
#include <memory>

namespace {
struct Handoff : MovieHandoff {
    void setMovie(const QString& moviePath, const QString& caption) override { calls << moviePath + "|" + caption; }
    QStringList calls;
};

QStringList lines(const QString& pattern, int count) {
    QStringList out;
    for (int i = 0; i < count; ++i)
        out << pattern.arg(i, 2, 10, QLatin1Char('0'));
    return out;
}

// A picture the launcher takes: a PNG file whose name's second character is a letter.
QString game1File(int i) {
    return QStringLiteral("data/game1/data/content/ck%1.png").arg(i, 2, 10, QLatin1Char('0'));
}

// Game 1's content folder holds exactly count pictures; false when it could not be made so.
[[nodiscard]] bool setGame1Files(const FixturePackage& package, int count) {
    for (int i = 0; i < count; ++i) {
        if (!package.write(game1File(i), fixture::Png))
            return false;
    }
    for (int i = count; QFile::exists(package.app + game1File(i)); ++i) {
        if (!QFile::remove(package.app + game1File(i)))
            return false;
    }
    return true;
}

// A package with everything the five games need; each game's question material is 20 entries. False
// when something could not be written.
[[nodiscard]] bool writeCompletePackage(const FixturePackage& package) {
    bool ok = true;
    for (int game = 1; game <= 5; ++game)
        ok = ok && package.writeEngine(game);
    ok = ok && setGame1Files(package, 20);
    ok = ok && package.writeGameText(2, lines("s%1\tc%1", 20));
    ok = ok && package.writeGameText(3, lines("s%1\tp%1", 20));
    ok = ok && package.writeGameText(4, lines("f%1\tq%1", 20));
    ok = ok && package.write("data/GameData/game5/a.txt", "\xEF\xBB\xBF\r\ntext");
    for (int i = 0; i < 20; ++i) {
        ok = ok &&
             package.write(QStringLiteral("data/GameData/game2_cant/s%1.mp3").arg(i, 2, 10, QLatin1Char('0')), "ID3");
        ok = ok &&
             package.write(QStringLiteral("data/GameData/game3_mand/s%1.mp3").arg(i, 2, 10, QLatin1Char('0')), "ID3");
    }
    return ok && package.writeKey() && package.writeDictionary("data/jex_char.db", "Char", {{"c00", "A"}}) &&
           package.writeDictionary("data/jex_phrase.db", "Phrase", {{"p00", "B"}});
}

QStringList contentFiles(const QString& pattern, int count) {
    QStringList out{"game001/data/content/"};
    for (int i = 0; i < count; ++i)
        out << "game001/data/content/" + pattern.arg(i, 2, 10, QLatin1Char('0'));
    return out;
}
} // namespace

class TestGameExporter : public QObject {
    Q_OBJECT
private slots:
    // Every test starts from a complete package, messages recorded, and an exporter that reports
    // to a recording bar and hand-off, its random source seeded.
    void init();
    void cleanup();
    void progressPlan_data();
    void progressPlan();
    void pendingEventsRunOncePerFrame();
    void whatEachStopLeaves_data();
    void whatEachStopLeaves();
    void successHandsMovieToPlayer_data();
    void successHandsMovieToPlayer();
    void takesLowestFreeFolder();
    void noFreeFolderOrUnknownGame_data();
    void noFreeFolderOrUnknownGame();
    void linksOutOfThePackageCountAsMissing_data();
    void linksOutOfThePackageCountAsMissing();
    void schoolMaterialWithThePackagesEngine_data();
    void schoolMaterialWithThePackagesEngine();

private:
    static constexpr quint64 kSeed = 99;
    std::unique_ptr<LauncherFixture> m_package;
    std::unique_ptr<Msg::AnswerHook> m_recorder;
    std::unique_ptr<GameExporter> m_exporter;
    std::unique_ptr<RecordingProgress> m_progress;
    std::unique_ptr<Handoff> m_handoff;
};

void TestGameExporter::init() {
    m_package = std::make_unique<LauncherFixture>();
    m_recorder = std::make_unique<Msg::AnswerHook>();
    QVERIFY(m_package->isValid());
    QVERIFY(writeCompletePackage(*m_package));
    m_exporter = std::make_unique<GameExporter>(m_package->context);
    m_progress = std::make_unique<RecordingProgress>();
    m_handoff = std::make_unique<Handoff>();
    m_exporter->setProgress(m_progress.get());
    m_exporter->setHandoff(m_handoff.get());
    m_exporter->seedRandom(kSeed);
}

void TestGameExporter::cleanup() {
    m_exporter.reset();
    m_handoff.reset();
    m_progress.reset();
    m_recorder.reset();
    m_package.reset();
}

void TestGameExporter::progressPlan_data() {
    QTest::addColumn<int>("game");
    QTest::addColumn<QString>("lang");
    QTest::addColumn<int>("game1Files");
    QTest::addColumn<double>("max");
    QTest::addColumn<int>("steps");
    QTest::newRow("game 1, 20 files") << 1 << "" << 20 << 44.0 << 43;
    QTest::newRow("game 1, 31 files") << 1 << "" << 31 << 55.0 << 54;
    QTest::newRow("game 2") << 2 << "CANT" << 20 << 26.0 << 25;
    QTest::newRow("game 3, no sound") << 3 << "" << 20 << 26.0 << 25;
    QTest::newRow("game 4") << 4 << "" << 20 << 24.0 << 23;
    QTest::newRow("game 5") << 5 << "" << 20 << 9.0 << 8;
}

void TestGameExporter::progressPlan() {
    QFETCH(int, game);
    QFETCH(QString, lang);
    QFETCH(int, game1Files);
    QFETCH(double, max);
    QFETCH(int, steps);
    QVERIFY(setGame1Files(*m_package, game1Files));
    RecordingProgress& progress = *m_progress;
    Msg::AnswerHook& recorder = *m_recorder;
    QVERIFY(m_exporter->ExportGame(game, lang));

    QList<double> expected{0};
    for (int i = 1; i <= steps; ++i)
        expected << i;
    expected << max;
    QCOMPARE(progress.maxima, QList<double>{max});
    QCOMPARE(progress.values, expected);
    QCOMPARE(progress.eventRuns, steps);
    QVERIFY(!progress.overran);
    QVERIFY(recorder.messages.isEmpty());
}

// A step per file must not cost an event-loop run per file, yet the bar and other windows' events
// still run: the first step runs them, further steps within the same frame do not, the next frame does.
void TestGameExporter::pendingEventsRunOncePerFrame() {
    QThread::msleep(15);
    int runs = 0;
    const auto post = [&runs] { QTimer::singleShot(0, qApp, [&runs] { ++runs; }); };
    post();
    RunPendingEvents();
    QCOMPARE(runs, 1);
    post();
    RunPendingEvents();
    QCOMPARE(runs, 1);
    QThread::msleep(15);
    RunPendingEvents();
    QCOMPARE(runs, 2);
}

void TestGameExporter::whatEachStopLeaves_data() {
    QTest::addColumn<int>("game");
    QTest::addColumn<QString>("breakage");
    QTest::addColumn<QStringList>("left");
    QTest::addColumn<QStringList>("messages"); // with "@" for the package folder
    QTest::addColumn<QList<double>>("bar");    // maximum, then the value the bar stands at

    QTest::newRow("game 1 with 19 content files")
        << 1 << "game1-19" << QStringList{}
        << QStringList{"Error loading game1 data: @data/game1/data/content/ holds 19 usable pictures (PNG files whose "
                       "second character is a letter A to Z), 20 needed."}
        << QList<double>{43, 0};
    QTest::newRow("folder cannot be created")
        << 4 << "no-workspace" << QStringList{} << QStringList{} << QList<double>{24, 0};
    QTest::newRow("game 3 phrase dictionary missing")
        << 3 << "no-phrase-dictionary" << QStringList{"game001/"} << QStringList{"File @data/jex_phrease.db not found."}
        << QList<double>{26, 1};
    QTest::newRow("game 4 data folder missing")
        << 4 << "no-data-folder" << QStringList{"game001/"} << QStringList{} << QList<double>{24, 1};
    QTest::newRow("game 2 movie missing")
        << 2 << "no-movie" << QStringList{"game001/", "game001/data/", "game001/data/Bg.png", "game001/data/content/"}
        << QStringList{u"遊戲 2 的引擎影片 @data/game2/typing02.swf 不存在，無法匯出遊戲。請重新安裝 Tamo。"_qs}
        << QList<double>{26, 3};
    QTest::newRow("game 4 with too few questions")
        << 4 << "game4-19" << QStringList{"game001/", "game001/data/", "game001/data/Bg.png", "game001/start.swf"}
        << QStringList{"File: @data/GameData/game4.txt has too few usable lines: 19 found, 20 needed."}
        << QList<double>{24, 24};
    QTest::newRow("game 2 with too few questions copies no sound")
        << 2 << "game2-19"
        << QStringList{"game001/", "game001/data/", "game001/data/Bg.png", "game001/data/content/", "game001/start.swf"}
        << QStringList{"File: @data/GameData/game2.txt has too few usable lines: 19 found, 20 needed."}
        << QList<double>{26, 26};
    QTest::newRow("game 2 complete, content folder of the package kept")
        << 2 << "package-content"
        << QStringList{"game001/", "game001/data/", "game001/data/Bg.png", "game001/data/typing.xml",
                       "game001/start.swf"} +
               contentFiles("s%1.mp3", 20) + QStringList{"game001/data/content/keep.txt"}
        << QStringList{} << QList<double>{26, 26};
    QTest::newRow("game 3 complete without sound") << 3 << "" << QStringList{"game001/",
                                                                             "game001/data/",
                                                                             "game001/data/Bg.png",
                                                                             "game001/data/content/",
                                                                             "game001/data/typing.xml",
                                                                             "game001/start.swf"}
                                                   << QStringList{} << QList<double>{26, 26};
    QTest::newRow("game 5 complete") << 5 << ""
                                     << QStringList{"game001/", "game001/data/", "game001/data/Bg.png",
                                                    "game001/data/typing.xml", "game001/start.swf"}
                                     << QStringList{} << QList<double>{9, 9};
}

void TestGameExporter::whatEachStopLeaves() {
    QFETCH(int, game);
    QFETCH(QString, breakage);
    QFETCH(QStringList, left);
    QFETCH(QStringList, messages);
    QFETCH(QList<double>, bar);
    LauncherFixture& package = *m_package;
    if (breakage == "game1-19")
        QVERIFY(setGame1Files(package, 19));
    QString lang = game == 2 ? QStringLiteral("CANT") : QString();
    if (breakage == "no-workspace")
        QVERIFY(QDir(package.work).removeRecursively());
    if (breakage == "no-phrase-dictionary")
        QVERIFY(QFile::remove(package.app + "data/jex_phrase.db"));
    if (breakage == "no-data-folder")
        QVERIFY(QDir(package.app + "data/game4/data").removeRecursively());
    if (breakage == "no-movie")
        QVERIFY(QFile::remove(package.app + "data/game2/typing02.swf"));
    if (breakage == "game4-19")
        QVERIFY(package.writeGameText(4, lines("f%1\tq%1", 19)));
    if (breakage == "game2-19")
        QVERIFY(package.writeGameText(2, lines("s%1\tc%1", 19)));
    if (breakage == "package-content")
        QVERIFY(package.write("data/game2/data/content/keep.txt", "kept"));

    const bool complete = m_exporter->ExportGame(game, lang);
    const RecordingProgress& progress = *m_progress;
    const Msg::AnswerHook& recorder = *m_recorder;
    const Handoff& handoff = *m_handoff;

    QCOMPARE(complete, breakage.isEmpty() || breakage == "package-content");
    std::sort(left.begin(), left.end());
    QCOMPARE(TestFiles::tree(package.work), left);
    if (breakage == "no-workspace")
        QVERIFY(!QFileInfo::exists(package.work));
    QStringList expectedMessages;
    for (const QString& message : messages)
        expectedMessages << QString(message).replace("@", package.app);
    QCOMPARE(recorder.texts(), expectedMessages);
    QCOMPARE(progress.Max(), bar.at(0));
    QCOMPARE(progress.Value(), bar.at(1));
    QCOMPARE(handoff.calls.size(), complete ? 1 : 0);
}

void TestGameExporter::successHandsMovieToPlayer_data() {
    QTest::addColumn<int>("game");
    for (int game = 1; game <= 5; ++game)
        QTest::addRow("game %d", game) << game;
}

void TestGameExporter::successHandsMovieToPlayer() {
    QFETCH(int, game);
    QVERIFY(m_exporter->ExportGame(game, game == 3 ? "MAND" : "CANT"));
    const QString F = m_package->work + "game001/";
    QCOMPARE(m_handoff->calls, QStringList{F + "start.swf|Game" + QString::number(game)});
    QCOMPARE(TestFiles::readFile(F + "start.swf"), "FWS-movie-" + QByteArray::number(game));
    QVERIFY(TestFiles::readFile(F + "data/typing.xml").startsWith("\xEF\xBB\xBF<?xml"));
    QVERIFY(m_recorder->messages.isEmpty());
}

void TestGameExporter::takesLowestFreeFolder() {
    LauncherFixture& package = *m_package;
    GameExporter& exporter = *m_exporter;
    QDir().mkpath(package.work + "game001");
    QDir().mkpath(package.work + "game003");
    QVERIFY(exporter.ExportGame(4, ""));
    QVERIFY(QFileInfo::exists(package.work + "game002/start.swf"));
    // A failed export keeps its folder, so the next one moves on.
    QVERIFY(QFile::remove(package.app + "data/jex_phrase.db"));
    QVERIFY(!exporter.ExportGame(3, ""));
    QVERIFY(QFileInfo(package.work + "game004").isDir());
    QVERIFY(exporter.ExportGame(5, ""));
    QVERIFY(QFileInfo::exists(package.work + "game005/start.swf"));
}

void TestGameExporter::noFreeFolderOrUnknownGame_data() {
    QTest::addColumn<int>("game");
    QTest::addColumn<bool>("workspaceFull");
    QTest::newRow("game 0") << 0 << false;
    QTest::newRow("game 6") << 6 << false;
    QTest::newRow("all 999 folders taken") << 4 << true;
}

void TestGameExporter::noFreeFolderOrUnknownGame() {
    QFETCH(int, game);
    QFETCH(bool, workspaceFull);
    LauncherFixture& package = *m_package;
    if (workspaceFull) {
        for (int n = 1; n <= 999; ++n)
            QDir().mkdir(package.work + QStringLiteral("game%1").arg(n, 3, 10, QLatin1Char('0')));
    }
    const QStringList before = TestFiles::tree(package.work);
    QVERIFY(!m_exporter->ExportGame(game, ""));
    QCOMPARE(TestFiles::tree(package.work), before);
    // A full workspace says so, naming it; an unknown game says nothing.
    if (workspaceFull) {
        QCOMPARE(m_recorder->messages.size(), 1);
        QVERIFY(m_recorder->texts().at(0).contains(package.work));
    } else {
        QVERIFY(m_recorder->messages.isEmpty());
    }
    QVERIFY(m_handoff->calls.isEmpty());
    QVERIFY(m_progress->maxima.isEmpty());
}

// Material moved out of the package (standing in for /etc/passwd or a list elsewhere) with a link left in
// its place is missing to the export, with the message a missing file gets, and none of its bytes reach
// the workspace; moved to another place inside the package, it plays as before.
void TestGameExporter::linksOutOfThePackageCountAsMissing_data() {
    QTest::addColumn<int>("game");
    QTest::addColumn<QString>("linked");      // package-relative; moved away and linked to
    QTest::addColumn<QByteArray>("material"); // written there first, when not empty
    QTest::addColumn<bool>("out");            // moved out of the package, else to another folder in it
    QTest::addColumn<bool>("exported");
    QTest::addColumn<QStringList>("messages"); // with "@" for the package folder
    const QString text5 = "data/GameData/game5/a.txt";
    const QByteArray poem("\xEF\xBB\xBF\r\nLINKED text");
    const QByteArray list = fixture::listBytes(lines("f%1\tLINKED%1", 20));
    QTest::newRow("game-5 text outside")
        << 5 << text5 << poem << true << false
        << QStringList{"Cannot find game5 data: @data/GameData/game5/ holds no text file (.txt)."};
    QTest::newRow("game-5 text inside") << 5 << text5 << poem << false << true << QStringList{};
    QTest::newRow("game-5 folder outside")
        << 5 << "data/GameData/game5" << QByteArray() << true << false
        << QStringList{"Cannot find game5 data: @data/GameData/game5/ holds no text file (.txt)."};
    QTest::newRow("game-4 list outside") << 4 << "data/GameData/game4.txt" << list << true << false
                                         << QStringList{"Cannot find game4 data: @data/GameData/game4.txt not found."};
    QTest::newRow("game-4 list inside") << 4 << "data/GameData/game4.txt" << list << false << true << QStringList{};
    QTest::newRow("lists' folder outside")
        << 4 << "data/GameData" << list << true << false
        << QStringList{"Cannot find game4 data: @data/GameData/game4.txt not found."};
    QTest::newRow("picture folder outside")
        << 1 << "data/game1/data/content" << QByteArray() << true << false
        << QStringList{
               "Error loading game1 data: @data/game1/data/content/ holds 0 usable pictures (PNG files whose second "
               "character is a letter A to Z), 20 needed."};
    QTest::newRow("picture folder inside")
        << 1 << "data/game1/data/content" << QByteArray() << false << true << QStringList{};
    QTest::newRow("one picture of twenty outside")
        << 1 << "data/game1/data/content/ck07.png" << QByteArray() << true << false
        << QStringList{
               "Error loading game1 data: @data/game1/data/content/ holds 19 usable pictures (PNG files whose second "
               "character is a letter A to Z), 20 needed."};
    QTest::newRow("one picture of twenty inside")
        << 1 << "data/game1/data/content/ck07.png" << QByteArray() << false << true << QStringList{};
    QTest::newRow("dictionary outside") << 2 << "data/jex_char.db" << QByteArray() << true << false
                                        << QStringList{"File @data/jex_char.db not found."};
    QTest::newRow("dictionary inside") << 2 << "data/jex_char.db" << QByteArray() << false << true << QStringList{};
    QTest::newRow("sound outside: the game plays without it")
        << 2 << "data/GameData/game2_cant/s00.mp3" << QByteArray("ID3 LINKED sound") << true << true
        << QStringList{"File: @data/GameData/game2_cant/s00.mp3 not found."};
    QTest::newRow("sound inside") << 2 << "data/GameData/game2_cant/s00.mp3" << QByteArray("ID3 LINKED sound") << false
                                  << true << QStringList{};
    // The copies of the data folder and the movie confine their links to the package: missing, and said so
    // ("#" for the test's own folder outside the package).
    QTest::newRow("engine movie outside")
        << 3 << "data/game3/typing03.swf" << QByteArray("FWS LINKED movie") << true << false
        << QStringList{u"遊戲 3 的引擎影片 @data/game3/typing03.swf 連結到套件資料夾以外的 "
                       u"#outside/data/game3/typing03.swf，無法匯出遊戲。請重新安裝 Tamo。"_qs};
    QTest::newRow("data folder outside")
        << 4 << "data/game4/data" << QByteArray() << true << false
        << QStringList{u"@data/game4/data 連結到套件資料夾以外的 #outside/data/game4/data，遊戲 4 把它當作不存在，"
                       u"無法匯出遊戲。"_qs};
}

void TestGameExporter::linksOutOfThePackageCountAsMissing() {
    QFETCH(int, game);
    QFETCH(QString, linked);
    QFETCH(QByteArray, material);
    QFETCH(bool, out);
    QFETCH(bool, exported);
    QFETCH(QStringList, messages);
    LauncherFixture& package = *m_package;
    if (!material.isEmpty())
        QVERIFY(package.write(linked.endsWith(".txt") || linked.endsWith(".mp3") || linked.endsWith(".swf")
                                  ? linked
                                  : linked + "/game4.txt",
                              material));
    const QString from = package.app + linked;
    const QString to = out ? package.root + "outside/" + linked : package.app + "shared/" + linked;
    QVERIFY(QDir().mkpath(QFileInfo(to).path()) && QFile::rename(from, to));
    QVERIFY(QFile::link(out ? to : QFileInfo(from).dir().relativeFilePath(to), from));

    QCOMPARE(m_exporter->ExportGame(game, game == 2 ? QStringLiteral("CANT") : QString()), exported);
    QStringList expected;
    for (const QString& message : std::as_const(messages))
        expected << QString(message).replace("@", package.app).replace("#", package.root);
    QCOMPARE(m_recorder->texts(), expected);
    // Nothing of what lies outside reaches the game; what lies inside does.
    bool reached = false;
    for (const QString& file : TestFiles::tree(package.work))
        reached = reached || TestFiles::readFile(package.work + file).contains("LINKED");
    QCOMPARE(reached, !out && !material.isEmpty());
}

// A school's own material (services/contentroot.h): every game is exported from the content root, with
// the package's own engine movie; the package's sample material plays no part.
void TestGameExporter::schoolMaterialWithThePackagesEngine_data() {
    successHandsMovieToPlayer_data();
}

void TestGameExporter::schoolMaterialWithThePackagesEngine() {
    QFETCH(int, game);
    LauncherFixture& package = *m_package;
    const QString school = package.root + "school/";
    QCOMPARE(QProcess::execute("cp", {"-a", package.app, school}), 0);
    for (int g = 1; g <= 5; ++g)
        QVERIFY(QFile::remove(school + QStringLiteral("data/game%1/typing0%1.swf").arg(g)));
    QVERIFY(QDir(package.app + "data/GameData").removeRecursively() &&
            QDir(package.app + "data/game1/data/content").removeRecursively() &&
            QFile::remove(package.app + "data/jex_char.db") && QFile::remove(package.app + "data/jex_phrase.db") &&
            QFile::remove(package.app + "tamo.ini"));
    QVERIFY(package.writeGameText(4, lines("f%1\tsample%1", 20)));
    QVERIFY(TestFiles::writeFile(school + "data/GameData/game4.txt", fixture::listBytes(lines("f%1\tschool%1", 20))));
    package.context.ContentPath = school;
    QVERIFY(m_exporter->ExportGame(game, game == 3 ? "MAND" : "CANT"));
    const QString F = package.work + "game001/";
    QCOMPARE(TestFiles::readFile(F + "start.swf"), "FWS-movie-" + QByteArray::number(game));
    const QByteArray questions = TestFiles::readFile(F + "data/typing.xml");
    if (game == 4)
        QVERIFY2(questions.contains("school") && !questions.contains("sample"), questions);
    QVERIFY2(m_recorder->messages.isEmpty(), qPrintable(m_recorder->texts().join('\n')));
}

QTEST_GUILESS_MAIN(TestGameExporter)
#include "tst_gameexporter.moc"
