// Homework on the teacher's desk against a real PostgreSQL cluster: the teacher makes homework for a
// class they teach (and is refused another's, nothing made), the 功課 page counts the pupils not started,
// under way and done from their answers on the server, ends homework early and deletes it; the dialog
// offers the package's lists; the same states from a folder of learning records; tamo-teacher's command
// line without a display; the page at 1024 × 768.
#include "desk/assignmentdialog.h"
#include "desk/deskwindow.h"
#include "desk/homeworkdata.h"
#include "desk/homeworkpage.h"
#include "deskfixture.h"
#include "results/assignment.h"
#include "results/roster.h"
#include "support/pgcluster.h"
#include "support/recordfixture.h"

#include <QApplication>
#include <QComboBox>
#include <QDateEdit>
#include <QDialogButtonBox>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QPushButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>

namespace {

const QString Teacher = QStringLiteral("missho");
const QString TeacherPassword = QStringLiteral("ho-password");

bool writeFile(const QString& path, const QByteArray& bytes) {
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

// The states shown for the homework: "未開始 n 進行中 n 完成 n" and each pupil's "name state progress".
QString counts(const desk::ClassHomework& h) {
    return QStringLiteral("%1 %2 %3")
        .arg(h.count(results::HomeworkState::NotStarted))
        .arg(h.count(results::HomeworkState::UnderWay))
        .arg(h.count(results::HomeworkState::Done));
}
QStringList pupilStates(const QTableWidget* table) {
    QStringList rows;
    for (int r = 0; r < table->rowCount(); ++r)
        rows << table->item(r, 1)->text() + u' ' + table->item(r, 2)->text() + u' ' + table->item(r, 3)->text();
    rows.sort();
    return rows;
}

} // namespace

class TestDeskHomework : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void teacherMakesHomeworkForTheirClassOnly();
    void statesOfThePupils();
    void endAndDelete();
    void dialogOffersThePackagesLists();
    void statesFromRecords();
    void commandLineWithoutADisplay_data();
    void commandLineWithoutADisplay();

private:
    QString teacher() const { return m_cluster.conninfo(Teacher, TeacherPassword); }
    int rowsOnServer() { return m_cluster.value(QStringLiteral("SELECT count(*) FROM tamo.assignment")).toInt(); }
    results::Assignment thisWeek(const QString& className) const;
    PgCluster m_cluster;
    QTemporaryDir m_dir;
    QString m_root; // the package's content root
};

void TestDeskHomework::initTestCase() {
    deskfixture::makeSchool(m_cluster, Teacher, TeacherPassword);
    if (QTest::currentTestFailed())
        return;
    // A package whose game 2 has a first list and 第三課 (three entries: one play asks all three), and a poem.
    m_root = m_dir.filePath(QStringLiteral("package/"));
    QVERIFY(writeFile(m_root + u"data/GameData/game2.txt"_qs, "a1\t日\r\na2\t月\r\n"));
    QVERIFY(writeFile(m_root + u"data/GameData/game2/第三課.txt"_qs, "b1\t水\r\nb2\t火\r\nb3\t土\r\n"));
    QVERIFY(writeFile(m_root + u"data/GameData/lists.ini"_qs, "[game2]\nname=第一課\ndefault=第三課\n"));
    QVERIFY(writeFile(m_root + u"data/GameData/game5/靜夜思.txt"_qs, "床前明月光，\r\n疑是地上霜。\r\n"));
}

results::Assignment TestDeskHomework::thisWeek(const QString& className) const {
    results::Assignment a;
    a.className = className;
    a.game = 2;
    a.list = QStringLiteral("第三課");
    a.from = QDate::currentDate().addDays(-2);
    a.to = QDate::currentDate().addDays(4);
    return a;
}

void TestDeskHomework::teacherMakesHomeworkForTheirClassOnly() {
    // Through the desk's page, with the teacher's own login.
    desk::DeskWindow window(teacher(), {});
    window.setContentRoot(m_root);
    QVERIFY(window.load());
    desk::HomeworkPage* page = window.homeworkPage();
    QVERIFY(page->homework().isEmpty());
    QVERIFY(page->findChild<QPushButton*>(QStringLiteral("addHomework"))->isEnabled());
    const Status made = page->add(thisWeek(QStringLiteral("4A")));
    QVERIFY2(made.isOk(), qPrintable(made.toString()));
    QCOMPARE(page->homework().size(), 1);
    QCOMPARE(page->homework()[0].assignment.list, QStringLiteral("第三課"));
    QCOMPARE(m_cluster.value(QStringLiteral("SELECT created_by FROM tamo.assignment")), Teacher);
    // Another teacher's class is refused and nothing is made.
    const Status refused = page->add(thisWeek(QStringLiteral("4B")));
    QVERIFY(refused.is(Status::Code::Refused));
    QCOMPARE(rowsOnServer(), 1);
    // The teacher cannot pass homework off as someone else's.
    QVERIFY(!m_cluster.psql(QStringLiteral("SET ROLE %1; INSERT INTO tamo.class_assignment(class, game, list, "
                                           "starts_on, ends_on, created_by) VALUES ('4A', 2, 'x', '2027-01-04', "
                                           "'2027-01-05', 'someone')")
                                .arg(Teacher)));
    QCOMPARE(rowsOnServer(), 1);
}

void TestDeskHomework::statesOfThePupils() {
    // amy: every entry of 第三課 right; ben: one entry, and 日 (of another list); cat: only before the first
    // day; dan (4B) is not the teacher's.
    QVERIFY2(m_cluster.psql(QStringLiteral(R"sql(
INSERT INTO tamo.answer(uid, account, name, host, package, game, entry, answered_at, correct, seconds, chars, wrong)
SELECT md5(random()::text)::uuid, a, '', 'lab-01', 'pkg', 2, e, now() - make_interval(days => d), c, 2, 1, '' FROM (VALUES
 ('amy', '水', 1, true), ('amy', '火', 1, false), ('amy', '火', 0, true), ('amy', '土', 0, true),
 ('ben', '水', 0, true), ('ben', '日', 0, true), ('cat', '水', 5, true), ('dan', '水', 0, true)
) AS v(a, e, d, c)
)sql")),
             m_cluster.output().constData());
    desk::DeskWindow window(teacher(), {});
    window.setContentRoot(m_root);
    QVERIFY(window.load());
    desk::HomeworkPage* page = window.homeworkPage();
    QCOMPARE(page->homework().size(), 1);
    QCOMPARE(counts(page->homework()[0]), QStringLiteral("1 1 1"));
    const auto* table = page->findChild<QTableWidget*>(QStringLiteral("homeworkTable"));
    QCOMPARE(table->item(0, 5)->text() + table->item(0, 6)->text() + table->item(0, 7)->text(), u"111"_qs);
    QCOMPARE(pupilStates(page->findChild<QTableWidget*>(QStringLiteral("homeworkPupils"))),
             (QStringList{u"張小貓 未開始 0/3 項"_qs, u"李小明 進行中 1/3 項"_qs, u"陳美美 完成 3/3 項"_qs}));

    // The page at 1024 × 768.
    window.resize(1024, 768);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    auto* pages = window.findChild<QTabWidget*>(QStringLiteral("pages"));
    pages->setCurrentWidget(page);
    QTest::qWait(50);
    QVERIFY(QDir().mkpath(QStringLiteral(TAMO_SHOTS_DIR)));
    QVERIFY(window.grab().toImage().save(QStringLiteral(TAMO_SHOTS_DIR "/desk-homework.png")));
}

void TestDeskHomework::endAndDelete() {
    desk::DeskWindow window(teacher(), {});
    window.setContentRoot(m_root);
    QVERIFY(window.load());
    desk::HomeworkPage* page = window.homeworkPage();
    QCOMPARE(page->homework().size(), 1);
    page->choose(0);
    QVERIFY(page->findChild<QPushButton*>(QStringLiteral("endHomework"))->isEnabled());
    const QDate today = QDate::currentDate();
    QVERIFY(page->endChosen(today).isOk());
    QCOMPARE(m_cluster.value(QStringLiteral("SELECT ends_on FROM tamo.assignment")), today.toString(Qt::ISODate));
    QCOMPARE(page->homework()[0].assignment.to, today);
    // Ended on its last day it counts the same answers.
    QCOMPARE(counts(page->homework()[0]), QStringLiteral("1 1 1"));
    // Before its first day it cannot end: it is deleted instead.
    page->choose(0);
    QVERIFY(page->endChosen(today.addDays(-3)).is(Status::Code::InvalidInput));
    QCOMPARE(m_cluster.value(QStringLiteral("SELECT ends_on FROM tamo.assignment")), today.toString(Qt::ISODate));
    // Another class's homework is not the teacher's to delete.
    QVERIFY(m_cluster.psql(QStringLiteral("INSERT INTO tamo.assignment(class, game, list, starts_on, ends_on) "
                                          "VALUES ('4B', 2, '第三課', current_date, current_date)")));
    const QString other = m_cluster.value(QStringLiteral("SELECT id FROM tamo.assignment WHERE class = '4B'"));
    QVERIFY(results::deleteAssignment(teacher(), other.toLongLong()).is(Status::Code::NotFound));
    page->choose(0);
    QVERIFY(page->deleteChosen().isOk());
    QVERIFY(page->homework().isEmpty());
    QCOMPARE(m_cluster.value(QStringLiteral("SELECT string_agg(class, ',') FROM tamo.assignment")), u"4B"_qs);
    // The pupils' answers stay.
    QCOMPARE(m_cluster.value(QStringLiteral("SELECT count(*) FROM tamo.answer")), u"8"_qs);
}

void TestDeskHomework::dialogOffersThePackagesLists() {
    desk::AssignmentDialog dialog({QStringLiteral("4A"), QStringLiteral("4C")}, QStringLiteral("4C"), m_root);
    auto* classBox = dialog.findChild<QComboBox*>(QStringLiteral("classBox"));
    auto* game = dialog.findChild<QComboBox*>(QStringLiteral("gameBox"));
    auto* list = dialog.findChild<QComboBox*>(QStringLiteral("listBox"));
    auto* ok = dialog.findChild<QDialogButtonBox*>(QStringLiteral("buttons"))->button(QDialogButtonBox::Ok);
    QCOMPARE(classBox->currentText(), QStringLiteral("4C"));
    QStringList shown;
    for (int i = 0; i < list->count(); ++i)
        shown << list->itemText(i);
    QCOMPARE(shown, (QStringList{u"第一課"_qs, u"第三課（預設）"_qs}));
    QCOMPARE(dialog.assignment().list, QStringLiteral("第三課")); // the default first
    QVERIFY(ok->isEnabled());
    game->setCurrentIndex(game->findData(5));
    QCOMPARE(list->count(), 1);
    QCOMPARE(dialog.assignment().list, QStringLiteral("靜夜思"));
    // A game without a list in the package, and days out of order, hold the button.
    game->setCurrentIndex(game->findData(4));
    QCOMPARE(list->count(), 0);
    QVERIFY(!ok->isEnabled());
    game->setCurrentIndex(game->findData(2));
    auto* to = dialog.findChild<QDateEdit*>(QStringLiteral("toDate"));
    to->setDate(dialog.findChild<QDateEdit*>(QStringLiteral("fromDate"))->date().addDays(-1));
    QVERIFY(!ok->isEnabled());
    to->setDate(to->date().addDays(8));
    auto* kind = dialog.findChild<QComboBox*>(QStringLiteral("targetKind"));
    kind->setCurrentIndex(kind->findData(int(results::AssignmentTarget::Rounds)));
    dialog.findChild<QSpinBox*>(QStringLiteral("targetCount"))->setValue(3);
    QVERIFY(ok->isEnabled());
    QCOMPARE(results::targetText(dialog.assignment().target), QStringLiteral("rounds:3:90"));
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    QVERIFY(QDir().mkpath(QStringLiteral(TAMO_SHOTS_DIR)));
    QVERIFY(dialog.grab().toImage().save(QStringLiteral(TAMO_SHOTS_DIR "/desk-homework-dialog.png")));
}

void TestDeskHomework::statesFromRecords() {
    // Two pupils' records as copied from their accounts, each keeping the class's homework as the launcher
    // fetched it; one record from before the homework existed keeps none.
    const QString folder = m_dir.filePath(QStringLiteral("records"));
    const QDate today = QDate::currentDate();
    results::Assignment a = thisWeek(QStringLiteral("records"));
    a.id = 7;
    results::parseTarget(QStringLiteral("rounds:1:60"), &a.target);
    QString error;
    for (const auto& [account, rows] :
         {std::pair{u"eve"_qs,
                    QList<RecordFixture::Row>{{2, u"水"_qs, today}, {2, u"火"_qs, today, false}, {2, u"土"_qs, today}}},
          std::pair{u"fay"_qs, QList<RecordFixture::Row>{{2, u"水"_qs, today}}},
          std::pair{u"gus"_qs, QList<RecordFixture::Row>{}}}) {
        const QString path = folder + u'/' + account + QStringLiteral("/record.sqlite");
        QVERIFY(QDir().mkpath(QFileInfo(path).absolutePath()));
        QVERIFY2(RecordFixture::write(path, account, {}, rows, &error), qPrintable(error));
        if (account != u"gus")
            QVERIFY(results::storeAssignments(path, {a}).isOk());
    }
    QList<desk::ClassData> classes;
    QStringList problems;
    QVERIFY(desk::readRecordClasses(folder, {}, {}, {}, &classes, &problems).isOk());
    QCOMPARE(classes.size(), 1);
    QList<desk::ClassHomework> homework;
    QVERIFY(desk::readRecordHomework(classes[0], m_root, &homework, &problems).isOk());
    QVERIFY2(problems.isEmpty(), qPrintable(problems.join(u'\n')));
    QCOMPARE(homework.size(), 1);
    // eve: a round of three at 67 %; fay under way; gus's record lacks it, but he is of the class.
    QCOMPARE(counts(homework[0]), QStringLiteral("1 1 1"));

    // The desk over the folder shows it, and makes none.
    desk::DeskWindow window({}, folder);
    window.setContentRoot(m_root);
    QVERIFY(window.load());
    QCOMPARE(window.homeworkPage()->homework().size(), 1);
    QVERIFY(!window.homeworkPage()->findChild<QPushButton*>(QStringLiteral("addHomework"))->isEnabled());
}

// tamo-teacher answers its command line on a terminal without a display.
void TestDeskHomework::commandLineWithoutADisplay_data() {
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QString>("said");
    QTest::newRow("help") << QStringList{u"--help"_qs} << 0 << u"--xlsx <FILE>"_qs;
    QTest::newRow("unknown option") << QStringList{u"--colour"_qs} << 2 << u"colour"_qs;
    QTest::newRow("export option without export") << QStringList{u"--class"_qs, u"4A"_qs} << 2 << u"--pdf"_qs;
    QTest::newRow("window") << QStringList{} << 2 << u"DISPLAY"_qs;
    QTest::newRow("export") << QStringList{u"--server"_qs, u"%SERVER%"_qs, u"--pdf"_qs, u"%PDF%"_qs} << 0 << QString();
}

void TestDeskHomework::commandLineWithoutADisplay() {
    QFETCH(QStringList, arguments);
    QFETCH(int, exitCode);
    QFETCH(QString, said);
    const QString pdf = m_dir.filePath(QStringLiteral("headless.pdf"));
    arguments.replaceInStrings(u"%SERVER%"_qs, teacher());
    arguments.replaceInStrings(u"%PDF%"_qs, pdf);
    QProcess tool;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"})
        env.remove(QString::fromLatin1(name));
    tool.setProcessEnvironment(env);
    tool.start(QStringLiteral(TAMO_TEACHER_TOOL), arguments);
    QVERIFY(tool.waitForFinished(60000));
    const QString output = QString::fromUtf8(tool.readAllStandardOutput() + tool.readAllStandardError());
    QCOMPARE(tool.exitStatus(), QProcess::NormalExit);
    QVERIFY2(tool.exitCode() == exitCode, qPrintable(output));
    QVERIFY2(output.contains(said), qPrintable(output));
    if (arguments.contains(pdf))
        QVERIFY(QFileInfo(pdf).size() > 0);
}

QTEST_MAIN(TestDeskHomework)
#include "tst_deskhomework.moc"
