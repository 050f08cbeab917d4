// The learning record's read side (sums by game and week, filters, the entries missed most, the files
// that are no record), the CSV and HTML writers, and tamo-report run on a generated class with its page
// loaded in headless Chromium.
#include "record/learningrecord.h"
#include "record/recordsummary.h"
#include "report/csvreport.h"
#include "report/htmlreport.h"
#include "report/reportfigures.h"
#include "report/reportoutput.h"
#include "services/writefault.h"
#include "support/recordfixture.h"
#include "support/testfiles.h"

#include <QCryptographicHash>
#include <QDirIterator>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QUrl>

#include <cerrno>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/un.h>
#include <unistd.h>

Q_DECLARE_METATYPE(WriteFault::Step)
Q_DECLARE_METATYPE(Status::Code)

namespace {
// The exit code starts at -1, which is none of the codes the tests expect, so a run that never
// started, hung or crashed cannot pass for a proper refusal.
struct Run {
    int exitCode = -1;
    QString err;
};

// The program runs inside the given folder, so a test can name files relatively ("records",
// "class.txt") and compare messages that repeat those names without the random temporary path in
// them.
Run tamoReport(const QStringList& arguments, const QString& folder) {
    QProcess process;
    process.setWorkingDirectory(folder);
    process.start(QStringLiteral(TAMO_REPORT_PATH), arguments);
    Run run;
    // False both when the program could not be started and when it is still running after a
    // minute. The caller then gets -1 and an empty err, and the QProcess destructor ends a program
    // that still runs.
    if (!process.waitForFinished(60000))
        return run;
    // After a crash exitCode() means nothing, so only a normal exit passes its code on.
    run.exitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    run.err = QString::fromUtf8(process.readAllStandardError());
    return run;
}

// Figures as "rounds/correct/seconds/chars".
QString figures(const record::Figures& f) {
    // Numbers with a fraction are printed in their shortest form, so 10 seconds come out as "10"
    // and 7.5 as "7.5"; the expected strings rely on that.
    return QStringLiteral("%1/%2/%3/%4").arg(f.rounds).arg(f.correct).arg(f.seconds).arg(f.chars);
}

// A summary in words: games with rounds "gN=figures", weeks "gN@MM-dd=rounds", missed "entry:misses/rounds".
QString describe(const record::RecordSummary& s) {
    QStringList games, weeks, missed;
    // The list is indexed from 0 while games are numbered from 1, so index 1 prints as "g2". Games
    // without rounds are left out, which keeps the expected strings short.
    for (int g = 0; g < s.pupil.games.size(); ++g)
        if (s.pupil.games[g].rounds > 0)
            games << QStringLiteral("g%1=%2").arg(g + 1).arg(figures(s.pupil.games[g]));
    // Weeks and missed entries are printed in the order the summary holds them, so comparing the
    // string checks their order as well as their figures.
    for (const record::WeekFigures& w : s.pupil.weeks)
        weeks << QStringLiteral("g%1@%2=%3").arg(w.game).arg(w.week.toString("MM-dd")).arg(w.figures.rounds);
    for (const record::MissedEntry& m : s.missed)
        missed << QStringLiteral("%1:%2/%3").arg(m.entry).arg(m.misses).arg(m.rounds);
    // The separators stay even when a part is empty, and a null date prints as nothing: a summary
    // without answers reads " |  |  | ..".
    return games.join(' ') + " | " + weeks.join(' ') + " | " + missed.join(' ') + " | " +
           s.pupil.firstDay.toString("MM-dd") + ".." + s.pupil.lastDay.toString("MM-dd");
}

// Every entry under folder (relative to it) with its kind, and a regular file's SHA-1: read with lstat, so
// that a FIFO is never opened and a link is seen as a link.
QStringList snapshot(const QString& folder) {
    QStringList out;
    QDirIterator it(folder, QDir::AllEntries | QDir::System | QDir::Hidden | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        struct stat st {};
        QString kind = "?";
        if (::lstat(QFile::encodeName(path).constData(), &st) == 0)
            kind = S_ISLNK(st.st_mode)    ? "link"
                   : S_ISDIR(st.st_mode)  ? "folder"
                   : S_ISFIFO(st.st_mode) ? "fifo"
                   : S_ISSOCK(st.st_mode) ? "socket"
                   : S_ISCHR(st.st_mode)
                       ? "device"
                       : QString::fromLatin1(
                             QCryptographicHash::hash(TestFiles::readFile(path), QCryptographicHash::Sha1).toHex());
        out << QDir(folder).relativeFilePath(path) + " " + kind;
    }
    out.sort();
    return out;
}

bool makeSocket(const QString& path) {
    const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    const QByteArray name = QFile::encodeName(path);
    if (fd < 0 || size_t(name.size()) >= sizeof address.sun_path)
        return false;
    qstrncpy(address.sun_path, name.constData(), sizeof address.sun_path);
    const bool made = ::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
    ::close(fd);
    return made;
}

// Empty when neither name is on the PATH. The caller must check for that before chromiumRun(),
// which would otherwise fail to start and return empty output.
QString chromium() {
    for (const char* name : {"chromium", "chromium-browser"})
        if (const QString path = QStandardPaths::findExecutable(QString::fromLatin1(name)); !path.isEmpty())
            return path;
    return {};
}

// Runs headless Chromium on a local page; its standard output.
QByteArray chromiumRun(const QStringList& arguments) {
    QProcess process;
    // A profile of its own, so that no other browser's state is used or touched.
    QTemporaryDir profile;
    // Chromium refuses to run as root, as is common in containers, without --no-sandbox. The
    // caller's arguments come last, so the page's address follows the switches.
    process.start(chromium(), QStringList{"--headless", "--no-sandbox", "--disable-gpu", "--no-first-run",
                                          "--user-data-dir=" + profile.path()} +
                                  arguments);
    // The profile folder is deleted when this function returns, so a browser that hangs is killed
    // and waited for first. What it had printed by then is still returned.
    if (!process.waitForFinished(90000)) {
        process.kill();
        process.waitForFinished();
    }
    return process.readAllStandardOutput();
}
} // namespace

class TestReport : public QObject {
    Q_OBJECT
private slots:
    void init();
    void summarise_data();
    void summarise();
    void accuracyIsTheGames_data();
    void accuracyIsTheGames();
    void notARecord_data();
    void notARecord();
    void recordWithItsLogBesideIsReadWhole();
    void recordsOfOneAccountJoin();
    void csvForSpreadsheets();
    void classReportInBrowser();
    void wrongCalls_data();
    void wrongCalls();
    void outputsNeverReplaceInputs_data();
    void outputsNeverReplaceInputs();
    void futureAnswersSetApart_data();
    void futureAnswersSetApart();
    void weeksFollowTheRange_data();
    void weeksFollowTheRange();
    void userTextIsNeverAPattern_data();
    void userTextIsNeverAPattern();
    void longTextsCutWithTooltip_data();
    void longTextsCutWithTooltip();
    void csvGuardsFormulas_data();
    void csvGuardsFormulas();
    void accountFromTheFilesOwner_data();
    void accountFromTheFilesOwner();
    void diskFaultsKeepTheOldReport_data();
    void diskFaultsKeepTheOldReport();

private:
    // Held by pointer so that init() can replace it; a QTemporaryDir deletes its folder when it is
    // destroyed.
    std::unique_ptr<QTemporaryDir> m_dir;
    QString m_root;
};

void TestReport::init() {
    // The new folder is made before the assignment destroys the old one, so m_root must be set
    // again afterwards.
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
    m_root = m_dir->path() + "/";
}

// A null date, game 0 and an empty package each mean no limit. Each expected string is what
// describe() makes of the six answers in summarise() after the filter.
void TestReport::summarise_data() {
    QTest::addColumn<QDate>("from");
    QTest::addColumn<QDate>("to");
    QTest::addColumn<int>("game");
    QTest::addColumn<QString>("package");
    QTest::addColumn<QString>("expected");

    // The rows (summarise()): 2026-11-29 is a Sunday, 11-30 the Monday after it.
    QTest::newRow("everything: a Sunday ends its week, Monday starts the next")
        << QDate() << QDate() << 0 << ""
        << "g2=4/2/10/4 g3=1/0/6/2 g4=1/1/30/10 | g2@11-23=2 g2@11-30=2 g3@11-30=1 g4@12-07=1 | "
           "日:1/3 月:1/1 明月:1/1 | 11-28..12-07";
    // Both wrong answers and right ones count as rounds, but an entry is listed as missed only
    // with at least one miss: the one 日 left from 11-30 is right, so 日 disappears from the list.
    QTest::newRow("from a day: earlier answers left out") << QDate(2026, 11, 30) << QDate() << 0 << ""
                                                          << "g2=2/1/5/2 g3=1/0/6/2 g4=1/1/30/10 | g2@11-30=2 "
                                                             "g3@11-30=1 g4@12-07=1 | 月:1/1 明月:1/1 | 11-30..12-07";
    // Answers lie on both bounds, so leaving out either day would change the result: 日 on 11-29 is
    // the one miss in "日:1/2", and 11-30 brings the other three rounds.
    QTest::newRow("to a day: both bounds inclusive") << QDate(2026, 11, 29) << QDate(2026, 11, 30) << 0 << ""
                                                     << "g2=3/1/7.5/3 g3=1/0/6/2 | g2@11-23=1 g2@11-30=2 g3@11-30=1 | "
                                                        "日:1/2 月:1/1 明月:1/1 | 11-29..11-30";
    QTest::newRow("one game") << QDate() << QDate() << 2 << ""
                              << "g2=4/2/10/4 | g2@11-23=2 g2@11-30=2 | 日:1/3 月:1/1 | 11-28..11-30";
    QTest::newRow("one package") << QDate() << QDate() << 0 << "other"
                                 << "g4=1/1/30/10 | g4@12-07=1 |  | 12-07..12-07";
    // Finding no answers is not an error: the call must still succeed, with no figures and null
    // first and last days.
    QTest::newRow("a range without answers") << QDate(2027, 1, 1) << QDate() << 0 << ""
                                             << " |  |  | ..";
}

void TestReport::summarise() {
    QFETCH(QDate, from);
    QFETCH(QDate, to);
    QFETCH(int, game);
    QFETCH(QString, package);
    QFETCH(QString, expected);
    using Row = RecordFixture::Row;
    const QList<Row> rows = {
        {2, "日", QDate(2026, 11, 28), true, 2.5, 1},  {2, "日", QDate(2026, 11, 29), false, 2.5, 1},
        {2, "日", QDate(2026, 11, 30), true, 2.5, 1},  {2, "月", QDate(2026, 11, 30), false, 2.5, 1},
        {3, "明月", QDate(2026, 11, 30), false, 6, 2}, {4, "今天天氣很好。", QDate(2026, 12, 7), true, 30, 10, "other"},
    };
    const QString path = m_root + "chan.sqlite";
    QString error;
    QVERIFY2(RecordFixture::write(path, "chan", "陳大文", rows, &error), qPrintable(error));
    record::RecordSummary summary;
    const Status read = record::summariseRecord(path, {from, to, game, package, {}}, &summary);
    QVERIFY2(read.isOk(), qPrintable(read.toString()));
    QCOMPARE(summary.pupil.account, QString("chan"));
    QCOMPARE(summary.pupil.name, QString("陳大文"));
    QCOMPARE(describe(summary), expected);
    // Read-only: the file is as it was.
    QVERIFY(!QFileInfo::exists(path + "-journal") && !QFileInfo::exists(path + "-wal"));
}

// The accuracy of a report is what the game's own result screen says: right rounds in games 1 to 3, right
// characters in games 4 and 5 (a line not right losing at least one).
void TestReport::accuracyIsTheGames_data() {
    using Row = RecordFixture::Row;
    QTest::addColumn<QList<Row>>("rows");
    QTest::addColumn<double>("accuracy");
    const QDate day(2026, 3, 2);
    QTest::newRow("game 2: right rounds")
        << QList<Row>{{2, "日", day, true}, {2, "月", day, false, 2, 1, "pkg", "b"}} << 50.0;
    QTest::newRow("game 4: right characters, not lines")
        << QList<Row>{{4, "我愛我的學校。", day, true, 30, 6}, {4, "今天天氣很好。", day, false, 30, 6, "pkg", "好"}}
        << 100.0 * 11 / 12;
    QTest::newRow("game 5: an extra character, a line given up, a line wrong without its characters")
        << QList<Row>{{5, "床前明月光", day, false, 9, 5, "pkg", "們"},
                      {5, "疑是地上霜", day, false, 9, 5, "pkg", "疑是地上霜"},
                      {5, "舉頭望明月", day, false, 9, 5}}
        << 100.0 * 8 / 15;
}

void TestReport::accuracyIsTheGames() {
    using Row = RecordFixture::Row;
    QFETCH(QList<Row>, rows);
    QFETCH(double, accuracy);
    QVERIFY(RecordFixture::write(m_root + "a.sqlite", "a", "A", rows));
    record::RecordSummary summary;
    QVERIFY(record::summariseRecord(m_root + "a.sqlite", {}, &summary).isOk());
    const int game = rows.first().game;
    QCOMPARE(report::accuracy(summary.pupil.games[game - 1]), accuracy);
    QCOMPARE(report::accuracy(record::totalOf(summary.pupil)), accuracy);
}

void TestReport::notARecord_data() {
    QTest::addColumn<QString>("kind");
    QTest::addColumn<Status::Code>("problem");
    QTest::newRow("missing") << "missing" << Status::Code::NotFound;
    QTest::newRow("a folder") << "folder" << Status::Code::NotAFile;
    QTest::newRow("a text file") << "text" << Status::Code::Corrupt;
    QTest::newRow("an empty file") << "empty" << Status::Code::Corrupt;
    QTest::newRow("another SQLite database") << "other" << Status::Code::Corrupt;
    QTest::newRow("a record of a newer Tamo") << "newer" << Status::Code::Unsupported;
}

void TestReport::notARecord() {
    QFETCH(QString, kind);
    QFETCH(Status::Code, problem);
    const QString path = m_root + "pupil.sqlite";
    if (kind == "folder")
        QVERIFY(QDir().mkpath(path));
    else if (kind == "text")
        QVERIFY(TestFiles::writeFile(path, "account,rounds\nchan,12\n"));
    else if (kind == "empty")
        QVERIFY(TestFiles::writeFile(path, ""));
    if (kind == "other" || kind == "newer") {
        if (kind == "newer")
            QVERIFY(RecordFixture::write(path, "chan", {}, {}));
        sqlite3* db = nullptr;
        QCOMPARE(sqlite3_open(path.toUtf8().constData(), &db), SQLITE_OK);
        const char* sql = kind == "newer" ? "PRAGMA user_version = 99" : "CREATE TABLE answer(x)";
        QCOMPARE(sqlite3_exec(db, sql, nullptr, nullptr, nullptr), SQLITE_OK);
        sqlite3_close(db);
    }
    record::RecordSummary summary;
    const Status read = record::summariseRecord(path, {}, &summary);
    QCOMPARE(read.code(), problem);
    QCOMPARE(read.context(), path);
    QVERIFY(!read.detail().isEmpty());
}

// A record copied while its launcher still ran (or after it was killed) comes with its -wal file, which
// holds the latest answers: the report reads them, also from a folder it cannot write (a read-only copy,
// where SQLite cannot make the -shm file it needs: a read-only tmpfs as root, a folder without write
// permission otherwise).
void TestReport::recordWithItsLogBesideIsReadWhole() {
    const QString live = m_root + "live/record.sqlite";
    const QString copied = m_root + "copied/chan/record.sqlite";
    QVERIFY(QDir().mkpath(m_root + "copied/chan"));
    {
        record::LearningRecord r;
        QVERIFY(r.open(live).status.isOk());
        for (int i = 0; i < 12; ++i) {
            record::Answer a;
            a.uid = record::newAnswerUid();
            a.package = "pkg";
            a.game = 2;
            a.entry = QString::number(i);
            a.answeredAt = QDateTime(QDate(2026, 12, 1), QTime(9, 0));
            a.correct = i % 2;
            a.seconds = 2;
            a.chars = 1;
            QVERIFY(r.add(a).isOk());
        }
        QVERIFY(QFileInfo(live + "-wal").size() > 0);
        // Copied as they are while the record is open: the answers are in the -wal file alone.
        QVERIFY(QFile::copy(live, copied) && QFile::copy(live + "-wal", copied + "-wal"));
    }
    const QString folder = m_root + "copied/chan";
    bool mounted = false;
    if (::geteuid() == 0) {
        const QString ro = m_root + "ro";
        QVERIFY(QDir().mkpath(ro));
        mounted = QProcess::execute("mount", {"-t", "tmpfs", "-o", "size=2m", "tmpfs", ro}) == 0;
        if (mounted) {
            QVERIFY(QFile::copy(copied, ro + "/record.sqlite") &&
                    QFile::copy(copied + "-wal", ro + "/record.sqlite-wal"));
            QCOMPARE(QProcess::execute("mount", {"-o", "remount,ro", ro}), 0);
        }
    } else {
        QVERIFY(QFile::setPermissions(folder, QFile::ReadOwner | QFile::ExeOwner));
    }
    const QString path = mounted ? m_root + "ro/record.sqlite" : copied;
    record::RecordSummary summary;
    const Status read = record::summariseRecord(path, {}, &summary);
    if (mounted)
        QProcess::execute("umount", {m_root + "ro"});
    else
        QFile::setPermissions(folder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    QVERIFY2(read.isOk(), qPrintable(read.toString()));
    QCOMPARE(record::totalOf(summary.pupil).rounds, 12);
    QCOMPARE(record::totalOf(summary.pupil).correct, 6);
}

void TestReport::recordsOfOneAccountJoin() {
    QVERIFY(QDir().mkpath(m_root + "pc1/chan") && QDir().mkpath(m_root + "pc2/chan"));
    // Two computers' records of one pupil; the second has no account of its own (its folder names it).
    QVERIFY(
        RecordFixture::write(m_root + "pc1/chan/record.sqlite", "chan", "陳大文",
                             {{2, "日", QDate(2026, 11, 30), false, 2, 1}, {2, "月", QDate(2026, 12, 1), true, 2, 1}}));
    QVERIFY(RecordFixture::write(
        m_root + "pc2/chan/record.sqlite", "", "",
        {{2, "日", QDate(2026, 12, 2), false, 3, 1}, {3, "明月", QDate(2026, 12, 9), true, 4, 2}}));
    QList<record::RecordSummary> summaries(2);
    QVERIFY(record::summariseRecord(m_root + "pc1/chan/record.sqlite", {}, &summaries[0]).isOk());
    QVERIFY(record::summariseRecord(m_root + "pc2/chan/record.sqlite", {}, &summaries[1]).isOk());
    QCOMPARE(summaries[1].pupil.account, QString("chan"));
    const QList<record::RecordSummary> joined = record::joinByAccount(summaries);
    QCOMPARE(joined.size(), 1);
    QCOMPARE(joined[0].pupil.name, QString("陳大文"));
    QCOMPARE(describe(joined[0]), QString("g2=3/1/7/3 g3=1/1/4/2 | g2@11-30=3 g3@12-07=1 | 日:2/2 | 11-30..12-09"));
}

void TestReport::csvForSpreadsheets() {
    record::ClassReport report;
    report.game = 4;
    record::PupilReport pupil;
    pupil.account = "=cmd";
    pupil.name = "Chan, \"Tai Man\"";
    pupil.className = "4A";
    pupil.games = QList<record::Figures>(5);
    pupil.games[3] = {4, 3, 120, 80}; // 80 characters in two minutes
    pupil.firstDay = QDate(2026, 12, 1);
    pupil.lastDay = QDate(2026, 12, 3);
    report.pupils << pupil;
    const QByteArray csv = report::csvReport(report);
    QVERIFY(csv.startsWith("\xEF\xBB\xBF"));
    const QStringList lines = QString::fromUtf8(csv.mid(3)).split("\r\n");
    QCOMPARE(lines.size(), 3); // header, the one game's row, the end of the last line
    QCOMPARE(lines[0],
             QString("班別,帳戶,姓名,遊戲編號,遊戲,回合,答對,準確度(%),速度,速度單位,練習分鐘,第一天,最後一天,"
                     "將來日期的回答,紀錄上寫的帳戶,未經核實的回答"));
    QCOMPARE(
        lines[1],
        QString(
            "4A,'=cmd,\"Chan, \"\"Tai Man\"\"\",4,句子試煉場,4,3,75.0,40.0,字/分鐘,2.0,2026-12-01,2026-12-03,0,,0"));
    QCOMPARE(lines[2], QString());
}

// A pupil of one record: account "a", class "c", name, rounds of game 2 in the week of 2026-11-30.
record::PupilReport onePupil(const QString& name, qint64 rounds = 7) {
    record::PupilReport pupil;
    pupil.account = "a";
    pupil.className = "c";
    pupil.name = name;
    pupil.games = QList<record::Figures>(5);
    pupil.games[1] = {rounds, rounds, 2.0 * double(rounds), rounds};
    pupil.weeks << record::WeekFigures{2, QDate(2026, 11, 30), pupil.games[1]};
    pupil.firstDay = pupil.lastDay = QDate(2026, 12, 1);
    return pupil;
}

// The week labels ("M/d") under the first chart of a page.
QStringList weekLabels(const QString& page) {
    const QString chart = page.section("<svg class=\"chart\"", 1, 1).section("</svg>", 0, 0);
    QStringList labels;
    const QRegularExpression label(R"re(<text [^>]*text-anchor="middle"[^>]*>([0-9]+/[0-9]+)</text>)re");
    for (const QRegularExpressionMatch& m : label.globalMatch(chart))
        labels << m.captured(1);
    return labels;
}

// A class of generated pupils in folders as a teacher collects them, a class list naming one pupil
// without a record, a foreign file among the records: the report still comes, the foreign file is one
// line and the exit code 1; the page opens in a real browser with every pupil and the entries missed most.
void TestReport::classReportInBrowser() {
    // Answers up to a few days ago: later ones would be set apart as dated ahead.
    const QDate last = QDate::currentDate().addDays(-3);
    const QStringList accounts = {"chan", "wong", "lee"};
    for (int i = 0; i < accounts.size(); ++i) {
        QVERIFY(QDir().mkpath(m_root + "records/" + accounts[i]));
        QVERIFY(RecordFixture::write(m_root + "records/" + accounts[i] + "/record.sqlite", accounts[i], {},
                                     RecordFixture::generated(400, 7 + i, last)));
    }
    // Everyone misses 火 most.
    QList<RecordFixture::Row> fire(30, {2, "火", last, false, 5, 1});
    QVERIFY(RecordFixture::write(m_root + "records/extra.sqlite", "wong", {}, fire));
    QVERIFY(TestFiles::writeFile(m_root + "records/notes.sqlite", "not a record"));
    QVERIFY(TestFiles::writeFile(m_root + "class.txt", "# 4A class\n[4A]\nchan 陳大文\nho\twho has not played\n"
                                                       "wong 黃小明\n"));
    const Run run =
        tamoReport({"--class-list", "class.txt", "--html", "report.html", "--title", "4A <班>", "records"}, m_root);
    QCOMPARE(run.exitCode, 1);
    QCOMPARE(run.err, QString("tamo-report: records/notes.sqlite：不是 Tamo 的學習紀錄\n"
                              "tamo-report: lee：不在班級名單，不列入報告\n"));

    // The CSV by default in the working folder: the list's pupils in its order, five games each.
    const QStringList csv = QString::fromUtf8(TestFiles::readFile(m_root + "tamo-report.csv").mid(3)).split("\r\n");
    QCOMPARE(csv.size(), 1 + 3 * 5 + 1);
    QVERIFY2(csv[1].startsWith("4A,chan,陳大文,1,縱橫筆形,"), qPrintable(csv[1]));
    QCOMPARE(csv[6], QString("4A,ho,who has not played,1,縱橫筆形,0,0,,,秒/題,0.0,,,0,,0"));
    QVERIFY2(csv[11].startsWith("4A,wong,黃小明,1,"), qPrintable(csv[11]));

    // Self-contained: nothing is fetched from anywhere.
    const QString page = QString::fromUtf8(TestFiles::readFile(m_root + "report.html"));
    QVERIFY(!page.contains(QRegularExpression(R"((src|href)\s*=|url\(|@import)")));

    QVERIFY2(!chromium().isEmpty(), "Chromium is needed (Debian package chromium)");
    const QString dom =
        QString::fromUtf8(chromiumRun({"--dump-dom", QUrl::fromLocalFile(m_root + "report.html").toString()}));
    QVERIFY2(dom.contains("<h1>4A &lt;班&gt;</h1>"), qPrintable(dom.left(2000)));
    const QRegularExpression pupil(R"re(<tr class="pupil" data-account="([^"]*)")re");
    QStringList pupils;
    for (const QRegularExpressionMatch& m : pupil.globalMatch(dom))
        pupils << m.captured(1);
    QCOMPARE(pupils, QStringList({"chan", "ho", "wong"}));
    const QRegularExpressionMatch missed =
        QRegularExpression(R"re(<tr class="missed" data-entry="([^"]*)")re").match(dom);
    QCOMPARE(missed.captured(1), QString("火"));
    // The class's two charts, drawn in the page.
    QCOMPARE(dom.count("<svg class=\"chart\""), 2);
    QVERIFY(dom.contains("<rect") && dom.contains("<polyline"));
}

// Exit code 2 stands for a call that is wrong in itself, 1 for files or folders that cannot be
// used. The folder "." is the empty one init() has just made.
void TestReport::wrongCalls_data() {
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QString>("says"); // a part of the one line on the standard error
    QTest::newRow("no records named") << QStringList{} << 2 << "沒有紀錄檔案或資料夾";
    QTest::newRow("an unknown option") << QStringList{"--colour", "x"} << 2 << "colour";
    QTest::newRow("a bad date") << QStringList{"--from", "2026-13-01", "."} << 2 << "2026-13-01";
    QTest::newRow("dates the wrong way round")
        << QStringList{"--from", "2026-12-02", "--to", "2026-12-01", "."} << 2 << "--from";
    QTest::newRow("a game out of range") << QStringList{"--game", "6", "."} << 2 << "--game";
    QTest::newRow("a folder without records") << QStringList{"."} << 1 << ".：資料夾裏沒有紀錄檔案";
    QTest::newRow("a missing record") << QStringList{"gone.sqlite"} << 1 << "gone.sqlite：沒有這個檔案或資料夾";
    QTest::newRow("an unreadable class list") << QStringList{"--class-list", "none.txt", "."} << 1 << "none.txt：";
    QTest::newRow("an unwritable page") << QStringList{"--html", "no/such/folder/r.html", "."} << 1
                                        << "no/such/folder/r.html：無法寫入";
}

void TestReport::wrongCalls() {
    QFETCH(QStringList, arguments);
    QFETCH(int, exitCode);
    QFETCH(QString, says);
    const Run run = tamoReport(arguments, m_root);
    QCOMPARE(run.exitCode, exitCode);
    const QStringList lines = run.err.trimmed().split('\n');
    // Exactly one line may contain the text, but other lines are allowed beside it, since a call
    // can have more than one thing to report. Each must still begin with the program's name.
    QVERIFY2(lines.filter(says).size() == 1, qPrintable(run.err));
    for (const QString& line : lines)
        QVERIFY2(line.startsWith("tamo-report: "), qPrintable(line));
}

// Outputs the report must not write over: its records, its class list (also through a link or a hard
// link), the other output, a device node, a FIFO, a socket, a folder (all made here, in the test's own
// folder). Each is refused in one line naming it, with exit code 2, before anything is written.
void TestReport::outputsNeverReplaceInputs_data() {
    QTest::addColumn<QString>("csv");
    QTest::addColumn<QString>("html");
    QTest::addColumn<QString>("says"); // a part of the one line on the standard error; empty: none
    QTest::newRow("new files (control)") << "r.csv"
                                         << "r.html"
                                         << "";
    QTest::newRow("the CSV is a record") << "recs/amy.sqlite"
                                         << "r.html" << u"recs/amy.sqlite：和 recs/amy.sqlite 是同一個檔案"_qs;
    QTest::newRow("the page is a record through a link")
        << "r.csv"
        << "link.html" << u"link.html：和 recs/ben.sqlite 是同一個檔案"_qs;
    QTest::newRow("the page is a record through a hard link")
        << "r.csv"
        << "hard.html" << u"hard.html：和 recs/ben.sqlite 是同一個檔案"_qs;
    QTest::newRow("the CSV is the class list") << "class.txt"
                                               << "r.html" << u"class.txt：和 class.txt 是同一個檔案"_qs;
    QTest::newRow("both outputs one file") << "r.csv"
                                           << "./r.csv" << u"./r.csv：和 r.csv 是同一個檔案"_qs;
    QTest::newRow("the CSV is a device node") << "null"
                                              << "r.html" << u"null：是裝置"_qs;
    QTest::newRow("the CSV is a FIFO") << "fifo"
                                       << "r.html" << u"fifo：是具名管道"_qs;
    QTest::newRow("the page is a socket") << "r.csv"
                                          << "socket" << u"socket：是通訊端"_qs;
    QTest::newRow("the page is a folder") << "r.csv"
                                          << "recs" << u"recs：是資料夾"_qs;
}

void TestReport::outputsNeverReplaceInputs() {
    QFETCH(QString, csv);
    QFETCH(QString, html);
    QFETCH(QString, says);
    QVERIFY(QDir().mkpath(m_root + "recs"));
    QVERIFY(RecordFixture::write(m_root + "recs/amy.sqlite", "amy", {}, {{2, "日", QDate(2026, 12, 1), true, 2, 1}}));
    QVERIFY(RecordFixture::write(m_root + "recs/ben.sqlite", "ben", {}, {{2, "月", QDate(2026, 12, 1), false, 2, 1}}));
    QVERIFY(TestFiles::writeFile(m_root + "class.txt", "amy\nben\n"));
    QVERIFY(QFile::link("recs/ben.sqlite", m_root + "link.html"));
    QCOMPARE(::link(QFile::encodeName(m_root + "recs/ben.sqlite").constData(),
                    QFile::encodeName(m_root + "hard.html").constData()),
             0);
    QCOMPARE(::mkfifo(QFile::encodeName(m_root + "fifo").constData(), 0600), 0);
    QVERIFY(makeSocket(m_root + "socket"));
    const bool device = ::mknod(QFile::encodeName(m_root + "null").constData(), S_IFCHR | 0666, ::makedev(1, 3)) == 0;
    if (csv == "null" && !device)
        QSKIP("a device node cannot be made here (mknod needs root)");
    const QStringList before = snapshot(m_root);

    const Run run = tamoReport({"--csv", csv, "--html", html, "--class-list", "class.txt", "recs"}, m_root);
    if (says.isEmpty()) {
        QCOMPARE(run.exitCode, 0);
        QVERIFY(TestFiles::readFile(m_root + "r.csv").startsWith("\xEF\xBB\xBF"));
        QVERIFY(TestFiles::readFile(m_root + "r.html").startsWith("<!DOCTYPE html>"));
        return;
    }
    QCOMPARE(run.exitCode, 2);
    QCOMPARE(run.err, "tamo-report: " + run.err.mid(13).section('\n', 0, 0) + "\n"); // one line
    QVERIFY2(run.err.contains(says), qPrintable(run.err));
    QCOMPARE(snapshot(m_root), before); // nothing written, nothing replaced
}

// An answer dated ahead of the day the report is made (a clock set ahead, or a pupil's doing) counts in no
// figure, week or day: it is counted apart, in the pupil's row and in one note for the class.
void TestReport::futureAnswersSetApart_data() {
    QTest::addColumn<int>("daysAhead"); // of the last answer, from the day the report is made
    QTest::addColumn<qint64>("future");
    QTest::newRow("an answer of the day the report is made (control)") << 0 << qint64(0);
    QTest::newRow("an answer of tomorrow") << 1 << qint64(1);
    QTest::newRow("an answer years ahead") << 26600 << qint64(1);
}

void TestReport::futureAnswersSetApart() {
    QFETCH(int, daysAhead);
    QFETCH(qint64, future);
    const QDate made(2026, 12, 16);
    const QString path = m_root + "chan.sqlite";
    QVERIFY(RecordFixture::write(path, "chan", {},
                                 {{2, "日", QDate(2026, 11, 30), true, 2, 1},
                                  {2, "月", QDate(2026, 12, 7), false, 2, 1},
                                  {2, "日", made.addDays(daysAhead), true, 2, 1}}));
    record::SummaryFilter filter;
    filter.today = made;
    record::RecordSummary summary;
    QVERIFY(record::summariseRecord(path, filter, &summary).isOk());
    QCOMPARE(summary.pupil.futureAnswers, future);
    QCOMPARE(summary.pupil.games[1].rounds, 3 - future);
    QCOMPARE(summary.pupil.lastDay, future > 0 ? QDate(2026, 12, 7) : made);
    QCOMPARE(summary.pupil.weeks.size(), future > 0 ? 2 : 3);

    const record::ClassReport report = record::joinSummaries({summary}, filter, 20);
    report::HtmlOptions options;
    options.made = made;
    const QString page = QString::fromUtf8(report::htmlReport(report, options));
    QCOMPARE(weekLabels(page), QStringList({"11/30", "12/7", "12/14"}));
    QCOMPARE(page.contains("<p class=\"future\">有 1 個回答的日期在 2026-12-16 之後"), future > 0);
    QCOMPARE(page.contains("另有 1 個日期在將來的回答"), future > 0);
    const QStringList csv = QString::fromUtf8(report::csvReport(report).mid(3)).split("\r\n");
    QVERIFY2(csv[2].startsWith("," + report.pupils[0].account + ",,2,") &&
                 csv[2].endsWith(QStringLiteral(",%1,,0").arg(future)),
             qPrintable(csv[2]));
}

// The class's charts run up to the report's last day (its end, or the day it was made) and back to its
// first day or the first answer, at most twelve weeks; a week far ahead (as a server may hold) stretches
// nothing.
void TestReport::weeksFollowTheRange_data() {
    QTest::addColumn<QDate>("from");
    QTest::addColumn<QDate>("to");
    QTest::addColumn<QList<QDate>>("weeks"); // weeks with answers
    QTest::addColumn<QStringList>("labels");
    const QList<QDate> two = {QDate(2026, 11, 30), QDate(2026, 12, 7)};
    QTest::newRow("no range: up to the day made") << QDate() << QDate() << two << QStringList{"11/30", "12/7", "12/14"};
    QTest::newRow("a week years ahead stretches nothing")
        << QDate() << QDate() << (two + QList<QDate>{QDate(2098, 10, 13)}) << QStringList{"11/30", "12/7", "12/14"};
    QTest::newRow("an end in the past ends the charts")
        << QDate() << QDate(2026, 12, 8) << two << QStringList{"11/30", "12/7"};
    QTest::newRow("an end ahead: the day made")
        << QDate() << QDate(2027, 6, 1) << two << QStringList{"11/30", "12/7", "12/14"};
    QTest::newRow("a start before the first answer")
        << QDate(2026, 11, 18) << QDate() << two << QStringList{"11/16", "11/23", "11/30", "12/7", "12/14"};
    QStringList last12;
    for (int i = 11; i >= 0; --i)
        last12 << QDate(2026, 12, 14).addDays(-7 * i).toString("M/d");
    QTest::newRow("a year of answers: the last twelve weeks")
        << QDate() << QDate() << QList<QDate>{QDate(2026, 1, 5), QDate(2026, 12, 7)} << last12;
}

void TestReport::weeksFollowTheRange() {
    QFETCH(QDate, from);
    QFETCH(QDate, to);
    QFETCH(QList<QDate>, weeks);
    QFETCH(QStringList, labels);
    record::ClassReport report;
    report.from = from;
    report.to = to;
    record::PupilReport pupil = onePupil("陳大文");
    pupil.weeks.clear();
    for (const QDate& week : weeks)
        pupil.weeks << record::WeekFigures{2, week, {1, 1, 2, 1}};
    report.pupils << pupil;
    report::HtmlOptions options;
    options.made = QDate(2026, 12, 16);
    QCOMPARE(weekLabels(QString::fromUtf8(report::htmlReport(report, options))), labels);
}

// Names, accounts, classes and entries that look like QString::arg patterns are shown as they are, and the
// figures beside them stay the pupil's.
void TestReport::userTextIsNeverAPattern_data() {
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("text");
    QTest::newRow("a name") << "name"
                            << "%1%2%3%4%5%9";
    QTest::newRow("an account") << "account"
                                << "%1%2";
    QTest::newRow("a class") << "class"
                             << "%5";
    QTest::newRow("an entry missed") << "entry"
                                     << "%1%2%3%4%5";
}

void TestReport::userTextIsNeverAPattern() {
    QFETCH(QString, field);
    QFETCH(QString, text);
    record::ClassReport report;
    record::PupilReport pupil = onePupil(field == "name" ? text : "陳大文", 7);
    if (field == "account")
        pupil.account = text;
    if (field == "class")
        pupil.className = text;
    report.pupils << pupil;
    report.missed << record::MissedEntry{2, field == "entry" ? text : "日", 3, 9};
    const QString page = QString::fromUtf8(report::htmlReport(report));
    const QString row = page.section("<tr class=\"pupil\"", 1, 1).section("</tr>", 0, 0);
    QVERIFY2(row.contains("<td>" + (field == "account" ? text : pupil.account) + "</td><td>" +
                          (field == "name" ? text : pupil.name) +
                          "</td><td class=\"n\">7</td><td class=\"n\">100%</td>"),
             qPrintable(row));
    QVERIFY2(row.contains("data-account=\"" + pupil.account + "\"><td>" + pupil.className + "</td>"), qPrintable(row));
    const QString missed = page.section("<tr class=\"missed\"", 1, 1).section("</tr>", 0, 0);
    QVERIFY2(missed.contains(">" + report.missed[0].entry +
                             "</td><td>單字練習區</td><td class=\"n\">3</td>"
                             "<td class=\"n\">9</td>"),
             qPrintable(missed));
    const QString csv = QString::fromUtf8(report::csvReport(report).mid(3)).split("\r\n")[2];
    QVERIFY2(csv.startsWith(pupil.className + "," + pupil.account + "," + pupil.name + ",2,單字練習區,7,7,"),
             qPrintable(csv));
}

// A text of any length keeps the page its width: cut in the table, the whole of it in the tooltip (and in
// the row's data attribute); a text that fits is shown whole.
void TestReport::longTextsCutWithTooltip_data() {
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("shown"); // the cell's text
    QTest::newRow("a name that fits (control)") << "name" << QString(24, u'名') << QString(24, u'名');
    QTest::newRow("a name of 100,000 characters") << "name" << QString(100000, u'名') << QString(23, u'名') + "…";
    QTest::newRow("an account of 1,000 characters") << "account" << QString(1000, 'a') << QString(23, 'a') + "…";
    QString wide;
    for (int i = 0; i < 30; ++i)
        wide += QString::fromUcs4(U"\U00020000"); // a character outside the BMP: two UTF-16 units
    QTest::newRow("characters of two units are not split") << "name" << wide << wide.left(22) + "…";
    QTest::newRow("an entry of 500 characters") << "entry" << QString(500, u'字') << QString(39, u'字') + "…";
}

void TestReport::longTextsCutWithTooltip() {
    QFETCH(QString, field);
    QFETCH(QString, text);
    QFETCH(QString, shown);
    record::ClassReport report;
    record::PupilReport pupil = onePupil(field == "name" ? text : "陳大文");
    if (field == "account")
        pupil.account = text;
    report.pupils << pupil;
    report.missed << record::MissedEntry{4, field == "entry" ? text : "日", 1, 1};
    const QString page = QString::fromUtf8(report::htmlReport(report));
    const QString section = field == "entry" ? "missed" : "pupils";
    const QString table = page.section("<section id=\"" + section + "\">", 1, 1).section("</section>", 0, 0);
    if (shown == text) {
        QVERIFY2(table.contains("<td>" + text + "</td>"), qPrintable(table));
        QVERIFY(!table.contains("title=\"" + text));
        return;
    }
    QVERIFY2(table.contains("<span title=\"" + text + "\">" + shown + "</span>"), qPrintable(table.left(3000)));
    // The tooltip (and the row's data attribute for an account or an entry), never the cell.
    QCOMPARE(table.count(text), field == "name" ? 1 : 2);
}

// A text a spreadsheet would take for a formula is led by an apostrophe, also after white space.
void TestReport::csvGuardsFormulas_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("field");
    QTest::newRow("a formula") << "=1+1"
                               << "'=1+1";
    QTest::newRow("a formula after a space") << " =1+1"
                                             << "' =1+1";
    QTest::newRow("a sum after a tab") << "\t+A1"
                                       << "'\t+A1";
    QTest::newRow("a minus after spaces") << "  -2"
                                          << "'  -2";
    QTest::newRow("an at sign after a full-width space")
        << QString::fromUtf8("\u3000@SUM(A1)") << QString::fromUtf8("'\u3000@SUM(A1)");
    QTest::newRow("a formula with a comma, quoted") << " =1,2"
                                                    << "\"' =1,2\"";
    QTest::newRow("an equals sign inside (control)") << "a=1"
                                                     << "a=1";
    QTest::newRow("white space alone (control)") << "  "
                                                 << "  ";
}

void TestReport::csvGuardsFormulas() {
    QFETCH(QString, text);
    QFETCH(QString, field);
    record::ClassReport report;
    report.game = 2;
    report.pupils << onePupil(text);
    const QString row = QString::fromUtf8(report::csvReport(report).mid(3)).split("\r\n")[1];
    QVERIFY2(row.startsWith("c,a," + field + ",2,"), qPrintable(row));
}

// The account is the login name of the record file's owner; the account a record states is marked when it
// differs, and never merges a pupil into a classmate's row. A file the teacher copied (their own, or
// root's) keeps the record's account as before. Files of other owners need root to be made.
void TestReport::accountFromTheFilesOwner_data() {
    QTest::addColumn<QString>("owner");    // of amy's record: a login name, or empty: the one running the test
    QTest::addColumn<QString>("stated");   // the account amy's record states
    QTest::addColumn<QStringList>("rows"); // "account,mark" per pupil in the CSV, game 2
    QTest::newRow("owned by the pupil, stating it") << "nobody"
                                                    << "nobody" << QStringList{"nobody,", "daemon,"};
    QTest::newRow("owned by the pupil, stating a classmate") << "nobody"
                                                             << "daemon" << QStringList{"nobody,daemon", "daemon,"};
    QTest::newRow("copied by the teacher: the record's account") << ""
                                                                 << "amy" << QStringList{"amy,", "daemon,"};
}

void TestReport::accountFromTheFilesOwner() {
    QFETCH(QString, owner);
    QFETCH(QString, stated);
    QFETCH(QStringList, rows);
    if (::geteuid() != 0)
        QSKIP("records of other owners need root to be made (chown)");
    QVERIFY(QDir().mkpath(m_root + "home/amy") && QDir().mkpath(m_root + "home/ben"));
    const QString amy = m_root + "home/amy/record.sqlite", ben = m_root + "home/ben/record.sqlite";
    QVERIFY(RecordFixture::write(amy, stated, {}, {{2, "日", QDate(2026, 12, 1), true, 2, 1}}));
    QVERIFY(RecordFixture::write(ben, "daemon", {}, {{2, "月", QDate(2026, 12, 1), false, 2, 1}}));
    if (!owner.isEmpty())
        QCOMPARE(QProcess::execute("chown", {owner, amy}), 0);
    QCOMPARE(QProcess::execute("chown", {"daemon", ben}), 0);
    const Run run = tamoReport({"--game", "2", "--csv", "r.csv", "--html", "r.html", "home"}, m_root);
    QCOMPARE(run.exitCode, 0);
    QStringList found;
    const QStringList csv = QString::fromUtf8(TestFiles::readFile(m_root + "r.csv").mid(3)).split("\r\n");
    for (const QString& line : csv.mid(1, csv.size() - 2))
        found << line.section(',', 1, 1) + "," + line.section(',', -2, -2);
    QCOMPARE(found, rows);
    const QString page = QString::fromUtf8(TestFiles::readFile(m_root + "r.html"));
    QCOMPARE(page.contains("紀錄上寫的帳戶是 daemon"), rows[0].endsWith("daemon"));
}

// The disk's failures while a report is written (made up, so as any user): the one line names the file and
// what is wrong, and last week's report is still there, whole.
void TestReport::diskFaultsKeepTheOldReport_data() {
    QTest::addColumn<WriteFault::Step>("step");
    QTest::addColumn<int>("error");
    QTest::addColumn<QString>("says");
    using S = WriteFault::Step;
    QTest::newRow("the disk fills halfway through") << S::Write << ENOSPC << u"：磁碟已滿，無法寫入（"_qs;
    QTest::newRow("the quota is used up at the close") << S::Close << EDQUOT << u"：磁碟已滿，無法寫入（"_qs;
    QTest::newRow("a failing disk") << S::Sync << EIO << u"：無法寫入（Input/output error）"_qs;
    QTest::newRow("a read-only file system") << S::Open << EROFS << u"：無法寫入（Read-only file system）"_qs;
}

void TestReport::diskFaultsKeepTheOldReport() {
    QFETCH(WriteFault::Step, step);
    QFETCH(int, error);
    QFETCH(QString, says);
    const QString path = m_root + "r.html";
    QVERIFY(TestFiles::writeFile(path, "last week's report"));
    record::ClassReport report;
    report.pupils << onePupil("陳大文");
    const QByteArray page = report::htmlReport(report);
    QVERIFY(page.size() > 200);
    const WriteFault fault(step, error, 100);
    const Status written = report::writeOutput(path, page);
    QCOMPARE(fault.struck(), 1);
    QVERIFY(!written.isOk());
    QVERIFY2(report::describe(written).startsWith(path + says), qPrintable(report::describe(written)));
    QCOMPARE(TestFiles::readFile(path), QByteArray("last week's report"));
    QCOMPARE(QDir(m_root).entryList(QDir::Files), QStringList{"r.html"});
}

// The guiless main makes a QCoreApplication, so the tests need no display; Chromium runs headless
// as a process of its own.
QTEST_GUILESS_MAIN(TestReport)
#include "tst_report.moc"
