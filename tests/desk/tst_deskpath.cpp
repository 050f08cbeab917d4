// The lesson path and the class's keys on the teacher's desk, against a real PostgreSQL cluster: who may
// move a pupil to a lesson and who reads it, each pupil's lesson and the class's spread from the server and
// from a folder of records, a move made on the 課程 page reaching the pupil's own login, the class's
// confusions, and the two pages at 1024 × 768.
#include "desk/classkeys.h"
#include "desk/deskdata.h"
#include "desk/deskpath.h"
#include "desk/deskwindow.h"
#include "deskfixture.h"
#include "record/recordmerge.h"
#include "results/pgconnection.h"
#include "results/placement.h"
#include "results/roster.h"
#include "support/pgcluster.h"
#include "support/recordfixture.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QPushButton>
#include <QTabWidget>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>

using namespace std::chrono_literals;

namespace {

const QString Teacher = QStringLiteral("misswong");
const QString TeacherPassword = QStringLiteral("wong-password");

bool writeFile(const QString& path, const QByteArray& bytes) {
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size();
}

} // namespace

class TestDeskPath : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void placementRights();
    void classPathFromTheServer();
    void classPathFromRecords();
    void classConfusions();
    void pageMovesAPupil();

private:
    QString teacher() const { return m_cluster.conninfo(Teacher, TeacherPassword); }
    desk::ClassData serverClass();
    PgCluster m_cluster;
    QTemporaryDir m_dir;
    QString m_package;
};

void TestDeskPath::initTestCase() {
    deskfixture::makeSchool(m_cluster, Teacher, TeacherPassword);
    if (QTest::currentTestFailed())
        return;
    QVERIFY2(m_cluster.psql(QStringLiteral(
                 "DO $$BEGIN IF NOT EXISTS (SELECT FROM pg_roles WHERE rolname = 'amy') THEN CREATE ROLE amy; END IF; "
                 "END$$; ALTER ROLE amy LOGIN PASSWORD 'amy-pw'; GRANT tamo_pupil TO amy")),
             m_cluster.output().constData());
    // amy has done lesson 1 (日 月, twice each, quick and right); ben has answered nothing of the path;
    // cat one miss of lesson 1. Each typed code counts for the class's keys: amy and cat typed 心 P for 尸 S.
    QVERIFY2(m_cluster.psql(QStringLiteral(R"sql(
INSERT INTO tamo.answer(uid, account, host, package, game, entry, answered_at, correct, seconds, chars, wrong, typed,
                        mistake)
SELECT md5(random()::text)::uuid, a, 'lab-01', '/opt/tamo', 2, e, now() - make_interval(mins => m), c, 2, 1, w, t, k
FROM (VALUES
 ('amy', '日', 10, true, '', 'a', ''), ('amy', '日', 9, true, '', 'a', ''), ('amy', '月', 8, true, '', 'b', ''),
 ('amy', '月', 7, true, '', 'b', ''), ('amy', '尸', 6, false, 'P', 'p', 'key:ps'),
 ('cat', '日', 5, false, 'P', 'p', 'key:pa'), ('cat', '尸', 4, false, 'P', 'p', 'key:ps'),
 ('dan', '日', 3, true, '', 'a', '')
) AS v(a, e, m, c, w, t, k)
)sql")),
             m_cluster.output().constData());
    // A package with a path of three lessons of game 2.
    QVERIFY(m_dir.isValid());
    m_package = m_dir.filePath(QStringLiteral("package"));
    QVERIFY(writeFile(m_package + QStringLiteral("/tamo.ini"), "[Practice]\n"));
    QByteArray list;
    int n = 0;
    for (const QString& e : QStringLiteral("日 月 明 林 森 晶 尸").split(QLatin1Char(' ')))
        list += QStringLiteral("c%1\t%2\n").arg(++n).arg(e).toUtf8();
    QVERIFY(writeFile(m_package + QStringLiteral("/data/GameData/game2.txt"), list));
    QVERIFY(writeFile(m_package + QStringLiteral("/data/GameData/path.txt"),
                      "[第1課 一鍵]\nGame=2\nAccuracy=90\nSeconds=4\nAnswers=4\nEntries=日 月\n"
                      "[第2課 二鍵]\nGame=2\nAccuracy=90\nSeconds=5\nAnswers=4\nEntries=明 林 不在清單\n"
                      "[第3課 三鍵]\nGame=2\nAccuracy=90\nSeconds=6\nAnswers=4\nEntries=森 晶\n"));
}

desk::ClassData TestDeskPath::serverClass() {
    QList<desk::RosterEntry> roster;
    desk::ClassData data;
    if (!desk::readRoster(teacher(), &roster).isOk() ||
        !desk::readServerClass(teacher(), QStringLiteral("4A"), roster, {}, {}, &data).isOk() ||
        !desk::readServerPath(teacher(), &data).isOk())
        qWarning("the class could not be read");
    return data;
}

void TestDeskPath::placementRights() {
    // A teacher moves a pupil of their own class, and again (the row is replaced); not one of another
    // class, neither through the desk's call nor by writing the view.
    QVERIFY(results::placePupil(teacher(), QStringLiteral("ben"), 2, QStringLiteral("第3課 三鍵"), 3).isOk());
    QVERIFY(results::placePupil(teacher(), QStringLiteral("ben"), 2, QStringLiteral("第2課 二鍵"), 2).isOk());
    QCOMPARE(m_cluster.value("SELECT string_agg(lesson || '|' || placed_by, ',') FROM tamo.placement"),
             QStringLiteral("第2課 二鍵|misswong"));
    const Status other = results::placePupil(teacher(), QStringLiteral("dan"), 2, QStringLiteral("第1課 一鍵"), 1);
    QVERIFY2(other.is(Status::Code::NotFound), qPrintable(other.toString()));
    QVERIFY(results::placePupil(teacher(), QStringLiteral("ben"), 4, QStringLiteral("x"), 1)
                .is(Status::Code::InvalidInput));
    results::PgConnection server;
    QVERIFY(server.open(teacher(), 10s).isOk());
    QVERIFY(
        !server
             .exec("INSERT INTO tamo.class_placement(account, game, lesson, number) VALUES ('dan', 2, 'x', 1)", {}, 10s)
             .isOk());
    QCOMPARE(server.sqlState(), QByteArray("44000")); // the view's check: another class's pupil
    QVERIFY(m_cluster.psql(QStringLiteral("INSERT INTO tamo.placement(account, game, lesson, number) "
                                          "VALUES ('dan', 2, '第1課 一鍵', 1)")));
    QHash<QString, QList<record::TeacherMove>> read;
    QVERIFY(results::readClassPlacements(server, QStringLiteral("4A"), 10s, &read).isOk());
    QCOMPARE(read.keys(), QStringList{QStringLiteral("ben")});

    // A pupil reads only their own, and writes none; the shared lab role reads none.
    QVERIFY(results::placePupil(teacher(), QStringLiteral("amy"), 3, QStringLiteral("詞"), 1).isOk());
    results::PgConnection amy;
    QVERIFY(amy.open(m_cluster.conninfo(QStringLiteral("amy"), QStringLiteral("amy-pw")), 10s).isOk());
    QList<record::TeacherMove> own;
    bool available = false;
    QVERIFY(results::fetchPlacements(amy, 10s, &own, &available).isOk());
    QVERIFY(available);
    QCOMPARE(own.size(), 1);
    QCOMPARE(own[0].game, 3);
    QVERIFY(
        !amy.exec("INSERT INTO tamo.class_placement(account, game, lesson, number) VALUES ('amy', 2, 'x', 9)", {}, 10s)
             .isOk());
    QCOMPARE(amy.sqlState(), QByteArray("42501"));
    results::PgConnection lab;
    QVERIFY(lab.open(m_cluster.pupilConninfo(), 10s).isOk());
    QVERIFY(results::fetchPlacements(lab, 10s, &own, &available).isOk());
    QVERIFY(own.isEmpty());
    // The launcher keeps them in the record, where the export reads them.
    const QString record = m_dir.filePath(QStringLiteral("amy.sqlite"));
    QVERIFY(RecordFixture::write(record, QStringLiteral("amy"), {}, {}));
    QVERIFY(results::fetchPlacements(amy, 10s, &own, &available).isOk());
    QVERIFY(results::storePlacements(record, own).isOk());
    QCOMPARE(record::teacherMovesOf(record::recordMeta(record, record::TeacherMovesMeta)), own);
    QVERIFY(results::unplacePupil(teacher(), QStringLiteral("amy"), 3).isOk());
    QVERIFY(results::unplacePupil(teacher(), QStringLiteral("ben"), 2).isOk());
    QVERIFY(m_cluster.psql(QStringLiteral("DELETE FROM tamo.placement")));
}

void TestDeskPath::classPathFromTheServer() {
    const desk::PackagePath path = desk::readPackagePath(m_package);
    QCOMPARE(path.lessons.keys(), QList<int>{2});
    QCOMPARE(path.lessons[2].size(), 3);
    QCOMPARE(path.lessons[2][1].entries, (QStringList{QStringLiteral("明"), QStringLiteral("林")})); // of the list
    desk::ClassPath classPath = desk::classPathOf(path, serverClass());
    QCOMPARE(classPath.pupils[QStringLiteral("amy")][2].lesson, 1);
    QCOMPARE(classPath.pupils[QStringLiteral("ben")][2].lesson, 0);
    QCOMPARE(classPath.pupils[QStringLiteral("cat")][2].lesson, 0);
    QCOMPARE(desk::lessonSpread(classPath, 2), (QList<int>{2, 1, 0, 0}));
    // ben moved on to lesson 3, amy back to lesson 1: the lessons their launchers take.
    QVERIFY(results::placePupil(teacher(), QStringLiteral("ben"), 2, QStringLiteral("第3課 三鍵"), 3).isOk());
    QVERIFY(results::placePupil(teacher(), QStringLiteral("amy"), 2, QStringLiteral("第1課 一鍵"), 1).isOk());
    classPath = desk::classPathOf(path, serverClass());
    const desk::PupilLesson ben = classPath.pupils[QStringLiteral("ben")][2];
    QVERIFY(ben.moved);
    QCOMPARE(ben.lesson, 2);
    QCOMPARE(ben.by, QStringLiteral("teacher"));
    QCOMPARE(classPath.pupils[QStringLiteral("amy")][2].lesson, 0);
    QCOMPARE(classPath.pupils[QStringLiteral("amy")][2].reached, 1);
    QCOMPARE(desk::lessonSpread(classPath, 2), (QList<int>{2, 0, 1, 0}));
    QCOMPARE(desk::lessonName(path.lessons[2], 3), QStringLiteral("全部完成"));
    QVERIFY(m_cluster.psql(QStringLiteral("DELETE FROM tamo.placement")));
}

void TestDeskPath::classPathFromRecords() {
    // eve did lesson 1; fay's record holds a move to lesson 3 fetched from the server and not yet taken in
    // by an export; gil chose lesson 1 again (the record's placement) after reaching lesson 2.
    const QString folder = m_dir.filePath(QStringLiteral("records"));
    QVERIFY(QDir().mkpath(folder));
    const QDate today = QDate::currentDate();
    QList<RecordFixture::Row> lessonOne;
    for (const char* e : {"日", "日", "月", "月"})
        lessonOne.append({2, QString::fromUtf8(e), today, true, 2, 1, u"pkg"_qs, {}});
    QVERIFY(RecordFixture::write(folder + QStringLiteral("/eve.sqlite"), QStringLiteral("eve"), {}, lessonOne));
    QVERIFY(RecordFixture::write(folder + QStringLiteral("/fay.sqlite"), QStringLiteral("fay"), {}, {}));
    QVERIFY(record::setRecordMeta(folder + QStringLiteral("/fay.sqlite"), record::TeacherMovesMeta,
                                  record::teacherMovesText({{2, QStringLiteral("第3課 三鍵"), 3, 1000}}))
                .isOk());
    QVERIFY(RecordFixture::write(folder + QStringLiteral("/gil.sqlite"), QStringLiteral("gil"), {}, lessonOne));
    record::PathPlacement chosen;
    chosen.chosen = QStringLiteral("第1課 一鍵");
    chosen.by = QStringLiteral("pupil");
    QVERIFY(record::setRecordMeta(folder + QStringLiteral("/gil.sqlite"), record::placementKey(2),
                                  record::placementText(chosen))
                .isOk());
    QList<desk::ClassData> classes;
    QStringList problems;
    QVERIFY(desk::readRecordClasses(folder, {}, {}, {}, &classes, &problems).isOk());
    QCOMPARE(classes.size(), 1);
    const desk::ClassPath path = desk::classPathOf(desk::readPackagePath(m_package), classes[0]);
    QCOMPARE(path.pupils[QStringLiteral("eve")][2].lesson, 1);
    QCOMPARE(path.pupils[QStringLiteral("fay")][2].lesson, 2);
    QVERIFY(path.pupils[QStringLiteral("fay")][2].moved);
    QCOMPARE(path.pupils[QStringLiteral("gil")][2].lesson, 0);
    QCOMPARE(path.pupils[QStringLiteral("gil")][2].by, QStringLiteral("pupil"));
    QCOMPARE(desk::lessonSpread(path, 2), (QList<int>{1, 1, 1, 0}));
}

void TestDeskPath::classConfusions() {
    const desk::ClassData data = serverClass();
    // 尸 S typed as 心 P by two pupils, twice in all; 日 A as 心 P by one.
    const QList<desk::ClassConfusion> top = desk::classConfusions(data, 5);
    QCOMPARE(top.size(), 2);
    QCOMPARE(top[0], (desk::ClassConfusion{{u's', u'p', 2}, 2}));
    QCOMPARE(top[1], (desk::ClassConfusion{{u'a', u'p', 1}, 1}));
    const record::KeyMastery keys = desk::classKeys(data);
    QCOMPARE(keys.key(u'a').right, 2); // amy's two right 日, not dan's of another class
    QCOMPARE(keys.mastery(u's'), 0.0);
}

void TestDeskPath::pageMovesAPupil() {
    desk::DeskWindow window(teacher(), {});
    window.setPackageFolder(m_package);
    window.resize(1024, 768);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    QVERIFY(window.load());
    auto* pages = window.findChild<QTabWidget*>(QStringLiteral("pages"));
    auto* table = window.findChild<QTableWidget*>(QStringLiteral("pathTable"));
    QVERIFY(pages && table);
    pages->setCurrentWidget(table->parentWidget());
    QCOMPARE(table->rowCount(), 3);
    QCOMPARE(table->item(0, 2)->text(), QStringLiteral("2/3 第2課 二鍵")); // amy
    // cat chosen, moved to lesson 2 with the page's own buttons.
    table->selectRow(2);
    window.findChild<QComboBox*>(QStringLiteral("lessonChoice"))->setCurrentIndex(1);
    window.findChild<QPushButton*>(QStringLiteral("moveButton"))->click();
    QTRY_VERIFY(window.classPath().pupils.value(QStringLiteral("cat")).value(2).moved);
    QCOMPARE(window.classPath().pupils.value(QStringLiteral("cat")).value(2).lesson, 1);
    QCOMPARE(m_cluster.value("SELECT account || '|' || lesson || '|' || number FROM tamo.placement"),
             QStringLiteral("cat|第2課 二鍵|2"));
    QVERIFY(table->item(2, 3)->text().startsWith(QStringLiteral("移到 第2課 二鍵")));
    QVERIFY(QDir().mkpath(QStringLiteral(TAMO_SHOTS_DIR)));
    QVERIFY(window.grab().toImage().save(QStringLiteral(TAMO_SHOTS_DIR "/desk-path.png")));
    pages->setCurrentIndex(pages->count() - 1);
    QTest::qWait(50);
    QVERIFY(window.grab().toImage().save(QStringLiteral(TAMO_SHOTS_DIR "/desk-keys.png")));
    QCOMPARE(window.findChild<QTableWidget*>(QStringLiteral("classConfusions"))->item(0, 0)->text(),
             QStringLiteral("尸 S"));
    // Given back to the answers.
    table->selectRow(2);
    window.findChild<QPushButton*>(QStringLiteral("unmoveButton"))->click();
    QTRY_VERIFY(!window.classPath().pupils.value(QStringLiteral("cat")).value(2).moved);
    QCOMPARE(m_cluster.value("SELECT count(*) FROM tamo.placement"), QStringLiteral("0"));
}

QTEST_MAIN(TestDeskPath)
#include "tst_deskpath.moc"
