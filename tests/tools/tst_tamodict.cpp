// The dictionary tool: a build read back by dump and by the launcher's lookup, and its refusals.
#include "export/launchercontext.h"
#include "services/appcontext.h"
#include "services/message.h"
#include "support/testfiles.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

namespace {
struct Run {
    int exitCode = -1;
    QByteArray out, err;
};

// outputFile: where standard output goes instead of the test ("" keeps it).
Run tamoDict(const QStringList& arguments, const QString& outputFile = QString()) {
    QProcess process;
    if (!outputFile.isEmpty())
        process.setStandardOutputFile(outputFile);
    process.start(QStringLiteral(TAMO_DICT_PATH), arguments);
    Run run;
    if (!process.waitForFinished(60000))
        return run;
    run.exitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    run.out = process.readAllStandardOutput();
    run.err = process.readAllStandardError();
    return run;
}
} // namespace

class TestTamoDict : public QObject {
    Q_OBJECT
private slots:
    void init();
    void buildThenDumpAndLookUp();
    void badInputExitsWithMessage_data();
    void badInputExitsWithMessage();
    void failedBuildLeavesNothingBehind();
    void outputOverAnInputRefused_data();
    void outputOverAnInputRefused();
    void unusableFilesFailInOneLine_data();
    void unusableFilesFailInOneLine();

private:
    std::unique_ptr<QTemporaryDir> m_dir;
    QString m_root;
};

void TestTamoDict::init() {
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
    m_root = m_dir->path() + "/";
    QVERIFY(TestFiles::writeFile(m_root + "tamo.ini", "[Dictionary]\nKey=\"a key, with a comma\"\n"));
    QVERIFY(TestFiles::writeFile(m_root + "other.ini", "[Dictionary]\nKey=another key\n"));
    // A byte-order mark, CR LF and LF line ends, an empty line, a text with two codes, a quote.
    QVERIFY(TestFiles::writeFile(
        m_root + "input.txt", "\xEF\xBB\xBF\xE6\x88\x91\tHI\r\n\xE4\xBD\xA0\tONF\r\n\r\n\xE6\x88\x91\tHQI\nit's\tQ\n"));
}

void TestTamoDict::buildThenDumpAndLookUp() {
    const Run build =
        tamoDict({"build", m_root + "tamo.ini", "Phrase", m_root + "input.txt", m_root + "data/jex_phrase.db"});
    QCOMPARE(build.exitCode, 1); // the output folder does not exist yet
    QVERIFY(build.err.contains("does not exist"));
    QVERIFY(QDir().mkpath(m_root + "data"));
    const Run retry =
        tamoDict({"build", m_root + "tamo.ini", "Phrase", m_root + "input.txt", m_root + "data/jex_phrase.db"});
    QCOMPARE(retry.exitCode, 0);
    QCOMPARE(QDir(m_root + "data").entryList(QDir::Files), QStringList{"jex_phrase.db"});
    QVERIFY(QFileInfo(m_root + "data/jex_phrase.db").permissions().testFlag(QFile::ReadOther));

    const Run dump = tamoDict({"dump", m_root + "tamo.ini", "Phrase", m_root + "data/jex_phrase.db"});
    QCOMPARE(dump.exitCode, 0);
    QCOMPARE(QString::fromUtf8(dump.out), u"我\tHI\n你\tONF\n我\tHQI\nit's\tQ\n"_qs);

    // The launcher reads what the tool wrote, with the key of the package's settings file.
    {
        Msg::AnswerHook recorder;
        LauncherContext context;
        context.AppPath = m_root;
        const auto phrases = LauncherContext::PhraseDictionary;
        QVERIFY(context.OpenDictionary(phrases));
        QCOMPARE(context.LookupCode(phrases, u"我"_qs), "HI|HQI");
        QCOMPARE(context.LookupCode(phrases, "it's"), "Q");
        QVERIFY(recorder.messages.isEmpty());
    }
}

void TestTamoDict::badInputExitsWithMessage_data() {
    QTest::addColumn<QStringList>("arguments"); // "@" stands for the test folder
    QTest::addColumn<QByteArray>("input");      // written to bad.txt when not empty
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QString>("message");
    QTest::newRow("no arguments") << QStringList{} << QByteArray() << 2 << "usage:";
    QTest::newRow("unknown command") << QStringList{"list", "@tamo.ini", "Char", "@x.db"} << QByteArray() << 2
                                     << "usage:";
    QTest::newRow("unknown table") << QStringList{"build", "@tamo.ini", "Word", "@input.txt", "@out.db"} << QByteArray()
                                   << 1 << "unknown table \"Word\"";
    QTest::newRow("missing input") << QStringList{"build", "@tamo.ini", "Char", "@none.txt", "@out.db"} << QByteArray()
                                   << 1 << "Cannot read";
    QTest::newRow("line without TAB names its number")
        << QStringList{"build", "@tamo.ini", "Char", "@bad.txt", "@out.db"} << QByteArray("a\tb\r\n\r\nno tab\r\n") << 1
        << "line 3 has no TAB";
    QTest::newRow("two TABs on a line") << QStringList{"build", "@tamo.ini", "Char", "@bad.txt", "@out.db"}
                                        << QByteArray("a\tb\tc\n") << 1 << "line 1 has more than one TAB";
    QTest::newRow("no entry at all") << QStringList{"build", "@tamo.ini", "Char", "@bad.txt", "@out.db"}
                                     << QByteArray("\xEF\xBB\xBF\r\n\r\n") << 1 << "no \"text<TAB>code\" line";
    QTest::newRow("invalid UTF-8") << QStringList{"build", "@tamo.ini", "Char", "@bad.txt", "@out.db"}
                                   << QByteArray("a\tb\n\xff\tc\n") << 1 << "line 2 is not valid UTF-8";
    QTest::newRow("missing settings file")
        << QStringList{"build", "@none.ini", "Char", "@input.txt", "@out.db"} << QByteArray() << 1 << "does not exist";
    QTest::newRow("settings without key") << QStringList{"build", "@input.txt", "Char", "@input.txt", "@out.db"}
                                          << QByteArray() << 1 << "No dictionary key";
    QTest::newRow("wrong key") << QStringList{"dump", "@other.ini", "Char", "@good.db"} << QByteArray() << 1
                               << "does not open";
    QTest::newRow("table not in the dictionary")
        << QStringList{"dump", "@tamo.ini", "Phrase", "@good.db"} << QByteArray() << 1 << "no such table: Phrase";
    QTest::newRow("missing dictionary") << QStringList{"dump", "@tamo.ini", "Char", "@none.db"} << QByteArray() << 1
                                        << "does not exist";
    QTest::newRow("not a database") << QStringList{"dump", "@tamo.ini", "Char", "@input.txt"} << QByteArray() << 1
                                    << "file is not a database";
}

void TestTamoDict::badInputExitsWithMessage() {
    QFETCH(QStringList, arguments);
    QFETCH(QByteArray, input);
    QFETCH(int, exitCode);
    QFETCH(QString, message);
    if (!input.isEmpty())
        QVERIFY(TestFiles::writeFile(m_root + "bad.txt", input));
    QCOMPARE(tamoDict({"build", m_root + "tamo.ini", "Char", m_root + "input.txt", m_root + "good.db"}).exitCode, 0);
    for (QString& argument : arguments)
        argument.replace("@", m_root);

    const Run run = tamoDict(arguments);
    QCOMPARE(run.exitCode, exitCode);
    QVERIFY2(QString::fromUtf8(run.err).contains(message), run.err.constData());
    QVERIFY(run.out.isEmpty());
    QVERIFY(!QFile::exists(m_root + "out.db"));
}

void TestTamoDict::failedBuildLeavesNothingBehind() {
    QCOMPARE(tamoDict({"build", m_root + "tamo.ini", "Char", m_root + "input.txt", m_root + "out.db"}).exitCode, 0);
    const QByteArray before = [&] {
        QFile file(m_root + "out.db");
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }();
    QVERIFY(TestFiles::writeFile(m_root + "bad.txt", "a\tb\nbroken\n"));
    const QStringList filesBefore = QDir(m_root).entryList(QDir::Files);
    const Run run = tamoDict({"build", m_root + "tamo.ini", "Char", m_root + "bad.txt", m_root + "out.db"});
    QCOMPARE(run.exitCode, 1);
    QFile file(m_root + "out.db");
    QVERIFY(file.open(QIODevice::ReadOnly));
    QCOMPARE(file.readAll(), before);
    QCOMPARE(QDir(m_root).entryList(QDir::Files), filesBefore); // no temporary file left
}

void TestTamoDict::outputOverAnInputRefused_data() {
    QTest::addColumn<QString>("output"); // in the test folder
    QTest::addColumn<QString>("link");   // "" or the input the output is made a link to first
    QTest::newRow("the key file itself") << "tamo.ini"
                                         << "";
    QTest::newRow("the word list itself") << "input.txt"
                                          << "";
    QTest::newRow("another spelling of the key file") << "data/../tamo.ini"
                                                      << "";
    QTest::newRow("a link to the key file") << "key-link.ini"
                                            << "tamo.ini";
    QTest::newRow("a link to the word list") << "words.db"
                                             << "input.txt";
}

void TestTamoDict::outputOverAnInputRefused() {
    QFETCH(QString, output);
    QFETCH(QString, link);
    QVERIFY(QDir().mkpath(m_root + "data"));
    if (!link.isEmpty())
        QVERIFY(QFile::link(m_root + link, m_root + output));
    const QByteArray keyBefore = [&] {
        QFile file(m_root + "tamo.ini");
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }();
    QFile words(m_root + "input.txt");
    QVERIFY(words.open(QIODevice::ReadOnly));
    const QByteArray wordsBefore = words.readAll();
    words.close();

    const Run run = tamoDict({"build", m_root + "tamo.ini", "Char", m_root + "input.txt", m_root + output});
    QCOMPARE(run.exitCode, 1);
    QVERIFY2(run.err.contains("is the same file as the input"), run.err.constData());
    QFile key(m_root + "tamo.ini");
    QVERIFY(key.open(QIODevice::ReadOnly));
    QCOMPARE(key.readAll(), keyBefore);
    QVERIFY(words.open(QIODevice::ReadOnly));
    QCOMPARE(words.readAll(), wordsBefore);
}

// Files the tool cannot use end it at once with one line and exit 1: a read-only output stays as it was
// (bytes and mode), a FIFO given as input is not waited on, and output to a full device is no success.
void TestTamoDict::unusableFilesFailInOneLine_data() {
    QTest::addColumn<QStringList>("arguments"); // "@" stands for the test folder
    QTest::addColumn<QString>("outputFile");
    QTest::addColumn<QString>("message");
    QTest::newRow("read-only output") << QStringList{"build", "@tamo.ini", "Char", "@input.txt", "@ro.db"} << ""
                                      << "read-only";
    QTest::newRow("FIFO word list") << QStringList{"build", "@tamo.ini", "Char", "@fifo", "@out.db"} << ""
                                    << "not a regular file";
    QTest::newRow("FIFO key file") << QStringList{"dump", "@fifo", "Char", "@ro.db"} << ""
                                   << "not a regular file";
    QTest::newRow("version to a full device") << QStringList{"--version"} << "/dev/full"
                                              << "cannot write";
}

void TestTamoDict::unusableFilesFailInOneLine() {
    QFETCH(QStringList, arguments);
    QFETCH(QString, outputFile);
    QFETCH(QString, message);
    QCOMPARE(tamoDict({"build", m_root + "tamo.ini", "Char", m_root + "input.txt", m_root + "ro.db"}).exitCode, 0);
    const QFile::Permissions readOnly = QFile::ReadOwner | QFile::ReadGroup | QFile::ReadOther;
    QVERIFY(QFile::setPermissions(m_root + "ro.db", readOnly));
    const QByteArray before = TestFiles::readFile(m_root + "ro.db");
    QCOMPARE(QProcess::execute("mkfifo", {m_root + "fifo"}), 0);
    for (QString& argument : arguments)
        argument.replace("@", m_root);

    const Run run = tamoDict(arguments, outputFile);
    QCOMPARE(run.exitCode, 1);
    QVERIFY2(run.err.startsWith("tamo-dict: ") && run.err.count('\n') == 1 && run.err.contains(message.toUtf8()),
             run.err.constData());
    QCOMPARE(TestFiles::readFile(m_root + "ro.db"), before);
    const QFile::Permissions user = QFile::ReadUser | QFile::WriteUser | QFile::ExeUser; // who runs the test
    QCOMPARE(QFileInfo(m_root + "ro.db").permissions() & ~user, readOnly);
    QVERIFY(!QFile::exists(m_root + "out.db"));
}

QTEST_GUILESS_MAIN(TestTamoDict)
#include "tst_tamodict.moc"
