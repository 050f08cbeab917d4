// A record in a home folder on a network file system (NFS, SMB), where a pupil may be signed in at two
// computers at once: the record keeps SQLite's rollback journal there (the write-ahead log needs memory
// shared between the processes, which two computers do not share), and two launchers of one pupil writing
// into the one record at the same time lose no answer. The machine's own temporary folder stands for the
// server's export, with the journal chosen as for a network file system (TAMO_RECORD_JOURNAL=delete, the
// setting for a file system the check does not know); a real NFS mount is not available to the tests.
#include "record/learningrecord.h"
#include "record/recordstorage.h"

#include <QCoreApplication>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>

#include <sqlite3.h>

#include <cstdio>
#include <cstring>

namespace {
const char* const WriterSwitch = "--write-answers";

// Runs as a child: one computer's launcher writing count answers of seat into the record at path, each
// waiting its turn while the other computer holds the file.
int writeAnswers(const QString& path, const QString& seat, int count) {
    record::LearningRecord record;
    for (int tries = 0;; ++tries) {
        const record::LearningRecord::OpenResult opened = record.open(path);
        if (opened.status.isOk() && opened.setAside.isEmpty())
            break;
        if (!opened.setAside.isEmpty() || tries > 200) {
            std::fprintf(stderr, "%s: %s\n", qPrintable(seat), qPrintable(opened.status.toString()));
            return 1;
        }
        QThread::msleep(20);
    }
    for (int i = 0; i < count; ++i) {
        record::Answer a;
        a.uid = record::newAnswerUid();
        a.package = QStringLiteral("package");
        a.game = 2;
        a.entry = QStringLiteral("%1-%2").arg(seat).arg(i);
        a.answeredAt = QDateTime::currentDateTime();
        a.correct = true;
        a.seconds = 1;
        a.chars = 1;
        a.host = seat;
        Status added = record.add(a);
        for (int tries = 0; added.is(Status::Code::Busy) && tries < 500; ++tries) {
            QThread::msleep(5);
            added = record.add(a);
        }
        if (!added.isOk()) {
            std::fprintf(stderr, "%s: %s\n", qPrintable(seat), qPrintable(added.toString()));
            return 1;
        }
    }
    return record.close().isOk() ? 0 : 1;
}

QString firstValue(const QString& path, const char* sql) {
    sqlite3* db = nullptr;
    sqlite3_open_v2(QFile::encodeName(path).constData(), &db, SQLITE_OPEN_READONLY, nullptr);
    sqlite3_stmt* s = nullptr;
    QString value;
    if (sqlite3_prepare_v2(db, sql, -1, &s, nullptr) == SQLITE_OK && sqlite3_step(s) == SQLITE_ROW)
        value = QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(s, 0)));
    sqlite3_finalize(s);
    sqlite3_close(db);
    return value;
}
} // namespace

class TestNetworkRecord : public QObject {
    Q_OBJECT
private slots:
    void journalFollowsTheFileSystem_data();
    void journalFollowsTheFileSystem();
    void twoComputersLoseNothing();
};

void TestNetworkRecord::journalFollowsTheFileSystem_data() {
    QTest::addColumn<QByteArray>("setting");
    QTest::addColumn<QString>("mode");
    // The tests' temporary folder is a local disk (or tmpfs): the check finds no network there.
    QTest::newRow("local disk") << QByteArray() << "wal";
    QTest::newRow("network, by the setting") << QByteArray("delete") << "delete";
    QTest::newRow("local, by the setting") << QByteArray("WAL") << "wal";
}

void TestNetworkRecord::journalFollowsTheFileSystem() {
    QFETCH(QByteArray, setting);
    QFETCH(QString, mode);
    QTemporaryDir dir;
    QVERIFY(!record::onNetworkFileSystem(dir.path()));
    qputenv("TAMO_RECORD_JOURNAL", setting);
    const QString path = dir.filePath(QStringLiteral("record.sqlite"));
    {
        record::LearningRecord record;
        QVERIFY(record.open(path).status.isOk());
        QCOMPARE(firstValue(path, "PRAGMA journal_mode"), mode);
    }
    // A record kept with the log on a local disk, then opened on the network, changes its journal.
    qputenv("TAMO_RECORD_JOURNAL", "delete");
    record::LearningRecord again;
    QVERIFY(again.open(path).status.isOk());
    QCOMPARE(firstValue(path, "PRAGMA journal_mode"), QStringLiteral("delete"));
    QVERIFY(again.close().isOk());
    QVERIFY(!QFile::exists(path + QStringLiteral("-wal")));
    qunsetenv("TAMO_RECORD_JOURNAL");
}

void TestNetworkRecord::twoComputersLoseNothing() {
    QTemporaryDir home;
    const QString path = home.filePath(QStringLiteral("record.sqlite"));
    constexpr int PerSeat = 150;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("TAMO_RECORD_JOURNAL"), QStringLiteral("delete"));
    // The pupil has played before: the record is there when both computers start.
    qputenv("TAMO_RECORD_JOURNAL", "delete");
    {
        record::LearningRecord first;
        QVERIFY(first.open(path).status.isOk());
        QVERIFY(first.close().isOk());
    }
    qunsetenv("TAMO_RECORD_JOURNAL");
    QProcess seat5, seat12;
    for (QProcess* seat : {&seat5, &seat12}) {
        seat->setProcessEnvironment(env);
        seat->setProcessChannelMode(QProcess::ForwardedChannels);
        seat->start(QCoreApplication::applicationFilePath(),
                    {QLatin1String(WriterSwitch), path,
                     seat == &seat5 ? QStringLiteral("seat5") : QStringLiteral("seat12"), QString::number(PerSeat)});
    }
    for (QProcess* seat : {&seat5, &seat12}) {
        QVERIFY(seat->waitForFinished(120000));
        QCOMPARE(seat->exitCode(), 0);
    }
    QCOMPARE(firstValue(path, "SELECT count(*) FROM answer"), QString::number(2 * PerSeat));
    QCOMPARE(firstValue(path, "SELECT count(DISTINCT entry) FROM answer"), QString::number(2 * PerSeat));
    QCOMPARE(firstValue(path, "SELECT count(*) FROM schedule"), QString::number(2 * PerSeat));
    QCOMPARE(firstValue(path, "PRAGMA integrity_check"), QStringLiteral("ok"));
}

int main(int argc, char* argv[]) {
    if (argc == 5 && std::strcmp(argv[1], WriterSwitch) == 0) {
        QCoreApplication app(argc, argv);
        return writeAnswers(QString::fromLocal8Bit(argv[2]), QString::fromLocal8Bit(argv[3]), std::atoi(argv[4]));
    }
    QCoreApplication app(argc, argv);
    TestNetworkRecord test;
    return QTest::qExec(&test, argc, argv);
}
#include "tst_networkrecord.moc"
