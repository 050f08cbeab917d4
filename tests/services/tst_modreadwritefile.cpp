#include "services/modreadwritefile_ado.h"
#include "support/testfiles.h"

#include <QCoreApplication>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <cstring>

using namespace modReadWriteFile_ADO;

namespace {
const QByteArray Bom("\xEF\xBB\xBF");
const QString Chinese = QString::fromUtf8("中文");
const char* const ChildSwitch = "--write-text-file";
} // namespace

class TestReadWriteFile : public QObject {
    Q_OBJECT

private slots:
    void init() {
        m_dir = std::make_unique<QTemporaryDir>();
        QVERIFY(m_dir->isValid());
        m_root = m_dir->path() + QLatin1Char('/');
    }

    void read_data();
    void read();
    void readFailure_data();
    void readFailure();
    void write_data();
    void write();
    void writeFailure_data();
    void writeFailure();
    void invalidModeEndsProgram_data();
    void invalidModeEndsProgram();

private:
    std::unique_ptr<QTemporaryDir> m_dir;
    QString m_root;
};

void TestReadWriteFile::read_data() {
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("charset");
    QTest::addColumn<QString>("text");
    QTest::newRow("mark and CR LF skipped") << Bom + "\r\nline1\r\nline2"
                                            << "UTF-8"
                                            << "line1\r\nline2";
    QTest::newRow("mark alone skipped") << Bom + "line1\r\n"
                                        << "UTF-8"
                                        << "line1\r\n";
    QTest::newRow("mark and a lone LF: only the mark goes") << Bom + "\nx"
                                                            << "UTF-8"
                                                            << "\nx";
    QTest::newRow("no mark: nothing lost") << QByteArray("line1\r\nline2") << "UTF-8"
                                           << "line1\r\nline2";
    QTest::newRow("Chinese without mark") << Chinese.toUtf8() << "UTF-8" << Chinese;
    QTest::newRow("second mark is text") << Bom + Bom + "x"
                                         << "UTF-8" << QString(QChar(0xFEFF)) + "x";
    QTest::newRow("lower-case charset name") << Bom + "\r\nabc"
                                             << "utf-8"
                                             << "abc";
    QTest::newRow("empty file") << QByteArray() << "UTF-8"
                                << "";
    QTest::newRow("other charset starts at byte 0") << Bom + "\r\nA"
                                                    << "ISO-8859-1" << QString::fromLatin1("\xEF\xBB\xBF\r\nA");
    QTest::newRow("Big5") << QByteArray("\xA4\xA4\xA4\xE5") << "Big5" << Chinese;
}

void TestReadWriteFile::read() {
    QFETCH(QByteArray, bytes);
    QFETCH(QString, charset);
    QFETCH(QString, text);
    const QString path = m_root + "in.txt";
    QVERIFY(TestFiles::writeFile(path, bytes));
    QString got = "before";
    QString error = "untouched";
    QVERIFY(ReadTextFile(got, path, charset, error));
    QCOMPARE(got, text);
    QCOMPARE(error, QStringLiteral("untouched"));
}

void TestReadWriteFile::readFailure_data() {
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("charset");
    QTest::addColumn<QString>("error");
    QTest::newRow("missing file") << "missing.txt"
                                  << "UTF-8"
                                  << "Failed to open \"%1\"";
    QTest::newRow("a folder") << "folder"
                              << "UTF-8"
                              << "Failed to open \"%1\"";
    QTest::newRow("unknown charset") << "present.txt"
                                     << "no-such-charset"
                                     << "Unknown character set \"no-such-charset\"";
}

void TestReadWriteFile::readFailure() {
    QFETCH(QString, path);
    QFETCH(QString, charset);
    QFETCH(QString, error);
    QVERIFY(TestFiles::makeTree(m_root, {"folder/", "present.txt"}));
    QString text = "before";
    QString errorText;
    QVERIFY(!ReadTextFile(text, m_root + path, charset, errorText));
    QCOMPARE(text, QStringLiteral("before"));
    QCOMPARE(errorText, error.contains("%1") ? error.arg(m_root + path) : error);
}

void TestReadWriteFile::write_data() {
    QTest::addColumn<QByteArray>("old"); // "<none>": no file there before
    QTest::addColumn<QString>("mode");
    QTest::addColumn<QString>("charset");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QByteArray>("expected");
    const QString lines = "line1\r\n" + Chinese + "\r\nlast";
    QTest::newRow("W new file: mark, text as given, no line end added") << QByteArray("<none>") << "W"
                                                                        << "UTF-8" << lines << Bom + lines.toUtf8();
    QTest::newRow("W replaces a longer file whole") << QByteArray(1000, 'x') << "W"
                                                    << "UTF-8"
                                                    << "short" << Bom + "short";
    QTest::newRow("W empty text: a file holding no text") << QByteArray("old") << "W"
                                                          << "UTF-8"
                                                          << "" << Bom;
    QTest::newRow("A onto no file") << QByteArray("<none>") << "A"
                                    << "UTF-8"
                                    << "new" << Bom + "new";
    QTest::newRow("A keeps the old text after its mark") << Bom + "old\r\n"
                                                         << "A"
                                                         << "UTF-8"
                                                         << "new" << Bom + "old\r\nnew";
    QTest::newRow("A: old mark and CR LF are dropped on re-reading") << Bom + "\r\nold"
                                                                     << "A"
                                                                     << "UTF-8"
                                                                     << "new" << Bom + "oldnew";
    QTest::newRow("other charset: no mark") << QByteArray("<none>") << "W"
                                            << "Big5" << Chinese << QByteArray("\xA4\xA4\xA4\xE5");
}

void TestReadWriteFile::write() {
    QFETCH(QByteArray, old);
    QFETCH(QString, mode);
    QFETCH(QString, charset);
    QFETCH(QString, text);
    QFETCH(QByteArray, expected);
    const QString path = m_root + "out.txt";
    if (old != "<none>")
        QVERIFY(TestFiles::writeFile(path, old));
    QString error = "untouched";
    QVERIFY(WriteTextFile(text, path, mode, charset, error));
    QCOMPARE(TestFiles::readFile(path), expected);
    QCOMPARE(error, QStringLiteral("untouched"));
    QCOMPARE(QDir(m_root).entryList(QDir::Files | QDir::Hidden), QStringList{"out.txt"});
}

void TestReadWriteFile::writeFailure_data() {
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("charset");
    QTest::addColumn<QString>("error");
    QTest::newRow("folder missing") << "missing/out.txt"
                                    << "UTF-8"
                                    << "Failed to save \"%1\"";
    QTest::newRow("read-only file") << "ro.txt"
                                    << "UTF-8"
                                    << "Failed to save \"%1\"";
    QTest::newRow("a folder is there") << "folder"
                                       << "UTF-8"
                                       << "Failed to save \"%1\"";
    QTest::newRow("unknown charset") << "rw.txt"
                                     << "no-such-charset"
                                     << "Unknown character set \"no-such-charset\"";
}

void TestReadWriteFile::writeFailure() {
    QFETCH(QString, path);
    QFETCH(QString, charset);
    QFETCH(QString, error);
    QVERIFY(TestFiles::makeTree(m_root, {"ro.txt", "rw.txt", "folder/"}));
    QVERIFY(TestFiles::makeReadOnly(m_root + "ro.txt"));
    QString errorText;
    for (const QString& mode : {QStringLiteral("W"), QStringLiteral("A")}) {
        QVERIFY(!WriteTextFile("new", m_root + path, mode, charset, errorText));
        QCOMPARE(errorText, error.contains("%1") ? error.arg(m_root + path) : error);
    }
    QVERIFY(!QFileInfo::exists(m_root + "missing"));
    QCOMPARE(TestFiles::readFile(m_root + "ro.txt"), QByteArray("ro.txt"));
    QCOMPARE(TestFiles::readFile(m_root + "rw.txt"), QByteArray("rw.txt"));
    QCOMPARE(QDir(m_root).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
             (QStringList{"folder", "ro.txt", "rw.txt"}));
}

void TestReadWriteFile::invalidModeEndsProgram_data() {
    QTest::addColumn<QString>("mode");
    QTest::addColumn<int>("exitCode");
    QTest::newRow("W writes and returns (control)") << "W" << 0;
    QTest::newRow("lower-case w") << "w" << 1;
    QTest::newRow("lower-case a") << "a" << 1;
    QTest::newRow("empty") << "" << 1;
    QTest::newRow("WA") << "WA" << 1;
}

void TestReadWriteFile::invalidModeEndsProgram() {
    QFETCH(QString, mode);
    QFETCH(int, exitCode);
    const QString path = m_root + "out.txt";
    QProcess child;
    child.start(QCoreApplication::applicationFilePath(), {QLatin1String(ChildSwitch), mode, path});
    QVERIFY(child.waitForFinished(10000));
    QCOMPARE(child.exitStatus(), QProcess::NormalExit);
    QCOMPARE(child.exitCode(), exitCode);
    QCOMPARE(QFileInfo::exists(path), exitCode == 0);
    if (exitCode != 0)
        QVERIFY(child.readAllStandardError().contains("Write File: Invalid Mode."));
}

// Run as a child with ChildSwitch, the test writes one file in the given mode; 0 means the call
// returned, so an invalid mode must end the process before that.
int main(int argc, char** argv) {
    if (argc == 4 && std::strcmp(argv[1], ChildSwitch) == 0) {
        QString error;
        WriteTextFile("text", QString::fromLocal8Bit(argv[3]), QString::fromLocal8Bit(argv[2]), "UTF-8", error);
        return 0;
    }
    QCoreApplication app(argc, argv);
    TestReadWriteFile test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}

#include "tst_modreadwritefile.moc"
