// The teacher's desk against a real PostgreSQL cluster: a roster of two classes, a teacher of one of
// them, answers of several pupils. The class page's figures, the class's hardest entries, a new answer in
// the live lab within a second, the lab computers whose answers stopped, the reports of tamo-teacher's
// command line read back (PDF with pdftotext, pdffonts and pdftoppm; the .xlsx from its XML), the same from
// a folder of records, and every page of the window at 1024 × 768.
#include "desk/deskcertificates.h"
#include "desk/deskdata.h"
#include "desk/deskpdf.h"
#include "desk/deskwindow.h"
#include "desk/labwatch.h"
#include "deskfixture.h"
#include "record/recordsummary.h"
#include "report/progressfigures.h"
#include "results/roster.h"
#include "support/pgcluster.h"
#include "support/recordfixture.h"
#include "support/testfiles.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QImage>
#include <QInputDialog>
#include <QLabel>
#include <QPdfWriter>
#include <QProcess>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QStandardItemModel>
#include <QTabWidget>
#include <QTableWidget>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

namespace {

const QString Teacher = QStringLiteral("misswong");
const QString TeacherPassword = QStringLiteral("wong-password");

QByteArray run(const QString& program, const QStringList& arguments, int* exitCode = nullptr) {
    QProcess process;
    process.start(program, arguments);
    process.waitForFinished(120000);
    if (exitCode)
        *exitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    return process.readAllStandardOutput() + process.readAllStandardError();
}

QString pdfPage(const QString& pdf, int page) {
    return QString::fromUtf8(
        run(QStringLiteral("pdftotext"), {QStringLiteral("-f"), QString::number(page), QStringLiteral("-l"),
                                          QString::number(page), QStringLiteral("-layout"), pdf, QStringLiteral("-")}));
}

int pdfPages(const QString& pdf) {
    const QString info = QString::fromUtf8(run(QStringLiteral("pdfinfo"), {pdf}));
    for (const QString& line : info.split(QLatin1Char('\n')))
        if (line.startsWith(u"Pages:"))
            return line.mid(6).trimmed().toInt();
    return -1;
}

// The share of a picture's pixels that are not white.
double inked(const QImage& image) {
    qint64 ink = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            ink += qGray(image.pixel(x, y)) < 200;
    return double(ink) / (image.width() * image.height());
}

} // namespace

class TestDesk : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void classPage();
    void windowShowsTheClass();
    void liveAnswerWithinASecond();
    void computersThatStopped();
    void exportsFromTheServer();
    void exportsFromRecords();
    void certificatesForAClass();
    void levelsCountTheLessonWhereThePupilStands();
    void screenshots();
    void passwordAskedOnceAndKept();
    void hangingServerFreezesNothing();
    void pagesBreakWithoutOrphans_data();
    void pagesBreakWithoutOrphans();
    void pupilsConfusedKeys();

private:
    QString teacher() const { return m_cluster.conninfo(Teacher, TeacherPassword); }
    PgCluster m_cluster;
    QTemporaryDir m_dir;
};

void TestDesk::initTestCase() {
    deskfixture::makeSchool(m_cluster, Teacher, TeacherPassword);
    if (QTest::currentTestFailed())
        return;
    // amy: 10 rounds of game 2, 9 right; 月 missed once. ben: 4 of game 2, 2 right (月 and 星 missed), and 4
    // lines of game 4, one with a character missed. cat: none. dan (4B): answers the teacher may not see.
    QVERIFY2(m_cluster.psql(QStringLiteral(R"sql(
INSERT INTO tamo.answer(uid, account, name, host, package, game, entry, answered_at, correct, seconds, chars, wrong)
SELECT md5(random()::text)::uuid, a, '', h, '/opt/tamo', g, e, now() - make_interval(days => d), c, s, ch, w FROM (VALUES
 ('amy', 'lab-01', 2, '日', 1, true, 2.0, 1, ''), ('amy', 'lab-01', 2, '日', 1, true, 2.0, 1, ''),
 ('amy', 'lab-01', 2, '日', 1, true, 2.0, 1, ''), ('amy', 'lab-01', 2, '日', 1, true, 2.0, 1, ''),
 ('amy', 'lab-01', 2, '火', 8, true, 2.0, 1, ''), ('amy', 'lab-01', 2, '火', 8, true, 2.0, 1, ''),
 ('amy', 'lab-01', 2, '火', 8, true, 2.0, 1, ''), ('amy', 'lab-01', 2, '火', 8, true, 2.0, 1, ''),
 ('amy', 'lab-01', 2, '水', 8, true, 2.0, 1, ''), ('amy', 'lab-01', 2, '月', 1, false, 4.0, 1, 'B'),
 ('ben', 'lab-02', 2, '月', 1, false, 5.0, 1, 'B'), ('ben', 'lab-02', 2, '星', 1, false, 5.0, 1, 'A'),
 ('ben', 'lab-02', 2, '日', 1, true, 3.0, 1, ''), ('ben', 'lab-02', 2, '日', 1, true, 3.0, 1, ''),
 ('ben', 'lab-02', 4, '天地人', 1, true, 20.0, 3, ''), ('ben', 'lab-02', 4, '天地人', 1, true, 20.0, 3, ''),
 ('ben', 'lab-02', 4, '天地人', 1, true, 20.0, 3, ''), ('ben', 'lab-02', 4, '天地人', 2, false, 20.0, 3, '天'),
 ('dan', 'lab-09', 2, '月', 1, false, 5.0, 1, 'B')
) AS v(a, h, g, e, d, c, s, ch, w)
)sql")),
             m_cluster.output().constData());
}

void TestDesk::classPage() {
    QList<desk::RosterEntry> roster;
    QVERIFY(desk::readRoster(teacher(), &roster).isOk());
    // The teacher's class only, by number.
    QStringList seen;
    for (const desk::RosterEntry& e : roster)
        seen << QStringLiteral("%1/%2/%3/%4").arg(e.className).arg(e.number).arg(e.account, e.name);
    QCOMPARE(seen, (QStringList{u"4A/1/amy/陳美美"_qs, u"4A/2/ben/李小明"_qs, u"4A/3/cat/張小貓"_qs}));

    desk::ClassData data;
    QVERIFY(desk::readServerClass(teacher(), QStringLiteral("4A"), roster, {}, {}, &data).isOk());
    const QList<desk::PupilRow> rows = desk::pupilRows(data);
    QCOMPARE(rows.size(), 3);
    QCOMPARE(rows[0].name, u"陳美美"_qs);
    QCOMPARE(rows[0].number, 1);
    QCOMPARE(rows[0].rounds, 10);
    QCOMPARE(rows[0].accuracy, 90.0);
    QCOMPARE(rows[0].game, 2);
    QCOMPARE(rows[0].seconds, 22.0);
    QCOMPARE(rows[0].speed, 2.2); // seconds per character in game 2
    QCOMPARE(rows[0].lastDay, QDate::currentDate().addDays(-1));
    // The progress screen's stars and level, from the same figures.
    QCOMPARE(rows[0].stars, 3);
    QCOMPARE(rows[0].stars, progress::starsFor(data.report.pupils[0].games[1]));
    QCOMPARE(rows[0].level, progress::levelFor(rows[0].skill, data.scale));
    QCOMPARE(rows[1].rounds, 8);
    QCOMPARE(rows[1].game, 2);
    // Game 4 scores each character of a line as the pupil's own record does: 11 of 12.
    record::Figures lines;
    for (bool right : {true, true, true, false})
        lines += record::figuresOf(4, right, 20, 3, right ? QString() : QStringLiteral("天"));
    QCOMPARE(data.report.pupils[1].games[3], lines);
    QCOMPARE(lines.points, 11);
    QCOMPARE(rows[1].stars, 1); // 2 of 4 right
    QCOMPARE(rows[2].rounds, 0);
    QCOMPARE(rows[2].accuracy, -1.0);
    // The trend: amy's weeks (the last answers a day ago, earlier ones 8 days ago).
    QCOMPARE(rows[0].trend.size(), 4);

    // The class's hardest: 月 missed by two pupils; dan of 4B is not counted.
    QVERIFY(!data.hardest.isEmpty());
    QCOMPARE(data.hardest[0].entry, u"月"_qs);
    QCOMPARE(data.hardest[0].misses, 2);
    QCOMPARE(data.hardest[0].pupils, 2);
    QCOMPARE(data.hardest.size(), 3);
    QCOMPARE(data.hardest[1].entry, u"天地人"_qs); // missed once in more rounds than 星
    QCOMPARE(data.hardest[2].entry, u"星"_qs);
    QCOMPARE(data.hardest[2].pupils, 1);
    QCOMPARE(data.pupilMissed.value(QStringLiteral("ben")).size(), 3);

    // A date range: only the last three days.
    QVERIFY(desk::readServerClass(teacher(), QStringLiteral("4A"), roster, QDate::currentDate().addDays(-3),
                                  QDate::currentDate(), &data)
                .isOk());
    QCOMPARE(desk::pupilRows(data)[0].rounds, 5);

    // A class the teacher does not teach has no pupils for them.
    QVERIFY(!desk::readServerClass(teacher(), QStringLiteral("4B"), roster, {}, {}, &data).isOk());
}

void TestDesk::windowShowsTheClass() {
    desk::DeskWindow window(teacher(), {});
    QVERIFY(window.load());
    QStandardItemModel* model = window.classModel();
    QCOMPARE(model->rowCount(), 3);
    QCOMPARE(model->item(0, 1)->text(), u"陳美美"_qs);
    QCOMPARE(model->item(0, 8)->text(), u"★★★"_qs);
    // Sorted by rounds, fewest first: cat, ben, amy.
    auto* table = window.findChild<QTableView*>(QStringLiteral("classTable"));
    table->sortByColumn(2, Qt::AscendingOrder);
    QCOMPARE(model->item(0, 1)->text(), u"張小貓"_qs);
    QCOMPARE(model->item(2, 1)->text(), u"陳美美"_qs);
    window.showPupil(QStringLiteral("ben"));
    auto* missed = window.findChild<QTableWidget*>(QStringLiteral("pupilMissed"));
    QCOMPARE(missed->rowCount(), 3);
    auto* hardest = window.findChild<QTableWidget*>(QStringLiteral("hardestTable"));
    QCOMPARE(hardest->item(0, 0)->text(), u"月"_qs);
    QCOMPARE(hardest->item(0, 3)->text(), u"2"_qs);
}

void TestDesk::liveAnswerWithinASecond() {
    desk::LabWatcher watcher(teacher(), nullptr, std::chrono::seconds(30));
    QSignalSpy updates(&watcher, &desk::LabWatcher::updated);
    watcher.start();
    QVERIFY(updates.wait(10000));
    const desk::LabNow before = updates.last().at(0).value<desk::LabNow>();
    // Only today's answers: none yet (every answer above is a day old or older), dan's class not shown.
    QCOMPARE(before.pupils.size(), 0);
    updates.clear();
    // cat answers from lab-03, through a connection of the server's owner (as a lab computer's COPY).
    QElapsedTimer clock;
    QVERIFY(m_cluster.psql(QStringLiteral(
        "INSERT INTO tamo.answer(uid, account, name, host, package, game, entry, answered_at, correct, seconds, chars) "
        "VALUES (md5(random()::text)::uuid, 'cat', '', 'lab-03', '/opt/tamo', 3, '明天', now(), true, 4, 2)")));
    clock.start();
    QVERIFY(updates.wait(1000));
    const qint64 took = clock.elapsed();
    const desk::LabNow now = updates.last().at(0).value<desk::LabNow>();
    QCOMPARE(now.pupils.size(), 1);
    QCOMPARE(now.pupils[0].account, u"cat"_qs);
    QCOMPARE(now.pupils[0].game, 3);
    QCOMPARE(now.pupils[0].rounds, 1);
    QCOMPARE(now.pupils[0].host, u"lab-03"_qs);
    QVERIFY2(took < 1000, qPrintable(QString::number(took)));
    // An answer of a class the teacher does not teach wakes the watcher but shows nothing new.
    updates.clear();
    QVERIFY(m_cluster.psql(QStringLiteral(
        "INSERT INTO tamo.answer(uid, account, name, host, package, game, entry, answered_at, correct, seconds, chars) "
        "VALUES (md5(random()::text)::uuid, 'dan', '', 'lab-09', '/opt/tamo', 3, '明天', now(), true, 4, 2)")));
    QVERIFY(updates.wait(1000));
    QCOMPARE(updates.last().at(0).value<desk::LabNow>().pupils.size(), 1);

    // The window marks a pupil whose answers stopped arriving.
    QVERIFY(m_cluster.psql(QStringLiteral("UPDATE tamo.answer SET received_at = now() - interval '10 minutes' "
                                          "WHERE account = 'cat'")));
    QVERIFY(m_cluster.psql(QStringLiteral("UPDATE tamo.answer SET received_at = now() WHERE account = 'cat' AND "
                                          "received_at < now() - interval '1 day'")));
    desk::DeskWindow window(teacher(), {});
    QSignalSpy shown(&window, &desk::DeskWindow::labShown);
    QVERIFY(window.load());
    QVERIFY(shown.wait(10000));
    auto* lab = window.findChild<QTableWidget*>(QStringLiteral("labTable"));
    QCOMPARE(lab->rowCount(), 1);
    QCOMPARE(lab->item(0, 2)->text(), u"張小貓"_qs);
    QVERIFY2(lab->item(0, 8)->text().startsWith(u"停了"), qPrintable(lab->item(0, 8)->text()));
}

void TestDesk::computersThatStopped() {
    QVERIFY(m_cluster.psql(QStringLiteral("UPDATE tamo.answer SET received_at = now() - interval '3 days' "
                                          "WHERE host = 'lab-02'")));
    QList<desk::HostRow> hosts;
    double serverTime = 0;
    QVERIFY(desk::readHosts(teacher(), &hosts, &serverTime).isOk());
    QStringList names;
    for (const desk::HostRow& h : hosts)
        names << h.host;
    // Oldest first (lab-03's answer came ten minutes ago); lab-09 (4B's) is not the teacher's.
    QCOMPARE(names, (QStringList{u"lab-02"_qs, u"lab-03"_qs, u"lab-01"_qs}));
    QVERIFY(serverTime - hosts[0].lastReceived > 86400);
    QVERIFY(serverTime - hosts[1].lastReceived < 86400);
    QCOMPARE(hosts[0].answers, 8);
}

void TestDesk::exportsFromTheServer() {
    const QString pdf = m_dir.filePath(QStringLiteral("4A.pdf"));
    const QString xlsx = m_dir.filePath(QStringLiteral("4A.xlsx"));
    const QString csv = m_dir.filePath(QStringLiteral("4A.csv"));
    int code = -1;
    const QByteArray said =
        run(QStringLiteral(TAMO_TEACHER_TOOL),
            {QStringLiteral("--server"), teacher(), QStringLiteral("--class"), QStringLiteral("4A"),
             QStringLiteral("--pdf"), pdf, QStringLiteral("--xlsx"), xlsx, QStringLiteral("--csv"), csv},
            &code);
    QVERIFY2(code == 0, said.constData());
    // A page for the class, then one per pupil, in class-number order.
    QCOMPARE(pdfPages(pdf), 4);
    const QString classPage = pdfPage(pdf, 1);
    for (const char* text : {"4A", "陳美美", "李小明", "張小貓", "90.0%", "2.2 秒/字", "★★★", "全班最常錯的字詞", "月"})
        QVERIFY2(classPage.contains(QString::fromUtf8(text)),
                 qPrintable(QString::fromUtf8(text) + u"\n"_qs + classPage));
    QVERIFY(!classPage.contains(u"何大文"));
    const QString amy = pdfPage(pdf, 2);
    QVERIFY2(amy.contains(u"陳美美") && amy.contains(u"1 號") && amy.contains(u"單字練習區") &&
                 !amy.contains(u"李小明"),
             qPrintable(amy));
    const QString ben = pdfPage(pdf, 3);
    QVERIFY2(ben.contains(u"李小明") && ben.contains(u"星") && ben.contains(u"最常錯的字詞"), qPrintable(ben));
    const QString cat = pdfPage(pdf, 4);
    QVERIFY2(cat.contains(u"張小貓") && cat.contains(u"3 號") && !cat.contains(u"李小明"), qPrintable(cat));
    // The Chinese font is embedded.
    const QString fonts = QString::fromUtf8(run(QStringLiteral("pdffonts"), {pdf}));
    QVERIFY2(fonts.contains(QRegularExpression(QStringLiteral("WenQuanYi\\S*\\s+CID TrueType\\s+Identity-H\\s+yes"))),
             qPrintable(fonts));
    // As pictures: A4 pages with ink on them (kept beside the window's pictures, to be looked at).
    QVERIFY(QDir().mkpath(QStringLiteral(TAMO_SHOTS_DIR)));
    const QString prefix = QStringLiteral(TAMO_SHOTS_DIR "/report");
    run(QStringLiteral("pdftoppm"), {QStringLiteral("-r"), QStringLiteral("60"), QStringLiteral("-png"), pdf, prefix});
    const QImage first(prefix + QStringLiteral("-1.png"));
    QVERIFY(!first.isNull());
    QVERIFY(qAbs(double(first.height()) / first.width() - 297.0 / 210.0) < 0.02);
    QVERIFY2(inked(first) > 0.01, qPrintable(QString::number(inked(first))));

    // The spreadsheet's own XML: the names as text, the figures as numbers.
    const QString strings = QString::fromUtf8(
        run(QStringLiteral("unzip"), {QStringLiteral("-p"), xlsx, QStringLiteral("xl/sharedStrings.xml")}));
    for (const char* text : {"陳美美", "李小明", "張小貓", "學號", "月"})
        QVERIFY2(strings.contains(QString::fromUtf8(text)), text);
    const QString sheet = QString::fromUtf8(
        run(QStringLiteral("unzip"), {QStringLiteral("-p"), xlsx, QStringLiteral("xl/worksheets/sheet1.xml")}));
    QVERIFY2(sheet.contains(u"<c r=\"E2\" s=\"0\"><v>10</v>") || sheet.contains(u"<c r=\"E2\"><v>10</v>"),
             qPrintable(sheet.left(2000)));
    QVERIFY(sheet.contains(u"<v>90</v>"));
    const QString book = QString::fromUtf8(
        run(QStringLiteral("unzip"), {QStringLiteral("-p"), xlsx, QStringLiteral("xl/workbook.xml")}));
    QVERIFY(book.contains(u"name=\"4A\""));
    QFile csvFile(csv);
    QVERIFY(csvFile.open(QIODevice::ReadOnly));
    QVERIFY(csvFile.readAll().startsWith("\xEF\xBB\xBF"));

    // A wrong call and an unknown class.
    run(QStringLiteral(TAMO_TEACHER_TOOL), {QStringLiteral("--pdf"), pdf}, &code);
    QCOMPARE(code, 2);
    run(QStringLiteral(TAMO_TEACHER_TOOL),
        {QStringLiteral("--server"), teacher(), QStringLiteral("--class"), QStringLiteral("4B"),
         QStringLiteral("--pdf"), pdf},
        &code);
    QCOMPARE(code, 1);
}

void TestDesk::exportsFromRecords() {
    const QString folder = m_dir.filePath(QStringLiteral("records"));
    QVERIFY(QDir().mkpath(folder + QStringLiteral("/eve")));
    QVERIFY(QDir().mkpath(folder + QStringLiteral("/fay")));
    const QDate today = QDate::currentDate();
    QString error;
    QVERIFY2(RecordFixture::write(folder + QStringLiteral("/eve/record.sqlite"), QStringLiteral("eve"),
                                  QStringLiteral("林一一"),
                                  {{2, QStringLiteral("山"), today, true, 2, 1, u"pkg"_qs, {}},
                                   {2, QStringLiteral("山"), today, false, 2, 1, u"pkg"_qs, u"U"_qs}},
                                  &error),
             qPrintable(error));
    QVERIFY2(RecordFixture::write(folder + QStringLiteral("/fay/record.sqlite"), QStringLiteral("fay"),
                                  QStringLiteral("黃二二"),
                                  {{3, QStringLiteral("明天"), today, true, 2, 2, u"pkg"_qs, {}}}, &error),
             qPrintable(error));
    const QString list = m_dir.filePath(QStringLiteral("list.txt"));
    QFile listFile(list);
    QVERIFY(listFile.open(QIODevice::WriteOnly));
    listFile.write("[5C]\nfay 黃二二\neve 林一一\n");
    listFile.close();
    const QString pdf = m_dir.filePath(QStringLiteral("5C.pdf"));
    const QString xlsx = m_dir.filePath(QStringLiteral("5C.xlsx"));
    int code = -1;
    const QByteArray said = run(QStringLiteral(TAMO_TEACHER_TOOL),
                                {QStringLiteral("--records"), folder, QStringLiteral("--class-list"), list,
                                 QStringLiteral("--pdf"), pdf, QStringLiteral("--xlsx"), xlsx},
                                &code);
    QVERIFY2(code == 0, said.constData());
    QCOMPARE(pdfPages(pdf), 3);
    const QString classPage = pdfPage(pdf, 1);
    QVERIFY2(classPage.contains(u"5C") && classPage.indexOf(u"黃二二") < classPage.indexOf(u"林一一") &&
                 classPage.contains(u"50.0%"),
             qPrintable(classPage));
    QVERIFY(pdfPage(pdf, 3).contains(u"林一一"));
    QVERIFY(pdfPage(pdf, 3).contains(u"山"));
    // A range without answers: the pupils' pages say so.
    run(QStringLiteral(TAMO_TEACHER_TOOL),
        {QStringLiteral("--records"), folder, QStringLiteral("--class-list"), list, QStringLiteral("--from"),
         QStringLiteral("2001-01-01"), QStringLiteral("--to"), QStringLiteral("2001-01-31"), QStringLiteral("--pdf"),
         pdf},
        &code);
    QCOMPARE(code, 0);
    QVERIFY2(pdfPage(pdf, 2).contains(u"這段日子沒有練習"), qPrintable(pdfPage(pdf, 2)));
    const QString book = QString::fromUtf8(
        run(QStringLiteral("unzip"), {QStringLiteral("-p"), xlsx, QStringLiteral("xl/workbook.xml")}));
    QVERIFY(book.contains(u"name=\"5C\""));
}

// A class's certificates from its records: a page for each pupil above the first level (here by speed,
// the desk's package having no lesson path), with the pupil's name, class, level and speed; a class where
// nobody has reached one writes nothing and says so.
void TestDesk::certificatesForAClass() {
    const QString folder = m_dir.filePath(QStringLiteral("certs"));
    QVERIFY(QDir().mkpath(folder + QStringLiteral("/gus")) && QDir().mkpath(folder + QStringLiteral("/hal")));
    const QDate today = QDate::currentDate();
    QList<RecordFixture::Row> typing; // 20 lines of 6 characters, each right in 30 s: 12 a minute
    for (int i = 0; i < 20; ++i)
        typing.append({4, QStringLiteral("我愛我的學校。"), today, true, 30, 6, u"pkg"_qs, {}});
    QString error;
    QVERIFY2(RecordFixture::write(folder + QStringLiteral("/gus/record.sqlite"), QStringLiteral("gus"),
                                  QStringLiteral("張三三"), typing, &error),
             qPrintable(error));
    QVERIFY2(RecordFixture::write(folder + QStringLiteral("/hal/record.sqlite"), QStringLiteral("hal"),
                                  QStringLiteral("何四四"),
                                  {{2, QStringLiteral("山"), today, true, 2, 1, u"pkg"_qs, {}}}, &error),
             qPrintable(error));
    const QString list = m_dir.filePath(QStringLiteral("certs.txt"));
    QVERIFY(TestFiles::writeFile(list, "[6D]\nhal 何四四\ngus 張三三\n"));
    const QString pdf = m_dir.filePath(QStringLiteral("6D-certificates.pdf"));
    int code = -1;
    QByteArray said = run(QStringLiteral(TAMO_TEACHER_TOOL),
                          {QStringLiteral("--records"), folder, QStringLiteral("--class-list"), list,
                           QStringLiteral("--certificates"), pdf},
                          &code);
    QVERIFY2(code == 0, said.constData());
    QCOMPARE(pdfPages(pdf), 1);
    const QString page = pdfPage(pdf, 1).remove(u' ');
    for (const QString& expected : {u"張三三（6D班）"_qs, u"小能手"_qs, u"每分鐘12字"_qs, u"打字證書"_qs})
        QVERIFY2(page.contains(expected), qPrintable(expected + u" not in "_qs + page));
    QVERIFY(!page.contains(u"何四四"));

    const QString none = m_dir.filePath(QStringLiteral("none.pdf"));
    QVERIFY(TestFiles::writeFile(list, "[6E]\nhal 何四四\n"));
    said = run(QStringLiteral(TAMO_TEACHER_TOOL),
               {QStringLiteral("--records"), folder, QStringLiteral("--class-list"), list,
                QStringLiteral("--certificates"), none},
               &code);
    QCOMPARE(code, 1);
    QVERIFY2(QString::fromUtf8(said).contains(u"沒有證書可印"), said.constData());
    QVERIFY2(!QString::fromUtf8(said).contains(u"同一個檔案"), said.constData());
    QVERIFY(!QFileInfo::exists(none));
}

// A pupil's level on the desk counts the lessons by where the pupil stands on the path, as the 課程 page
// shows it: the first lesson done by the latest answers, and a teacher's move past the second.
void TestDesk::levelsCountTheLessonWhereThePupilStands() {
    desk::ClassData data;
    record::PupilReport amy;
    amy.account = QStringLiteral("amy");
    amy.games = QList<record::Figures>(5);
    data.report.pupils = {amy};
    desk::PackagePath path;
    path.lessons[2] = {{QStringLiteral("一"), 2, 1, 1, 90, 4, 2, {QStringLiteral("日")}},
                       {QStringLiteral("二"), 2, 1, 1, 90, 4, 2, {QStringLiteral("月")}},
                       {QStringLiteral("三"), 2, 1, 1, 90, 4, 2, {QStringLiteral("金")}}};
    data.pupilRecent[QStringLiteral("amy")][2][QStringLiteral("日")] = {{true, 1, 1, 2000}, {true, 1, 1, 1000}};
    data.scale.settings = content::levelSettingsOf("[Levels]\nLevel1=新手\nLevel2=識碼\nLevel2Lessons=1\n"
                                                   "Level3=熟手\nLevel3Lessons=2\n");
    data.scale.lessons = path.lessons[2];
    desk::takeLessonsDone(desk::classPathOf(path, data), &data);
    QCOMPARE(desk::pupilRow(data, amy).level, QStringLiteral("識碼"));
    data.pupilPlacements[QStringLiteral("amy")][2] = {QStringLiteral("三"), {}, QStringLiteral("teacher"), false};
    desk::takeLessonsDone(desk::classPathOf(path, data), &data);
    QCOMPARE(desk::pupilRow(data, amy).level, QStringLiteral("熟手"));
}

void TestDesk::screenshots() {
    desk::DeskWindow window(teacher(), {});
    QSignalSpy shown(&window, &desk::DeskWindow::labShown);
    window.resize(1024, 768);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    QVERIFY(window.load());
    QVERIFY(shown.wait(10000));
    window.showPupil(QStringLiteral("ben"));
    // The desk fits a 1024 × 768 screen.
    QVERIFY2(window.minimumSizeHint().width() <= 1024 && window.minimumSizeHint().height() <= 768,
             qPrintable(
                 QStringLiteral("%1x%2").arg(window.minimumSizeHint().width()).arg(window.minimumSizeHint().height())));
    QCOMPARE(window.size(), QSize(1024, 768));
    auto* pages = window.findChild<QTabWidget*>(QStringLiteral("pages"));
    QVERIFY(QDir().mkpath(QStringLiteral(TAMO_SHOTS_DIR)));
    for (int i = 0; i < pages->count(); ++i) {
        pages->setCurrentIndex(i);
        QTest::qWait(50);
        const QImage shot = window.grab().toImage();
        QVERIFY(shot.save(QStringLiteral(TAMO_SHOTS_DIR "/desk-%1.png").arg(i + 1)));
    }
}

void TestDesk::passwordAskedOnceAndKept() {
    // The package's setting names no user and no password: the teacher's own login, whose password the
    // desk asks for (a wrong one again) and keeps in the teacher's own password file.
    const QString passwords = m_dir.filePath(QStringLiteral("pgpass"));
    qputenv("PGPASSFILE", QFile::encodeName(passwords));
    const QString conninfo =
        QStringLiteral("host=127.0.0.1 port=%1 dbname=tamo user=%2").arg(m_cluster.port()).arg(Teacher);
    int asked = 0;
    QTimer answer;
    answer.setInterval(50);
    connect(&answer, &QTimer::timeout, this, [&] {
        if (auto* dialog = qobject_cast<QInputDialog*>(QApplication::activeModalWidget())) {
            ++asked;
            dialog->setTextValue(asked == 1 ? QStringLiteral("wrong") : TeacherPassword);
            dialog->accept();
        }
    });
    answer.start();
    {
        desk::DeskWindow window(conninfo, {});
        QVERIFY(window.load());
        QCOMPARE(asked, 2);
        QCOMPARE(window.classModel()->rowCount(), 3);
    }
    QVERIFY(!(QFile::permissions(passwords) &
              (QFile::ReadGroup | QFile::ReadOther | QFile::WriteGroup | QFile::WriteOther)));
    QFile file(passwords);
    QVERIFY(file.open(QIODevice::ReadOnly));
    QVERIFY(file.readAll().contains(":" + Teacher.toUtf8() + ":" + TeacherPassword.toUtf8()));
    // The next start asks nothing.
    desk::DeskWindow again(conninfo, {});
    QVERIFY(again.load());
    QCOMPARE(asked, 2);
    qunsetenv("PGPASSFILE");
}

void TestDesk::hangingServerFreezesNothing() {
    // A server that takes the connection and never answers: the desk gives up after its time-out, and its
    // window goes on drawing meanwhile.
    QTcpServer silent;
    QVERIFY(silent.listen(QHostAddress::LocalHost));
    desk::DeskWindow window(QStringLiteral("host=127.0.0.1 port=%1 dbname=tamo user=%2 password=x connect_timeout=0")
                                .arg(silent.serverPort())
                                .arg(Teacher),
                            {});
    int ticks = 0;
    QTimer clock;
    connect(&clock, &QTimer::timeout, this, [&] { ++ticks; });
    clock.start(100);
    QElapsedTimer took;
    took.start();
    QVERIFY(!window.load());
    QVERIFY(took.elapsed() >= 9000);
    QVERIFY2(ticks >= 50, qPrintable(QString::number(ticks)));
    QVERIFY(window.findChild<QLabel*>(QStringLiteral("source"))->text().startsWith(u"無法連接"));
    QVERIFY(window.isEnabled());
}

void TestDesk::pagesBreakWithoutOrphans_data() {
    QTest::addColumn<int>("pupils");
    // Around the number of lines an A4 page holds (about 47), so that the table and the next heading meet the page's
    // foot at every line.
    for (int pupils = 40; pupils <= 60; ++pupils)
        QTest::addRow("%d pupils", pupils) << pupils;
}

void TestDesk::pagesBreakWithoutOrphans() {
    QFETCH(int, pupils);
    desk::ClassData data;
    data.className = QStringLiteral("6Z");
    data.today = QDate::currentDate();
    for (int i = 1; i <= pupils; ++i) {
        record::PupilReport p;
        p.account = QStringLiteral("p%1").arg(i);
        p.name = QStringLiteral("學生%1").arg(i, 2, 10, QLatin1Char('0'));
        p.games = QList<record::Figures>(5);
        p.games[1] = {10, 9, 20, 10, 9, 10};
        data.report.pupils << p;
        data.numbers.insert(p.account, i);
    }
    data.hardest = {{2, QStringLiteral("鬱"), 9, 9, 3}, {2, QStringLiteral("龜"), 5, 5, 2}};
    const QString pdf = m_dir.filePath(QStringLiteral("long.pdf"));
    {
        QPdfWriter writer(pdf);
        writer.setResolution(300);
        desk::drawReport(&writer, {data}, false);
    }
    const int pages = pdfPages(pdf);
    QVERIFY(pages >= 1);
    int pupilsSeen = 0;
    for (int page = 1; page <= pages; ++page) {
        const QString text = pdfPage(pdf, page);
        int rows = 0;
        for (auto it = QRegularExpression(QStringLiteral("學生\\d\\d")).globalMatch(text); it.hasNext(); it.next())
            ++rows;
        pupilsSeen += rows;
        // Every page with pupils has the table's heading; no heading stands without its lines.
        if (rows)
            QVERIFY2(text.contains(u"學號"), qPrintable(text));
        if (text.contains(u"全班最常錯的字詞"))
            QVERIFY2(text.contains(u"鬱"), qPrintable(text));
        const QStringList lines = text.trimmed().split(QLatin1Char('\n'));
        QVERIFY2(!lines.last().contains(u"學號") && !lines.last().contains(u"全班最常錯的字詞"), qPrintable(text));
    }
    QCOMPARE(pupilsSeen, pupils);
}

// The Cangjie keys a pupil confuses, from the codes typed in the code games: cat typed 心 P for 尸 S twice.
void TestDesk::pupilsConfusedKeys() {
    QVERIFY(m_cluster.psql(QStringLiteral(R"sql(
INSERT INTO tamo.answer(uid, account, host, package, game, entry, answered_at, correct, seconds, chars, wrong, typed,
                        mistake)
SELECT md5(random()::text)::uuid, 'cat', 'lab-03', '/opt/tamo', 2, '馬', now(), c, 2, 1, w, t, m FROM (VALUES
 (false, 'P', 'pqsf', 'key:ps'), (false, 'P', 'pqsf', 'key:ps'), (true, '', 'sqsf', '')) AS v(c, w, t, m)
)sql")));
    QList<desk::RosterEntry> roster;
    QVERIFY(desk::readRoster(teacher(), &roster).isOk());
    desk::ClassData data;
    QVERIFY(desk::readServerClass(teacher(), QStringLiteral("4A"), roster, {}, {}, &data).isOk());
    const QList<record::Confusion> confused = data.pupilKeys.value(QStringLiteral("cat")).topConfusions(3);
    QCOMPARE(confused.size(), 1);
    QCOMPARE(confused[0].right, QChar(u's'));
    QCOMPARE(confused[0].typed, QChar(u'p'));
    QCOMPARE(confused[0].times, 2);
    desk::DeskWindow window(teacher(), {});
    QVERIFY(window.load());
    window.showPupil(QStringLiteral("cat"));
    const QString keys = window.findChild<QLabel*>(QStringLiteral("pupilKeys"))->text();
    QVERIFY2(keys.contains(u"把 尸 S 打成 心 P（2 次）"_qs), qPrintable(keys));
    window.showPupil(QStringLiteral("amy"));
    QVERIFY2(window.findChild<QLabel*>(QStringLiteral("pupilKeys"))->text().endsWith(u"沒有"_qs), qPrintable(keys));
}

QTEST_MAIN(TestDesk)
#include "tst_desk.moc"
