// The learning record's write side: what a game's ANSWER command says, a record file that is the pupil's
// alone, records that must be set aside (corrupt, another program's, a newer Tamo's), a record that cannot be
// written, and a writer killed in mid-write.
#include "record/answercommand.h"
#include "record/learningrecord.h"
#include "record/practicechoice.h"
#include "record/recorder.h"
#include "record/recordschema.h"
#include "services/message.h"
#include "support/testfiles.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QProcess>
#include <QRandomGenerator>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <csignal>
#include <memory>
#include <sqlite3.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {
using record::ReportedAnswer;

record::Answer answer(const QString& entry, bool correct) {
    record::Answer a;
    a.uid = record::newAnswerUid();
    a.package = QStringLiteral("/usr/lib/tamo");
    a.game = 2;
    a.entry = entry;
    a.answeredAt = QDateTime(QDate(2026, 12, 15), QTime(9, 30));
    a.correct = correct;
    a.seconds = 2.5;
    a.chars = 1;
    return a;
}

int mode(const QString& path) {
    struct stat st {};
    return ::stat(QFile::encodeName(path).constData(), &st) == 0 ? int(st.st_mode & 07777) : -1;
}

// One number from the record at path, by SQL.
qint64 number(const QString& path, const char* sql) {
    sqlite3* db = nullptr;
    qint64 value = -1;
    if (sqlite3_open_v2(QFile::encodeName(path).constData(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
        sqlite3_stmt* s = nullptr;
        if (sqlite3_prepare_v2(db, sql, -1, &s, nullptr) == SQLITE_OK && sqlite3_step(s) == SQLITE_ROW)
            value = sqlite3_column_int64(s, 0);
        sqlite3_finalize(s);
    }
    sqlite3_close(db);
    return value;
}

// The rows of sql (one column) from the record at path.
QStringList recordRows(const QString& path, const char* sql) {
    QStringList out;
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(QFile::encodeName(path).constData(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
        sqlite3_stmt* s = nullptr;
        if (sqlite3_prepare_v2(db, sql, -1, &s, nullptr) == SQLITE_OK)
            while (sqlite3_step(s) == SQLITE_ROW)
                out << QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(s, 0)));
        sqlite3_finalize(s);
    }
    sqlite3_close(db);
    return out;
}

// A disk that refuses writes from start() to end(): a small tmpfs mounted on a folder and filled up
// (root only), or a limit on the size of any file this process writes (RLIMIT_FSIZE, as a quota or
// "ulimit -f" sets one; its signal ignored, so writes fail with EFBIG), which stops every file of the
// record from growing.
class DiskFault {
public:
    static std::unique_ptr<DiskFault> fullTmpfs(const QString& folder) {
        if (::geteuid() != 0 ||
            QProcess::execute("mount", {"-t", "tmpfs", "-o", "size=4m,mode=0700", "tmpfs", folder}) != 0)
            return nullptr;
        auto fault = std::unique_ptr<DiskFault>(new DiskFault);
        fault->m_mount = folder;
        return fault;
    }
    static std::unique_ptr<DiskFault> sizeLimit() { return std::unique_ptr<DiskFault>(new DiskFault); }
    ~DiskFault() {
        end();
        if (!m_mount.isEmpty())
            QProcess::execute("umount", {"-l", m_mount});
    }
    void start() {
        if (!m_mount.isEmpty()) {
            // Filled to the last byte: written until the disk says it is full.
            QFile filler(m_mount + "/filler");
            if (filler.open(QIODevice::WriteOnly)) {
                const QByteArray block(4096, 'x');
                while (filler.write(block) == block.size() && filler.flush()) {
                }
            }
            return;
        }
        ::signal(SIGXFSZ, SIG_IGN);
        ::getrlimit(RLIMIT_FSIZE, &m_saved);
        rlimit small = m_saved;
        small.rlim_cur = 1024;
        ::setrlimit(RLIMIT_FSIZE, &small);
        m_limited = true;
    }
    void end() {
        if (!m_mount.isEmpty())
            QFile::remove(m_mount + "/filler");
        if (m_limited)
            ::setrlimit(RLIMIT_FSIZE, &m_saved);
        m_limited = false;
    }

private:
    DiskFault() = default;
    QString m_mount;
    rlimit m_saved{};
    bool m_limited = false;
};

// Whether another connection holds the record's write lock.
bool heldByAnother(const QString& path) {
    sqlite3* db = nullptr;
    sqlite3_open(QFile::encodeName(path).constData(), &db);
    const int rc = sqlite3_exec(db, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr);
    sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr);
    sqlite3_close(db);
    return rc == SQLITE_BUSY;
}

bool runSql(const QString& path, const char* sql) {
    sqlite3* db = nullptr;
    bool ok = sqlite3_open(QFile::encodeName(path).constData(), &db) == SQLITE_OK &&
              sqlite3_exec(db, sql, nullptr, nullptr, nullptr) == SQLITE_OK;
    sqlite3_close(db);
    return ok;
}
} // namespace

Q_DECLARE_METATYPE(std::optional<ReportedAnswer>)

class TestLearningRecord : public QObject {
    Q_OBJECT
private slots:
    void answerCommandIsRead_data();
    void answerCommandIsRead();
    void newRecordIsThePupilsAlone();
    void olderRecordIsBroughtUpToDate();
    void unusableRecordIsSetAside_data();
    void unusableRecordIsSetAside();
    void unwritableRecordKeepsAnswersUntilItCanWrite();
    void diskFaultNeverSetsTheRecordAside_data();
    void diskFaultNeverSetsTheRecordAside();
    void lockedRecordLosesNoAnswer();
    void scheduleFromAClockAheadIsDue_data();
    void scheduleFromAClockAheadIsDue();
    void killedWriterLosesAtMostTheAnswerInFlight();
};

void TestLearningRecord::answerCommandIsRead_data() {
    QTest::addColumn<QString>("args");
    QTest::addColumn<std::optional<ReportedAnswer>>("expected");
    QTest::newRow("a missed character, UTF-8 escapes")
        << "q=%E6%97%A5&ok=0&seconds=4.25&chars=1&wrong=ab&mode=cangjie&hints=1"
        << std::optional(ReportedAnswer{u"日"_qs, false, 4.25, 1, "ab", "cangjie", true, "", false});
    QTest::newRow("a sentence with spaces and markup, an unknown key")
        << "q=a+%26+b%3D%22c%22&ok=1&seconds=12&chars=3&wrong=&mode=&hints=0&later=1"
        << std::optional(ReportedAnswer{"a & b=\"c\"", true, 12, 3, "", "", false, "", false});
    QTest::newRow("a code game's typed code, out of time")
        << "q=%E5%AD%B8%E6%A0%A1&ok=0&seconds=9&chars=2&wrong=k&mode=cangjie&hints=0&typed=hbnd+dyk&timeout=1"
        << std::optional(ReportedAnswer{u"學校"_qs, false, 9, 2, "k", "cangjie", false, "hbnd dyk", true});
    QTest::newRow("an unknown mode is none")
        << "q=x&ok=1&seconds=1&chars=1&mode=wubi"
        << std::optional(ReportedAnswer{"x", true, 1, 1, "", "", false, "", false});
    QTest::newRow("no question") << "ok=1&seconds=1&chars=1" << std::optional<ReportedAnswer>();
    QTest::newRow("ok neither 1 nor 0") << "q=x&ok=yes&seconds=1&chars=1" << std::optional<ReportedAnswer>();
    QTest::newRow("seconds not a number") << "q=x&ok=1&seconds=NaN&chars=1" << std::optional<ReportedAnswer>();
    QTest::newRow("negative seconds") << "q=x&ok=1&seconds=-2&chars=1" << std::optional<ReportedAnswer>();
    QTest::newRow("not a query at all") << "RESULT 3/4" << std::optional<ReportedAnswer>();
}

void TestLearningRecord::answerCommandIsRead() {
    QFETCH(QString, args);
    QFETCH(std::optional<ReportedAnswer>, expected);
    const std::optional<ReportedAnswer> got = record::parseAnswerCommand(args);
    QCOMPARE(got.has_value(), expected.has_value());
    if (expected)
        QCOMPARE(*got, *expected);
    // The code games' MODE beside it.
    QCOMPARE(record::parseModeCommand("quick,nohints"), std::optional(record::ModeChoice{"quick", false}));
    QCOMPARE(record::parseModeCommand("cangjie,hints"), std::optional(record::ModeChoice{"cangjie", true}));
    QVERIFY(!record::parseModeCommand("quick").has_value());
}

// A fresh record: its folder and files for the pupil alone, marked as a record of this version, with the
// pupil's account; an answer lands in the answer table, the outbox and the entry's schedule at once.
void TestLearningRecord::newRecordIsThePupilsAlone() {
    QTemporaryDir home;
    const QString path = home.filePath("deep/data/tamo/record.sqlite");
    record::LearningRecord r;
    const auto opened = r.open(path, QDateTime(QDate(2026, 12, 1), QTime(8, 0)));
    QVERIFY2(opened.status.isOk(), qPrintable(opened.status.toString()));
    QVERIFY(opened.setAside.isEmpty());
    QCOMPARE(mode(home.filePath("deep/data/tamo")), 0700);
    QCOMPARE(mode(path), 0600);
    QVERIFY(r.add(answer(u"日"_qs, false)).isOk());
    QCOMPARE(mode(path + "-wal"), 0600);
    QCOMPARE(r.meta("account"), record::LearningRecord::systemAccount());
    QVERIFY(!r.meta("account").isEmpty());
    QCOMPARE(r.meta("created"), QString("2026-12-01T08:00:00"));
    QCOMPARE(number(path, "PRAGMA application_id"), qint64(record::ApplicationId));
    QCOMPARE(number(path, "PRAGMA user_version"), qint64(record::SchemaVersion));
    QCOMPARE(number(path, "SELECT count(*) FROM answer JOIN outbox ON outbox.answer = answer.id "
                          "WHERE entry = '日' AND day = '2026-12-15' AND correct = 0"),
             1);
    const record::Schedule s = r.schedules("/usr/lib/tamo", 2).value(u"日"_qs);
    QCOMPARE(s.due, answer("", false).answeredAt.toMSecsSinceEpoch()); // missed: due at once
    QCOMPARE(s.reps, 0);
}

// A record of the first version (as the first Tamo with a record left it: a due-date index on the schedules)
// keeps its answers, its queue for the server and its schedules when a newer Tamo opens it, and is not set
// aside.
void TestLearningRecord::olderRecordIsBroughtUpToDate() {
    QTemporaryDir home;
    const QString path = home.filePath("tamo/record.sqlite");
    {
        record::LearningRecord r;
        QVERIFY(r.open(path).status.isOk());
        QVERIFY(r.add(answer(u"日"_qs, false)).isOk());
        QVERIFY(r.add(answer(u"月"_qs, true)).isOk());
    }
    QVERIFY(runSql(path, "CREATE INDEX schedule_due ON schedule(package, game, due); DROP TABLE refused; "
                         "ALTER TABLE answer DROP COLUMN typed; ALTER TABLE answer DROP COLUMN mistake; "
                         "PRAGMA user_version = 1;"));

    record::LearningRecord r;
    const auto opened = r.open(path);
    QVERIFY2(opened.status.isOk(), qPrintable(opened.status.toString()));
    QVERIFY(opened.setAside.isEmpty());
    QCOMPARE(number(path, "PRAGMA user_version"), qint64(record::SchemaVersion));
    QCOMPARE(number(path, "SELECT count(*) FROM sqlite_schema WHERE name = 'schedule_due'"), 0);
    QCOMPARE(number(path, "SELECT count(*) FROM answer JOIN outbox ON outbox.answer = answer.id"), 2);
    QCOMPARE(number(path, "SELECT count(*) FROM answer WHERE typed = '' AND mistake = ''"), 2);
    const auto schedules = r.schedules("/usr/lib/tamo", 2);
    QCOMPARE(schedules.size(), 2);
    QCOMPARE(schedules.value(u"日"_qs).due, answer("", false).answeredAt.toMSecsSinceEpoch());
    QVERIFY(r.add(answer(u"日"_qs, true)).isOk());
    QCOMPARE(number(path, "SELECT count(*) FROM answer"), 3);
    QCOMPARE(QDir(home.filePath("tamo")).entryList({"record.sqlite.*"}, QDir::Files), QStringList());
}

void TestLearningRecord::unusableRecordIsSetAside_data() {
    QTest::addColumn<QString>("kind"); // how the file is spoilt
    QTest::addColumn<QString>("suffix");
    QTest::addColumn<bool>("recovers"); // the readable answers of the file go into the new record
    QTest::newRow("not a database") << "text"
                                    << ".broken-" << false;
    QTest::newRow("another program's database") << "foreign"
                                                << ".broken-" << false;
    QTest::newRow("a record of a newer Tamo") << "newer"
                                              << ".newer-" << false;
    QTest::newRow("a record with damaged pages") << "damaged"
                                                 << ".broken-" << true;
    QTest::newRow("a record without its schedule table") << "schema"
                                                         << ".broken-" << true;
}

// The old file goes aside whole, with one message that names it and where it went; play goes on with a
// fresh record, and the next start says nothing more. From a damaged record, the answers SQLite can still
// read come over into the fresh one (most of them: the damage is a few pages), in the outbox as they were,
// with their schedules; the message says how many.
void TestLearningRecord::unusableRecordIsSetAside() {
    QFETCH(QString, kind);
    QFETCH(QString, suffix);
    QFETCH(bool, recovers);
    QTemporaryDir home;
    const QString path = home.filePath("tamo/record.sqlite");
    QDir().mkpath(home.filePath("tamo"));
    if (kind == "text") {
        QVERIFY(TestFiles::writeFile(path, QByteArray("my notes, not a record\n").repeated(300)));
    } else if (kind == "foreign") {
        QVERIFY(runSql(path, "CREATE TABLE notes(t TEXT); INSERT INTO notes VALUES('mine');"));
    } else {
        {
            record::LearningRecord r;
            QVERIFY(r.open(path).status.isOk());
            for (int i = 0; i < 3000; ++i)
                QVERIFY(r.add(answer(QString::number(i), i % 2)).isOk());
        }
        if (kind == "newer") {
            QVERIFY(runSql(path, "PRAGMA user_version = 99"));
        } else if (kind == "schema") {
            QVERIFY(runSql(path, "DROP TABLE schedule"));
        } else {
            QByteArray bytes = TestFiles::readFile(path);
            QVERIFY(bytes.size() > 40000);
            // Pages amid the answers, away from the tables' first pages.
            const qsizetype from = bytes.size() / 2;
            for (qsizetype i = from; i < from + 20000; ++i)
                bytes[i] = char(i * 7);
            QVERIFY(TestFiles::writeFile(path, bytes));
        }
    }
    const QByteArray before = TestFiles::readFile(path);

    Msg::AnswerHook messages;
    {
        record::Recorder recorder(path);
        QSignalSpy written(&recorder, &record::Recorder::answerWritten);
        recorder.record(answer("x", true));
        QTRY_COMPARE(written.size(), 1);
        QCOMPARE(written.at(0).at(0).toBool(), true);
        QTRY_COMPARE(messages.texts().size(), 1);
    }
    const QStringList aside = QDir(home.filePath("tamo")).entryList({"record.sqlite" + suffix + "*"}, QDir::Files);
    QCOMPARE(aside.size(), 1);
    QVERIFY(QRegularExpression("^record\\.sqlite" + QRegularExpression::escape(suffix) + "\\d{8}-\\d{6}$")
                .match(aside.first())
                .hasMatch());
    QCOMPARE(TestFiles::readFile(home.filePath("tamo/" + aside.first())), before);
    const QString text = messages.texts().first();
    QVERIFY2(text.contains(QDir::toNativeSeparators(path)) && text.contains(aside.first()), qPrintable(text));
    const qint64 recovered = number(path, "SELECT count(*) FROM answer") - 1;
    if (recovers) {
        QVERIFY2(recovered > 2000 && recovered <= 3000, qPrintable(QString::number(recovered)));
        QVERIFY2(text.contains(QString::number(recovered)), qPrintable(text));
        // The damaged file's outbox held every answer: so does the new one; a schedule for each entry met.
        QCOMPARE(number(path, "SELECT count(*) FROM outbox"), recovered + 1);
        QCOMPARE(number(path, "SELECT count(*) FROM schedule"),
                 number(path, "SELECT count(DISTINCT package || game || entry) FROM answer"));
    } else {
        QCOMPARE(recovered, 0);
    }

    Msg::AnswerHook again;
    {
        record::Recorder recorder(path);
        recorder.record(answer("y", true));
    }
    QCOMPARE(number(path, "SELECT count(*) FROM answer"), recovered + 2);
    QCOMPARE(again.texts(), QStringList());
}

// A record that cannot be made (its folder's place is taken by a file, which stops root too) is said
// once; the games go on, their answers wait, and once the place is free they all go into the record.
void TestLearningRecord::unwritableRecordKeepsAnswersUntilItCanWrite() {
    QTemporaryDir home;
    QVERIFY(TestFiles::writeFile(home.filePath("tamo"), "a file where the folder should be"));
    const QString path = home.filePath("tamo/record.sqlite");
    Msg::AnswerHook messages;
    record::Recorder recorder(path);
    recorder.setRetry(100, 100);
    QSignalSpy written(&recorder, &record::Recorder::answerWritten);
    for (int i = 0; i < 3; ++i)
        recorder.record(answer(QString::number(i), true));
    QTRY_COMPARE(recorder.waiting(), 3);
    QVERIFY(recorder.schedules("/usr/lib/tamo", 2).isEmpty());
    QTRY_COMPARE(messages.texts().size(), 1);
    QVERIFY(messages.texts().first().contains(QDir::toNativeSeparators(path)));
    QCOMPARE(messages.messages.first().icon, MsgIcon::Exclamation);
    QCOMPARE(written.size(), 0);

    QVERIFY(QFile::remove(home.filePath("tamo")));
    QTRY_COMPARE(written.size(), 3);
    for (const auto& call : written)
        QCOMPARE(call.at(0).toBool(), true);
    QCOMPARE(recorder.waiting(), 0);
    QCOMPARE(recorder.schedules("/usr/lib/tamo", 2).size(), 3);
    QCOMPARE(messages.texts().size(), 1);
}

void TestLearningRecord::diskFaultNeverSetsTheRecordAside_data() {
    QTest::addColumn<QString>("fault"); // "tmpfs": a full tmpfs (root only); "limit": a file-size limit
    QTest::addColumn<bool>("atStart");  // the fault is there when the record opens, else it comes in play
    QTest::newRow("a full disk at the start") << "tmpfs" << true;
    QTest::newRow("the disk fills during play") << "tmpfs" << false;
    QTest::newRow("a file-size limit at the start") << "limit" << true;
    QTest::newRow("a file-size limit reached during play") << "limit" << false;
}

// A disk that refuses to write (full, or a limit on file size as a quota sets one) leaves the pupil's
// record where it is: one warning naming the file and saying the answers wait, the games go on, and
// when the disk takes writes again every answer of the session goes in, the old ones kept; the next
// start says nothing.
void TestLearningRecord::diskFaultNeverSetsTheRecordAside() {
    QFETCH(QString, fault);
    QFETCH(bool, atStart);
    QTemporaryDir home;
    const QString folder = home.filePath("tamo");
    QVERIFY(QDir().mkpath(folder));
    std::unique_ptr<DiskFault> disk;
    if (fault == "tmpfs") {
        disk = DiskFault::fullTmpfs(folder);
        if (!disk)
            QSKIP("a tmpfs of the test's own needs root");
    } else {
        disk = DiskFault::sizeLimit();
    }
    const QString path = folder + "/record.sqlite";
    {
        record::LearningRecord r;
        QVERIFY(r.open(path).status.isOk());
        for (int i = 0; i < 40; ++i) {
            const Status added = r.add(answer(QString::number(i), i % 3));
            QVERIFY2(added.isOk(), qPrintable(added.toString()));
        }
        QVERIFY(r.close().isOk());
    }
    const QByteArray before = TestFiles::readFile(path);

    Msg::AnswerHook messages;
    {
        if (atStart)
            disk->start();
        record::Recorder recorder(path);
        recorder.setRetry(100, 100);
        QSignalSpy written(&recorder, &record::Recorder::answerWritten);
        if (!atStart) {
            recorder.record(answer("first", true));
            QTRY_COMPARE(written.size(), 1);
            disk->start();
        }
        for (int i = 0; i < 30; ++i) // enough to fill what the disk still had
            recorder.record(answer(QStringLiteral("w%1").arg(i), true));
        QTRY_COMPARE(messages.texts().size(), 1);
        const QString text = messages.texts().first();
        QVERIFY2(text.contains(QDir::toNativeSeparators(path)) && text.contains(u"保留"_qs) &&
                     !text.contains(u"損壞"_qs),
                 qPrintable(text));
        QVERIFY(recorder.waiting() > 0);
        QCOMPARE(QDir(folder).entryList({"record.sqlite.*"}, QDir::Files), QStringList());

        disk->end();
        QTRY_COMPARE(written.size(), atStart ? 30 : 31);
        QCOMPARE(recorder.waiting(), 0);
    }
    QCOMPARE(messages.texts().size(), 1);
    QCOMPARE(number(path, "SELECT count(*) FROM answer"), atStart ? 70 : 71);
    QCOMPARE(number(path, "SELECT count(*) FROM outbox"), atStart ? 70 : 71);
    QCOMPARE(QDir(folder).entryList({"record.sqlite.*"}, QDir::Files), QStringList());
    if (atStart)
        QVERIFY(before.size() > 0);

    Msg::AnswerHook again;
    {
        record::Recorder recorder(path);
        recorder.record(answer("next", true));
    }
    QCOMPARE(again.texts(), QStringList());
    QCOMPARE(number(path, "SELECT count(*) FROM answer"), atStart ? 71 : 72);
}

// Another program holds the record (the sqlite3 shell in BEGIN EXCLUSIVE): the warning comes at once and
// says the answers wait, none is lost while the lock is held, and they go in, in order, once it is let go.
// When the launcher closes before that, they wait beside the record and go in at the next start.
void TestLearningRecord::lockedRecordLosesNoAnswer() {
    QTemporaryDir home;
    const QString path = home.filePath("tamo/record.sqlite");
    {
        record::LearningRecord r;
        QVERIFY(r.open(path).status.isOk());
        QVERIFY(r.add(answer("before", true)).isOk());
    }
    QProcess shell;
    shell.start("sqlite3", {path});
    QVERIFY2(shell.waitForStarted(), "the sqlite3 shell (Debian package sqlite3) is needed");
    shell.write("BEGIN EXCLUSIVE;\n");
    QTRY_VERIFY(heldByAnother(path));

    Msg::AnswerHook messages;
    {
        record::Recorder recorder(path);
        recorder.setRetry(100, 100);
        QSignalSpy written(&recorder, &record::Recorder::answerWritten);
        QElapsedTimer clock;
        clock.start();
        for (int i = 0; i < 4; ++i)
            recorder.record(answer(QStringLiteral("a%1").arg(i), true));
        QTRY_COMPARE(messages.texts().size(), 1);
        QVERIFY2(clock.elapsed() < 3000, qPrintable(QString::number(clock.elapsed())));
        QVERIFY2(messages.texts().first().contains(QDir::toNativeSeparators(path)) &&
                     messages.texts().first().contains(u"不會遺失"_qs),
                 qPrintable(messages.texts().first()));
        QTest::qWait(500); // the lock is held on: nothing can go in meanwhile
        QCOMPARE(recorder.waiting(), 4);
        QCOMPARE(written.size(), 0);

        shell.write("COMMIT;\n");
        QTRY_COMPARE(written.size(), 4);
        QCOMPARE(recorder.waiting(), 0);

        // Held again, and the launcher ends meanwhile.
        shell.write("BEGIN EXCLUSIVE;\n");
        QTRY_VERIFY(heldByAnother(path));
        recorder.record(answer("a4", true));
        recorder.record(answer("a5", true));
        QTRY_COMPARE(recorder.waiting(), 2);
        recorder.close();
    }
    QCOMPARE(messages.texts().size(), 1);
    QVERIFY(QFileInfo::exists(path + "-waiting"));
    shell.write("COMMIT;\n.quit\n");
    QVERIFY(shell.waitForFinished());
    {
        record::Recorder recorder(path);
        recorder.flush();
        QCOMPARE(recorder.waiting(), 0);
    }
    QVERIFY(!QFileInfo::exists(path + "-waiting"));
    QCOMPARE(number(path, "SELECT count(*) FROM answer"), 7);
    QCOMPARE(recordRows(path, "SELECT entry FROM answer ORDER BY id"),
             QStringList({"before", "a0", "a1", "a2", "a3", "a4", "a5"}));
}

void TestLearningRecord::scheduleFromAClockAheadIsDue_data() {
    QTest::addColumn<double>("intervalDays");
    QTest::addColumn<qint64>("dueInMs"); // the schedule's due time less now
    QTest::addColumn<bool>("due");
    constexpr qint64 Day = record::MsPerDay;
    QTest::newRow("due a while ago") << 6.0 << -3 * Day << true;
    QTest::newRow("due right now") << 6.0 << qint64(0) << true;
    QTest::newRow("within its interval") << 6.0 << 5 * Day << false;
    QTest::newRow("exactly its interval ahead") << 6.0 << 6 * Day << false;
    QTest::newRow("a minute more than its interval") << 6.0 << 6 * Day + 60000 << true;
    QTest::newRow("ten years ahead") << 15.0 << 3652 * Day << true;
    QTest::newRow("a miss dated an hour ahead") << 0.0 << 3600 * qint64(1000) << true;
}

// A schedule further ahead than its own interval was written by a clock that ran ahead: the entry is due
// now (and the practice choice asks it among the due ones) instead of years later.
void TestLearningRecord::scheduleFromAClockAheadIsDue() {
    QFETCH(double, intervalDays);
    QFETCH(qint64, dueInMs);
    QFETCH(bool, due);
    const qint64 now = QDateTime(QDate(2027, 1, 3), QTime(9, 0)).toMSecsSinceEpoch();
    record::Schedule s;
    s.reps = 3;
    s.intervalDays = intervalDays;
    s.due = now + dueInMs;
    s.seen = s.due - qint64(intervalDays * record::MsPerDay);
    QCOMPARE(record::isDue(s, now), due);

    // Among 40 entries known well and due within the hour, the one in question is asked in a round of 20
    // when it is due, and not when it is not.
    QStringList entries;
    QHash<QString, record::Schedule> schedules;
    for (int i = 0; i < 40; ++i) {
        entries << QString::number(i);
        record::Schedule later = s;
        later.intervalDays = 60;
        later.due = now + 3600 * 1000;
        schedules.insert(entries.last(), later);
    }
    entries << "it";
    schedules.insert("it", s);
    QRandomGenerator random(7);
    const QList<qsizetype> chosen = record::choosePractice(entries, schedules, 20, now, random);
    QCOMPARE(chosen.contains(entries.size() - 1), due);
}

// kill -9 of a process writing answers: every answer it reported written is there, at most the one in
// flight besides, each with its outbox row, and the file opens as a sound record.
void TestLearningRecord::killedWriterLosesAtMostTheAnswerInFlight() {
    QTemporaryDir home;
    const QString path = home.filePath("tamo/record.sqlite");
    qint64 total = 0; // answers in the record before this round's writer
    for (int round = 0; round < 3; ++round) {
        QProcess writer;
        writer.start(RECORD_WRITER, {path});
        QVERIFY(writer.waitForStarted());
        QByteArray out;
        QTRY_VERIFY_WITH_TIMEOUT((out += writer.readAllStandardOutput(), out.count('\n') >= 200), 20000);
        ::kill(pid_t(writer.processId()), SIGKILL);
        QVERIFY(writer.waitForFinished());
        QCOMPARE(writer.exitStatus(), QProcess::CrashExit);
        out += writer.readAllStandardOutput();
        // The last whole line: a number cut off by the kill was not yet said.
        out.truncate(out.lastIndexOf('\n'));
        const qint64 reported = out.mid(out.lastIndexOf('\n') + 1).toLongLong();
        QVERIFY(reported >= 200);

        {
            record::LearningRecord r;
            const auto opened = r.open(path);
            QVERIFY2(opened.status.isOk() && opened.setAside.isEmpty(), qPrintable(opened.status.toString()));
        }
        const qint64 count = number(path, "SELECT count(*) FROM answer");
        QVERIFY2(count >= total + reported && count <= total + reported + 1,
                 qPrintable(QString("%1 answers after %2 + %3 written").arg(count).arg(total).arg(reported)));
        QCOMPARE(number(path, "SELECT count(*) FROM outbox"), count);
        QCOMPARE(number(path, "SELECT count(*) FROM schedule"), qMin<qint64>(50, count));
        total = count;
    }
}

QTEST_GUILESS_MAIN(TestLearningRecord)
#include "tst_learningrecord.moc"
