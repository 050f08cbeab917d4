#include "services/appcontext.h"
#include "services/message.h"
#include "services/modfso.h"
#include "support/testfiles.h"

#include <QTemporaryDir>
#include <QTest>

#include <sys/stat.h>
#include <unistd.h>

#include <utility>

using namespace modFSO;

class TestModFso : public QObject {
    Q_OBJECT

private slots:
    void existence_data();
    void existence();
    void countFiles_data();
    void countFiles();
    void fileByIndex_data();
    void fileByIndex();
    void deleteFile_data();
    void deleteFile();
    void deleteFileInUse();
    void deleteFolder_data();
    void deleteFolder();
    void deleteFolderLeavesLinkTargets();
    void createFolder_data();
    void createFolder();
    void createFolderAccessDenied();
    void copyFile_data();
    void copyFile();
    void copyFileOntoReadOnly();
    void copyFolder();
    void copyFolderFailures_data();
    void copyFolderFailures();
    void copyFollowsLinksInsideThePackageOnly_data();
    void copyFollowsLinksInsideThePackageOnly();
    void tempFolder_data();
    void tempFolder();
    void tempFolderNeverTheRoot_data();
    void tempFolderNeverTheRoot();
    void tempFolderShared_data();
    void tempFolderShared();

private:
    QString m_root;
    QTemporaryDir* m_dir = nullptr;

private slots:
    void init() {
        m_dir = new QTemporaryDir;
        QVERIFY(m_dir->isValid());
        m_root = m_dir->path() + QLatin1Char('/');
    }
    void cleanup() {
        delete m_dir;
        m_dir = nullptr;
    }
};

void TestModFso::existence_data() {
    QTest::addColumn<QString>("path"); // relative to the fixture; "<empty>" for the empty text
    QTest::addColumn<bool>("file");
    QTest::addColumn<bool>("folder");
    QTest::newRow("file") << "a.txt" << true << false;
    QTest::newRow("folder") << "sub" << false << true;
    QTest::newRow("folder with slash") << "sub/" << false << true;
    QTest::newRow("file with slash") << "a.txt/" << false << false;
    QTest::newRow("missing") << "nothing.txt" << false << false;
    QTest::newRow("star matching a file") << "*.txt" << false << false;
    QTest::newRow("question mark") << "a.tx?" << false << false;
    QTest::newRow("name that holds a star") << "x*y" << false << false;
    QTest::newRow("empty") << "<empty>" << false << false;
    // Only a path's last component is a pattern: the folders before it are literal names.
    QTest::newRow("file in a folder named with wildcards") << "p*k?/b.txt" << true << false;
    QTest::newRow("folder named with wildcards") << "p*k?/" << false << true;
    QTest::newRow("wildcard file name in a folder named with wildcards") << "p*k?/*.txt" << false << false;
}

void TestModFso::existence() {
    QFETCH(QString, path);
    QFETCH(bool, file);
    QFETCH(bool, folder);
    QVERIFY(TestFiles::makeTree(m_root, {"a.txt", "sub/", "x*y", "p*k?/b.txt"}));
    const QString full = path == "<empty>" ? QString() : m_root + path;
    QCOMPARE(FileExists_FSO(full), file);
    QCOMPARE(FolderExists_FSO(full), folder);
}

void TestModFso::countFiles_data() {
    QTest::addColumn<QString>("suffix");
    QTest::addColumn<int>("count");
    QTest::addColumn<QStringList>("sorted");
    const QStringList all{".hidden", "B.TXT", "a.txt", "a.txt.bak", "ctxt"};
    QTest::newRow("empty suffix: every file, no folders") << "" << 5 << all;
    QTest::newRow("txt: any case, not an extension") << "txt" << 3 << QStringList{"B.TXT", "a.txt", "ctxt"};
    QTest::newRow("upper-case suffix") << ".TXT" << 2 << QStringList{"B.TXT", "a.txt"};
    QTest::newRow("bak") << "bak" << 1 << QStringList{"a.txt.bak"};
    QTest::newRow("suffix longer than any name") << "longer-than-all.txt" << 0 << QStringList{};
}

void TestModFso::countFiles() {
    QFETCH(QString, suffix);
    QFETCH(int, count);
    QFETCH(QStringList, sorted);
    QVERIFY(TestFiles::makeTree(m_root, {"a.txt", "B.TXT", "ctxt", "a.txt.bak", ".hidden", "d.txt/", "sub/e.txt"}));
    QCOMPARE(CountFiles_FSO(m_root, suffix), count);
    QCOMPARE(CountFiles_FSO(m_root.chopped(1), suffix), count);
    QCOMPARE(ListFiles_FSO(m_root, suffix), sorted);
    QCOMPARE(CountFiles_FSO(m_root + "missing/", suffix), 0);
    QCOMPARE(ListFiles_FSO(m_root + "missing/", suffix), QStringList{});
}

void TestModFso::fileByIndex_data() {
    QTest::addColumn<QStringList>("files");
    QTest::addColumn<QString>("suffix");
    QTest::addColumn<QStringList>("expected"); // what indexes 1, 2, ... give; one past the end gives ""

    QTest::newRow("only matching names count")
        << QStringList{"b.txt", "A.txt", "c.dat"} << "txt" << QStringList{"A.txt", "b.txt", "", ""};
    QTest::newRow("ordinal: digits, upper case, lower case")
        << QStringList{"a.png", "9.png", "B.png", "10.png"} << "png"
        << QStringList{"10.png", "9.png", "B.png", "a.png"};
    // U+1F600 is stored as the surrogates D83D DE00, which sort before U+FF5E by code unit.
    QTest::newRow("UTF-16 code units, not code points")
        << QStringList{QString::fromUtf8("\xEF\xBD\x9E.png"), QString::fromUtf8("\xF0\x9F\x98\x80.png"),
                       QString::fromUtf8("\xE4\xB8\xAD.png"), "z.png"}
        << ".png"
        << QStringList{"z.png", QString::fromUtf8("\xE4\xB8\xAD.png"), QString::fromUtf8("\xF0\x9F\x98\x80.png"),
                       QString::fromUtf8("\xEF\xBD\x9E.png"), ""};
    QTest::newRow("empty folder") << QStringList{} << "" << QStringList{""};
    // A killed save leaves "<name>.part", "<name>.renaming" or "<name>.<ext>.XXXXXX" (six letters or digits).
    QTest::newRow("what a killed save left is not listed")
        << QStringList{"a.png.Ab12Cd", "b.png.part",  "c.png.renaming", "d.Ab12Cd",     "e..Ab12Cd",
                       ".f.Ab12Cd",    "g.png.Ab12C", "h.png.Ab12Cd7",  "i.png.Ab-2Cd", "j.png"}
        << "" << QStringList{".f.Ab12Cd",     "d.Ab12Cd",     "e..Ab12Cd", "g.png.Ab12C",
                             "h.png.Ab12Cd7", "i.png.Ab-2Cd", "j.png",     ""};
}

void TestModFso::fileByIndex() {
    QFETCH(QStringList, files);
    QFETCH(QString, suffix);
    QFETCH(QStringList, expected);
    QVERIFY(TestFiles::makeTree(m_root, files));
    for (int i = 0; i < expected.size(); ++i)
        QCOMPARE(GetFileByIndex_FSO(m_root, suffix, i + 1), expected.at(i));
    QCOMPARE(GetFileByIndex_FSO(m_root, suffix, 0), QString());
    QCOMPARE(GetFileByIndex_FSO(m_root + "missing/", suffix, 1), QString());
    QStringList listed = expected;
    listed.removeAll(QString());
    QCOMPARE(ListFiles_FSO(m_root, suffix), listed);
}

void TestModFso::deleteFile_data() {
    QTest::addColumn<QString>("path");
    QTest::addColumn<QStringList>("gone");
    QTest::addColumn<QStringList>("kept");
    const QStringList everything{"a.txt", "x.tmp", "Y.TMP", "d.tmp/", "ro.txt"};
    QTest::newRow("one file") << "a.txt" << QStringList{"a.txt"} << QStringList{"x.tmp", "Y.TMP", "d.tmp", "ro.txt"};
    QTest::newRow("read-only file") << "ro.txt" << QStringList{"ro.txt"} << QStringList{"a.txt"};
    QTest::newRow("missing file") << "nothing.txt" << QStringList{} << everything;
    QTest::newRow("pattern: files of any case, never folders")
        << "*.tmp" << QStringList{"x.tmp", "Y.TMP"} << QStringList{"a.txt", "d.tmp", "ro.txt"};
    QTest::newRow("question mark") << "?.tmp" << QStringList{"x.tmp", "Y.TMP"} << QStringList{"a.txt"};
    QTest::newRow("pattern fitting nothing") << "*.bak" << QStringList{} << everything;
    QTest::newRow("pattern in a missing folder") << "missing/*.tmp" << QStringList{} << everything;
}

void TestModFso::deleteFile() {
    QFETCH(QString, path);
    QFETCH(QStringList, gone);
    QFETCH(QStringList, kept);
    QVERIFY(TestFiles::makeTree(m_root, {"a.txt", "x.tmp", "Y.TMP", "d.tmp/", "ro.txt"}));
    QVERIFY(TestFiles::makeReadOnly(m_root + "ro.txt"));
    Msg::AnswerHook recorder;
    QVERIFY(DeleteFile_FSO(m_root + path));
    for (const QString& name : gone)
        QVERIFY2(!QFileInfo::exists(m_root + name), qPrintable(name));
    for (const QString& name : kept)
        QVERIFY2(QFileInfo::exists(m_root + name), qPrintable(name));
    QVERIFY(recorder.messages.isEmpty());
}

void TestModFso::deleteFileInUse() {
    QVERIFY(TestFiles::makeTree(m_root, {"held.swf", "other.swf"}));
    TestFiles::Immutable held(m_root + "held.swf");
    REQUIRE_IMMUTABLE(held);
    Msg::AnswerHook recorder;
    QVERIFY(!DeleteFile_FSO(m_root + "held.swf"));
    QVERIFY(QFileInfo::exists(m_root + "held.swf"));
    QVERIFY(!DeleteFile_FSO(m_root + "*.swf"));
    QVERIFY(QFileInfo::exists(m_root + "held.swf"));
    QVERIFY(recorder.messages.isEmpty());
}

void TestModFso::deleteFolder_data() {
    QTest::addColumn<QString>("path");
    QTest::addColumn<bool>("result");
    QTest::addColumn<QStringList>("left"); // what remains under the fixture afterwards
    QTest::newRow("with slash") << "tree/" << true << QStringList{"keep.txt"};
    QTest::newRow("without slash") << "tree" << true << QStringList{"keep.txt"};
    QTest::newRow("missing") << "missing/" << false << QStringList{"keep.txt", "tree"};
    QTest::newRow("a file") << "keep.txt" << false << QStringList{"keep.txt", "tree"};
    QTest::newRow("read-only file inside: it stays, the rest goes")
        << "rotree/" << false << QStringList{"keep.txt", "tree", "rotree", "rotree/ro.txt"};
}

void TestModFso::deleteFolder() {
    QFETCH(QString, path);
    QFETCH(bool, result);
    QFETCH(QStringList, left);
    QVERIFY(TestFiles::makeTree(m_root, {"keep.txt", "tree/a.txt", "tree/sub/b.txt", "tree/empty/"}));
    if (path.startsWith("rotree")) {
        QVERIFY(TestFiles::makeTree(m_root, {"rotree/ro.txt", "rotree/sub/c.txt", "rotree/d.txt"}));
        QVERIFY(TestFiles::makeReadOnly(m_root + "rotree/ro.txt"));
    }
    Msg::AnswerHook recorder;
    QCOMPARE(DeleteFolder_FSO(m_root + path), result);
    QStringList remaining;
    for (const QString& candidate :
         {QStringLiteral("keep.txt"), QStringLiteral("tree"), QStringLiteral("rotree"), QStringLiteral("rotree/ro.txt"),
          QStringLiteral("rotree/sub"), QStringLiteral("rotree/d.txt")})
        if (QFileInfo::exists(m_root + candidate))
            remaining << candidate;
    QCOMPARE(remaining, left);
    QVERIFY(recorder.messages.isEmpty());
}

void TestModFso::deleteFolderLeavesLinkTargets() {
    QVERIFY(TestFiles::makeTree(m_root, {"outside/precious.txt", "tree/a.txt"}));
    QVERIFY(QFile::link(m_root + "outside", m_root + "tree/link"));
    QVERIFY(QFile::link(m_root + "outside", m_root + "linkedtree"));

    QVERIFY(DeleteFolder_FSO(m_root + "tree/"));
    QVERIFY(!QFileInfo::exists(m_root + "tree"));
    QVERIFY(DeleteFolder_FSO(m_root + "linkedtree/"));
    QVERIFY(!QFileInfo(m_root + "linkedtree").isSymLink());
    QCOMPARE(TestFiles::readFile(m_root + "outside/precious.txt"), QByteArray("outside/precious.txt"));
}

void TestModFso::createFolder_data() {
    QTest::addColumn<QString>("path");
    QTest::addColumn<bool>("result");
    QTest::addColumn<bool>("existsAfter");
    QTest::newRow("new, with slash") << "new/" << true << true;
    QTest::newRow("new, without slash") << "new" << true << true;
    QTest::newRow("existing") << "old/" << false << true;
    QTest::newRow("parent missing") << "missing/new/" << false << false;
    QTest::newRow("a file is there") << "file.txt/" << false << false;
}

void TestModFso::createFolder() {
    QFETCH(QString, path);
    QFETCH(bool, result);
    QFETCH(bool, existsAfter);
    QVERIFY(TestFiles::makeTree(m_root, {"old/inside.txt", "file.txt"}));
    Msg::AnswerHook recorder;
    QCOMPARE(CreateFolder_FSO(m_root + path), result);
    QCOMPARE(FolderExists_FSO(m_root + path), existsAfter);
    QVERIFY(QFileInfo::exists(m_root + "old/inside.txt"));
    QVERIFY(recorder.messages.isEmpty());
}

void TestModFso::createFolderAccessDenied() {
    QVERIFY(TestFiles::makeTree(m_root, {"locked/"}));
    TestFiles::Immutable locked(m_root + "locked");
    REQUIRE_IMMUTABLE(locked);
    Msg::AnswerHook recorder;
    const QString path = m_root + "locked/new/";
    QVERIFY(!CreateFolder_FSO(path));
    QVERIFY(!FolderExists_FSO(path));
    QCOMPARE(recorder.texts(), QStringList{path + QString::fromUtf8(" 正在使用，請選擇其他路徑儲存。")});
    QCOMPARE(recorder.messages.first().icon, MsgIcon::None);
    QCOMPARE(recorder.messages.first().caption, QStringLiteral("Tamo"));
}

void TestModFso::copyFile_data() {
    QTest::addColumn<QString>("source");
    QTest::addColumn<QString>("destination");
    QTest::addColumn<bool>("result");
    QTest::addColumn<QStringList>("copies"); // destination files that must now hold the named source's bytes
    QTest::newRow("to a file name") << "src/a.txt"
                                    << "dst/renamed.txt" << true << QStringList{"dst/renamed.txt=a.txt"};
    QTest::newRow("over an existing file") << "src/a.txt"
                                           << "dst/old.txt" << true << QStringList{"dst/old.txt=a.txt"};
    QTest::newRow("into a folder ending in slash") << "src/a.txt"
                                                   << "dst/" << true << QStringList{"dst/a.txt=a.txt"};
    QTest::newRow("pattern: every fitting file, under its own name")
        << "src/*.txt"
        << "dst/" << true << QStringList{"dst/a.txt=a.txt", "dst/B.TXT=B.TXT"};
    QTest::newRow("pattern to a folder without slash")
        << "src/?.txt"
        << "dst" << true << QStringList{"dst/a.txt=a.txt", "dst/B.TXT=B.TXT"};
    QTest::newRow("read-only source gives a writable copy") << "src/ro.txt"
                                                            << "dst/" << true << QStringList{"dst/ro.txt=ro.txt"};
    QTest::newRow("destination folder missing") << "src/a.txt"
                                                << "missing/a.txt" << false << QStringList{};
    QTest::newRow("source missing") << "src/none.txt"
                                    << "dst/" << false << QStringList{};
    QTest::newRow("source is a folder") << "src"
                                        << "dst/" << false << QStringList{};
    QTest::newRow("pattern fitting nothing") << "src/*.bak"
                                             << "dst/" << false << QStringList{};
    QTest::newRow("pattern in a missing folder") << "none/*.txt"
                                                 << "dst/" << false << QStringList{};
    QTest::newRow("destination without a folder part") << "src/a.txt"
                                                       << "<relative>" << false << QStringList{};
}

void TestModFso::copyFile() {
    QFETCH(QString, source);
    QFETCH(QString, destination);
    QFETCH(bool, result);
    QFETCH(QStringList, copies);
    QVERIFY(TestFiles::makeTree(m_root, {"src/a.txt", "src/B.TXT", "src/c.dat", "src/ro.txt", "dst/old.txt"}));
    QVERIFY(TestFiles::makeReadOnly(m_root + "src/ro.txt"));
    Msg::AnswerHook recorder;
    const QString to = destination == "<relative>" ? QStringLiteral("a.txt") : m_root + destination;
    QCOMPARE(CopyFile_FSO(m_root + source, to), result);
    for (const QString& copy : copies) {
        const QString target = copy.section('=', 0, 0);
        QCOMPARE(TestFiles::readFile(m_root + target), ("src/" + copy.section('=', 1)).toUtf8());
        QVERIFY(QFileInfo(m_root + target).permissions() & QFileDevice::WriteOwner);
    }
    QVERIFY(!QFileInfo::exists(m_root + "dst/c.dat"));
    if (!result)
        QCOMPARE(QDir(m_root + "dst").entryList(QDir::Files), QStringList{"old.txt"});
    QVERIFY(recorder.messages.isEmpty());
}

void TestModFso::copyFileOntoReadOnly() {
    QVERIFY(TestFiles::makeTree(m_root, {"src/a.txt", "dst/a.txt"}));
    QVERIFY(TestFiles::writeFile(m_root + "dst/a.txt", "old"));
    QVERIFY(TestFiles::makeReadOnly(m_root + "dst/a.txt"));
    Msg::AnswerHook recorder;
    QVERIFY(!CopyFile_FSO(m_root + "src/a.txt", m_root + "dst/a.txt"));
    QCOMPARE(TestFiles::readFile(m_root + "dst/a.txt"), QByteArray("old"));
    QCOMPARE(recorder.texts(),
             QStringList{m_root + "dst/a.txt" + QString::fromUtf8(" 正在使用，請選擇其他路徑儲存。")});
    QCOMPARE(recorder.messages.first().icon, MsgIcon::None);

    // Into a folder, the message names the folder.
    recorder.messages.clear();
    QVERIFY(!CopyFile_FSO(m_root + "src/a.txt", m_root + "dst/"));
    QCOMPARE(recorder.texts(), QStringList{m_root + "dst/" + QString::fromUtf8(" 正在使用，請選擇其他路徑儲存。")});
}

void TestModFso::copyFolder() {
    QVERIFY(TestFiles::makeTree(m_root, {"src/a.txt", "src/sub/b.txt", "src/sub/deeper/c.txt", "src/empty/",
                                         "dst/mine.txt", "dst/a.txt", "dst/sub/other.txt"}));
    QVERIFY(TestFiles::writeFile(m_root + "dst/a.txt", "to be replaced"));
    QVERIFY(QFile::link(m_root + "src/a.txt", m_root + "src/sub/link.txt"));

    QVERIFY(CopyFolder_FSO(m_root + "src", m_root + "dst"));
    for (const QString& name :
         {QStringLiteral("a.txt"), QStringLiteral("sub/b.txt"), QStringLiteral("sub/deeper/c.txt")})
        QCOMPARE(TestFiles::readFile(m_root + "dst/" + name), ("src/" + name).toUtf8());
    QCOMPARE(TestFiles::readFile(m_root + "dst/sub/link.txt"), QByteArray("src/a.txt"));
    QVERIFY(!QFileInfo(m_root + "dst/sub/link.txt").isSymLink());
    QVERIFY(FolderExists_FSO(m_root + "dst/empty"));
    QVERIFY(QFileInfo::exists(m_root + "dst/mine.txt"));
    QVERIFY(QFileInfo::exists(m_root + "dst/sub/other.txt"));

    QVERIFY(CopyFolder_FSO(m_root + "src/", m_root + "fresh/"));
    QCOMPARE(TestFiles::readFile(m_root + "fresh/sub/deeper/c.txt"), QByteArray("src/sub/deeper/c.txt"));
}

void TestModFso::copyFolderFailures_data() {
    QTest::addColumn<QString>("source");
    QTest::addColumn<QString>("destination");
    QTest::addColumn<bool>("inUseMessage");
    QTest::newRow("source missing") << "none"
                                    << "dst" << false;
    QTest::newRow("source is a file") << "src/a.txt"
                                      << "dst" << false;
    QTest::newRow("destination's parent missing") << "src"
                                                  << "missing/dst" << false;
    QTest::newRow("destination inside the source") << "src"
                                                   << "src/sub/copy" << false;
    QTest::newRow("read-only file in the way") << "src"
                                               << "rodst/" << true;
}

void TestModFso::copyFolderFailures() {
    QFETCH(QString, source);
    QFETCH(QString, destination);
    QFETCH(bool, inUseMessage);
    QVERIFY(TestFiles::makeTree(m_root, {"src/a.txt", "src/sub/b.txt", "rodst/sub/b.txt"}));
    QVERIFY(TestFiles::makeReadOnly(m_root + "rodst/sub/b.txt"));
    Msg::AnswerHook recorder;
    QVERIFY(!CopyFolder_FSO(m_root + source, m_root + destination));
    QVERIFY(!QFileInfo::exists(m_root + "src/sub/copy"));
    QCOMPARE(TestFiles::readFile(m_root + "rodst/sub/b.txt"), QByteArray("rodst/sub/b.txt"));
    const QStringList expected =
        inUseMessage ? QStringList{m_root + destination + QString::fromUtf8(" 正在使用，請選擇其他路徑儲存。")}
                     : QStringList{};
    QCOMPARE(recorder.texts(), expected);
}

void TestModFso::copyFollowsLinksInsideThePackageOnly_data() {
    QTest::addColumn<QString>("target");   // of the link pkg/data/link; "@" stands for the fixture
    QTest::addColumn<bool>("copied");      // CopyFolder_FSO and CopyFile_FSO of the link succeed
    QTest::addColumn<QString>("expected"); // what out/link holds afterwards (a file, or a file in a folder)
    QTest::newRow("a file elsewhere in the package: copied as the file") << "@pkg/shared/s.txt" << true << "link";
    QTest::newRow("a folder elsewhere in the package: copied as the folder") << "../shared" << true << "link/s.txt";
    QTest::newRow("a file outside the package: like a missing file") << "@outside/secret.txt" << false << "";
    QTest::newRow("a folder outside the package: not followed") << "@outside" << false << "";
    QTest::newRow("the root folder: not followed") << "/" << false << "";
    QTest::newRow("a link to a folder being copied: the loop stops") << "." << true << "";
}

void TestModFso::copyFollowsLinksInsideThePackageOnly() {
    QFETCH(QString, target);
    QFETCH(bool, copied);
    QFETCH(QString, expected);
    QVERIFY(
        TestFiles::makeTree(m_root, {"pkg/data/a.txt", "pkg/shared/s.txt", "outside/secret.txt", "out/", "files/"}));
    QVERIFY(QFile::link(target.replace("@", m_root), m_root + "pkg/data/link"));
    const QString package = m_root + "pkg/";
    Msg::AnswerHook recorder;
    const bool folderCopied = CopyFolder_FSO(m_root + "pkg/data", m_root + "out", package);
    const bool fileCopied = CopyFile_FSO(m_root + "pkg/data/link", m_root + "files/link", package);

    QCOMPARE(folderCopied, copied);
    QCOMPARE(recorder.texts(), QStringList());
    QVERIFY(!QFileInfo::exists(m_root + "out/link/secret.txt") && !QFileInfo::exists(m_root + "out/link/etc"));
    if (copied) {
        QCOMPARE(TestFiles::readFile(m_root + "out/a.txt"), QByteArray("pkg/data/a.txt"));
        // Copies are real files and folders, never links.
        QVERIFY(!QFileInfo(m_root + "out/link").isSymLink());
        if (expected.isEmpty())
            QVERIFY(!QFileInfo::exists(m_root + "out/link"));
        else
            QCOMPARE(TestFiles::readFile(m_root + "out/" + expected), QByteArray("pkg/shared/s.txt"));
    }
    // A single file is copied only when the link leads to a file inside the package.
    QCOMPARE(fileCopied, expected == "link");
    QCOMPARE(QFileInfo::exists(m_root + "files/link"), expected == "link");
}

void TestModFso::tempFolder_data() {
    QTest::addColumn<QString>("tmpdir"); // relative to the fixture
    QTest::newRow("without slash") << "t";
    QTest::newRow("with slash") << "t/";
}

void TestModFso::tempFolder() {
    QFETCH(QString, tmpdir);
    QVERIFY(TestFiles::makeTree(m_root, {"t/"}));
    const QByteArray saved = qgetenv("TMPDIR");
    qputenv("TMPDIR", (m_root + tmpdir).toLocal8Bit());
    const QString temp = clsFile().GetTempFolder();
    if (saved.isNull())
        qunsetenv("TMPDIR");
    else
        qputenv("TMPDIR", saved);
    QCOMPARE(temp, m_root + "t/");
}

void TestModFso::tempFolderNeverTheRoot_data() {
    QTest::addColumn<QString>("tmpdir"); // "@" stands for the fixture
    QTest::newRow("missing folder") << "@nothing";
    QTest::newRow("a file") << "@file";
    QTest::newRow("relative") << "t";
    QTest::newRow("empty") << "";
}

void TestModFso::tempFolderNeverTheRoot() {
    QFETCH(QString, tmpdir);
    QVERIFY(TestFiles::makeTree(m_root, {"file", "t/"}));
    const QByteArray saved = qgetenv("TMPDIR");
    qputenv("TMPDIR", tmpdir.replace("@", m_root).toLocal8Bit());
    const QString temp = clsFile().GetTempFolder();
    if (saved.isNull())
        qunsetenv("TMPDIR");
    else
        qputenv("TMPDIR", saved);
    // The user's own folder takes its place: a private real folder, never "/" or the bad one.
    QVERIFY2(temp.size() > 1 && temp.endsWith('/') && QDir::isAbsolutePath(temp), qPrintable(temp));
    QVERIFY(!temp.startsWith(m_root));
    const QFileInfo info(temp.chopped(1));
    QVERIFY(info.isDir() && !info.isSymLink());
    QCOMPARE(info.ownerId(), uint(::geteuid()));
    QCOMPARE(info.permissions() & (QFile::WriteGroup | QFile::WriteOther | QFile::ReadOther), QFile::Permissions());
}

void TestModFso::tempFolderShared_data() {
    QTest::addColumn<int>("mode");      // of the folder TMPDIR names
    QTest::addColumn<int>("owner");     // its owner; -1: the user running the test
    QTest::addColumn<QString>("taken"); // what holds the user's name in it first: "", "foreign" or "link"
    QTest::addColumn<bool>("inside");   // true: the user's folder inside TMPDIR; false: the cache folder
    QTest::newRow("sticky and open to all, like /tmp") << 01777 << -1 << "" << true;
    QTest::newRow("others may write") << 0777 << -1 << "" << true;
    QTest::newRow("the group may write") << 0770 << -1 << "" << true;
    QTest::newRow("another user's /tmp") << 01777 << 65534 << "" << true;
    QTest::newRow("the user's folder made before, opened up") << 01777 << -1 << "open" << true;
    QTest::newRow("another user holds the name") << 01777 << -1 << "foreign" << false;
    QTest::newRow("a link holds the name") << 01777 << -1 << "link" << false;
}

// A temporary folder shared with other users still gives each user a private folder of their own,
// so that the first user's workspace and lock keep no one else out.
void TestModFso::tempFolderShared() {
    QFETCH(int, mode);
    QFETCH(int, owner);
    QFETCH(QString, taken);
    QFETCH(bool, inside);
    if ((owner >= 0 || taken == "foreign") && ::geteuid() != 0)
        QSKIP("another user's folder needs root");
    QVERIFY(TestFiles::makeTree(m_root, {"shared/", "elsewhere/", "cache/"}));
    const QString shared = m_root + "shared";
    const QString mine = shared + QStringLiteral("/tamo-%1").arg(::geteuid());
    if (taken == "open" || taken == "foreign") {
        QVERIFY(QDir().mkdir(mine));
        QVERIFY(::chmod(QFile::encodeName(mine).constData(), 0777) == 0);
    }
    if (taken == "foreign")
        QVERIFY(::chown(QFile::encodeName(mine).constData(), 65534, 65534) == 0);
    if (taken == "link")
        QVERIFY(QFile::link(m_root + "elsewhere", mine));
    QVERIFY(::chmod(QFile::encodeName(shared).constData(), mode_t(mode)) == 0);
    if (owner >= 0)
        QVERIFY(::chown(QFile::encodeName(shared).constData(), uid_t(owner), gid_t(owner)) == 0);

    const QByteArray savedTmpdir = qgetenv("TMPDIR"), savedCache = qgetenv("XDG_CACHE_HOME");
    qputenv("TMPDIR", shared.toLocal8Bit());
    qputenv("XDG_CACHE_HOME", (m_root + "cache").toLocal8Bit());
    const QString temp = clsFile().GetTempFolder();
    for (const auto& [name, saved] : {std::pair{"TMPDIR", savedTmpdir}, std::pair{"XDG_CACHE_HOME", savedCache}}) {
        if (saved.isNull())
            qunsetenv(name);
        else
            qputenv(name, saved);
    }
    QCOMPARE(temp, inside ? mine + '/' : m_root + "cache/tamo/");
    const QFileInfo info(temp.chopped(1));
    QVERIFY(info.isDir() && !info.isSymLink());
    QCOMPARE(info.ownerId(), uint(::geteuid()));
    struct stat st {};
    QVERIFY(::lstat(QFile::encodeName(info.filePath()).constData(), &st) == 0);
    QCOMPARE(st.st_mode & 07777, mode_t(0700));
    // What another user or a link holds is left as it was.
    QCOMPARE(QFileInfo(m_root + "elsewhere").permissions() & QFile::WriteOther, QFile::Permissions());
    if (taken == "foreign")
        QCOMPARE(QFileInfo(mine).ownerId(), 65534u);
}

QTEST_GUILESS_MAIN(TestModFso)
#include "tst_modfso.moc"
