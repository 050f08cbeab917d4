// Faulty packages: for each fault, what the launcher's export does (plays the game without the unusable
// entry, or refuses it naming the file and line) and what tamo-check reports, so that the checker calls
// an error exactly what makes the export fail. Then the failures an export meets in the workspace and in
// its material that must be said in one message each: many missing sounds, a full disk, 999 folders.
#include "content/packagecheck.h"
#include "content/packagecontent.h"
#include "export/gameexporter.h"
#include "services/appcontext.h"
#include "services/message.h"
#include "services/writefault.h"
#include "support/launcherfixture.h"
#include "support/statuswords.h"

#include <QProcess>
#include <QTest>

#include <array>
#include <cerrno>
#include <fcntl.h>
#include <functional>
#include <sys/stat.h>
#include <unistd.h>

namespace {
using Breakage = std::function<bool(const FixturePackage&)>;

const QString Pictures = QStringLiteral("data/game1/data/content/");

Breakage write(const QString& relative, const QByteArray& bytes) {
    return [=](const FixturePackage& p) { return p.write(relative, bytes); };
}

Breakage remove(const QString& relative) {
    return [=](const FixturePackage& p) { return QFile::remove(p.app + relative); };
}

Breakage both(const Breakage& a, const Breakage& b) {
    return [=](const FixturePackage& p) { return a(p) && b(p); };
}

// A FIFO in the place of a file of the package: a reader that opens it without care waits for ever.
Breakage fifo(const QString& relative) {
    return [=](const FixturePackage& p) {
        QFile::remove(p.app + relative);
        return ::mkfifo(QFile::encodeName(p.app + relative).constData(), 0644) == 0;
    };
}

// A link in the package to a file of the test's own outside it (standing in for /etc/shadow).
Breakage linkOut(const QString& relative, const QByteArray& secret = "root:secret") {
    return [=](const FixturePackage& p) {
        QFile::remove(p.app + relative);
        return TestFiles::writeFile(p.root + "outside/secret", secret) &&
               QDir().mkpath(p.app + relative.section('/', 0, -2)) &&
               QFile::link(p.root + "outside/secret", p.app + relative);
    };
}

// A PNG header (signature and IHDR) claiming width x height, without the pixels.
QByteArray pngHeader(quint32 width, quint32 height) {
    QByteArray bytes("\x89PNG\r\n\x1A\n\0\0\0\x0DIHDR", 16);
    for (const quint32 v : {width, height})
        for (int shift = 24; shift >= 0; shift -= 8)
            bytes += char((v >> shift) & 0xFF);
    return bytes + QByteArray("\x08\x06\0\0\0", 5);
}

// A list of game 2 to 4: the fixture's lines with one replaced (index < 20) or added (index 20).
QByteArray listWith(QStringList lines, int index, const QString& line) {
    if (index < lines.size())
        lines[index] = line;
    else
        lines << line;
    return fixture::listBytes(lines);
}

QByteArray utf16(const QStringList& lines) {
    QByteArray bytes("\xFF\xFE");
    for (const QString& line : lines) {
        const QString text = line + QStringLiteral("\r\n");
        bytes.append(reinterpret_cast<const char*>(text.utf16()), text.size() * 2);
    }
    return bytes;
}

QByteArray poem(const QString& text) {
    return fixture::Bom + text.toUtf8();
}

// The lines tamo-check prints for the package at folder, or why it could not be run.
QStringList tamoCheck(const QString& folder, int& exitCode) {
    QProcess check;
    check.start(TAMO_CHECK_PATH, {folder});
    if (!check.waitForFinished(60000))
        return {"tamo-check timed out"};
    exitCode = check.exitCode();
    return QString::fromUtf8(check.readAllStandardOutput()).split('\n', Qt::SkipEmptyParts);
}
} // namespace

class TestFaultyPackages : public QObject {
    Q_OBJECT
private slots:
    void exportAndCheckAgree_data();
    void exportAndCheckAgree();
    void exportSaysWhatFailed_data();
    void exportSaysWhatFailed();
    void cleanup();

private:
    QStringList m_mounts;
};

void TestFaultyPackages::cleanup() {
    for (const QString& mount : std::as_const(m_mounts))
        QProcess::execute("umount", {mount});
    m_mounts.clear();
}

void TestFaultyPackages::exportAndCheckAgree_data() {
    QTest::addColumn<int>("game");
    QTest::addColumn<Breakage>("breakage");
    QTest::addColumn<bool>("exported");
    QTest::addColumn<QString>("message");  // part of the one message the export shows; "" for none; "@" the package
    QTest::addColumn<QString>("line");     // the start of a line of tamo-check (then ": ")
    QTest::addColumn<QString>("what");     // a part of that line's text
    QTest::addColumn<QString>("notAsked"); // a text the exported question file must not hold; "" for none

    const QString tooLong(content::MaxQuestionLength + 1, QChar(0x9577)); // 長
    const QString tooLongText(content::MaxTextLength + 1, QChar(0x9577));
    const QByteArray twoMegabytes(2 * 1024 * 1024, 'a');
    const QString lines20 = "Error loading game1 data: @" + Pictures + " holds 19 usable pictures";

    // Games 2 to 4: an entry that makes no question is skipped and counts against the twenty.
    QTest::newRow("line of 2 MB beside twenty")
        << 4 << write("data/GameData/game4.txt", fixture::listBytes(fixture::game4Lines()) + "s21\t" + twoMegabytes)
        << true << ""
        << "warning: data/GameData/game4.txt:21" << u"超過"_qs << "aaaa";
    QTest::newRow("overlong line among twenty")
        << 4 << write("data/GameData/game4.txt", listWith(fixture::game4Lines(), 5, "s6\t" + tooLong)) << false
        << "@data/GameData/game4.txt has too few usable lines: 19 found"
        << "error: data/GameData/game4.txt"
        << "19"
        << "";
    QTest::newRow("line of TABs and spaces beside twenty")
        << 2 << write("data/GameData/game2.txt", listWith(fixture::game2Lines(), 20, " \t \t  ")) << true << ""
        << "warning: data/GameData/game2.txt:21" << u"空"_qs << "qn=\"\"";
    QTest::newRow("empty text among twenty")
        << 3 << write("data/GameData/game3.txt", listWith(fixture::game3Lines(), 19, u"p020\t\u3000 "_qs)) << false
        << "@data/GameData/game3.txt has too few usable lines: 19 found"
        << "warning: data/GameData/game3.txt:20" << u"空"_qs << "";
    // A list the launcher cannot read as UTF-8 refuses the export, naming the file (and the line).
    QTest::newRow("UTF-16 list") << 3 << write("data/GameData/game3.txt", utf16(fixture::game3Lines())) << false
                                 << "@data/GameData/game3.txt"
                                 << "error: data/GameData/game3.txt"
                                 << "UTF-16"
                                 << "";
    QTest::newRow("list that is a FIFO") << 4 << fifo("data/GameData/game4.txt") << false
                                         << u"@data/GameData/game4.txt：是具名管道（FIFO）"_qs
                                         << "error: data/GameData/game4.txt"
                                         << "FIFO"
                                         << "";
    QTest::newRow("NUL bytes after a line end in a UTF-8 list")
        << 4
        << write("data/GameData/game4.txt",
                 fixture::listBytes(fixture::game4Lines()) + QByteArray("\0s21\tabc\r\n", 10))
        << true << ""
        << "warning: data/GameData/game4.txt" << u"第 21 行有 NUL"_qs << "";
    QTest::newRow("line not UTF-8 (Big5)")
        << 4 << write("data/GameData/game4.txt", fixture::listBytes(fixture::game4Lines()) + "s21\t\xA7\xDA\r\n")
        << false << u"@data/GameData/game4.txt 第 21 行"_qs << "error: data/GameData/game4.txt" << u"第 21 行"_qs << "";
    // The engine movie and the game's data: an export that cannot give the player a movie says which file.
    QTest::newRow("engine missing") << 4 << remove(QStringLiteral("data/game4/typing04.swf")) << false
                                    << u"@data/game4/typing04.swf 不存在"_qs << "error: data/game4/typing04.swf"
                                    << u"找不到"_qs << "";
    QTest::newRow("engine linked out of the package") << 4 << linkOut("data/game4/typing04.swf", "FWS movie") << false
                                                      << u"@data/game4/typing04.swf 連結到套件資料夾以外"_qs
                                                      << "error: data/game4/typing04.swf" << u"套件資料夾以外"_qs << "";
    QTest::newRow("engine of random bytes")
        << 4 << write("data/game4/typing04.swf", QByteArray(5000, '\x5A').replace(0, 3, "\x9C\x01\xE7")) << false
        << u"@data/game4/typing04.swf 不是 Flash 影片"_qs << "error: data/game4/typing04.swf"
        << "Flash"
        << "";
    QTest::newRow("engine that is a FIFO")
        << 4 << fifo("data/game4/typing04.swf") << false << u"@data/game4/typing04.swf 是具名管道（FIFO）"_qs
        << "error: data/game4/typing04.swf"
        << "FIFO"
        << "";
    QTest::newRow("game-data file linked to a secret outside")
        << 4 << linkOut("data/game4/data/config.xml") << false << u"@data/game4/data/config.xml 連結到套件資料夾以外"_qs
        << "error: data/game4/data/config.xml" << u"套件資料夾以外"_qs << "";
    // Sounds that are no MP3 sound: the game plays without them and says which.
    QTest::newRow("sound that is text") << 2 << write("data/GameData/game2_cant/c001.mp3", "not a sound\r\n") << true
                                        << "@data/GameData/game2_cant/c001.mp3"
                                        << "warning: data/GameData/game2.txt:1"
                                        << "MP3"
                                        << "";
    QTest::newRow("sound of 0 bytes") << 2 << write("data/GameData/game2_cant/c002.mp3", "") << true
                                      << "@data/GameData/game2_cant/c002.mp3"
                                      << "warning: data/GameData/game2.txt:2"
                                      << "MP3"
                                      << "";
    // Game 5: an empty or overlong text is never chosen; without another text the export is refused.
    QTest::newRow("text of 2 MB beside another")
        << 5 << write("data/GameData/game5/02-long.txt", twoMegabytes) << true << ""
        << "warning: data/GameData/game5/02-long.txt" << u"超過"_qs << "aaaa";
    QTest::newRow("only text overlong") << 5 << write("data/GameData/game5/01-poem.txt", poem(tooLongText)) << false
                                        << u"@data/GameData/game5/ 沒有可用的文章"_qs << "error: data/GameData/game5/"
                                        << u"沒有可用"_qs << "";
    QTest::newRow("empty text beside another")
        << 5 << write("data/GameData/game5/00-empty.txt", poem(" \r\n\t")) << true << ""
        << "warning: data/GameData/game5/00-empty.txt" << u"空"_qs << "<text></text>";
    QTest::newRow("only text empty") << 5 << write("data/GameData/game5/01-poem.txt", poem("")) << false
                                     << u"沒有可用的文章"_qs << "error: data/GameData/game5/" << u"沒有可用"_qs << "";
    QTest::newRow("UTF-16 text") << 5 << write("data/GameData/game5/02-utf16.txt", utf16({u"春眠不覺曉"_qs})) << false
                                 << "@data/GameData/game5/02-utf16.txt"
                                 << "error: data/GameData/game5/02-utf16.txt"
                                 << "UTF-16"
                                 << "";
    // Game 1: a file that is no picture the game can show and answer is skipped and does not count.
    for (const QString& name :
         {QStringLiteral("desktop.ini"), QStringLiteral(".DS_Store"), QStringLiteral("._kZ-card.png")})
        QTest::addRow("%s beside twenty pictures", qPrintable(name))
            << 1 << write(Pictures + name, fixture::Png) << true << ""
            << "warning: " + Pictures + name << "PNG" << name;
    const QList<QPair<QString, QString>> names = {{"kZ-a#b.png", "#"},
                                                  {"kZ-a?b.png", "?"},
                                                  {"kZ-%41.png", "%"},
                                                  {"kZ-a\nb.png", "\\n"},
                                                  {u"x\U0001F600-smile.png"_qs, u"字母鍵"_qs},
                                                  {"a.png", u"字母鍵"_qs}};
    for (const auto& [name, what] : names)
        QTest::addRow("picture named %s beside twenty", qPrintable(QString(name).replace('\n', "\\n")))
            << 1 << write(Pictures + name, fixture::Png) << true << ""
            << "warning: " + Pictures + QString(name).replace('\n', "\\n") << what << "content/" + name + "\"";
    QTest::newRow("picture named in invalid UTF-8 beside twenty") << 1 << Breakage([](const FixturePackage& p) {
        const QByteArray path = QFile::encodeName(p.app + Pictures) + "kZ-\xFF.png";
        const int fd = ::open(path.constData(), O_WRONLY | O_CREAT, 0644);
        return fd >= 0 && ::write(fd, fixture::Png.constData(), size_t(fixture::Png.size())) > 0 && ::close(fd) == 0;
    }) << true << ""
                                                                  << "warning: " + Pictures + u"kZ-\uFFFD.png"_qs << "#"
                                                                  << u"kZ-\uFFFD"_qs;
    QTest::newRow("picture that is a JPEG beside twenty")
        << 1 << write(Pictures + "kZ-photo.png", "\xFF\xD8\xFF\xE0JFIF") << true << ""
        << "warning: " + Pictures + "kZ-photo.png"
        << "PNG"
        << "kZ-photo";
    QTest::newRow("picture that is a JPEG among twenty") << 1 << write(Pictures + "kA-card.png", "\xFF\xD8\xFF\xE0JFIF")
                                                         << false << lines20 << "error: " + Pictures << "19"
                                                         << "";
    // A picture linked out of the package is a missing one, and one too large for the game is skipped.
    QTest::newRow("picture linked to a secret outside beside twenty")
        << 1 << linkOut(Pictures + "kZ-secret.png") << true << ""
        << "warning: " + Pictures + "kZ-secret.png" << u"套件資料夾以外"_qs << "kZ-secret";
    QTest::newRow("picture of 20000 x 20000 pixels beside twenty")
        << 1 << write(Pictures + "kZ-huge.png", pngHeader(20000, 20000)) << true << ""
        << "warning: " + Pictures + "kZ-huge.png"
        << "20000"
        << "kZ-huge";
    QTest::newRow("picture of 17 MB beside twenty")
        << 1 << write(Pictures + "kZ-heavy.png", pngHeader(800, 600) + QByteArray(17 * 1024 * 1024, '\0')) << true << ""
        << "warning: " + Pictures + "kZ-heavy.png"
        << "MB"
        << "kZ-heavy";
    QTest::newRow("picture too large among twenty") << 1 << write(Pictures + "kA-card.png", pngHeader(20000, 20000))
                                                    << false << lines20 << "error: " + Pictures << "19"
                                                    << "";
    QTest::newRow("picture renamed badly among twenty")
        << 1 << both(remove(Pictures + "kB-card.png"), write(Pictures + "kB-a#b.png", fixture::Png)) << false << lines20
        << "error: " + Pictures << "19"
        << "";
    QTest::newRow("unreadable picture") << 1 << Breakage([](const FixturePackage& p) {
        return p.write(Pictures + "kZ-locked.png", fixture::Png) &&
               QFile::setPermissions(p.app + Pictures + "kZ-locked.png", QFileDevice::WriteOwner);
    }) << false << u"無法讀取 @"_qs + Pictures + "kZ-locked.png"
                                        << "error: " + Pictures + "kZ-locked.png" << u"無法讀取"_qs << "";
    // The lesson path: a lesson the export cannot follow as written is followed without what it cannot use.
    const QString path = QStringLiteral("data/GameData/path.txt");
    const QList<std::array<QString, 4>> lessons = {
        {"entry not in the list", u"[第1課]\nGame=2\nEntries=日 明\n"_qs, u"「明」不在"_qs, ""},
        {"code longer than the lesson says", u"[第1課]\nGame=2\nCodes=2\nEntries=日 月\n"_qs, u"碼長"_qs, ""},
        {"lesson of game 4", u"[第1課]\nGame=4\nEntries=日\n"_qs, u"只有遊戲 2 和 3"_qs, ""},
        {"lesson without entries", u"[第1課]\nGame=2\n"_qs, u"沒有題目"_qs, ""},
        {"unknown key", u"[第1課]\nGame=2\nColour=red\nEntries=日\n"_qs, "Colour", ":3"}};
    for (const auto& [name, text, what, line] : lessons)
        QTest::addRow("lesson path: %s", qPrintable(name)) << 2 << write(path, text.toUtf8()) << true << ""
                                                           << "warning: " + path + line << what << "";
    // Dictionaries that open but give no code: the export is refused naming the file.
    QTest::newRow("empty phrase dictionary")
        << 3 << Breakage([](const FixturePackage& p) { return p.writeDictionary("data/jex_phrase.db", "Phrase", {}); })
        << false << u"字典 @data/jex_phrase.db 是空的"_qs << "error: data/jex_phrase.db" << u"空"_qs << "";
    QTest::newRow("dictionaries swapped") << 2 << Breakage([](const FixturePackage& p) {
        const QString chars = p.app + "data/jex_char.db", phrases = p.app + "data/jex_phrase.db";
        return QFile::rename(chars, chars + ".old") && QFile::rename(phrases, chars) &&
               QFile::rename(chars + ".old", phrases);
    }) << false << "@data/jex_char.db"
                                          << "error: data/jex_char.db"
                                          << "no such table: Char"
                                          << "";
}

void TestFaultyPackages::exportAndCheckAgree() {
    QFETCH(int, game);
    QFETCH(Breakage, breakage);
    QFETCH(bool, exported);
    QFETCH(QString, message);
    QFETCH(QString, line);
    QFETCH(QString, what);
    QFETCH(QString, notAsked);
    LauncherFixture package;
    QVERIFY(package.isValid());
    QVERIFY(fixture::makePackage(package.app));
    QVERIFY(breakage(package));
    if (QString::fromUtf8(QTest::currentDataTag()).startsWith("unreadable") &&
        QFile(package.app + Pictures + "kZ-locked.png").open(QIODevice::ReadOnly))
        QSKIP("this user reads every file (root): an unreadable file cannot be made");

    int exitCode = -1;
    const QStringList lines = tamoCheck(package.app, exitCode);
    bool found = false;
    for (const QString& l : lines)
        found = found || (l.startsWith(line + ": ") && l.contains(what));
    QVERIFY2(found, qPrintable(lines.join('\n')));

    // The checker calls an error of this game exactly what makes its export fail.
    content::PackageContent content;
    QString error;
    QVERIFY(succeeded(content.open(package.app), error));
    QCOMPARE(content::hasError(content::checkGame(content, game)), !exported);
    QCOMPARE(exitCode, content::hasError(content::checkPackage(content)) ? 1 : 0);

    Msg::AnswerHook recorder;
    GameExporter exporter(package.context);
    exporter.seedRandom(7);
    QCOMPARE(exporter.ExportGame(game, game == 2 || game == 3 ? QStringLiteral("CANT") : QString()), exported);
    if (message.isEmpty()) {
        QCOMPARE(recorder.texts(), QStringList());
    } else {
        QCOMPARE(recorder.messages.size(), 1);
        QVERIFY2(recorder.texts().at(0).contains(message.replace("@", package.app)),
                 qPrintable(recorder.texts().at(0)));
        QCOMPARE(recorder.messages.at(0).icon, MsgIcon::Critical);
    }
    if (exported) {
        const QString xml = QString::fromUtf8(TestFiles::readFile(package.work + "game001/data/typing.xml"));
        QVERIFY2(xml.contains("<question") || xml.contains("<text>"), qPrintable(xml.left(300)));
        QVERIFY2(notAsked.isEmpty() || !xml.contains(notAsked), qPrintable(notAsked));
    }
}

// Failures of an export that are said in one message each, naming what is wrong: the game plays without
// twenty missing sounds (one message lists them), a full disk and 999 folders refuse the export.
void TestFaultyPackages::exportSaysWhatFailed_data() {
    QTest::addColumn<int>("game");
    QTest::addColumn<QString>("fault");
    QTest::addColumn<bool>("exported");
    QTest::addColumn<QStringList>("parts"); // parts of the one message; "@" the package, "%" the workspace
    QStringList sounds;
    for (int i = 1; i <= 20; ++i)
        sounds << QStringLiteral("@data/GameData/game2_cant/c%1.mp3").arg(i, 3, 10, QLatin1Char('0'));
    QTest::newRow("twenty sounds missing") << 2 << "sounds" << true << sounds;
    QTest::newRow("workspace on a full disk") << 4 << "full" << false << QStringList{"%", u"磁碟已滿"_qs};
    QTest::newRow("999 game folders") << 4 << "999" << false << QStringList{"%", "999"};
    // The disk's failures while the question file is written, made up (as any user, without a mount).
    QTest::newRow("the question file meets a full disk")
        << 4 << "fault-full" << false << QStringList{"%game001/data/typing.xml", u"磁碟已滿"_qs, u"遊戲不能開始"_qs};
    QTest::newRow("the question file meets a failing disk")
        << 2 << "fault-io" << false << QStringList{"%game001/data/typing.xml", u"無法讀寫"_qs};
}

void TestFaultyPackages::exportSaysWhatFailed() {
    QFETCH(int, game);
    QFETCH(QString, fault);
    QFETCH(bool, exported);
    QFETCH(QStringList, parts);
    LauncherFixture package;
    QVERIFY(package.isValid());
    QVERIFY(fixture::makePackage(package.app));
    if (fault == "sounds")
        QVERIFY(QDir(package.app + "data/GameData/game2_cant").removeRecursively());
    if (fault == "full") {
        if (QProcess::execute("mount", {"-t", "tmpfs", "-o", "size=1m", "tmpfs", package.work}) != 0)
            QSKIP("a small file system cannot be mounted here (mounting needs root and a kernel that allows it)");
        m_mounts << package.work;
        QVERIFY(QFile::setPermissions(package.work,
                                      QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner));
        QProcess::execute("dd", {"if=/dev/zero", "of=" + package.work + "filler", "bs=4096"});
    }
    if (fault == "999")
        for (int n = 1; n <= 999; ++n)
            QVERIFY(QDir().mkdir(package.work + QStringLiteral("game%1").arg(n, 3, 10, QLatin1Char('0'))));

    std::unique_ptr<WriteFault> diskFault;
    if (fault == "fault-full")
        diskFault = std::make_unique<WriteFault>(WriteFault::Step::Write, ENOSPC, 100);
    if (fault == "fault-io")
        diskFault = std::make_unique<WriteFault>(WriteFault::Step::Sync, EIO);

    Msg::AnswerHook recorder;
    GameExporter exporter(package.context);
    QCOMPARE(exporter.ExportGame(game, "CANT"), exported);
    if (diskFault) {
        QCOMPARE(diskFault->struck(), 1);
        QVERIFY(!QFileInfo::exists(package.work + "game001/data/typing.xml"));
        QCOMPARE(QDir(package.work + "game001/data").entryList({"*.part"}, QDir::Files), QStringList());
    }
    QCOMPARE(recorder.messages.size(), 1);
    const QString text = recorder.texts().at(0);
    for (QString part : parts)
        QVERIFY2(text.contains(part.replace("@", package.app).replace("%", package.work)), qPrintable(text));
}

QTEST_GUILESS_MAIN(TestFaultyPackages)
#include "tst_faultypackages.moc"
