// The practice choice of an export from a learning record, pinned by a table of records: the questions a
// pupil missed come back, known ones wait for their interval, new ones are mixed in, and without a record
// (or with Choice=random) the export draws exactly as it does without one. Also what the export keeps for
// recording (which question is which entry) and the remembered mode of the code games.
#include "export/gameexporter.h"
#include "record/packageidentity.h"
#include "record/recorder.h"
#include "services/message.h"
#include "support/launcherfixture.h"

#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

namespace {
constexpr quint32 kSeed = 20261215;
const QDateTime Now(QDate(2026, 12, 15), QTime(10, 0));

// The qn values of a question file, in order.
QStringList asked(const QString& typingXml) {
    QStringList out;
    static const QRegularExpression qn(QStringLiteral("qn=\"([^\"]*)\""));
    for (auto it = qn.globalMatch(QString::fromUtf8(TestFiles::readFile(typingXml))); it.hasNext();)
        out << it.next().captured(1);
    return out;
}

// Forty entries "q00".."q39" as "sound|text" records.
QStringList sentences() {
    QStringList out;
    for (int i = 0; i < 40; ++i)
        out << QStringLiteral("s|q%1").arg(i, 2, 10, QLatin1Char('0'));
    return out;
}

// A history line "q07 wrong -30m": the entry, right/slow/wrong, and when (minutes, hours or days before Now).
record::Answer answerOf(const QString& package, const QString& line) {
    const QStringList f = line.split(' ');
    record::Answer a;
    a.package = package;
    a.game = 4;
    a.entry = f.at(0);
    a.correct = f.at(1) != "wrong";
    a.chars = 3;
    a.seconds = f.at(1) == "slow" ? 30 : 2;
    const QString ago = f.at(2);
    const qint64 n = ago.chopped(1).toLongLong();
    const qint64 unit = ago.endsWith('m') ? 60 : ago.endsWith('h') ? 3600 : 86400;
    a.answeredAt = Now.addSecs(n * unit);
    return a;
}

// "q00".."q09" style ranges: prefix + numbers from..to.
QStringList range(int from, int to) {
    QStringList out;
    for (int i = from; i <= to; ++i)
        out << QStringLiteral("q%1").arg(i, 2, 10, QLatin1Char('0'));
    return out;
}
} // namespace

class TestPractice : public QObject {
    Q_OBJECT
private slots:
    void choiceFollowsTheRecord_data();
    void choiceFollowsTheRecord();
    void randomSettingKeepsTheOldChoice();
    void exportKnowsWhichQuestionIsWhichEntry();
    void codeGamesGetTheLastModeChosen();
    void codeGamesFollowTheirLessons();
    void game5TakesTheTextPractisedLeast();
};

void TestPractice::choiceFollowsTheRecord_data() {
    QTest::addColumn<QStringList>("history");
    QTest::addColumn<QStringList>("asked");    // must be among the twenty
    QTest::addColumn<QStringList>("notAsked"); // must not be
    QTest::addColumn<int>("newOnes");          // entries never answered among the twenty (-1: any)

    QStringList allRightAnHourAgo;
    for (const QString& q : range(0, 29))
        allRightAnHourAgo << q + " right -1h";
    QStringList thirtyMissed;
    for (const QString& q : range(0, 29))
        thirtyMissed << q + " wrong -" + QString::number(30 - q.mid(1).toInt()) + "m"; // q00 missed first

    QTest::newRow("no record: twenty random ones, all new") << QStringList{} << QStringList{} << QStringList{} << 20;
    QTest::newRow("one missed entry comes back at once")
        << QStringList{"q33 wrong -2m"} << QStringList{"q33"} << QStringList{} << 19;
    QTest::newRow("missed, then right: back after its day's interval")
        << QStringList{"q21 wrong -3d", "q21 right -25h", "q22 wrong -3d", "q22 right -2h"} << QStringList{"q21"}
        << QStringList{"q22"} << 19;
    QTest::newRow("right twice: six days before it is due again")
        << QStringList{"q11 right -8d", "q11 right -7d", "q12 right -5d", "q12 right -4d"} << QStringList{"q11"}
        << QStringList{"q12"} << 19;
    QTest::newRow("slow but right: back the next day")
        << QStringList{"q05 slow -25h", "q06 right -25h", "q06 right -20h"} << QStringList{"q05"} << QStringList{"q06"}
        << 19;
    QTest::newRow("all answered are known: the new ones first, then those due soonest")
        << allRightAnHourAgo << range(30, 39) << QStringList{} << 10;
    QTest::newRow("more missed than twenty: the oldest misses, a quarter kept for new ones")
        << thirtyMissed << range(0, 14) << range(15, 29) << 5;
}

void TestPractice::choiceFollowsTheRecord() {
    QFETCH(QStringList, history);
    QFETCH(QStringList, asked);
    QFETCH(QStringList, notAsked);
    QFETCH(int, newOnes);
    LauncherFixture package;
    QVERIFY(package.isValid());
    QTemporaryDir data;
    record::Recorder recorder(data.filePath("record.sqlite"));
    recorder.setClock([] { return Now; });
    const QString id = record::packageIdentity(package.app);
    QStringList answered;
    for (const QString& line : std::as_const(history)) {
        recorder.record(answerOf(id, line));
        answered << line.section(' ', 0, 0);
    }
    recorder.flush();
    package.context.Game4Items = entries(sentences());
    const QString dir = package.root + "out/";
    QDir().mkpath(dir);
    GameExporter exporter(package.context);
    exporter.setRecorder(&recorder);

    exporter.seedRandom(kSeed);
    QVERIFY(exporter.WriteGame4Xml(dir));
    const QStringList chosen = ::asked(dir + "typing.xml");
    QCOMPARE(QSet<QString>(chosen.begin(), chosen.end()).size(), 20);
    for (const QString& q : asked)
        QVERIFY2(chosen.contains(q), qPrintable(q + " not in " + chosen.join(',')));
    for (const QString& q : notAsked)
        QVERIFY2(!chosen.contains(q), qPrintable(q + " in " + chosen.join(',')));
    if (newOnes >= 0) {
        const qsizetype fresh =
            std::count_if(chosen.begin(), chosen.end(), [&](const QString& q) { return !answered.contains(q); });
        QCOMPARE(fresh, qsizetype(newOnes));
    }
    if (history.isEmpty()) {
        GameExporter plain(package.context);
        plain.seedRandom(kSeed);
        QVERIFY(plain.WriteGame4Xml(package.root));
        QCOMPARE(::asked(package.root + "typing.xml"), chosen);
    }
    // The same record, clock and seed choose the same questions in the same order.
    exporter.seedRandom(kSeed);
    QVERIFY(exporter.WriteGame4Xml(dir));
    QCOMPARE(::asked(dir + "typing.xml"), chosen);
}

// A school that wants the old choice: Choice=random draws as without a record, though the record has misses.
void TestPractice::randomSettingKeepsTheOldChoice() {
    LauncherFixture package;
    QVERIFY(package.isValid());
    package.context.Game4Items = entries(sentences());
    const QString dir = package.root + "out/";
    QDir().mkpath(dir);
    GameExporter plain(package.context);
    plain.seedRandom(kSeed);
    QVERIFY(plain.WriteGame4Xml(dir));
    const QByteArray withoutRecord = TestFiles::readFile(dir + "typing.xml");

    QTemporaryDir data;
    record::Recorder recorder(data.filePath("record.sqlite"));
    recorder.setClock([] { return Now; });
    const QString id = record::packageIdentity(package.app);
    for (const QString& q : range(0, 19))
        recorder.record(answerOf(id, q + " wrong -1h"));
    GameExporter exporter(package.context);
    exporter.setRecorder(&recorder);
    for (const char* setting : {"[Practice]\nChoice=random\n", "[Practice]\nChoice = Random\n"}) {
        QVERIFY(package.write("tamo.ini", setting));
        exporter.seedRandom(kSeed);
        QVERIFY(exporter.WriteGame4Xml(dir));
        QCOMPARE(TestFiles::readFile(dir + "typing.xml"), withoutRecord);
    }
    QVERIFY(package.write("tamo.ini", "[Practice]\nChoice=adaptive\n"));
    exporter.seedRandom(kSeed);
    QVERIFY(exporter.WriteGame4Xml(dir));
    QCOMPARE(::asked(dir + "typing.xml").mid(0, 20).size(), 20);
    QVERIFY(TestFiles::readFile(dir + "typing.xml") != withoutRecord);
}

// The movie gives back a question as it read it from the file (markup characters as characters); the
// export maps it to the entry, for every question it wrote, and to nothing else.
void TestPractice::exportKnowsWhichQuestionIsWhichEntry() {
    LauncherFixture package;
    QVERIFY(package.isValid());
    QStringList texts;
    for (const QString& record : sentences().mid(0, 19))
        texts << record.section('|', 1);
    texts << u"a \"b\" <c> & d &quot;"_qs;
    QStringList records;
    for (const QString& t : texts)
        records << "s|" + t;
    QVERIFY(package.write("data/GameData/game4.txt", "\xEF\xBB\xBF\r\n" + ("s\t" + texts.join("\r\ns\t")).toUtf8()));
    QVERIFY(package.write("data/game4/typing04.swf", "FWS movie"));
    QVERIFY(package.write("data/game4/data/x", "x"));
    QTemporaryDir data;
    record::Recorder recorder(data.filePath("record.sqlite"));
    GameExporter exporter(package.context);
    exporter.setRecorder(&recorder);
    exporter.seedRandom(kSeed);
    QVERIFY(exporter.ExportGame(4, QString()));
    const QString folder = package.work + "game001/";
    const GameExporter::ExportedGame* game = exporter.exported(folder);
    QVERIFY(game);
    QCOMPARE(game->game, 4);
    QCOMPARE(game->package, record::packageIdentity(package.app));
    for (const QString& t : texts.mid(0, 19))
        QCOMPARE(game->entry(t), t);
    QCOMPARE(game->entry(u"a \"b\" <c> & d \""_qs), u"a \"b\" <c> & d &quot;"_qs);
    QCOMPARE(game->entry("not asked"), QString());
    QVERIFY(!exporter.exported(package.work + "game002/"));
}

// The mode and hints a pupil chose last in game 2 (or 3) start the next export of that game; a pupil who
// never chose gets the movie's own start.
void TestPractice::codeGamesGetTheLastModeChosen() {
    LauncherFixture package;
    QVERIFY(package.isValid());
    Msg::AnswerHook messages;
    QVERIFY(package.writeKey());
    QVERIFY(package.writeDictionary("data/jex_char.db", "Char", {{"t00", "A"}}));
    package.context.Game2Items = entries(sentences().mid(0, 20));
    QTemporaryDir data;
    record::Recorder recorder(data.filePath("record.sqlite"));
    GameExporter exporter(package.context);
    exporter.setRecorder(&recorder);
    const QString dir = package.root + "out/";
    QDir().mkpath(dir + "content");
    QVERIFY(package.context.OpenDictionary(LauncherContext::CharDictionary));
    QVERIFY(exporter.WriteGame2Xml(dir, QString()));
    QVERIFY(TestFiles::readFile(dir + "typing.xml").contains("\r\n   <game/>\r\n"));
    recorder.setMeta("pref.game2.mode", "quick");
    recorder.setMeta("pref.game2.hints", "0");
    recorder.setMeta("pref.game3.mode", "cangjie");
    QVERIFY(exporter.WriteGame2Xml(dir, QString()));
    QVERIFY(TestFiles::readFile(dir + "typing.xml").contains("\r\n   <game mode=\"quick\" hints=\"0\"/>\r\n"));
}

// Game 2 along a path of two lessons: the start screen gets the lessons, their stars and this round's
// lesson; a done lesson opens the next; the pupil may go back to an earlier one and return; the placement
// round asks two of each lesson, easiest first, once; Path=off gives the plain element again.
void TestPractice::codeGamesFollowTheirLessons() {
    LauncherFixture package;
    QVERIFY(package.isValid());
    Msg::AnswerHook messages;
    QVERIFY(package.writeKey());
    QVERIFY(package.writeDictionary("data/jex_char.db", "Char", {{"q00", "A"}}));
    package.context.Game2Items = entries(sentences());
    QVERIFY(
        package.write("data/GameData/game2.txt", "\xEF\xBB\xBF\r\n" + ("s\t" + range(0, 39).join("\r\ns\t")).toUtf8()));
    QVERIFY(package.write("data/GameData/path.txt", ("[一]\nGame=2\nSeconds=4\nEntries=" + range(0, 19).join(' ') +
                                                     "\n\n[二|b]\nGame=2\nEntries=" + range(20, 39).join(' ') + "\n")
                                                        .toUtf8()));
    QTemporaryDir data;
    record::Recorder recorder(data.filePath("record.sqlite"));
    recorder.setClock([] { return Now; });
    GameExporter exporter(package.context);
    exporter.setRecorder(&recorder);
    exporter.seedRandom(kSeed);
    const QString dir = package.root + "out/";
    QDir().mkpath(dir + "content");
    QVERIFY(package.context.OpenDictionary(LauncherContext::CharDictionary));
    // Line 3 of the question file, and its questions sorted.
    const auto exported = [&](QString* gameLine, QStringList* questions) {
        QVERIFY(exporter.WriteGame2Xml(dir, QString()));
        *gameLine = QString::fromUtf8(TestFiles::readFile(dir + "typing.xml")).split("\r\n").value(2);
        *questions = asked(dir + "typing.xml");
        std::sort(questions->begin(), questions->end());
    };
    QString game;
    QStringList questions;
    exported(&game, &questions);
    QCOMPARE(game, u"   <game lessons=\"一|二｜b\" stars=\"0|0\" lesson=\"1\" reached=\"1\"/>"_qs);
    QCOMPARE(questions, range(0, 19));

    // Lesson 1 right and quick, two of lesson 2 missed.
    const QString id = record::packageIdentity(package.app);
    const auto gameTwo = [&](const QString& line) {
        record::Answer a = answerOf(id, line);
        a.game = 2;
        a.chars = 1;
        recorder.record(a);
    };
    for (const QString& q : range(0, 19))
        gameTwo(q + " right -1h");
    gameTwo("q20 wrong -1h");
    gameTwo("q21 wrong -1h");
    recorder.flush();
    exported(&game, &questions);
    QCOMPARE(game, u"   <game lessons=\"一|二｜b\" stars=\"3|1\" lesson=\"2\" reached=\"2\"/>"_qs);
    QCOMPARE(questions, range(20, 39));
    QCOMPARE(exporter.pathView(2).progress.reached, 1);
    QCOMPARE(exporter.pathView(2).progress.lessons.at(0).stars, 3);

    exporter.choosePathLesson(2, 0);
    exported(&game, &questions);
    QCOMPARE(game, u"   <game lessons=\"一|二｜b\" stars=\"3|1\" lesson=\"1\" reached=\"2\"/>"_qs);
    QCOMPARE(questions, range(0, 19));
    exporter.choosePathLesson(2, 1);
    exported(&game, &questions);
    QVERIFY2(game.contains(u"lesson=\"2\""_qs), qPrintable(game));

    QVERIFY(!exporter.offersPlacement(2)); // game 2 has answers
    exporter.askPlacementRound();
    QVERIFY(exporter.WriteGame2Xml(dir, QString()));
    const QString placement = QString::fromUtf8(TestFiles::readFile(dir + "typing.xml"));
    QVERIFY2(placement.contains(u"\r\n   <game placement=\"1\"/>\r\n   <questions total_que=\"4\">\r\n"_qs),
             qPrintable(placement));
    const QStringList round = asked(dir + "typing.xml");
    QCOMPARE(round.size(), 4);
    QVERIFY2(range(0, 19).contains(round[0]) && range(0, 19).contains(round[1]) && range(20, 39).contains(round[2]) &&
                 range(20, 39).contains(round[3]),
             qPrintable(round.join(' ')));
    exported(&game, &questions);
    QVERIFY2(game.contains(u"lessons="_qs), qPrintable(game)); // once asked, once played

    QVERIFY(package.write("tamo.ini", "[Practice]\nPath=off\n"));
    exported(&game, &questions);
    QCOMPARE(game, u"   <game/>"_qs);
    QVERIFY(exporter.pathView(2).lessons.isEmpty());
    QCOMPARE(messages.texts(), QStringList());
}

void TestPractice::game5TakesTheTextPractisedLeast() {
    LauncherFixture package;
    QVERIFY(package.isValid());
    for (const char* name : {"a.txt", "b.txt", "c.txt"})
        QVERIFY(package.write(QStringLiteral("data/GameData/game5/") + QLatin1String(name),
                              QByteArray("\xEF\xBB\xBF\r\n") + name));
    QVERIFY(package.context.LoadGameData(5));
    QTemporaryDir data;
    record::Recorder recorder(data.filePath("record.sqlite"));
    const QString id = record::packageIdentity(package.app);
    for (const char* entry : {"a.txt", "a.txt", "c.txt", "a.txt", "c.txt"}) {
        record::Answer a;
        a.package = id;
        a.game = 5;
        a.entry = QLatin1String(entry);
        a.correct = true;
        a.answeredAt = Now;
        recorder.record(a);
    }
    GameExporter exporter(package.context);
    exporter.setRecorder(&recorder);
    const QString dir = package.root + "out/";
    QDir().mkpath(dir);
    for (quint32 seed : {1u, 2u, 3u}) {
        exporter.seedRandom(seed);
        QVERIFY(exporter.WriteGame5Xml(dir));
        QVERIFY(TestFiles::readFile(dir + "typing.xml").contains("<text>b.txt</text>"));
    }
}

QTEST_GUILESS_MAIN(TestPractice)
#include "tst_practice.moc"
