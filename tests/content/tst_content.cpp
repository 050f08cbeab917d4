// The package library against fixture packages: files keep their bytes and form through a read and a
// write, only changed files are written, codes, sounds, pictures and texts reach the package, a package the
// user may not write is refused up front, and the checker (in the library and as tamo-check) reports each
// kind of problem the launcher would meet.
#include "support/packagefixture.h"
#include "support/statuswords.h"

#include "content/contentwords.h"
#include "content/dictionaryfile.h"
#include "content/games.h"
#include "content/namedlists.h"
#include "content/packagecheck.h"
#include "content/packagecontent.h"
#include "content/packagepath.h"
#include "content/poemtext.h"
#include "content/practicesettings.h"
#include "services/contentroot.h"
#include "services/modreadwritefile_ado.h"

#include <QDateTime>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <functional>

#include <sys/stat.h>

using content::PackageContent;

class TestPackageLib : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();

    void unchangedFilesAreNotRewritten_data();
    void unchangedFilesAreNotRewritten();
    void changedListKeepsItsForm_data();
    void changedListKeepsItsForm();
    void newCodesAreWrittenIntoTheDictionary();
    void picturesTextsAndSoundsAreWritten();
    void readOnlyPackageIsRefusedBeforeWriting();
    void newSoundNames_data();
    void newSoundNames();
    void fullDiskKeepsTheOldFile_data();
    void fullDiskKeepsTheOldFile();
    void changesOnDiskAreNotOverwritten_data();
    void changesOnDiskAreNotOverwritten();
    void unfaithfulFilesAreNotRewritten_data();
    void unfaithfulFilesAreNotRewritten();
    void leftoversAreNoContentAndGoAtSave();
    void packagePathRule_data();
    void packagePathRule();
    void nothingIsWrittenThroughLinksOut_data();
    void nothingIsWrittenThroughLinksOut();
    void linksInsideThePackageAreFollowed();

    void phraseCodesProposed_data();
    void phraseCodesProposed();
    void phraseCodesInTheirCharactersForm_data();
    void phraseCodesInTheirCharactersForm();
    void cleanPackageHasNoProblem();
    void namedListsOfAPackage_data();
    void namedListsOfAPackage();
    void checkerRules_data();
    void checkerRules();
    void editsAreCheckedBeforeSaving();
    void changeTouchesOnlyItsGame_data();
    void changeTouchesOnlyItsGame();
    void gamesTableHoldsTogether();
    void failuresAreWorded_data();
    void failuresAreWorded();
    void tamoCheckPrintsProblemsAndExitCode();
    void practiceSecondsAreRead_data();
    void practiceSecondsAreRead();
    void levelBandsAreRead_data();
    void levelBandsAreRead();
    void practiceSecondsAreWrittenKeepingTheRest_data();
    void practiceSecondsAreWrittenKeepingTheRest();
    void poemTitleAndAuthor_data();
    void poemTitleAndAuthor();
    void poemFileNameFromItsTitle_data();
    void poemFileNameFromItsTitle();
    void contentRootOfAPackage_data();
    void contentRootOfAPackage();
    void firstSaveMakesTheSchoolFolder_data();
    void firstSaveMakesTheSchoolFolder();
    void schoolFolderNeedsTheRightToMakeIt();

private:
    QString pkg(const QString& relative = QString()) const { return m_dir->path() + "/pkg/" + relative; }
    QString outside(const QString& relative = QString()) const { return m_dir->path() + "/outside/" + relative; }
    // Moves the package's file or folder relative out of the package (to outside(relative)), or to another
    // place inside it (pkg("shared/" + relative)), and leaves a link to it in its place: the material is
    // all there, only where it really lies differs. An inside link is relative, as a package author makes one.
    [[nodiscard]] bool relocate(const QString& relative, bool toOutside) const {
        const QString to = toOutside ? outside(relative) : pkg("shared/" + relative);
        const QString from = pkg(relative).endsWith('/') ? pkg(relative).chopped(1) : pkg(relative);
        const QString target = toOutside ? to : QFileInfo(from).dir().relativeFilePath(to);
        return QDir().mkpath(QFileInfo(to).path()) && QFile::rename(from, to) && QFile::link(target, from);
    }
    // Every file under folder with its bytes: what a test compares to see that nothing there changed.
    static QStringList snapshot(const QString& folder) {
        QStringList files;
        for (const QString& entry : TestFiles::tree(folder))
            files << entry + "=" +
                         QString::fromLatin1(entry.endsWith('/') ? QByteArray()
                                                                 : TestFiles::readFile(folder + entry).toHex());
        return files;
    }
    std::unique_ptr<QTemporaryDir> m_dir;
    QStringList m_mounts;
};

void TestPackageLib::init() {
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(fixture::makePackage(pkg()));
}

void TestPackageLib::cleanup() {
    for (const QString& mount : std::as_const(m_mounts))
        QProcess::execute("umount", {mount});
    m_mounts.clear();
    // A test may have taken write permission away: give it back so the folder can go.
    QProcess::execute("chmod", {"-R", "u+w", m_dir->path()});
    m_dir.reset();
}

// A list in one of the forms packages are written in.
void TestPackageLib::unchangedFilesAreNotRewritten_data() {
    QTest::addColumn<QByteArray>("bytes");
    QTest::newRow("mark and empty first line") << QByteArray("\xEF\xBB\xBF\r\na\t\xE6\x97\xA5\r\nb\tx\r\n");
    QTest::newRow("mark alone") << QByteArray("\xEF\xBB\xBF"
                                              "a\tx\r\nb\ty\r\n");
    QTest::newRow("no mark, no last line end") << QByteArray("a\tx\r\nb\ty");
    QTest::newRow("skipped and empty lines") << QByteArray("\xEF\xBB\xBF\r\nno tab\r\n\r\na  \t  x \r\n\r\n");
    QTest::newRow("invalid UTF-8") << QByteArray("\xEF\xBB\xBF\r\na\t\xFF\xFE\r\n");
    QTest::newRow("lone LF lines") << QByteArray("\xEF\xBB\xBF\r\na\tx\nb\ty\n");
}

void TestPackageLib::unchangedFilesAreNotRewritten() {
    QFETCH(QByteArray, bytes);
    const QString list = pkg("data/GameData/game4.txt");
    QVERIFY(TestFiles::writeFile(list, bytes));
    const QDateTime old = QDateTime::currentDateTime().addYears(-3);
    QStringList files = {list, pkg("data/GameData/game2.txt"), pkg("data/GameData/game5/01-poem.txt"),
                         pkg("data/jex_char.db")};
    for (const QString& f : files) {
        QFile file(f);
        QVERIFY(file.open(QIODevice::ReadWrite) && file.setFileTime(old, QFileDevice::FileModificationTime));
    }
    PackageContent content;
    QString error;
    QVERIFY(succeeded(content.open(pkg()), error));
    QVERIFY(!content.isModified());
    // A change made and taken back is no change.
    content.lines(4).append("new\tline");
    content.lines(4).removeLast();
    QVERIFY2(succeeded(content.save(), error), qPrintable(error));
    QCOMPARE(TestFiles::readFile(list), bytes);
    for (const QString& f : files)
        QCOMPARE(QFileInfo(f).lastModified().toSecsSinceEpoch(), old.toSecsSinceEpoch());
}

void TestPackageLib::changedListKeepsItsForm_data() {
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QByteArray>("expected");
    QTest::newRow("mark and empty first line")
        << QByteArray("\xEF\xBB\xBF\r\na\tx\r\n") << QByteArray("\xEF\xBB\xBF\r\na\tx\r\nn\t\xE6\x96\xB0\r\n");
    QTest::newRow("mark alone") << QByteArray("\xEF\xBB\xBF"
                                              "a\tx\r\n")
                                << QByteArray("\xEF\xBB\xBF"
                                              "a\tx\r\nn\t\xE6\x96\xB0\r\n");
    QTest::newRow("no mark, no last line end") << QByteArray("a\tx") << QByteArray("a\tx\r\nn\t\xE6\x96\xB0");
    QTest::newRow("skipped line stays, empty lines go")
        << QByteArray("\xEF\xBB\xBF\r\nno tab\r\n\r\na\tx\r\n")
        << QByteArray("\xEF\xBB\xBF\r\nno tab\r\na\tx\r\nn\t\xE6\x96\xB0\r\n");
}

void TestPackageLib::changedListKeepsItsForm() {
    QFETCH(QByteArray, bytes);
    QFETCH(QByteArray, expected);
    const QString list = pkg("data/GameData/game4.txt");
    QVERIFY(TestFiles::writeFile(list, bytes));
    PackageContent content;
    QString error;
    QVERIFY(succeeded(content.open(pkg()), error));
    content.lines(4).append(content::makeLine("n", QStringLiteral("新")));
    QVERIFY(content.isModified());
    QVERIFY2(succeeded(content.save(), error), qPrintable(error));
    QCOMPARE(TestFiles::readFile(list), expected);
    QVERIFY(!content.isModified());
    QCOMPARE(content.lines(4).last(), QStringLiteral("n\t新"));
    // Nothing is left beside the file from writing it.
    QCOMPARE(QDir(pkg("data/GameData")).entryList({"game4*"}, QDir::Files | QDir::Hidden), QStringList{"game4.txt"});
}

void TestPackageLib::newCodesAreWrittenIntoTheDictionary() {
    PackageContent content;
    QString error;
    QVERIFY(succeeded(content.open(pkg()), error));
    QList<DictionaryFile::Entry> before;
    QVERIFY(succeeded(DictionaryFile::dump(pkg("tamo.ini"), "Char", pkg("data/jex_char.db"), before), error));

    content.lines(2).append(QStringLiteral("c021\t森"));
    QCOMPARE(content.codes(2, QStringLiteral("森")), QStringList());
    content.edits().codes[2].insert(QStringLiteral("森"), {"ddd", "d"});
    content.edits().codes[2].insert(QStringLiteral("日"), {"aa"}); // replaces the dictionary's codes of 日
    // 明 (ab) and 林 (dd) give the phrase code as a Cangjie input method takes it: each full code, a space between.
    QCOMPARE(content.proposePhraseCodes(QStringLiteral("明林")), QStringList{"ab dd"});
    content.lines(3).append(QStringLiteral("p021\t明林"));
    content.edits().codes[3].insert(QStringLiteral("明林"), content.proposePhraseCodes(QStringLiteral("明林")));
    QVERIFY2(succeeded(content.save(), error), qPrintable(error));

    QList<DictionaryFile::Entry> after;
    QVERIFY(succeeded(DictionaryFile::dump(pkg("tamo.ini"), "Char", pkg("data/jex_char.db"), after), error));
    QList<DictionaryFile::Entry> expected = before;
    expected.removeAt(0);
    expected << DictionaryFile::Entry{QStringLiteral("日"), "aa"} << DictionaryFile::Entry{QStringLiteral("森"), "ddd"}
             << DictionaryFile::Entry{QStringLiteral("森"), "d"};
    std::sort(expected.begin(), expected.end());
    std::sort(after.begin(), after.end());
    QCOMPARE(after, expected);
    // Read back through the launcher's lookup, after the save reopened the package.
    QCOMPARE(content.codes(2, QStringLiteral("森")), (QStringList{"ddd", "d"}));
    QCOMPARE(content.codes(3, QStringLiteral("明林")), QStringList{"ab dd"});
    QCOMPARE(content.codes(2, QStringLiteral("月")), QStringList{"b"});
    QVERIFY(content.edits().codes[2].isEmpty());
}

void TestPackageLib::picturesTextsAndSoundsAreWritten() {
    PackageContent content;
    QString error;
    QVERIFY(succeeded(content.open(pkg()), error));
    const QString recording = m_dir->filePath("rec.mp3");
    QVERIFY(TestFiles::writeFile(recording, "ID3 recorded"));
    content.lines(2).append(QStringLiteral("c021\t森"));
    content.addSound(2, content::Language::Cantonese, "c021", recording);
    QVERIFY(content.hasSound(2, content::Language::Cantonese, "c021"));
    QVERIFY(!content.hasSound(2, content::Language::Mandarin, "c021"));

    content::Edits& e = content.edits();
    e.pictures.removeAt(1);                    // kB-card.png
    e.pictures[0].fileName = "kZ-renamed.png"; // kA-card.png
    e.pictures.append({"kY-new.png", QString(), "PNG bytes"});
    e.poems[0].text = QStringLiteral("春眠不覺曉");
    content::Poem added;
    added.fileName = "02-new.txt";
    added.text = QStringLiteral("白日依山盡\r\n黃河入海流");
    e.poems.append(added);
    QVERIFY2(succeeded(content.save(), error), qPrintable(error));

    QCOMPARE(TestFiles::readFile(pkg("data/GameData/game2_cant/c021.mp3")), QByteArray("ID3 recorded"));
    QVERIFY(!QFileInfo::exists(pkg("data/GameData/game2_mand/c021.mp3")));
    const QStringList pictures = QDir(pkg("data/game1/data/content")).entryList(QDir::Files, QDir::Name);
    QCOMPARE(pictures.size(), 20);
    QVERIFY(!pictures.contains("kA-card.png") && !pictures.contains("kB-card.png"));
    QVERIFY(pictures.contains("kZ-renamed.png"));
    QCOMPARE(TestFiles::readFile(pkg("data/game1/data/content/kZ-renamed.png")), fixture::Png);
    QCOMPARE(TestFiles::readFile(pkg("data/game1/data/content/kY-new.png")), QByteArray("PNG bytes"));
    // A text keeps its file's form; a new one gets the form of the package's texts.
    QCOMPARE(TestFiles::readFile(pkg("data/GameData/game5/01-poem.txt")),
             fixture::Bom + QStringLiteral("春眠不覺曉").toUtf8());
    QCOMPARE(TestFiles::readFile(pkg("data/GameData/game5/02-new.txt")), fixture::Bom + added.text.toUtf8());

    content.edits().poems.removeFirst();
    QVERIFY2(succeeded(content.save(), error), qPrintable(error));
    QCOMPARE(QDir(pkg("data/GameData/game5")).entryList(QDir::Files), QStringList{"02-new.txt"});
}

void TestPackageLib::readOnlyPackageIsRefusedBeforeWriting() {
    const QString list = pkg("data/GameData/game4.txt");
    const QByteArray bytes = TestFiles::readFile(list);
    QVERIFY(QFile::setPermissions(list, QFileDevice::ReadOwner | QFileDevice::ReadGroup));
    PackageContent content;
    QString error;
    QVERIFY(succeeded(content.open(pkg()), error));
    QString why;
    QVERIFY(!succeeded(content.writable(), why));
    QVERIFY2(why.contains(QDir::toNativeSeparators(list)) && why.contains("chmod u+w"), qPrintable(why));
    content.lines(4).clear();
    QVERIFY(!succeeded(content.save(), error));
    QCOMPARE(error, why);
    QCOMPARE(TestFiles::readFile(list), bytes);
}

// A full disk: the folder of the package's lists on a small file system of its own, filled up. Both the
// editor's save and the launcher's question file writer fail, say so, and leave the old file whole.
void TestPackageLib::fullDiskKeepsTheOldFile_data() {
    QTest::addColumn<bool>("editor");
    QTest::newRow("editor saves a list") << true;
    QTest::newRow("launcher writes a text file") << false;
}

void TestPackageLib::fullDiskKeepsTheOldFile() {
    QFETCH(bool, editor);
    const QString folder = pkg("data/GameData");
    const QString kept = m_dir->path() + "/kept";
    QVERIFY(QProcess::execute("cp", {"-a", folder, kept}) == 0);
    if (QProcess::execute("mount", {"-t", "tmpfs", "-o", "size=64k", "tmpfs", folder}) != 0)
        QSKIP("a small file system cannot be mounted here (mounting needs root and a kernel that allows it)");
    m_mounts << folder;
    // The lists and texts come back; the sounds stay out, the small file system is for the lists.
    for (const QString& name : QDir(kept).entryList({"*.txt", "game5"}, QDir::Files | QDir::Dirs))
        QVERIFY(QProcess::execute("cp", {"-a", kept + "/" + name, folder}) == 0);
    QProcess::execute("dd", {"if=/dev/zero", "of=" + folder + "/filler", "bs=4096"});
    const QString list = pkg("data/GameData/game4.txt");
    const QByteArray bytes = TestFiles::readFile(list);
    QVERIFY(!bytes.isEmpty());
    QString error;
    if (editor) {
        PackageContent content;
        QVERIFY(succeeded(content.open(pkg()), error));
        content.lines(4).append(content::makeLine("n", QStringLiteral("新")));
        QVERIFY(!succeeded(content.save(), error));
        QVERIFY2(error.contains(QDir::toNativeSeparators(list)) && error.contains("No space left"), qPrintable(error));
        QVERIFY(content.isModified());
    } else {
        QVERIFY(!modReadWriteFile_ADO::WriteTextFile("new", list, modReadWriteFile_ADO::ModeReplace, "UTF-8", error));
        QCOMPARE(error, QString("Failed to save \"%1\"").arg(list));
    }
    QCOMPARE(TestFiles::readFile(list), bytes);
    QCOMPARE(QDir(folder).entryList({"*.part"}, QDir::Files | QDir::Hidden), QStringList());
}

// A list or text changed on disk after the editor read it, by another program or by a second editor that
// saved first: saving refuses and names it; saving anyway is a choice the caller makes.
void TestPackageLib::changesOnDiskAreNotOverwritten_data() {
    QTest::addColumn<QString>("file");
    QTest::addColumn<bool>("secondEditor");
    QTest::newRow("another program appends to a list") << "data/GameData/game4.txt" << false;
    QTest::newRow("a second editor saves a list first") << "data/GameData/game4.txt" << true;
    QTest::newRow("another program changes a text") << "data/GameData/game5/01-poem.txt" << false;
}

void TestPackageLib::changesOnDiskAreNotOverwritten() {
    QFETCH(QString, file);
    QFETCH(bool, secondEditor);
    const bool poem = file.contains("game5");
    const auto edit = [poem](PackageContent& content, const QString& text) {
        if (poem)
            content.edits().poems.first().text += text;
        else
            content.lines(4).append(content::makeLine("n", text));
    };
    PackageContent first;
    QString error;
    QVERIFY(succeeded(first.open(pkg()), error));
    edit(first, QStringLiteral("甲"));
    if (secondEditor) {
        PackageContent second;
        QVERIFY(succeeded(second.open(pkg()), error));
        edit(second, QStringLiteral("乙"));
        QVERIFY2(succeeded(second.save(), error), qPrintable(error));
    } else {
        QFile other(pkg(file));
        QVERIFY(other.open(QIODevice::Append) && other.write("x\t\xE4\xB9\x99\r\n") > 0);
    }
    const QByteArray theirs = TestFiles::readFile(pkg(file));
    QCOMPARE(first.changedOnDisk(), QStringList{pkg(file)});
    QVERIFY(!succeeded(first.save(), error));
    QVERIFY2(error.contains(QDir::toNativeSeparators(pkg(file))), qPrintable(error));
    QCOMPARE(TestFiles::readFile(pkg(file)), theirs);
    QVERIFY2(succeeded(first.save(true), error), qPrintable(error));
    QVERIFY(TestFiles::readFile(pkg(file)).contains("\xE7\x94\xB2")); // 甲
}

// A file the editor could not decode is not rewritten from what it could decode.
void TestPackageLib::unfaithfulFilesAreNotRewritten_data() {
    QTest::addColumn<QString>("file");
    QTest::newRow("Big5 list") << "data/GameData/game4.txt";
    QTest::newRow("Big5 text") << "data/GameData/game5/01-poem.txt";
}

void TestPackageLib::unfaithfulFilesAreNotRewritten() {
    QFETCH(QString, file);
    const QByteArray big5("\xA4\xE9\tc001\r\n\xA4\xEB\tc002\r\n"); // 日, 月 in Big5
    QVERIFY(TestFiles::writeFile(pkg(file), big5));
    PackageContent content;
    QString error;
    QVERIFY(succeeded(content.open(pkg()), error));
    if (file.contains("game5"))
        content.edits().poems.first().text += QStringLiteral("新");
    else
        content.lines(4).append(content::makeLine("n", QStringLiteral("新")));
    QVERIFY(!succeeded(content.save(true), error));
    QVERIFY2(error.contains(QDir::toNativeSeparators(pkg(file))) && error.contains("UTF-8"), qPrintable(error));
    QCOMPARE(TestFiles::readFile(pkg(file)), big5);
}

// What a killed save leaves (a temporary file, a picture halfway through a rename) is neither a picture
// nor a text to the editor; the picture gets its name back and the next save removes the rest.
void TestPackageLib::leftoversAreNoContentAndGoAtSave() {
    const QString pictures = pkg(content::Game1Folder);
    const QStringList names = QDir(pictures).entryList(QDir::Files);
    QVERIFY(!names.isEmpty());
    const QString renamed = names.first();
    QVERIFY(QFile::rename(pictures + renamed, pictures + renamed + ".renaming"));
    const QStringList leftovers = {pictures + "kA-ri.png.Ab12Cd", pictures + "x.png.Qw3rTy.part",
                                   pkg("data/GameData/game5/01-poem.txt.zZ9yY8.part"),
                                   pkg("data/jex_char.db.k3J9aa.part"), pkg("data/GameData/game4.txt.aB3dE6")};
    for (const QString& leftover : leftovers)
        QVERIFY(TestFiles::writeFile(leftover, "half"));
    PackageContent content;
    QString error;
    QVERIFY(succeeded(content.open(pkg()), error));
    QCOMPARE(content.pictureFilesOnDisk(), names);
    QCOMPARE(content.poemsOnDisk().size(), 1);
    content.lines(4).append(content::makeLine("n", QStringLiteral("新")));
    QVERIFY2(succeeded(content.save(), error), qPrintable(error));
    for (const QString& leftover : leftovers)
        QVERIFY2(!QFileInfo::exists(leftover), qPrintable(leftover));
    QCOMPARE(QDir(pictures).entryList(QDir::Files), names);
}

// The rule itself: where a path really lies, every link on it resolved, against the package's real folder.
void TestPackageLib::packagePathRule_data() {
    QTest::addColumn<QString>("link");   // made in the package first, when not empty
    QTest::addColumn<QString>("target"); // of the link; "@" stands for the folder holding the package
    QTest::addColumn<QString>("root");   // "pkg", or "pkglink", a link to it
    QTest::addColumn<QString>("path");   // relative to the root
    QTest::addColumn<bool>("inside");
    QTest::newRow("a plain file") << ""
                                  << ""
                                  << "pkg"
                                  << "data/GameData/game4.txt" << true;
    QTest::newRow("a file not there yet") << ""
                                          << ""
                                          << "pkg"
                                          << "data/GameData/new.txt" << true;
    QTest::newRow("the package reached through a link") << ""
                                                        << ""
                                                        << "pkglink"
                                                        << "data/GameData/game4.txt" << true;
    QTest::newRow("a link up and back in") << "data/GameData/up.db"
                                           << "../jex_char.db"
                                           << "pkg"
                                           << "data/GameData/up.db" << true;
    QTest::newRow("a link up and out") << "data/GameData/up"
                                       << "../../../outside"
                                       << "pkg"
                                       << "data/GameData/up/a.txt" << false;
    QTest::newRow("a link to nothing outside") << "data/GameData/new.txt"
                                               << "@outside/none.txt"
                                               << "pkg"
                                               << "data/GameData/new.txt" << false;
    QTest::newRow("a file not there yet in a folder linked out") << "data/out"
                                                                 << "@outside"
                                                                 << "pkg"
                                                                 << "data/out/new.txt" << false;
    QTest::newRow("a link to the root folder") << "data/root"
                                               << "/"
                                               << "pkg"
                                               << "data/root/etc/passwd" << false;
    QTest::newRow("a folder whose name starts like the package's") << "data/next"
                                                                   << "@pkg2"
                                                                   << "pkg"
                                                                   << "data/next/game4.txt" << false;
}

void TestPackageLib::packagePathRule() {
    QFETCH(QString, link);
    QFETCH(QString, target);
    QFETCH(QString, root);
    QFETCH(QString, path);
    QFETCH(bool, inside);
    QVERIFY(QDir().mkpath(outside()) && QDir().mkpath(m_dir->filePath("pkg2")));
    QVERIFY(QFile::link(pkg(), m_dir->filePath("pkglink")));
    if (!link.isEmpty())
        QVERIFY(QFile::link(target.replace("@", m_dir->path() + "/"), pkg(link)));
    QCOMPARE(content::isInsidePackage(m_dir->filePath(root), path), inside);
    QCOMPARE(content::isInsidePackage(m_dir->filePath(root), m_dir->filePath(root) + "/" + path), inside);
    QCOMPARE(content::outsideLinkOf(m_dir->filePath(root), path).where, inside ? QString() : link);
}

// A save that would write, rename or delete a file through a link that leads out of the package (made
// before the package was opened, or while the editor had it open) is refused before anything is written,
// naming the file; what lies outside keeps every byte, and no leftover of it is removed by a save.
void TestPackageLib::nothingIsWrittenThroughLinksOut_data() {
    QTest::addColumn<QString>("linked");   // moved out of the package, a link left in its place
    QTest::addColumn<bool>("linkedFirst"); // the link is there when the package is opened
    QTest::addColumn<std::function<void(content::Edits&)>>("change");
    QTest::addColumn<QString>("named"); // the file the refusal names; "" for a save that goes through
    using E = content::Edits;
    const auto addSentence = std::function([](E& e) { e.lines[4].append(QStringLiteral("s21\t新的句子")); });
    QTest::newRow("list linked out before opening, twenty sentences typed")
        << "data/GameData/game4.txt" << true << std::function([](E& e) { e.lines[4] = fixture::game4Lines(); })
        << "data/GameData/game4.txt";
    QTest::newRow("list linked out while open, a sentence added")
        << "data/GameData/game4.txt" << false << addSentence << "data/GameData/game4.txt";
    QTest::newRow("lists' folder linked out while open")
        << "data/GameData" << false << addSentence << "data/GameData/game4.txt";
    QTest::newRow("picture folder linked out while open, a picture deleted")
        << "data/game1/data/content" << false << std::function([](E& e) { e.pictures.removeFirst(); })
        << "data/game1/data/content/kA-card.png";
    QTest::newRow("picture folder linked out while open, a picture renamed")
        << "data/game1/data/content" << false
        << std::function([](E& e) { e.pictures[1].fileName = QStringLiteral("kZ-card.png"); })
        << "data/game1/data/content/kB-card.png";
    QTest::newRow("picture folder linked out before opening, a picture added")
        << "data/game1/data/content" << true << std::function([](E& e) {
               e.pictures.append({"kN-new.png", QString(), "PNG"});
           })
        << "data/game1/data/content/kN-new.png";
    QTest::newRow("text linked out while open, text changed")
        << "data/GameData/game5/01-poem.txt" << false
        << std::function([](E& e) { e.poems[0].text = QStringLiteral("春眠不覺曉"); })
        << "data/GameData/game5/01-poem.txt";
    QTest::newRow("text folder linked out while open, text removed")
        << "data/GameData/game5" << false << std::function([](E& e) { e.poems.removeFirst(); })
        << "data/GameData/game5/01-poem.txt";
    QTest::newRow("sound folder linked out, a sound added")
        << "data/GameData/game2_cant" << true << std::function([](E& e) {
               e.sounds.insert("data/GameData/game2_cant/c021.mp3", QCoreApplication::applicationFilePath());
           })
        << "data/GameData/game2_cant/c021.mp3";
    QTest::newRow("dictionary linked out while open, a code added")
        << "data/jex_char.db" << false << std::function([](E& e) { e.codes[2].insert(QStringLiteral("森"), {"ddd"}); })
        << "data/jex_char.db";
    QTest::newRow("sound folder linked out, another game saved: its leftovers stay")
        << "data/GameData/game2_cant" << true << addSentence << "";
}

void TestPackageLib::nothingIsWrittenThroughLinksOut() {
    QFETCH(QString, linked);
    QFETCH(bool, linkedFirst);
    QFETCH(std::function<void(content::Edits&)>, change);
    QFETCH(QString, named);
    // The link, and a leftover of a killed save beside the material out there: a save removes only the
    // package's own.
    const QString leftover =
        (QFileInfo(pkg(linked)).isDir() ? linked : QFileInfo(linked).path()) + "/x.txt.Ab12Cd.part";
    const auto link = [&] { return relocate(linked, true) && TestFiles::writeFile(outside(leftover), "half"); };
    if (linkedFirst)
        QVERIFY(link());
    PackageContent content;
    QString error;
    QVERIFY(succeeded(content.open(pkg()), error));
    change(content.edits());
    if (!linkedFirst)
        QVERIFY(link());
    const QStringList before = snapshot(outside());
    QCOMPARE(succeeded(content.save(), error), named.isEmpty());
    QCOMPARE(snapshot(outside()), before);
    QVERIFY(QFileInfo(pkg(linked)).isSymLink());
    if (!named.isEmpty())
        QVERIFY2(error.contains(QDir::toNativeSeparators(pkg(named))) && error.contains("套件資料夾以外"),
                 qPrintable(error));
}

// Links that stay inside the package are the package's material like any file: read, checked and
// played as they were before.
void TestPackageLib::linksInsideThePackageAreFollowed() {
    for (const char* relativeName : {"data/GameData/game4.txt", "data/game1/data/content", "data/GameData/game5",
                                     "data/GameData/game2_cant/c003.mp3", "data/jex_char.db", "data/game3/data"})
        QVERIFY(relocate(QLatin1String(relativeName), false));
    PackageContent content;
    QString error;
    QVERIFY(succeeded(content.open(pkg()), error));
    QStringList lines;
    for (const content::Problem& p : content::checkPackage(content))
        lines << p.line();
    QCOMPARE(lines, QStringList());
    QCOMPARE(content.lines(4), fixture::game4Lines());
    QCOMPARE(content.pictureFilesOnDisk().size(), 20);
    QCOMPARE(content.poemsOnDisk().size(), 1);
    QVERIFY(content.hasSound(2, content::Language::Cantonese, "c003"));
    QCOMPARE(content.codes(2, QStringLiteral("日")), QStringList{"a"});
    content.edits().pictures.removeFirst();
    content.edits().poems[0].text = QStringLiteral("春眠不覺曉");
    QVERIFY2(succeeded(content.save(), error), qPrintable(error));
    QVERIFY(!QFileInfo::exists(pkg("shared/data/game1/data/content/kA-card.png")));
    QCOMPARE(TestFiles::readFile(pkg("shared/data/GameData/game5/01-poem.txt")),
             fixture::Bom + QStringLiteral("春眠不覺曉").toUtf8());
}

void TestPackageLib::newSoundNames_data() {
    QTest::addColumn<QStringList>("lines");
    QTest::addColumn<QString>("expected");
    QTest::newRow("after the highest number") << QStringList{"c001\tx", "c007\ty", "c003\tz"} << "c008";
    QTest::newRow("width kept") << QStringList{"w9\tx"} << "w10";
    QTest::newRow("empty list") << QStringList{} << "g2_001";
    QTest::newRow("names without numbers") << QStringList{"ri\tx", "yue\ty"} << "g2_001";
}

void TestPackageLib::newSoundNames() {
    QFETCH(QStringList, lines);
    QFETCH(QString, expected);
    PackageContent content;
    QString error;
    QVERIFY(succeeded(content.open(pkg()), error));
    content.lines(2) = lines;
    QCOMPARE(content.newSoundName(2), expected);
    QVERIFY(content::isPlainFileName(expected));
}

// A phrase's proposed codes: its characters' full codes from the character dictionary (the session's new ones
// first), else from Debian's Cangjie table, a space between them, one proposal per combination.
void TestPackageLib::phraseCodesProposed_data() {
    QTest::addColumn<QString>("phrase");
    QTest::addColumn<QStringList>("codesOf日"); // new codes of 日 in this session, none when empty
    QTest::addColumn<QStringList>("expected");
    QTest::newRow("dictionary") << QStringLiteral("明林") << QStringList() << QStringList{"ab dd"};
    QTest::newRow("Cangjie table for a character the dictionary lacks")
        << QStringLiteral("學校") << QStringList() << QStringList{"hbnd dyck"};
    QTest::newRow("several codes of a character")
        << QStringLiteral("日月") << QStringList{"a", "aa"} << QStringList{"a b", "aa b"};
    QTest::newRow("a character nobody knows") << QStringLiteral("明\U0001F600") << QStringList() << QStringList();
}

void TestPackageLib::phraseCodesProposed() {
    QFETCH(QString, phrase);
    QFETCH(QStringList, codesOf日);
    QFETCH(QStringList, expected);
    PackageContent content;
    QString error;
    QVERIFY(succeeded(content.open(pkg()), error));
    if (!codesOf日.isEmpty())
        content.edits().codes[2].insert(QStringLiteral("日"), codesOf日);
    QCOMPARE(content.proposePhraseCodes(phrase), expected);
}

// A phrase code of 日森 (a, and ddd from the Cangjie table) and whether the checker warns about its form.
void TestPackageLib::phraseCodesInTheirCharactersForm_data() {
    QTest::addColumn<QString>("code");
    QTest::addColumn<bool>("warned");
    QTest::newRow("each full code, a space between") << "a ddd" << false;
    QTest::newRow("run together") << "addd" << true;
    QTest::newRow("first and last letters") << "ad" << true;
    QTest::newRow("one character's code missing") << "a" << true;
    QTest::newRow("a code of another character") << "a dd" << true;
    QTest::newRow("in the wrong order") << "ddd a" << true;
}

void TestPackageLib::phraseCodesInTheirCharactersForm() {
    QFETCH(QString, code);
    QFETCH(bool, warned);
    PackageContent content;
    QString error;
    QVERIFY(succeeded(content.open(pkg()), error));
    const QString phrase = QStringLiteral("日森");
    content.lines(3)[0] = QStringLiteral("p001\t") + phrase;
    content.edits().codes[3].insert(phrase, {code});
    QStringList lines;
    bool found = false;
    for (const content::Problem& p : content::checkGame(content, 3)) {
        lines << p.line();
        found = found || (p.line().startsWith("warning: data/GameData/game3.txt:1: ") && p.what.contains(code) &&
                          p.what.contains(phrase));
    }
    QVERIFY2(found == warned, qPrintable(lines.join('\n')));
}

void TestPackageLib::cleanPackageHasNoProblem() {
    PackageContent content;
    QString error;
    QVERIFY(succeeded(content.open(pkg()), error));
    QStringList lines;
    for (const content::Problem& p : content::checkPackage(content))
        lines << p.line();
    QCOMPARE(lines, QStringList());
}

// The lists a package holds of a game and its default, from its files and its index; a package of named
// lists that are all fine has no problem (a text only a further list holds keeps its codes).
void TestPackageLib::namedListsOfAPackage_data() {
    QTest::addColumn<int>("game");
    QTest::addColumn<QStringList>("files"); // package-relative, each written with the game's clean lines
    QTest::addColumn<QByteArray>("index");
    QTest::addColumn<QStringList>("names");
    QTest::addColumn<QString>("defaultName");
    QTest::newRow("one list, no index") << 2 << QStringList{} << QByteArray() << QStringList{"game2"} << "game2";
    QTest::newRow("further lists in name order, first list named")
        << 2 << QStringList{u"data/GameData/game2/第二課.txt"_qs, u"data/GameData/game2/中秋節.txt"_qs}
        << QByteArray("[game2]\r\nname=第一課\r\ndefault=中秋節\r\n")
        << QStringList{u"第一課"_qs, u"中秋節"_qs, u"第二課"_qs} << u"中秋節"_qs;
    QTest::newRow("files that name no list are none")
        << 3 << QStringList{"data/GameData/game3/.hidden.txt", "data/GameData/game3/x.TXT", "data/GameData/game3/y.txt"}
        << QByteArray() << QStringList{"game3", "y"} << "game3";
    QTest::newRow("a further list of the first list's name is the first")
        << 4 << QStringList{u"data/GameData/game4/甲.txt"_qs} << QByteArray("[game4]\r\nname=甲\r\n")
        << QStringList{u"甲"_qs} << u"甲"_qs;
    QTest::newRow("poems by file name, a default")
        << 5 << QStringList{u"data/GameData/game5/春曉.txt"_qs} << QByteArray("[game5]\r\ndefault=春曉\r\n")
        << QStringList{"01-poem", u"春曉"_qs} << u"春曉"_qs;
}

void TestPackageLib::namedListsOfAPackage() {
    QFETCH(int, game);
    QFETCH(QStringList, files);
    QFETCH(QByteArray, index);
    QFETCH(QStringList, names);
    QFETCH(QString, defaultName);
    QStringList clean = game == 2 ? fixture::game2Lines() : game == 3 ? fixture::game3Lines() : fixture::game4Lines();
    std::reverse(clean.begin(), clean.end());
    for (const QString& file : files)
        QVERIFY(TestFiles::writeFile(pkg(file), game == 5
                                                    ? fixture::Bom + u"春曉\r\n春眠不覺曉，處處聞啼鳥。"_qs.toUtf8()
                                                    : fixture::listBytes(clean)));
    if (!index.isEmpty())
        QVERIFY(TestFiles::writeFile(pkg(content::ListIndexPath), index));
    QStringList found;
    for (const content::NamedList& list : content::gameLists(pkg(), game))
        found << list.name;
    QCOMPARE(found, names);
    QCOMPARE(content::defaultList(pkg(), game).name, defaultName);
    PackageContent content;
    QString error;
    QVERIFY(succeeded(content.open(pkg()), error));
    QStringList lines;
    for (const content::Problem& p : content::checkPackage(content))
        lines << p.line();
    QCOMPARE(lines, QStringList());
}

// One change to the clean package (a file written, removed or replaced by a folder) and a problem it
// must bring: its severity, where and a piece of what.
void TestPackageLib::checkerRules_data() {
    QTest::addColumn<QString>("path");
    QTest::addColumn<QByteArray>("bytes"); // "<remove>" removes, "<folder>" puts a folder there, "<outside>"
                                           // moves it out of the package and links to it, "<loop>"
                                           // puts a link to itself there
    QTest::addColumn<QString>("severity");
    QTest::addColumn<QString>("where");
    QTest::addColumn<QString>("what");
    const QByteArray remove("<remove>");
    QStringList lines19 = fixture::game4Lines().mid(0, 19);
    QStringList game2Duplicate = fixture::game2Lines();
    game2Duplicate[19] = QStringLiteral("c001\t女");
    QStringList game2Unsafe = fixture::game2Lines();
    game2Unsafe[4] = QStringLiteral("../c005\t水");

    QTest::newRow("engine movie") << "data/game3/typing03.swf" << remove << "error"
                                  << "data/game3/typing03.swf"
                                  << "遊戲 3";
    QTest::newRow("data folder") << "data/game4/data" << remove << "error"
                                 << "data/game4/data/"
                                 << "遊戲 4";
    QTest::newRow("19 pictures") << "data/game1/data/content/kA-card.png" << remove << "error"
                                 << "data/game1/data/content/"
                                 << "19";
    QTest::newRow("untypable key") << "data/game1/data/content/x1-card.png" << QByteArray("png") << "warning"
                                   << "data/game1/data/content/x1-card.png"
                                   << "字母鍵";
    QTest::newRow("list missing") << "data/GameData/game3.txt" << remove << "error"
                                  << "data/GameData/game3.txt"
                                  << "遊戲 3";
    QTest::newRow("list unreadable") << "data/GameData/game2.txt" << QByteArray("<folder>") << "error"
                                     << "data/GameData/game2.txt"
                                     << "無法讀取";
    QTest::newRow("invalid UTF-8") << "data/GameData/game4.txt"
                                   << fixture::listBytes(fixture::game4Lines()) + "s21\t\xFF\r\n"
                                   << "error"
                                   << "data/GameData/game4.txt"
                                   << "UTF-8";
    QTest::newRow("19 lines") << "data/GameData/game4.txt" << fixture::listBytes(lines19) << "error"
                              << "data/GameData/game4.txt"
                              << "19";
    QTest::newRow("line without TAB") << "data/GameData/game4.txt"
                                      << fixture::listBytes(fixture::game4Lines() << QStringLiteral("沒有 TAB"))
                                      << "warning"
                                      << "data/GameData/game4.txt:21"
                                      << "TAB";
    QTest::newRow("lone LF ends a line too")
        << "data/GameData/game4.txt"
        << fixture::Bom + (fixture::game4Lines() << QStringLiteral("沒有 TAB")).join('\n').toUtf8() + "\n"
        << "warning"
        << "data/GameData/game4.txt:21"
        << "TAB";
    QTest::newRow("only 19 usable: a line without TAB does not count")
        << "data/GameData/game4.txt" << fixture::listBytes(lines19 << QStringLiteral("沒有 TAB")) << "error"
        << "data/GameData/game4.txt"
        << "19";
    QTest::newRow("duplicate sound name")
        << "data/GameData/game2.txt" << fixture::listBytes(game2Duplicate) << "warning"
        << "data/GameData/game2.txt:20"
        << "c001";
    QTest::newRow("sound name no file name")
        << "data/GameData/game2.txt" << fixture::listBytes(game2Unsafe) << "warning"
        << "data/GameData/game2.txt:5"
        << "../c005";
    QTest::newRow("Mandarin sound missing") << "data/GameData/game2_mand/c005.mp3" << remove << "warning"
                                            << "data/GameData/game2.txt:5"
                                            << "data/GameData/game2_mand/c005.mp3";
    QTest::newRow("Cantonese sound missing") << "data/GameData/game3_cant/p020.mp3" << remove << "warning"
                                             << "data/GameData/game3.txt:20"
                                             << "data/GameData/game3_cant/p020.mp3";
    QTest::newRow("character without code")
        << "data/GameData/game2.txt" << fixture::listBytes(fixture::game2Lines() << QStringLiteral("c001\t森"))
        << "warning"
        << "data/GameData/game2.txt:21"
        << "森";
    QTest::newRow("phrase without code") << "data/GameData/game3.txt"
                                         << fixture::listBytes(fixture::game3Lines() << QStringLiteral("p001\t明日"))
                                         << "warning"
                                         << "data/GameData/game3.txt:21"
                                         << "明日";
    QTest::newRow("game 2 entry of two characters")
        << "data/GameData/game2.txt" << fixture::listBytes(fixture::game2Lines() << QStringLiteral("c021\t明林"))
        << "warning"
        << "data/GameData/game2.txt:21"
        << "一個字";
    // Every list of a game is checked, and the index's default must name one of them.
    QTest::newRow("further list too short") << u"data/GameData/game4/中秋節.txt"_qs << fixture::listBytes(lines19)
                                            << "error" << u"data/GameData/game4/中秋節.txt"_qs << "只有 19 個";
    QTest::newRow("further list character without code")
        << u"data/GameData/game2/第一課.txt"_qs
        << fixture::listBytes(fixture::game2Lines() << QStringLiteral("c001\t森")) << "warning"
        << u"data/GameData/game2/第一課.txt:21"_qs << "森";
    QTest::newRow("further list not UTF-8")
        << u"data/GameData/game3/第二課.txt"_qs << QByteArray("\xEF\xBB\xBF\r\na\t\xFF\xFE\r\n") << "error"
        << u"data/GameData/game3/第二課.txt"_qs << "UTF-8";
    QTest::newRow("default names no list")
        << "data/GameData/lists.ini" << QByteArray("[game2]\r\ndefault=第九課\r\n") << "warning"
        << "data/GameData/lists.ini"
        << "第九課";
    QTest::newRow("default names no poem")
        << "data/GameData/lists.ini" << QByteArray("[game5]\r\ndefault=春曉\r\n") << "warning"
        << "data/GameData/lists.ini"
        << "春曉";
    QTest::newRow("first list's name unusable")
        << "data/GameData/lists.ini" << QByteArray("[game3]\r\nname=../x\r\n") << "warning"
        << "data/GameData/lists.ini"
        << "../x";
    QTest::newRow("entry listed twice") << "data/GameData/game4.txt"
                                        << fixture::listBytes(fixture::game4Lines()
                                                              << QStringLiteral("s21\t第3句：今天天氣很好。"))
                                        << "warning"
                                        << "data/GameData/game4.txt:21"
                                        << "第 3 項重複";
    // Text from the package fills a message once and is never a pattern of the numbers after it.
    QTest::newRow("entry listed twice, its text an argument pattern")
        << "data/GameData/game4.txt"
        << fixture::listBytes(fixture::game4Lines() << QStringLiteral("s21\t%1%2%9") << QStringLiteral("s22\t%1%2%9"))
        << "warning"
        << "data/GameData/game4.txt:22" << u"「%1%2%9」和第 21 項重複"_qs;
    QTest::newRow("practice time an argument pattern")
        << "tamo.ini" << ("[Dictionary]\r\nKey=" + fixture::Key.toUtf8() + "\r\n[Practice]\r\nGame1Seconds=%1x\r\n")
        << "warning"
        << "tamo.ini" << u"Game1Seconds=%1x 不是 1 至"_qs;
    QTest::newRow("codes of a removed phrase left in the dictionary")
        << "data/GameData/game3.txt"
        << fixture::listBytes(fixture::game3Lines().mid(0, 19) << QStringLiteral("p020\t明林")) << "warning"
        << "data/jex_phrase.db" << fixture::phrase(19);
    QTest::newRow("dictionary missing") << "data/jex_char.db" << remove << "error"
                                        << "data/jex_char.db"
                                        << "遊戲 2";
    QTest::newRow("dictionary with another key")
        << "tamo.ini" << QByteArray("[Dictionary]\r\nKey=another\r\n") << "error"
        << "data/jex_char.db"
        << "Error 1002";
    QTest::newRow("dictionary no database")
        << "data/jex_phrase.db" << QByteArray("not a database at all, really") << "error"
        << "data/jex_phrase.db"
        << "Error 26";
    QTest::newRow("no key") << "tamo.ini" << remove << "error"
                            << "tamo.ini"
                            << "tamo.ini";
    QTest::newRow("no game-5 text") << "data/GameData/game5/01-poem.txt" << remove << "error"
                                    << "data/GameData/game5/"
                                    << "遊戲 5";
    QTest::newRow("game-5 text invalid UTF-8")
        << "data/GameData/game5/01-poem.txt" << QByteArray("\xEF\xBB\xBF\r\n\xC3") << "error"
        << "data/GameData/game5/01-poem.txt"
        << "UTF-8";
    QTest::newRow("game-5 text empty") << "data/GameData/game5/02-empty.txt" << QByteArray("\xEF\xBB\xBF\r\n  ")
                                       << "warning"
                                       << "data/GameData/game5/02-empty.txt"
                                       << "空";
    QTest::newRow("game-5 title without a text")
        << "data/GameData/game5/02-title.txt" << QString("\xEF\xBB\xBF\r\n《春曉》孟浩然\r\n").toUtf8() << "warning"
        << "data/GameData/game5/02-title.txt"
        << "空";
    QTest::newRow("practice time that is no number")
        << "tamo.ini" << ("[Dictionary]\r\nKey=" + fixture::Key.toUtf8() + "\r\n[Practice]\r\nGame1Seconds=fast\r\n")
        << "warning"
        << "tamo.ini"
        << "Game1Seconds=fast";
    QTest::newRow("level speed that is no number")
        << "tamo.ini"
        << ("[Dictionary]\r\nKey=" + fixture::Key.toUtf8() +
            "\r\n[Levels]\r\nLevel1=新手\r\nLevel2=快手\r\nLevel2Speed=fast\r\n")
        << "warning"
        << "tamo.ini"
        << "Level2Speed=fast";
    QTest::newRow("practice time zero") << "tamo.ini"
                                        << ("[Dictionary]\r\nKey=" + fixture::Key.toUtf8() +
                                            "\r\n[Practice]\r\nGame4Seconds=0\r\n")
                                        << "warning"
                                        << "tamo.ini"
                                        << "120";
    // Material moved out of the package with a link left in its place: the launcher takes it as missing.
    const QByteArray out("<outside>");
    const QString linkOut = QStringLiteral("套件資料夾以外");
    QTest::newRow("list linked outside") << "data/GameData/game4.txt" << out << "error"
                                         << "data/GameData/game4.txt" << linkOut;
    QTest::newRow("lists' folder linked outside") << "data/GameData" << out << "error"
                                                  << "data/GameData" << linkOut;
    QTest::newRow("list linked to itself") << "data/GameData/game3.txt" << QByteArray("<loop>") << "error"
                                           << "data/GameData/game3.txt"
                                           << "迴圈";
    QTest::newRow("game-5 text linked outside") << "data/GameData/game5/01-poem.txt" << out << "error"
                                                << "data/GameData/game5/01-poem.txt" << linkOut;
    QTest::newRow("picture folder linked outside") << "data/game1/data/content" << out << "error"
                                                   << "data/game1/data/content" << linkOut;
    // A picture linked outside is one picture fewer (a warning on it), and of twenty that leaves too few.
    QTest::newRow("picture linked outside") << "data/game1/data/content/kC-card.png" << out << "error"
                                            << "data/game1/data/content/"
                                            << "19";
    QTest::newRow("sound linked outside") << "data/GameData/game2_cant/c003.mp3" << out << "error"
                                          << "data/GameData/game2_cant/c003.mp3" << linkOut;
    QTest::newRow("sound folder linked outside") << "data/GameData/game3_mand" << out << "error"
                                                 << "data/GameData/game3_mand" << linkOut;
    QTest::newRow("dictionary linked outside") << "data/jex_phrase.db" << out << "error"
                                               << "data/jex_phrase.db" << linkOut;
    QTest::newRow("engine movie linked outside") << "data/game2/typing02.swf" << out << "error"
                                                 << "data/game2/typing02.swf" << linkOut;
    QTest::newRow("data folder linked outside") << "data/game4/data" << out << "error"
                                                << "data/game4/data" << linkOut;
}

void TestPackageLib::checkerRules() {
    QFETCH(QString, path);
    QFETCH(QByteArray, bytes);
    QFETCH(QString, severity);
    QFETCH(QString, where);
    QFETCH(QString, what);
    if (bytes == "<remove>") {
        QVERIFY(QFileInfo(pkg(path)).isDir() ? QDir(pkg(path)).removeRecursively() : QFile::remove(pkg(path)));
    } else if (bytes == "<folder>") {
        QVERIFY(QFile::remove(pkg(path)) && QDir().mkpath(pkg(path)));
    } else if (bytes == "<outside>") {
        QVERIFY(relocate(path, true));
    } else if (bytes == "<loop>") {
        QVERIFY(QFile::remove(pkg(path)) && QFile::link(QFileInfo(path).fileName(), pkg(path)));
    } else {
        QVERIFY(TestFiles::writeFile(pkg(path), bytes));
    }
    PackageContent content;
    QString error;
    QVERIFY(succeeded(content.open(pkg()), error));
    const QList<content::Problem> problems = content::checkPackage(content);
    QStringList lines;
    bool found = false;
    for (const content::Problem& p : problems) {
        lines << p.line();
        found = found || (p.line().startsWith(severity + ": " + where + ": ") && p.what.contains(what));
    }
    QVERIFY2(found, qPrintable(lines.join('\n')));
    QCOMPARE(content::hasError(problems), severity == "error");
}

void TestPackageLib::editsAreCheckedBeforeSaving() {
    PackageContent content;
    QString error;
    QVERIFY(succeeded(content.open(pkg()), error));
    content.lines(4).removeLast();
    QVERIFY(content::hasError(content::checkPackage(content)));
    content.lines(2).append(QStringLiteral("c021\t森"));
    content.edits().codes[2].insert(QStringLiteral("森"), {"ddd"});
    content.lines(4).append(QStringLiteral("s99\t新的句子"));
    const QList<content::Problem> problems = content::checkPackage(content);
    QStringList lines;
    for (const content::Problem& p : problems)
        lines << p.line();
    // Only the new character's two missing sounds are left.
    QCOMPARE(lines.size(), 2);
    QVERIFY(lines.at(0).startsWith("warning: data/GameData/game2.txt:21: "));
    QVERIFY(lines.at(0).contains("data/GameData/game2_cant/c021.mp3"));
}

// One change of the edits, the game it belongs to: every other game is the same material as before and
// checks the same, so a program may keep the other games' problems; the package's check is made of the
// games' checks.
void TestPackageLib::changeTouchesOnlyItsGame_data() {
    QTest::addColumn<int>("game");
    QTest::addColumn<std::function<void(content::Edits&)>>("change");
    using E = content::Edits;
    QTest::newRow("picture removed") << 1 << std::function([](E& e) { e.pictures.removeFirst(); });
    QTest::newRow("code taken away") << 2 << std::function([](E& e) { e.codes[2].insert(QStringLiteral("日"), {}); });
    QTest::newRow("phrase added") << 3 << std::function([](E& e) { e.lines[3].append(QStringLiteral("p021\t明日")); });
    QTest::newRow("sound added") << 3 << std::function([](E& e) {
        e.sounds.insert("data/GameData/game3_mand/p021.mp3", "x");
    });
    QTest::newRow("sentence removed") << 4 << std::function([](E& e) { e.lines[4].removeLast(); });
    QTest::newRow("text emptied") << 5 << std::function([](E& e) { e.poems[0].text = QString(); });
}

void TestPackageLib::changeTouchesOnlyItsGame() {
    QFETCH(int, game);
    QFETCH(std::function<void(content::Edits&)>, change);
    PackageContent content;
    QString error;
    QVERIFY(succeeded(content.open(pkg()), error));
    QMap<int, QList<content::Problem>> before;
    for (int g = 1; g <= 5; ++g)
        before[g] = content::checkGame(content, g);
    const content::Edits old = content.edits();
    change(content.edits());
    QMap<int, QList<content::Problem>> after;
    after[0] = content::checkSettings(content);
    for (int g = 1; g <= 5; ++g) {
        QCOMPARE(old.sameGame(content.edits(), g), g != game);
        after[g] = content::checkGame(content, g);
        if (g != game)
            QCOMPARE(after[g], before[g]);
        for (const content::Problem& p : std::as_const(after[g]))
            QCOMPARE(p.game, g);
    }
    QCOMPARE(content::reportOrder(after), content::checkPackage(content));
}

// The games table is what every part asks: a row that contradicts itself (a dictionary without a list to
// give it texts, a game that speaks without a list of sound names, two games on one dictionary) would
// break the export, the checker and the editor alike.
void TestPackageLib::gamesTableHoldsTogether() {
    QSet<int> dictModes;
    QSet<QString> files;
    for (qsizetype i = 0; i < qsizetype(content::Games.size()); ++i) {
        const content::GameInfo& g = content::Games[size_t(i)];
        QCOMPARE(g.number, int(i) + 1); // the launcher numbers its games from 1, with no gap
        QCOMPARE(content::gameInfo(g.number), &g);
        QVERIFY(QString::fromUtf8(g.name).size() > 0 && QString::fromUtf8(g.glyph).size() == 1);
        QVERIFY(content::isUsableSeconds(g.defaultSeconds));
        QCOMPARE(g.material == content::Material::List, g.listFile != nullptr);
        QCOMPARE(g.material == content::Material::List, g.listText != content::ListText::None);
        if (g.speaks || g.dictionary)
            QCOMPARE(g.material, content::Material::List);
        QCOMPARE(g.dictionary != nullptr, g.table != nullptr);
        QCOMPARE(g.dictionary != nullptr, g.dictMode != 0);
        if (g.dictMode != 0) {
            QVERIFY(!dictModes.contains(g.dictMode));
            dictModes.insert(g.dictMode);
            QCOMPARE(content::gameOfDictMode(g.dictMode), g.number);
        }
        for (const char* file : {g.listFile, g.dictionary})
            if (file) {
                QVERIFY2(!files.contains(QString::fromUtf8(file)), file);
                files.insert(QString::fromUtf8(file));
            }
    }
    QVERIFY(!content::isGame(0) && !content::isGame(int(content::Games.size()) + 1));
    // A phrase's codes are made of its characters' codes: a game of phrases needs a game of characters.
    QVERIFY(content::characterGame() != 0);
    QCOMPARE(content::gameName(2), QStringLiteral("單字練習區"));
    QCOMPARE(content::listPath(4), QStringLiteral("data/GameData/game4.txt"));
    QCOMPARE(content::listPath(5), QString());
}

// The library's failures reach the user through one wording: a save's refusals say why nothing was
// written, a folder that may not be written says how to fix it, and a disk's failure says what failed,
// never taken for a refusal (a busy file is not a file changed on disk).
void TestPackageLib::failuresAreWorded_data() {
    QTest::addColumn<int>("code");
    QTest::addColumn<QString>("context");
    QTest::addColumn<QString>("detail");
    QTest::addColumn<QString>("said");
    QTest::addColumn<QString>("notSaid");
    using C = Status::Code;
    QTest::newRow("outside") << int(C::OutsideRoot) << "/p/data/GameData/game2.txt"
                             << ""
                             << "套件資料夾以外"
                             << "";
    QTest::newRow("unfaithful") << int(C::Unsupported) << "/p/data/GameData/game3.txt"
                                << ""
                                << "UTF-8"
                                << "";
    QTest::newRow("changed on disk") << int(C::Busy) << "/p/data/GameData/game4.txt"
                                     << ""
                                     << "其他程式"
                                     << "";
    QTest::newRow("a busy file") << int(C::Busy) << "/p/data/GameData/game4.txt"
                                 << "Device or resource busy"
                                 << "Device or resource busy"
                                 << "修改了";
    QTest::newRow("package not writable") << int(C::Refused) << "/p/data"
                                          << ""
                                          << "chmod u+w"
                                          << "系統管理員";
    QTest::newRow("school folder not writable") << int(C::Refused) << "/var/lib/tamo/"
                                                << "/var/lib"
                                                << "系統管理員"
                                                << "chmod";
    QTest::newRow("full disk") << int(C::NoSpace) << "/p/data/GameData/game2.txt"
                               << "No space left on device"
                               << "No space left on device"
                               << "";
}

void TestPackageLib::failuresAreWorded() {
    QFETCH(int, code);
    QFETCH(QString, context);
    QFETCH(QString, detail);
    QFETCH(QString, said);
    QFETCH(QString, notSaid);
    const QString words = content::describe(Status::error(Status::Code(code), context, detail));
    QVERIFY2(words.contains(QDir::toNativeSeparators(context)) && words.contains(said), qPrintable(words));
    QVERIFY2(notSaid.isEmpty() || !words.contains(notSaid), qPrintable(words));
    QCOMPARE(content::describe(Status()), QString());
}

void TestPackageLib::tamoCheckPrintsProblemsAndExitCode() {
    auto run = [this](int expectedCode) {
        QProcess p;
        p.start(TAMO_CHECK_PATH, {pkg()});
        if (!p.waitForFinished(30000))
            return QStringList{"timed out"};
        if (p.exitCode() != expectedCode)
            return QStringList{QStringLiteral("exit code %1").arg(p.exitCode())};
        return QString::fromUtf8(p.readAllStandardOutput()).split('\n', Qt::SkipEmptyParts);
    };
    QCOMPARE(run(0), QStringList());
    QVERIFY(QFile::remove(pkg("data/GameData/game2_cant/c003.mp3")));
    QStringList out = run(0);
    QCOMPARE(out.size(), 1);
    QVERIFY2(out.at(0).startsWith("warning: data/GameData/game2.txt:3: "), qPrintable(out.join('\n')));
    // In a Traditional Chinese locale the launcher's words, from a folder named relative to where it runs.
    QProcess chinese;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert("LC_ALL", "zh_HK.UTF-8");
    chinese.setProcessEnvironment(environment);
    chinese.setWorkingDirectory(QFileInfo(pkg()).absolutePath() + "/..");
    chinese.start(TAMO_CHECK_PATH, {QDir(chinese.workingDirectory()).relativeFilePath(pkg())});
    QVERIFY(chinese.waitForFinished(30000));
    QCOMPARE(QString::fromUtf8(chinese.readAllStandardOutput()).split('\n', Qt::SkipEmptyParts),
             QStringList{u"警告：data/GameData/game2.txt:3："_qs + out.at(0).section(": ", 2)});
    chinese.start(TAMO_CHECK_PATH, {});
    QVERIFY(chinese.waitForFinished(30000));
    QCOMPARE(chinese.exitCode(), 2);
    QVERIFY(QString::fromUtf8(chinese.readAllStandardError()).startsWith(u"用法：tamo-check"_qs));
    QVERIFY(QFile::remove(pkg("data/game5/typing05.swf")));
    out = run(1);
    QCOMPARE(out.size(), 2);
    QVERIFY2(out.at(0).startsWith("error: data/game5/typing05.swf: "), qPrintable(out.join('\n')));
    // A list linked out of the package is an error, naming the link and where it leads.
    QVERIFY(relocate("data/GameData/game4.txt", true));
    out = run(1);
    QVERIFY2(
        out.contains("error: data/GameData/game4.txt: " +
                     QStringLiteral("連結到套件資料夾以外的 %1：遊戲 4 把它當作不存在，編輯器也不會經由它寫入或刪除")
                         .arg(QFileInfo(outside("data/GameData/game4.txt")).canonicalFilePath())),
        qPrintable(out.join('\n')));

    QProcess usage;
    usage.start(TAMO_CHECK_PATH, {});
    QVERIFY(usage.waitForFinished(30000));
    QCOMPARE(usage.exitCode(), 2);
    QVERIFY(usage.readAllStandardError().startsWith("usage: tamo-check"));
}

// Each game's seconds from the [Practice] group: the default when missing or unusable (with a problem naming
// the key and value), the value when it is a whole number from 1 to the most.
void TestPackageLib::practiceSecondsAreRead_data() {
    QTest::addColumn<QByteArray>("ini");
    QTest::addColumn<QList<int>>("seconds");   // games 1 to 5
    QTest::addColumn<QStringList>("problems"); // key=value of each unusable value
    const QList<int> defaults{3, 10, 15, 120, 10};
    QTest::newRow("no file content") << QByteArray() << defaults << QStringList();
    QTest::newRow("only the dictionary") << QByteArray("[Dictionary]\nKey=k\n") << defaults << QStringList();
    QTest::newRow("all set, spaces, CR LF, another case")
        << QByteArray("[Practice]\r\nGame1Seconds = 6\r\ngame2seconds=20\r\nGame3Seconds=\"30\"\r\n"
                      "Game4Seconds=999\r\nGame5Seconds=1\r\n")
        << QList<int>{6, 20, 30, 999, 1} << QStringList();
    QTest::newRow("the same key in another group is not it")
        << QByteArray("[Other]\nGame1Seconds=9\n[Practice]\n; a comment\nGame2Seconds=11\n")
        << QList<int>{3, 11, 15, 120, 10} << QStringList();
    QTest::newRow("unusable values")
        << QByteArray("[Practice]\nGame1Seconds=0\nGame2Seconds=-4\nGame3Seconds=ten\nGame4Seconds=1000\n"
                      "Game5Seconds=12345678901234\n")
        << defaults
        << QStringList{"Game1Seconds=0", "Game2Seconds=-4", "Game3Seconds=ten", "Game4Seconds=1000",
                       "Game5Seconds=12345678901234"};
    QTest::newRow("empty value") << QByteArray("[Practice]\nGame1Seconds=\n") << defaults
                                 << QStringList{"Game1Seconds="};
}

void TestPackageLib::practiceSecondsAreRead() {
    QFETCH(QByteArray, ini);
    QFETCH(QList<int>, seconds);
    QFETCH(QStringList, problems);
    const content::PracticeSettings settings = content::practiceSettingsOf(ini);
    QCOMPARE(settings.seconds.values(), seconds); // games 1 to 5, in order
    QStringList said;
    for (const content::SettingProblem& p : settings.problems) {
        said << p.key + "=" + p.value;
        QVERIFY2(p.what.contains(p.key + "=" + p.value), qPrintable(p.what));
    }
    QCOMPARE(said, problems);
}

// The bands of [Levels]: the defaults without any LevelN; the teacher's bands in the order of N otherwise,
// each figure it does not name asking nothing; what cannot be used is left out with a problem naming it.
void TestPackageLib::levelBandsAreRead_data() {
    QTest::addColumn<QByteArray>("ini");
    QTest::addColumn<QString>("bands"); // name:speed:lessons, joined by spaces
    QTest::addColumn<int>("accuracy");
    QTest::addColumn<QStringList>("problems"); // the key of each
    const QString defaults = "初學者:0:0 小學徒:5:1 小能手:10:3 打字高手:20:6 打字大師:35:10";
    QTest::newRow("no group") << QByteArray("[Practice]\nGame1Seconds=3\n") << defaults << 95 << QStringList();
    QTest::newRow("accuracy alone keeps the default bands")
        << QByteArray("[Levels]\r\nAccuracy = 90\r\n") << defaults << 90 << QStringList();
    QTest::newRow("the teacher's bands, by number, another case, a gap")
        << QByteArray("[Levels]\nlevel3=銀章\nLevel3Speed=20\nLevel1=新手\nLevel7=金章\nLEVEL7LESSONS=8\n"
                      "Level7Speed=20\n[Other]\nLevel9=not these\n")
        << "新手:0:0 銀章:20:0 金章:20:8" << 95 << QStringList();
    QTest::newRow("unusable values")
        << QByteArray("[Levels]\nAccuracy=30\nLevel1=新手\nLevel2=二\nLevel2Speed=fast\nLevel2Lessons=-1\n"
                      "Level3=\nLevel4Speed=9\nLevel21=太多\nColour=red\n")
        << "新手:0:0 二:0:0" << 95
        << QStringList{"Accuracy", "Level2Speed", "Level2Lessons", "Level3", "Level21", "Colour", "Level4"};
    QTest::newRow("the first band asks nothing; a band asking less than the one before is left out")
        << QByteArray("[Levels]\nLevel1=新手\nLevel1Speed=5\nLevel2=高\nLevel2Speed=30\nLevel3=低\n"
                      "Level3Speed=10\nLevel3Lessons=4\n")
        << "新手:0:0 高:30:0" << 95 << QStringList{"Level1", "Level3"};
}

void TestPackageLib::levelBandsAreRead() {
    QFETCH(QByteArray, ini);
    QFETCH(QString, bands);
    QFETCH(int, accuracy);
    QFETCH(QStringList, problems);
    const content::LevelSettings settings = content::levelSettingsOf(ini);
    QStringList read;
    for (const content::LevelBand& b : settings.bands)
        read << QStringLiteral("%1:%2:%3").arg(b.name).arg(b.speed).arg(b.lessons);
    QCOMPARE(read.join(' '), bands);
    QCOMPARE(settings.accuracy, accuracy);
    QStringList keys;
    for (const content::SettingProblem& p : settings.problems) {
        keys << p.key;
        QVERIFY2(p.what.contains("[Levels]"), qPrintable(p.what));
    }
    QCOMPARE(keys, problems);
}

// Writing the times changes only the group's keys: comments, other groups and keys, and the line ends stay
// as they were; missing keys go at the group's end, a missing group at the file's end. What is written reads
// back as the times given.
void TestPackageLib::practiceSecondsAreWrittenKeepingTheRest_data() {
    QTest::addColumn<QByteArray>("before");
    QTest::addColumn<QByteArray>("after");
    QTest::newRow("no group yet, CR LF")
        << QByteArray("; settings\r\n[Dictionary]\r\nKey=k\r\n")
        << QByteArray("; settings\r\n[Dictionary]\r\nKey=k\r\n\r\n[Practice]\r\nGame1Seconds=5\r\nGame2Seconds=20\r\n"
                      "Game3Seconds=30\r\nGame4Seconds=240\r\nGame5Seconds=12\r\n");
    QTest::newRow("group in the middle, some keys there, another key kept")
        << QByteArray("[Practice]\nGame2Seconds=abc\nChoice=1\n; note\n\n[Dictionary]\nKey=k\n")
        << QByteArray("[Practice]\nGame2Seconds=20\nChoice=1\nGame1Seconds=5\nGame3Seconds=30\nGame4Seconds=240\n"
                      "Game5Seconds=12\n; note\n\n[Dictionary]\nKey=k\n");
    QTest::newRow("empty file") << QByteArray()
                                << QByteArray("[Practice]\nGame1Seconds=5\nGame2Seconds=20\nGame3Seconds=30\n"
                                              "Game4Seconds=240\nGame5Seconds=12\n");
}

void TestPackageLib::practiceSecondsAreWrittenKeepingTheRest() {
    QFETCH(QByteArray, before);
    QFETCH(QByteArray, after);
    const content::GameSeconds seconds{{1, 5}, {2, 20}, {3, 30}, {4, 240}, {5, 12}};
    QVERIFY(TestFiles::writeFile(pkg("tamo.ini"), before));
    QString error;
    QVERIFY2(succeeded(content::writePracticeSeconds(pkg(), seconds), error), qPrintable(error));
    QCOMPARE(TestFiles::readFile(pkg("tamo.ini")), after);
    QCOMPARE(content::practiceSettings(pkg()).seconds, seconds);
    QVERIFY(content::practiceSettings(pkg()).problems.isEmpty());
}

// A poem file's first line names it when it is 《title》 with the author after it; anything else is a line
// of the text. Joining the parts gives a text that splits into them again.
void TestPackageLib::poemTitleAndAuthor_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("author");
    QTest::addColumn<QString>("body");
    QTest::newRow("title and author") << u"《靜夜思》李白\r\n床前明月光\r\n疑是地上霜"_qs << u"靜夜思"_qs << u"李白"_qs
                                      << u"床前明月光\r\n疑是地上霜"_qs;
    QTest::newRow("spaces, a dynasty, LF")
        << u"　《 江雪 》　唐．柳宗元 \n千山鳥飛絕"_qs << u"江雪"_qs << u"唐．柳宗元"_qs << u"千山鳥飛絕"_qs;
    QTest::newRow("title only") << u"《春曉》\r\n春眠不覺曉"_qs << u"春曉"_qs << QString() << u"春眠不覺曉"_qs;
    QTest::newRow("empty lines before the title")
        << u"\r\n\r\n《春曉》孟浩然\r\n春眠不覺曉"_qs << u"春曉"_qs << u"孟浩然"_qs << u"春眠不覺曉"_qs;
    QTest::newRow("no title") << u"床前明月光\r\n疑是地上霜"_qs << QString() << QString()
                              << u"床前明月光\r\n疑是地上霜"_qs;
    QTest::newRow("a sentence after a book's name")
        << u"《論語》說：學而時習之。"_qs << QString() << QString() << u"《論語》說：學而時習之。"_qs;
    QTest::newRow("empty marks") << u"《》李白\r\n床前"_qs << QString() << QString() << u"《》李白\r\n床前"_qs;
    QTest::newRow("title line alone") << u"《春曉》孟浩然"_qs << u"春曉"_qs << u"孟浩然"_qs << QString();
}

void TestPackageLib::poemTitleAndAuthor() {
    QFETCH(QString, text);
    QFETCH(QString, title);
    QFETCH(QString, author);
    QFETCH(QString, body);
    const content::PoemText parts = content::splitPoem(text);
    QCOMPARE(parts.title, title);
    QCOMPARE(parts.author, author);
    QCOMPARE(parts.body, body);
    QCOMPARE(content::splitPoem(content::joinPoem(parts)), parts);
}

// A new poem's file is named from its title: what a file name cannot hold becomes '_', the name never
// leaves the folder or hides.
void TestPackageLib::poemFileNameFromItsTitle_data() {
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("name");
    QTest::newRow("Chinese title") << u"靜夜思"_qs << u"靜夜思.txt"_qs;
    QTest::newRow("marks and spaces go") << u" 《春曉》 "_qs << u"春曉.txt"_qs;
    QTest::newRow("separators and wildcards") << u"a/b\\c*d?e:f"_qs << u"a_b_c_d_e_f.txt"_qs;
    QTest::newRow("dot dot") << u".."_qs << u"__.txt"_qs;
    QTest::newRow("hidden") << u".poem"_qs << u"_poem.txt"_qs;
    QTest::newRow("nothing left") << u"《》"_qs << u"poem.txt"_qs;
}

void TestPackageLib::poemFileNameFromItsTitle() {
    QFETCH(QString, title);
    QFETCH(QString, name);
    QCOMPARE(content::poemFileName(title), name);
    QVERIFY(content::isPlainFileName(name));
}

// Where a package's material is: the school folder its tamo.ini names once that folder holds material (a
// tamo.ini and data/), else the package folder. "@" stands for the test's folder.
void TestPackageLib::contentRootOfAPackage_data() {
    QTest::addColumn<QString>("setting");
    QTest::addColumn<QStringList>("made");
    QTest::addColumn<bool>("named");
    QTest::addColumn<bool>("schoolIsRoot");
    const QStringList whole = {"school/tamo.ini", "school/data/GameData/game4.txt"};
    QTest::newRow("none named") << "" << whole << false << false;
    QTest::newRow("named, not made yet") << "../school" << QStringList() << true << false;
    QTest::newRow("a copy cut short: no tamo.ini")
        << "../school" << QStringList{"school/data/GameData/game4.txt"} << true << false;
    QTest::newRow("tamo.ini without data") << "../school" << QStringList{"school/tamo.ini"} << true << false;
    QTest::newRow("made") << "../school" << whole << true << true;
    QTest::newRow("made, named by its whole path") << "@/school" << whole << true << true;
    QTest::newRow("the package folder itself") << "." << QStringList() << false << false;
}

void TestPackageLib::contentRootOfAPackage() {
    QFETCH(QString, setting);
    QFETCH(QStringList, made);
    QFETCH(bool, named);
    QFETCH(bool, schoolIsRoot);
    if (!setting.isEmpty()) {
        QFile ini(pkg("tamo.ini"));
        QVERIFY(ini.open(QIODevice::Append));
        ini.write("[Content]\r\nFolder=" + setting.replace('@', m_dir->path()).toUtf8() + "\r\n");
    }
    for (const QString& file : std::as_const(made))
        QVERIFY(TestFiles::writeFile(m_dir->filePath(file), "made"));
    const QString school = m_dir->path() + "/school/";
    QCOMPARE(ContentRoot::schoolFolder(pkg()), named ? school : QString());
    QCOMPARE(ContentRoot::of(pkg()), schoolIsRoot ? school : pkg());
    PackageContent content;
    QString error;
    QVERIFY(succeeded(content.open(pkg()), error));
    QCOMPARE(content.folder(), schoolIsRoot ? school : pkg());
    QCOMPARE(content.packageFolder(), pkg());
}

// An installed package's first save copies the material into the school folder and writes the changes
// there: the package's files stay as shipped, the school folder holds everything but the engines, readable
// by everyone whatever the umask, and every later reader and save goes there. What a copy cut short left is
// made afresh.
void TestPackageLib::firstSaveMakesTheSchoolFolder_data() {
    QTest::addColumn<QStringList>("leftover");
    QTest::newRow("nothing there yet") << QStringList();
    QTest::newRow("a copy cut short") << QStringList{"data/GameData/game4.txt", "data.copying/data/GameData/game2.txt",
                                                     "data/stray.txt"};
}

void TestPackageLib::firstSaveMakesTheSchoolFolder() {
    QFETCH(QStringList, leftover);
    const QString school = m_dir->path() + "/school/";
    {
        QFile ini(pkg("tamo.ini"));
        QVERIFY(ini.open(QIODevice::Append));
        ini.write("[Content]\r\nFolder=../school\r\n");
    }
    for (const QString& file : std::as_const(leftover))
        QVERIFY(TestFiles::writeFile(school + file, "left by a copy cut short"));
    const QStringList shipped = TestFiles::contents(pkg());
    QStringList expectedTree = TestFiles::tree(pkg());
    for (int game = 1; game <= 5; ++game)
        expectedTree.removeOne(content::engineMovie(game));
    expectedTree << "data/game1/data/content/kY-new.png";
    expectedTree.sort();

    PackageContent content;
    QString error;
    QVERIFY(succeeded(content.open(pkg()), error));
    QCOMPARE(content.folder(), pkg());
    QCOMPARE(content.schoolFolder(), school);
    QString why;
    QVERIFY2(succeeded(content.writable(), why), qPrintable(why));
    content.lines(4).append(QStringLiteral("s21\t學校自己的句子。"));
    content.lines(2).append(QStringLiteral("c021\t森"));
    content.edits().codes[2].insert(QStringLiteral("森"), {"ddd"});
    content.edits().pictures.append({"kY-new.png", QString(), "PNG bytes"});
    const mode_t umask = ::umask(077);
    const bool saved = succeeded(content.save(), error);
    ::umask(umask);
    QVERIFY2(saved, qPrintable(error));

    QCOMPARE(TestFiles::contents(pkg()), shipped);
    QCOMPARE(content.folder(), school);
    QCOMPARE(TestFiles::tree(school), expectedTree);
    QCOMPARE(TestFiles::readFile(school + "data/GameData/game4.txt"),
             fixture::listBytes(fixture::game4Lines() << QStringLiteral("s21\t學校自己的句子。")));
    QCOMPARE(TestFiles::readFile(school + "data/GameData/game3.txt"),
             TestFiles::readFile(pkg("data/GameData/game3.txt")));
    const QByteArray settings = TestFiles::readFile(school + "tamo.ini");
    QVERIFY2(settings.contains("Key=" + fixture::Key.toUtf8()) && !settings.contains("Content"), settings);
    QCOMPARE(content.codes(2, QStringLiteral("森")), QStringList{"ddd"});
    QCOMPARE(QFileInfo(school).permissions() & 0x0777, QFileDevice::Permissions(0x0755));
    for (const QString& entry : TestFiles::contents(school)) {
        const QString mode = entry.section(' ', 1, 1);
        QVERIFY2(mode == (entry.section(' ', 0, 0).endsWith('/') ? "755" : "644"), qPrintable(entry));
    }
    QVERIFY(!content::hasError(content::checkPackage(content)));

    // From now on the package's readers find the school's material, and saves go there.
    content.lines(4).removeFirst();
    QVERIFY2(succeeded(content.save(), error), qPrintable(error));
    QCOMPARE(TestFiles::contents(pkg()), shipped);
    PackageContent reader;
    QVERIFY(succeeded(reader.open(pkg()), error));
    QCOMPARE(reader.folder(), school);
    QCOMPARE(reader.lines(4), content.lines(4));
    QCOMPARE(reader.lines(4).last(), QStringLiteral("s21\t學校自己的句子。"));
}

// A teacher without the right to make the school folder gets the read-only answer before anything is written.
void TestPackageLib::schoolFolderNeedsTheRightToMakeIt() {
    const QString locked = m_dir->path() + "/locked/";
    QVERIFY(QDir().mkpath(locked));
    {
        QFile ini(pkg("tamo.ini"));
        QVERIFY(ini.open(QIODevice::Append));
        ini.write("[Content]\nFolder=../locked/school\n");
    }
    QVERIFY(QFile::setPermissions(locked, QFileDevice::ReadOwner | QFileDevice::ExeOwner | QFileDevice::ReadOther |
                                              QFileDevice::ExeOther));
    const QStringList shipped = TestFiles::contents(pkg());
    PackageContent content;
    QString error;
    QVERIFY(succeeded(content.open(pkg()), error));
    QString why;
    QVERIFY(!succeeded(content.writable(), why));
    QVERIFY2(why.contains(locked + "school"), qPrintable(why));
    content.lines(4).clear();
    QVERIFY(!succeeded(content.save(), error));
    QCOMPARE(error, why);
    QVERIFY(!QFileInfo::exists(locked + "school"));
    QCOMPARE(TestFiles::contents(pkg()), shipped);
}

QTEST_GUILESS_MAIN(TestPackageLib)
#include "tst_content.moc"
