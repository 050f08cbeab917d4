// A pupil's state with a piece of homework (not started, under way, done), judged from their answers: the
// list's entries and the homework's days pick the answers that count; the two kinds of target; rounds
// cut by a pause or below the accuracy asked; the lists as a package folder holds them.
#include "results/assignmentstate.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

using results::HomeworkState;

namespace {

struct Given {
    QString entry;
    int day = 0; // days after the homework's first day
    int minute = 0;
    bool correct = true;
    int chars = 1;
    QString wrong;
};

results::Assignment homework(const QString& target, int game = 2) {
    results::Assignment a;
    a.id = 1;
    a.className = QStringLiteral("4A");
    a.game = game;
    a.list = QStringLiteral("第三課");
    a.from = QDate(2027, 1, 4);
    a.to = QDate(2027, 1, 8);
    results::parseTarget(target, &a.target);
    return a;
}

bool writeFile(const QString& path, const QByteArray& bytes) {
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

} // namespace

Q_DECLARE_METATYPE(QList<Given>)

class TestHomeworkState : public QObject {
    Q_OBJECT
private slots:
    void progress_data();
    void progress();
    void listsOfThePackage_data();
    void listsOfThePackage();
};

void TestHomeworkState::progress_data() {
    QTest::addColumn<QString>("target");
    QTest::addColumn<int>("game");
    QTest::addColumn<bool>("listKnown");
    QTest::addColumn<QList<Given>>("answers");
    QTest::addColumn<int>("state");
    QTest::addColumn<QString>("shown");
    QTest::addColumn<int>("counted");

    const auto row = [](const char* name, const QString& target, const QList<Given>& answers, HomeworkState state,
                        const QString& shown, int counted, int game = 2, bool known = true) {
        QTest::newRow(name) << target << game << known << answers << int(state) << shown << counted;
    };
    const QString once = QStringLiteral("entries:1"), twice = QStringLiteral("entries:2");
    row("no answers", once, {}, HomeworkState::NotStarted, u"0/3 項"_qs, 0);
    // Answers before the first day, after the last and of entries of other lists do not count.
    row("outside the days or the list", once, {{u"日"_qs, -1}, {u"月"_qs, 5}, {u"金"_qs, 1}}, HomeworkState::NotStarted,
        u"0/3 項"_qs, 0);
    row("last day counts", once, {{u"日"_qs, 4}}, HomeworkState::UnderWay, u"1/3 項"_qs, 1);
    row("wrong answers only", once, {{u"日"_qs, 0, 0, false}, {u"月"_qs, 0, 1, false}}, HomeworkState::UnderWay,
        u"0/3 項"_qs, 2);
    row("every entry right once", once, {{u"日"_qs, 0}, {u"月"_qs, 1}, {u"水"_qs, 2, 0, false}, {u"水"_qs, 3}},
        HomeworkState::Done, u"3/3 項"_qs, 4);
    row("twice asked, one entry once", twice,
        {{u"日"_qs}, {u"日"_qs, 1}, {u"月"_qs}, {u"月"_qs, 1}, {u"水"_qs}, {u"水"_qs, 1, 0, false}},
        HomeworkState::UnderWay, u"2/3 項"_qs, 6);
    // A list the package lacks: the game's answers on the days show the pupil at work, never done.
    row("list unknown", once, {{u"日"_qs}, {u"金"_qs}}, HomeworkState::UnderWay, u"0/0 項"_qs, 2, 2, false);

    // Rounds of three answers (the list's length); a pause of more than RoundPause breaks one off.
    const QString rounds = QStringLiteral("rounds:2:90");
    const QList<Given> round1{{u"日"_qs, 0, 0}, {u"月"_qs, 0, 1}, {u"水"_qs, 0, 1}};
    const QList<Given> round2{{u"水"_qs, 1, 0}, {u"日"_qs, 1, 1}, {u"月"_qs, 1, 2}};
    row("two rounds", rounds, round1 + round2, HomeworkState::Done, u"2/2 回"_qs, 6);
    row("one round", rounds, round1, HomeworkState::UnderWay, u"1/2 回"_qs, 3);
    row("a round cut by a pause", rounds, round1 + QList<Given>{{u"水"_qs, 1, 0}, {u"日"_qs, 1, 1}, {u"月"_qs, 1, 40}},
        HomeworkState::UnderWay, u"1/2 回"_qs, 6);
    row("a round below the accuracy", rounds,
        round1 + QList<Given>{{u"水"_qs, 1, 0}, {u"日"_qs, 1, 1, false}, {u"月"_qs, 1, 2}}, HomeworkState::UnderWay,
        u"1/2 回"_qs, 6);
    // Games that type lines: a round's accuracy is its right characters (one missed of 30: 96.7 %).
    const QList<Given> lines{
        {u"日"_qs, 0, 0, false, 10, u"天"_qs}, {u"月"_qs, 0, 1, true, 10}, {u"水"_qs, 0, 1, true, 10}};
    row("lines at 90 %", QStringLiteral("rounds:1:90"), lines, HomeworkState::Done, u"1/1 回"_qs, 3, 4);
    row("lines below 100 %", QStringLiteral("rounds:1:100"), lines, HomeworkState::UnderWay, u"0/1 回"_qs, 3, 4);
}

void TestHomeworkState::progress() {
    QFETCH(QString, target);
    QFETCH(int, game);
    QFETCH(bool, listKnown);
    QFETCH(QList<Given>, answers);
    const results::Assignment a = homework(target, game);
    results::AssignmentList list;
    list.known = listKnown;
    if (listKnown)
        list.entries = {u"日"_qs, u"月"_qs, u"水"_qs};
    list.roundSize = 3;
    QList<results::HomeworkAnswer> given;
    // Given out of time order: the judge orders them.
    for (const Given& g : answers)
        given.prepend({g.entry, QDateTime(a.from.addDays(g.day), QTime(9, 0).addSecs(60 * g.minute)), g.correct,
                       g.chars, g.wrong});
    const results::HomeworkProgress p = results::homeworkProgress(a, list, given);
    QTEST(int(p.state), "state");
    QTEST(results::progressText(a, p), "shown");
    QTEST(p.answers, "counted");
}

void TestHomeworkState::listsOfThePackage_data() {
    QTest::addColumn<int>("game");
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("known");
    QTest::addColumn<QStringList>("entries");
    QTest::addColumn<int>("roundSize");
    QTest::newRow("first list by its name") << 2 << u"第一課"_qs << true << QStringList{u"日"_qs, u"月"_qs} << 2;
    QTest::newRow("a further list") << 2 << u"第三課"_qs << true << QStringList{u"水"_qs, u"火"_qs, u"土"_qs} << 3;
    QTest::newRow("no such list") << 2 << u"第九課"_qs << false << QStringList{} << 1;
    // A poem: its file is the entry, its lines under the title one round.
    QTest::newRow("a poem") << 5 << u"靜夜思"_qs << true << QStringList{u"靜夜思.txt"_qs} << 4;
}

void TestHomeworkState::listsOfThePackage() {
    QTemporaryDir dir;
    const QString root = dir.path() + QLatin1Char('/');
    QVERIFY(writeFile(root + u"data/GameData/game2.txt"_qs, "a1\t日\r\na2\t月\r\nno tab\r\n"));
    QVERIFY(writeFile(root + u"data/GameData/game2/第三課.txt"_qs, "b1\t水\nb2\t火\nb3\t土\nb4\t水\n"));
    QVERIFY(writeFile(root + u"data/GameData/lists.ini"_qs, "[game2]\nname=第一課\n"));
    QVERIFY(writeFile(root + u"data/GameData/game5/靜夜思.txt"_qs,
                      "《靜夜思》李白\r\n床前明月光，\r\n疑是地上霜。\r\n舉頭望明月，\r\n低頭思故鄉。\r\n"));
    QFETCH(int, game);
    QFETCH(QString, name);
    const results::AssignmentList list = results::assignmentList(root, game, name);
    QTEST(list.known, "known");
    QTEST(list.entries, "entries");
    QTEST(list.roundSize, "roundSize");
}

QTEST_GUILESS_MAIN(TestHomeworkState)
#include "tst_homeworkstate.moc"
