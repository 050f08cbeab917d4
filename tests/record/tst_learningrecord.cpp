// The learning record's write side: what a game's ANSWER command says, a record file that is the pupil's
// alone, records that must be set aside (corrupt, another program's, a newer Tamo's), a record that cannot be
// written, and a writer killed in mid-write.
#include "record/answercommand.h"
#include "record/learningrecord.h"
#include "record/recorder.h"
#include "record/recordschema.h"
#include "services/message.h"
#include "support/testfiles.h"

#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <csignal>
#include <sqlite3.h>
#include <sys/stat.h>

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
    void unwritableRecordWarnsOnceAndGamesGoOn();
    void killedWriterLosesAtMostTheAnswerInFlight();
};

void TestLearningRecord::answerCommandIsRead_data() {
    QTest::addColumn<QString>("args");
    QTest::addColumn<std::optional<ReportedAnswer>>("expected");
    QTest::newRow("a missed character, UTF-8 escapes")
        << "q=%E6%97%A5&ok=0&seconds=4.25&chars=1&wrong=ab&mode=cangjie&hints=1"
        << std::optional(ReportedAnswer{u"日"_qs, false, 4.25, 1, "ab", "cangjie", true});
    QTest::newRow("a sentence with spaces and markup, an unknown key")
        << "q=a+%26+b%3D%22c%22&ok=1&seconds=12&chars=3&wrong=&mode=&hints=0&later=1"
        << std::optional(ReportedAnswer{"a & b=\"c\"", true, 12, 3, "", "", false});
    QTest::newRow("an unknown mode is none")
        << "q=x&ok=1&seconds=1&chars=1&mode=wubi" << std::optional(ReportedAnswer{"x", true, 1, 1, "", "", false});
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
    QVERIFY2(opened.ok, qPrintable(opened.reason));
    QVERIFY(opened.setAside.isEmpty());
    QCOMPARE(mode(home.filePath("deep/data/tamo")), 0700);
    QCOMPARE(mode(path), 0600);
    QVERIFY(r.add(answer(u"日"_qs, false)));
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
        QVERIFY(r.open(path).ok);
        QVERIFY(r.add(answer(u"日"_qs, false)));
        QVERIFY(r.add(answer(u"月"_qs, true)));
    }
    QVERIFY(runSql(path, "CREATE INDEX schedule_due ON schedule(package, game, due); DROP TABLE refused; "
                         "PRAGMA user_version = 1;"));

    record::LearningRecord r;
    const auto opened = r.open(path);
    QVERIFY2(opened.ok, qPrintable(opened.reason));
    QVERIFY(opened.setAside.isEmpty());
    QCOMPARE(number(path, "PRAGMA user_version"), qint64(record::SchemaVersion));
    QCOMPARE(number(path, "SELECT count(*) FROM sqlite_schema WHERE name = 'schedule_due'"), 0);
    QCOMPARE(number(path, "SELECT count(*) FROM answer JOIN outbox ON outbox.answer = answer.id"), 2);
    const auto schedules = r.schedules("/usr/lib/tamo", 2);
    QCOMPARE(schedules.size(), 2);
    QCOMPARE(schedules.value(u"日"_qs).due, answer("", false).answeredAt.toMSecsSinceEpoch());
    QVERIFY(r.add(answer(u"日"_qs, true)));
    QCOMPARE(number(path, "SELECT count(*) FROM answer"), 3);
    QCOMPARE(QDir(home.filePath("tamo")).entryList({"record.sqlite.*"}, QDir::Files), QStringList());
}

void TestLearningRecord::unusableRecordIsSetAside_data() {
    QTest::addColumn<QString>("kind"); // how the file is spoilt
    QTest::addColumn<QString>("suffix");
    QTest::newRow("not a database") << "text"
                                    << ".broken-";
    QTest::newRow("another program's database") << "foreign"
                                                << ".broken-";
    QTest::newRow("a record of a newer Tamo") << "newer"
                                              << ".newer-";
    QTest::newRow("a record with damaged pages") << "damaged"
                                                 << ".broken-";
}

// The old file goes aside whole, with one message that names it and where it went; play goes on with a
// fresh record, and the next start says nothing more.
void TestLearningRecord::unusableRecordIsSetAside() {
    QFETCH(QString, kind);
    QFETCH(QString, suffix);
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
            QVERIFY(r.open(path).ok);
            for (int i = 0; i < 3000; ++i)
                QVERIFY(r.add(answer(QString::number(i), i % 2)));
        }
        if (kind == "newer") {
            QVERIFY(runSql(path, "PRAGMA user_version = 99"));
        } else {
            QByteArray bytes = TestFiles::readFile(path);
            QVERIFY(bytes.size() > 40000);
            for (qsizetype i = 8192; i < 8192 + 20000; ++i)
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
    QCOMPARE(number(path, "SELECT count(*) FROM answer"), 1);

    Msg::AnswerHook again;
    {
        record::Recorder recorder(path);
        recorder.record(answer("y", true));
    }
    QCOMPARE(number(path, "SELECT count(*) FROM answer"), 2);
    QCOMPARE(again.texts(), QStringList());
}

// A record that cannot be made (its folder's place is taken by a file, which stops root too) is said
// once; the answers of the games go nowhere, and the reads answer at once with nothing.
void TestLearningRecord::unwritableRecordWarnsOnceAndGamesGoOn() {
    QTemporaryDir home;
    QVERIFY(TestFiles::writeFile(home.filePath("tamo"), "a file where the folder should be"));
    Msg::AnswerHook messages;
    record::Recorder recorder(home.filePath("tamo/record.sqlite"));
    QSignalSpy written(&recorder, &record::Recorder::answerWritten);
    for (int i = 0; i < 3; ++i)
        recorder.record(answer("x", true));
    QTRY_COMPARE(written.size(), 3);
    for (const auto& call : written)
        QCOMPARE(call.at(0).toBool(), false);
    QVERIFY(recorder.schedules("/usr/lib/tamo", 2).isEmpty());
    QTRY_COMPARE(messages.texts().size(), 1);
    QTest::qWait(100);
    QCOMPARE(messages.texts().size(), 1);
    QVERIFY(messages.texts().first().contains(QDir::toNativeSeparators(home.filePath("tamo/record.sqlite"))));
    QCOMPARE(messages.messages.first().icon, MsgIcon::Exclamation);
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
            QVERIFY2(opened.ok && opened.setAside.isEmpty(), qPrintable(opened.reason));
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
