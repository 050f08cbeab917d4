// The pupil's progress screen on a display of its own (Xvfb), driven with real X keys and pointer
// (xdotool): home's key 3 opens it, keys 1 to 5 or a click on a tab choose the game, 9 goes back; what it shows for a
// table of records (no record, a file that is no record, a record of answers: figures, stars, level, the characters to
// practise with their codes and radicals from the package's dictionary). With TAMO_SCREENSHOT_DIR set,
// the screens are saved there as PNG files to be looked at.
#include "content/lessonpath.h"
#include "export/launchercontext.h"
#include "pictures/keymasterypicture.h"
#include "record/packageidentity.h"
#include "record/pathplacement.h"
#include "record/recorder.h"
#include "record/recordlocation.h"
#include "screens/forms.h"
#include "screens/frmmain.h"
#include "screens/frmprogress.h"
#include "screens/lessonstrip.h"
#include "screens/progresspanel.h"
#include "services/message.h"
#include "support/packagefixture.h"
#include "support/recordfixture.h"
#include "support/testfiles.h"
#include "support/xdisplay.h"
#include "widgets/hotbutton.h"

#include <QApplication>
#include <QPointer>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTest>

#include <cstdio>
#include <memory>
#include <sqlite3.h>

using RecordFixture::Row;

class TestProgress : public QObject {
    Q_OBJECT
public:
    explicit TestProgress(XDisplay& display) : m_display(display) {}

private slots:
    void initTestCase();
    void init();
    void cleanup();
    void realKeys();
    void shows_data();
    void shows();
    void starsAndLevels_data();
    void starsAndLevels();
    void levelBands_data();
    void levelBands();
    void skillFromWeeks();
    void keyLevels();
    void levelFromRecord();
    void lessonsAndTheirChoice();

private:
    // Presses and releases a key on the X display, to the window that has the keyboard.
    void key(QWidget* window, const QString& keysym);
    ScreenBase* visibleScreen() const;
    void screenshot(QWidget* window, const QString& name) const;
    // A record of these rows at the pupil's record place.
    void writeRecord(const QList<Row>& rows);

    XDisplay& m_display;
    FixturePackage m_package;
    LauncherContext m_context;
    std::unique_ptr<Forms> m_forms;
    std::unique_ptr<QTemporaryDir> m_data;
    std::unique_ptr<Msg::AnswerHook> m_messages;
};

void TestProgress::initTestCase() {
    QVERIFY(m_package.isValid());
    QVERIFY(fixture::makePackage(m_package.app));
    m_context.AppPath = m_package.app;
    m_context.WorkPath = m_package.work;
}

void TestProgress::init() {
    m_data = std::make_unique<QTemporaryDir>();
    QVERIFY(m_data->isValid());
    qputenv("XDG_DATA_HOME", QFile::encodeName(m_data->path()));
    QVERIFY(QDir().mkpath(record::recordFolder()));
    m_messages = std::make_unique<Msg::AnswerHook>();
    m_forms = std::make_unique<Forms>(m_context);
}

void TestProgress::cleanup() {
    m_forms.reset();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    // No message box ever: a pupil only looks at their progress here.
    QCOMPARE(m_messages->texts(), QStringList());
    m_messages.reset();
}

void TestProgress::key(QWidget* window, const QString& keysym) {
    const QString id = QString::number(window->winId());
    m_display.xdotool({"windowfocus", "--sync", id});
    QTRY_VERIFY(window->isActiveWindow());
    m_display.xdotool({"key", "--delay", "60", keysym});
}

ScreenBase* TestProgress::visibleScreen() const {
    ScreenBase* found = nullptr;
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* s = qobject_cast<ScreenBase*>(w); s && s->isVisible() && !s->isClosed()) {
            if (found)
                return nullptr;
            found = s;
        }
    return found;
}

void TestProgress::screenshot(QWidget* window, const QString& name) const {
    const QString folder = qEnvironmentVariable("TAMO_SCREENSHOT_DIR");
    if (folder.isEmpty())
        return;
    QDir().mkpath(folder);
    QVERIFY(window->grab().save(folder + '/' + name + ".png"));
}

// Rows without a package of their own are answers given in the test's package.
void TestProgress::writeRecord(const QList<Row>& rows) {
    QList<Row> placed = rows;
    for (Row& row : placed)
        if (row.package == Row().package)
            row.package = record::packageIdentity(m_package.app);
    QString error;
    QVERIFY2(RecordFixture::write(record::recordPath(), "chan", "陳大文", placed, &error), qPrintable(error));
}

// Answers of the last weeks: game 2 most (明 missed most, then 日, each for a wrong key in place of 日 A), a
// phrase of game 3, a key of game 1 missed twice, two lines of game 4 (one with two characters wrong) and
// one of game 5 (one wrong).
QList<Row> recentRows() {
    const QDate today = QDate::currentDate();
    QList<Row> rows;
    for (int week = 0; week < 5; ++week)
        for (int i = 0; i < 6; ++i)
            rows.append({2, "火", today.addDays(-7 * week), true, 1.5 + week * 0.5, 1, Row().package, "", "f"});
    rows.append(QList<Row>(3, {2, "明", today, false, 4, 1, Row().package, "p", "pb", "key:pa"}));
    rows.append(QList<Row>(2, {2, "日", today.addDays(-8), false, 3, 1, Row().package, "s", "s", "key:sa"}));
    rows.append({3, "日月", today.addDays(-1), false, 6, 2, Row().package, "b", "ba", "order"});
    rows.append(QList<Row>(2, {1, "content/kP-xin.png", today, false, 3, 1}));
    rows.append({4, "我愛我的學校。", today, true, 30, 6});
    rows.append({4, "今天天氣很好。", today, false, 30, 6, Row().package, "很好"});
    rows.append({5, "床前明月光，疑是地上霜。", today, false, 60, 10, Row().package, "霜"});
    // The same pupil in another package: none of it is shown here.
    rows.append(QList<Row>(9, {2, "木", today, false, 5, 1, "/srv/other-edition/tamo"}));
    rows.append({5, "靜夜思", today, true, 60, 20, "/srv/other-edition/tamo"});
    return rows;
}

void TestProgress::realKeys() {
    writeRecord(recentRows());
    frmMain* home = m_forms->frmMain();
    home->move(100, 60);
    home->showScreen();
    QVERIFY(QTest::qWaitForWindowExposed(home));
    screenshot(home, "home");
    key(home, "KP_3");
    QTRY_VERIFY(visibleScreen() && qobject_cast<frmProgress*>(visibleScreen()));
    auto* progress = qobject_cast<frmProgress*>(visibleScreen());
    QCOMPARE(progress->pos(), QPoint(100, 60));
    QVERIFY(QTest::qWaitForWindowExposed(progress));
    QCOMPARE(progress->panel()->shownGame(), 2); // the game played most
    // The keys the pupil mixed, most often first, under the keyboard of the radicals.
    QVERIFY2(progress->panel()->accessibleDescription().endsWith(
                 "\n你常把 日 A 打成 心 P（3 次）\n你常把 日 A 打成 尸 S（2 次）"),
             qPrintable(progress->panel()->accessibleDescription()));
    screenshot(progress, "progress-game2");
    key(progress, "KP_4");
    QTRY_COMPARE(progress->panel()->shownGame(), 4);
    QCOMPARE(progress->panel()->summaryText(),
             QString("句子試煉場：打了 2 句，準確度 83%，速度 12.0 字/分鐘，★★☆，初學者"));
    QCOMPARE(progress->frame("Tab4Frame")->isEnabled(), true); // unlocked after the key
    QVERIFY(!progress->panel()->accessibleDescription().contains("你常把"));
    screenshot(progress, "progress-game4");
    key(progress, "3"); // the main row's digit as well
    QTRY_COMPARE(progress->panel()->shownGame(), 3);
    // The mouse chooses a game too.
    const QPoint tab = progress->button("btnProgress5")->mapToGlobal(QPoint(78, 60));
    m_display.xdotool({"mousemove", "--sync", QString::number(tab.x()), QString::number(tab.y())});
    m_display.xdotool({"click", "1"});
    QTRY_COMPARE(progress->panel()->shownGame(), 5);
    // The game's own figure: the characters right, 9 of 10 (the line was not right).
    QCOMPARE(progress->panel()->summaryText(),
             QString("詩文挑戰站：打了 1 行，準確度 90%，速度 10.0 字/分鐘，★★★，初學者"));
    key(progress, "KP_9");
    QTRY_VERIFY(visibleScreen() && qobject_cast<frmMain*>(visibleScreen()));
    QCOMPARE(visibleScreen()->pos(), QPoint(100, 60));
}

void TestProgress::shows_data() {
    QTest::addColumn<QString>("record"); // "none", "foreign" or "answers"
    QTest::addColumn<bool>("empty");
    QTest::addColumn<QString>("summary");
    QTest::addColumn<QString>("characters"); // "character code radicals misses", joined by " / "

    QTest::newRow("no record yet: the empty state")
        << "none" << true << "還沒有練習紀錄。玩過遊戲以後，這裏會看到你的進步！"
        << "";
    QTest::newRow("a file that is no record: the empty state, no message")
        << "foreign" << true << "還沒有練習紀錄。玩過遊戲以後，這裏會看到你的進步！"
        << "";
    // 35 rounds of game 2, 30 right; a phrase's miss counts for each of its characters; game 1's key with
    // its radical; the characters missed in the lines of games 4 and 5, not the lines.
    QTest::newRow("answers: the game played most, the characters missed most with codes and radicals")
        << "answers" << false << "單字練習區：答了 35 題，準確度 86%，速度 2.7 秒/字，★★☆，初學者"
        << "日 A 日 3 / 明 AB 日月 3 / 心 P 心 2 / 好 VND 女弓木 1 / 很   1 / 月 B 月 1 / 霜   1";
}

void TestProgress::shows() {
    QFETCH(QString, record);
    QFETCH(bool, empty);
    QFETCH(QString, summary);
    QFETCH(QString, characters);
    if (record == "foreign")
        QVERIFY(TestFiles::writeFile(record::recordPath(), "not a database, but a file in its place"));
    else if (record == "answers")
        writeRecord(recentRows());
    frmProgress* progress = m_forms->frmProgress();
    progress->showScreen();
    QVERIFY(QTest::qWaitForWindowExposed(progress));
    screenshot(progress, "progress-" + QString::fromUtf8(QTest::currentDataTag()).section(':', 0, 0).replace(' ', '-'));
    QCOMPARE(progress->panel()->isEmptyState(), empty);
    QCOMPARE(progress->panel()->summaryText(), summary);
    QStringList shown;
    for (const PractiseCharacter& c : progress->panel()->characters())
        shown << QStringLiteral("%1 %2 %3 %4").arg(c.character, c.code, c.radicals).arg(c.misses);
    QCOMPARE(shown.join(" / "), characters);
    QVERIFY(progress->panel()->accessibleDescription().startsWith(summary));
}

void TestProgress::starsAndLevels_data() {
    QTest::addColumn<qint64>("rounds");
    QTest::addColumn<qint64>("correct");
    QTest::addColumn<int>("stars");
    QTest::newRow("nothing played") << qint64(0) << qint64(0) << 0;
    QTest::newRow("under 75 %") << qint64(19) << qint64(14) << 1;
    QTest::newRow("75 %") << qint64(20) << qint64(15) << 2;
    QTest::newRow("under 90 %") << qint64(299) << qint64(269) << 2;
    QTest::newRow("90 %") << qint64(300) << qint64(270) << 3;
    QTest::newRow("all right") << qint64(1000) << qint64(1000) << 3;
}

void TestProgress::starsAndLevels() {
    QFETCH(qint64, rounds);
    QFETCH(qint64, correct);
    QFETCH(int, stars);
    QCOMPARE(progress::starsFor({rounds, correct, 1, 1}), stars);
    QCOMPARE(progress::cangjieRadicals("hbnd dyck"), QString("竹月弓木木卜金大"));
}

// The level from a skill: the highest band whose speed and lessons are both reached; a band asking more
// lessons than the path has asks for them all, and without a path lessons ask nothing; a teacher's bands.
void TestProgress::levelBands_data() {
    QTest::addColumn<QByteArray>("ini");
    QTest::addColumn<double>("speed");
    QTest::addColumn<int>("lessons");
    QTest::addColumn<int>("pathLessons");
    QTest::addColumn<QString>("level");
    QTest::newRow("nothing yet") << QByteArray() << 0.0 << 0 << 12 << "初學者";
    QTest::newRow("fast without lessons") << QByteArray() << 60.0 << 0 << 12 << "初學者";
    QTest::newRow("lessons without speed") << QByteArray() << 4.9 << 12 << 12 << "初學者";
    QTest::newRow("both of the second band") << QByteArray() << 5.0 << 1 << 12 << "小學徒";
    QTest::newRow("speed of the fourth, lessons of the third") << QByteArray() << 25.0 << 4 << 12 << "小能手";
    QTest::newRow("the top band") << QByteArray() << 35.0 << 10 << 12 << "打字大師";
    QTest::newRow("a short path: all its lessons for the top") << QByteArray() << 40.0 << 4 << 4 << "打字大師";
    QTest::newRow("no path: speed alone") << QByteArray() << 20.0 << 0 << 0 << "打字高手";
    QTest::newRow("the teacher's bands: speed alone")
        << QByteArray("[Levels]\nLevel1=新手\nLevel2=銀章\nLevel2Speed=15\nLevel3=金章\nLevel3Speed=30\n") << 29.0 << 0
        << 12 << "銀章";
    QTest::newRow("the teacher's bands: lessons alone")
        << QByteArray("[Levels]\nLevel1=新手\nLevel2=識碼\nLevel2Lessons=2\n") << 0.0 << 2 << 12 << "識碼";
}

void TestProgress::levelBands() {
    QFETCH(QByteArray, ini);
    QFETCH(double, speed);
    QFETCH(int, lessons);
    QFETCH(int, pathLessons);
    QFETCH(QString, level);
    progress::LevelScale scale;
    scale.settings = content::levelSettingsOf(ini);
    scale.lessons = QList<content::Lesson>(pathLessons);
    QCOMPARE(progress::levelFor({speed, lessons}, scale), level);
}

// The speed a level counts: the best week of game 4 or 5 with at least 100 characters and 95 % right (a
// faster week less right, a fast week of a few characters, another game's week do not count); the lessons
// done summed over games 2 and 3.
void TestProgress::skillFromWeeks() {
    const QDate monday = record::weekOf(QDate::currentDate());
    record::PupilReport pupil;
    pupil.games = QList<record::Figures>(5);
    const auto week = [&](int game, int back, qint64 chars, qint64 points, double seconds) {
        pupil.weeks.append({game, monday.addDays(-7 * back), {10, 10, seconds, chars, points, chars}});
    };
    week(4, 3, 120, 120, 600); // 12 a minute, all right
    week(5, 2, 200, 190, 600); // 20 a minute, 95 %: the best
    week(4, 1, 300, 280, 300); // 60 a minute, 93 %
    week(5, 0, 60, 60, 60);    // 60 a minute, only 60 characters
    week(2, 0, 500, 500, 100); // the code game: no such speed
    progress::LevelScale scale;
    const progress::Skill skill = progress::skillOf(pupil, {{2, 3}, {3, 1}}, scale);
    QCOMPARE(skill.speed, 20.0);
    QCOMPARE(skill.lessons, 4);
    scale.settings.accuracy = 90;
    QCOMPARE(progress::skillOf(pupil, {}, scale), (progress::Skill{60.0, 0}));
}

// A key's colour from the share typed right where it was needed: from 90 % good, from 70 % learning, else
// weak; a key never needed, and Z (no radical of its own), unseen.
void TestProgress::keyLevels() {
    record::KeyMastery m;
    for (int i = 0; i < 9; ++i)
        m.add(true, "s", "");
    m.add(false, "p", "key:ps");
    for (int i = 0; i < 7; ++i)
        m.add(true, "q", "");
    for (int i = 0; i < 3; ++i)
        m.add(false, "w", "key:wq");
    m.add(false, "x", "key:xh");
    m.add(true, "zz", "");
    QCOMPARE(progress::keyLevel(m, 's'), progress::KeyLevel::Good);     // 9 of 10
    QCOMPARE(progress::keyLevel(m, 'Q'), progress::KeyLevel::Learning); // 7 of 10
    QCOMPARE(progress::keyLevel(m, 'h'), progress::KeyLevel::Weak);     // 0 of 1
    QCOMPARE(progress::keyLevel(m, 'x'), progress::KeyLevel::Unseen);   // typed, never needed
    QCOMPARE(progress::keyLevel(m, 'z'), progress::KeyLevel::Unseen);
    QCOMPARE(progress::confusionTexts(m), (QStringList{"你常把 手 Q 打成 田 W（3 次）", "你常把 竹 H 打成 難 X（1 次）",
                                                       "你常把 尸 S 打成 心 P（1 次）"}));
}

// The test's own display is started before the application connects to one.
// The screen's level from the pupil's own record: the lessons of the package's path its answers have done
// (the first lesson's latest answers right and quick, the second's not), against the package's bands.
void TestProgress::levelFromRecord() {
    const QString root = m_context.contentRoot();
    const QString ini = root + "/tamo.ini";
    const QByteArray before = TestFiles::readFile(ini);
    QVERIFY(!before.isEmpty());
    const auto restore = qScopeGuard([&] {
        QVERIFY(TestFiles::writeFile(ini, before));
        QFile::remove(root + "/" + content::PathFile);
    });
    QVERIFY(TestFiles::writeFile(root + "/" + content::PathFile,
                                 "[一]\nGame=2\nAccuracy=90\nSeconds=4\nAnswers=6\nEntries=火\n"
                                 "[二]\nGame=2\nAccuracy=90\nSeconds=4\nAnswers=3\nEntries=明\n"
                                 "[三]\nGame=2\nAccuracy=90\nSeconds=4\nAnswers=3\nEntries=日\n"));
    QVERIFY(TestFiles::writeFile(ini, before + "[Levels]\nLevel1=新手\nLevel2=識碼\nLevel2Lessons=1\n"
                                               "Level3=熟手\nLevel3Lessons=2\n"));
    writeRecord(recentRows());
    frmProgress* progress = m_forms->frmProgress();
    progress->showScreen();
    QVERIFY(QTest::qWaitForWindowExposed(progress));
    screenshot(progress, "progress-level");
    QCOMPARE(progress->panel()->skill().lessons, 1);
    QCOMPARE(progress->panel()->level(), QString("識碼"));
    QVERIFY(progress->panel()->summaryText().endsWith("，識碼"));
    // What the next level asks: the lessons, no more than the path has.
    QCOMPARE(progress->panel()->nextLevelText(), QString("下一級「熟手」：完成 2 課"));
    QVERIFY(progress->panel()->accessibleDescription().contains("下一級「熟手」"));

    // A teacher (or the placement round) put the pupil on at the third lesson: the two before count.
    record::PathPlacement placed;
    placed.start = "三";
    placed.by = "teacher";
    {
        sqlite3* db = nullptr;
        QCOMPARE(sqlite3_open(QFile::encodeName(record::recordPath()).constData(), &db), SQLITE_OK);
        const QByteArray sql = "INSERT INTO meta(key, value) VALUES ('" + record::placementKey(2).toUtf8() + "', '" +
                               record::placementText(placed).toUtf8() + "')";
        QCOMPARE(sqlite3_exec(db, sql.constData(), nullptr, nullptr, nullptr), SQLITE_OK);
        sqlite3_close(db);
    }
    record::SummaryFilter filter;
    filter.package = record::packageIdentity(m_package.app);
    filter.lessons = progress::levelScale(root).lessons;
    record::RecordSummary summary;
    QVERIFY(record::summariseRecord(record::recordPath(), filter, &summary));
    QCOMPARE(summary.lessonsDone, (QMap<int, int>{{2, 2}}));
}

// A code game on its lesson path shows its lessons in place of the weeks' chart: lesson 一 done, 二 begun
// and current, 三 not open. Keypad 7 picks the earlier lesson for the next rounds, 8 goes back, and
// nothing opens a lesson not open; the mouse picks an open lesson too. The pick is kept in the record.
void TestProgress::lessonsAndTheirChoice() {
    const QString pathFile = m_package.app + content::PathFile;
    QVERIFY(TestFiles::writeFile(pathFile, "[一 一鍵字]\nGame=2\nSeconds=4\nAnswers=5\nEntries=日 月 金 木 水\n\n"
                                           "[二 還是一鍵]\nGame=2\nAnswers=5\nEntries=火 土 竹 戈 十\n\n"
                                           "[三]\nGame=2\nAnswers=5\nEntries=大 中 一 弓 人\n"));
    const auto removePath = qScopeGuard([&] { QFile::remove(pathFile); });
    const QDate today = QDate::currentDate();
    QList<Row> rows;
    for (const QString& c : QStringLiteral("日 月 金 木 水").split(QLatin1Char(' ')))
        rows.append({2, c, today, true, 2, 1});
    rows.append({2, "火", today, false, 3, 1});
    writeRecord(rows);
    record::Recorder recorder(record::recordPath());
    m_forms->setRecorder(&recorder);
    const auto noRecorder = qScopeGuard([&] { m_forms->setRecorder(nullptr); });
    frmProgress* progress = m_forms->frmProgress();
    progress->move(100, 60);
    progress->showScreen();
    QVERIFY(QTest::qWaitForWindowExposed(progress));
    LessonStrip* strip = progress->lessons();
    QVERIFY(strip->isVisible());
    QCOMPARE(strip->summaryText(), QString("我的課程：一 一鍵字 ★★★，二 還是一鍵 ★☆☆（現在練習），三 未開放"));
    screenshot(progress, "progress-lessons");
    const auto chosen = [&] { return record::parsePlacement(recorder.meta(record::placementKey(2))).chosen; };

    key(progress, "KP_7");
    QTRY_COMPARE(strip->practised(), 0);
    QCOMPARE(chosen(), QString("一 一鍵字"));
    key(progress, "KP_8");
    QTRY_COMPARE(strip->practised(), 1);
    QCOMPARE(chosen(), QString());
    key(progress, "KP_8");
    QTest::qWait(200);
    QCOMPARE(strip->practised(), 1);

    // The mouse: the first tile (two columns of two rows under the title).
    const QPoint first = strip->mapToGlobal(QPoint(strip->width() / 4, 30 + (strip->height() - 30) / 4));
    m_display.xdotool({"mousemove", "--sync", QString::number(first.x()), QString::number(first.y())});
    m_display.xdotool({"click", "1"});
    QTRY_COMPARE(strip->practised(), 0);
    QCOMPARE(chosen(), QString("一 一鍵字"));
    screenshot(progress, "progress-lessons-earlier");

    key(progress, "KP_4");
    QTRY_COMPARE(progress->panel()->shownGame(), 4);
    QVERIFY(!strip->isVisible());
}

int main(int argc, char** argv) {
    XDisplay display;
    if (!display.start(QSize(1280, 1024))) {
        std::fputs("tst_progress: no virtual display (Xvfb) could be started\n", stderr);
        return 1;
    }
    qputenv("DISPLAY", display.name().toLatin1());
    qputenv("QT_QPA_PLATFORM", "xcb");
    QApplication app(argc, argv);
    TestProgress test(display);
    return QTest::qExec(&test, argc, argv);
}

#include "tst_progress.moc"
