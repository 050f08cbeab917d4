#include "services/appcontext.h"
#include "services/message.h"
#include "support/testfiles.h"

#include <QTemporaryDir>
#include <QTest>

#include <sys/stat.h>
#include <unistd.h>

using namespace modMain;

namespace {
const QString Warning = QString::fromUtf8("請檢查一下是否已經關閉所有有關的程式.");

QString game(int n) {
    return QStringLiteral("game%1/").arg(n, 3, 10, QLatin1Char('0'));
}

int modeOf(const QString& path) {
    struct stat st;
    return ::lstat(QFile::encodeName(path).constData(), &st) == 0 ? int(st.st_mode & 07777) : -1;
}

QStringList entriesOf(const QString& folder) {
    return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
}
} // namespace

class TestWorkspace : public QObject {
    Q_OBJECT

private slots:
    void init() {
        m_dir = std::make_unique<QTemporaryDir>();
        QVERIFY(m_dir->isValid());
        m_root = m_dir->path() + QLatin1Char('/');
        m_work = m_root + "jextemp/";
    }

    void firstStart();
    void readOnlyTempFolderIsNoWorkspaceInUse();
    void clearsWorkspace();
    void heldStartSwf_data();
    void heldStartSwf();
    void undeletableOtherFile();
    void unsafeWorkspace_data();
    void unsafeWorkspace();
    void foreignWorkspace();
    void createGameFolder_data();
    void createGameFolder();
    void freeGameFolder_data();
    void freeGameFolder();

private:
    std::unique_ptr<QTemporaryDir> m_dir;
    QString m_root;
    QString m_work;
};

void TestWorkspace::firstStart() {
    Msg::AnswerHook recorder;
    QVERIFY(PrepareWorkFolder(m_work));
    QVERIFY(QFileInfo(m_work).isDir());
    QCOMPARE(modeOf(m_work), 0700);
    QVERIFY(recorder.messages.isEmpty());
}

// A temporary folder where nothing can be made (read-only, or marked immutable) is said as such, naming
// the workspace and the reason, and not as a workspace in use.
void TestWorkspace::readOnlyTempFolderIsNoWorkspaceInUse() {
    const TestFiles::Immutable frozen(m_root);
    REQUIRE_IMMUTABLE(frozen);
    Msg::AnswerHook recorder;
    QVERIFY(!PrepareWorkFolder(m_work));
    QVERIFY(!QFileInfo::exists(m_work));
    QCOMPARE(recorder.messages.size(), 1);
    const QString text = recorder.texts().at(0);
    QVERIFY2(text.contains(m_work) && text.contains("TMPDIR") && !text.contains(QString::fromUtf8("正在使用")),
             qPrintable(text));
}

void TestWorkspace::clearsWorkspace() {
    QVERIFY(TestFiles::makeTree(m_root, {"jextemp/game001/start.swf", "jextemp/game001/data/typing.xml",
                                         "jextemp/game002/start.swf", "jextemp/game003/start.swf",
                                         "jextemp/game010/data/x.txt", "jextemp/loose.txt", "jextemp/.hidden",
                                         "outside/game/start.swf", "outside/keep.txt"}));
    QVERIFY(TestFiles::makeReadOnly(m_work + "game002/start.swf"));
    QVERIFY(QFile::link(m_root + "outside/game", m_work + "game004"));
    QVERIFY(QFile::link(m_root + "outside", m_work + "elsewhere"));
    QVERIFY(QFile::setPermissions(m_work, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner |
                                              QFileDevice::ReadOther | QFileDevice::ExeOther));

    Msg::AnswerHook recorder;
    QVERIFY(PrepareWorkFolder(m_work));
    QVERIFY(QFileInfo(m_work).isDir());
    QCOMPARE(entriesOf(m_work), QStringList{});
    QCOMPARE(modeOf(m_work), 0700);
    // Links in the workspace go, what they point to stays.
    QCOMPARE(TestFiles::readFile(m_root + "outside/game/start.swf"), QByteArray("outside/game/start.swf"));
    QCOMPARE(TestFiles::readFile(m_root + "outside/keep.txt"), QByteArray("outside/keep.txt"));
    QVERIFY(recorder.messages.isEmpty());
}

void TestWorkspace::heldStartSwf_data() {
    QTest::addColumn<QList<int>>("games"); // game folders holding start.swf and data
    QTest::addColumn<int>("held");
    QTest::addColumn<QList<int>>("deleted");
    QTest::newRow("game002 of three") << QList<int>{1, 2, 3} << 2 << QList<int>{1};
    QTest::newRow("first one") << QList<int>{1, 2} << 1 << QList<int>{};
    QTest::newRow("all 999 numbers are probed") << QList<int>{7, 998, 999} << 999 << QList<int>{7, 998};
}

void TestWorkspace::heldStartSwf() {
    QFETCH(QList<int>, games);
    QFETCH(int, held);
    QFETCH(QList<int>, deleted);
    QStringList files{"jextemp/loose.txt"};
    for (int n : games)
        files << "jextemp/" + game(n) + "start.swf"
              << "jextemp/" + game(n) + "data/typing.xml";
    QVERIFY(TestFiles::makeTree(m_root, files));
    TestFiles::Immutable guard(m_work + game(held) + "start.swf");
    REQUIRE_IMMUTABLE(guard);

    Msg::AnswerHook recorder;
    QVERIFY(!PrepareWorkFolder(m_work));
    QCOMPARE(recorder.texts(), QStringList{Warning});
    QCOMPARE(recorder.messages.first().icon, MsgIcon::Exclamation);
    for (int n : games) {
        const bool gone = deleted.contains(n);
        QVERIFY2(QFileInfo::exists(m_work + game(n)) != gone, qPrintable(game(n)));
        if (!gone) {
            QVERIFY2(QFileInfo::exists(m_work + game(n) + "start.swf"), qPrintable(game(n)));
            QVERIFY2(QFileInfo::exists(m_work + game(n) + "data/typing.xml"), qPrintable(game(n)));
        }
    }
    QVERIFY(QFileInfo::exists(m_work + "loose.txt"));
}

void TestWorkspace::undeletableOtherFile() {
    QVERIFY(
        TestFiles::makeTree(m_root, {"jextemp/game001/start.swf", "jextemp/game001/data/stuck.mp3",
                                     "jextemp/game001/data/b.txt", "jextemp/game002/start.swf", "jextemp/loose.txt"}));
    TestFiles::Immutable guard(m_work + "game001/data/stuck.mp3");
    REQUIRE_IMMUTABLE(guard);

    Msg::AnswerHook recorder;
    QVERIFY(PrepareWorkFolder(m_work));
    QVERIFY(recorder.messages.isEmpty());
    QVERIFY(QFileInfo::exists(m_work + "game001/data/stuck.mp3"));
    QVERIFY(!QFileInfo::exists(m_work + "game001/start.swf"));
    QVERIFY(!QFileInfo::exists(m_work + "game001/data/b.txt"));
    QVERIFY(!QFileInfo::exists(m_work + "game002"));
    QVERIFY(!QFileInfo::exists(m_work + "loose.txt"));
    QCOMPARE(GetFreeGameFolder(m_work, "game"), m_work + "game002/");
}

void TestWorkspace::unsafeWorkspace_data() {
    QTest::addColumn<QString>("path"); // "@" stands for the fixture folder
    // What stands in the workspace's place, as the message says it ("" for a path that is no workspace
    // at all: the warning at the start, the in-use message at an export).
    QTest::addColumn<QString>("what");
    QTest::newRow("a link to a folder") << "@jextemp/" << u"是一個連結（指向 @outside）"_qs;
    QTest::newRow("a file") << "@afile/" << u"是一個檔案"_qs;
    QTest::newRow("a dangling link") << "@dangling/" << u"是一個連結（指向 @nowhere）"_qs;
    QTest::newRow("empty temporary folder") << "jextemp/"
                                            << "";
    QTest::newRow("empty path") << ""
                                << "";
    QTest::newRow("root temporary folder") << "/jextemp/"
                                           << "";
    QTest::newRow("the root") << "/"
                              << "";
    QTest::newRow("dot-dot inside") << "@outside/../outside/"
                                    << "";
}

void TestWorkspace::unsafeWorkspace() {
    QFETCH(QString, path);
    QFETCH(QString, what);
    path.replace("@", m_root);
    what.replace("@", m_root);
    // Said for what it is, naming the workspace and what to do about it.
    const QString fault = u"工作區 "_qs + path.chopped(1) + " " + what;
    QVERIFY(TestFiles::makeTree(m_root, {"outside/game001/start.swf", "outside/keep.txt", "afile"}));
    QVERIFY(QFile::link(m_root + "outside", m_root + "jextemp"));
    QVERIFY(QFile::link(m_root + "nowhere", m_root + "dangling"));
    const QStringList before = entriesOf(m_root);

    Msg::AnswerHook recorder;
    QVERIFY(!PrepareWorkFolder(path));
    QCOMPARE(recorder.messages.size(), 1);
    if (what.isEmpty())
        QCOMPARE(recorder.texts(), QStringList{Warning});
    else
        QVERIFY2(recorder.texts().at(0).startsWith(fault) && recorder.texts().at(0).contains("TMPDIR"),
                 qPrintable(recorder.texts().at(0)));
    QCOMPARE(recorder.messages.first().icon, MsgIcon::Exclamation);
    QCOMPARE(entriesOf(m_root), before);
    QCOMPARE(entriesOf(m_root + "outside"), (QStringList{"game001", "keep.txt"}));
    QVERIFY(QFileInfo::exists(m_root + "outside/game001/start.swf"));
    QVERIFY(QFileInfo(m_root + "jextemp").isSymLink());
    QVERIFY(!QFileInfo::exists("/jextemp"));
    QVERIFY(!QFileInfo::exists(QDir::currentPath() + "/jextemp"));

    // An export into it is refused with the in-use message, and writes nothing there either.
    recorder.messages.clear();
    QVERIFY(!CheckWorkspace(path));
    QVERIFY(!CreateGameFolder(path + game(2)));
    const QString inUse = path + QString::fromUtf8(" 正在使用，請選擇其他路徑儲存。");
    QCOMPARE(recorder.messages.size(), 2);
    for (const QString& text : recorder.texts())
        QVERIFY2(what.isEmpty() ? text == inUse : text.startsWith(fault), qPrintable(text));
    QCOMPARE(entriesOf(m_root), before);
    QCOMPARE(entriesOf(m_root + "outside"), (QStringList{"game001", "keep.txt"}));
    QVERIFY(!QFileInfo::exists("/game002"));
}

void TestWorkspace::foreignWorkspace() {
    if (::geteuid() != 0)
        QSKIP("handing the workspace to another user needs root");
    QVERIFY(TestFiles::makeTree(m_root, {"jextemp/game001/start.swf", "jextemp/loose.txt"}));
    QVERIFY(::chown(QFile::encodeName(m_work).constData(), 65534, 65534) == 0);
    const int mode = modeOf(m_work);

    Msg::AnswerHook recorder;
    QVERIFY(!PrepareWorkFolder(m_work));
    QCOMPARE(recorder.messages.size(), 1);
    QVERIFY2(
        recorder.texts().at(0).startsWith(u"工作區 "_qs + m_work.chopped(1) + u" 是另一個使用者（nobody）的資料夾"_qs),
        qPrintable(recorder.texts().at(0)));
    QCOMPARE(entriesOf(m_work), (QStringList{"game001", "loose.txt"}));
    QVERIFY(QFileInfo::exists(m_work + "game001/start.swf"));
    QCOMPARE(modeOf(m_work), mode);
}

void TestWorkspace::createGameFolder_data() {
    QTest::addColumn<int>("mode");    // of the workspace, which the test makes
    QTest::addColumn<int>("owner");   // -1: the user running the test
    QTest::addColumn<bool>("exists"); // game001 is there already
    QTest::addColumn<bool>("created");
    QTest::addColumn<QString>("what"); // what the refusal says of the workspace
    QTest::newRow("the user's private workspace") << 0700 << -1 << false << true << "";
    QTest::newRow("readable by others, writable only by the user") << 0755 << -1 << false << true << "";
    QTest::newRow("the game folder exists already: no message") << 0700 << -1 << true << false << "";
    QTest::newRow("writable by the group") << 0770 << -1 << false << false << u"是其他使用者也可以寫入的資料夾"_qs;
    QTest::newRow("writable by everyone") << 0777 << -1 << false << false << u"是其他使用者也可以寫入的資料夾"_qs;
    QTest::newRow("another user's folder") << 0755 << 65534 << false << false << u"是另一個使用者（nobody）的資料夾"_qs;
}

void TestWorkspace::createGameFolder() {
    QFETCH(int, mode);
    QFETCH(int, owner);
    QFETCH(bool, exists);
    QFETCH(bool, created);
    QFETCH(QString, what);
    if (owner >= 0 && ::geteuid() != 0)
        QSKIP("handing the workspace to another user needs root");
    QVERIFY(QDir().mkpath(m_work));
    if (exists)
        QVERIFY(QDir().mkpath(m_work + game(1)));
    QCOMPARE(::chmod(QFile::encodeName(m_work).constData(), mode_t(mode)), 0);
    if (owner >= 0)
        QCOMPARE(::chown(QFile::encodeName(m_work).constData(), uid_t(owner), gid_t(owner)), 0);

    Msg::AnswerHook recorder;
    QCOMPARE(CreateGameFolder(m_work + game(1)), created);
    const bool refused = !created && !exists;
    QCOMPARE(recorder.messages.size(), refused ? 1 : 0);
    if (refused)
        QVERIFY2(recorder.texts().at(0).startsWith(u"工作區 "_qs + m_work.chopped(1) + " " + what),
                 qPrintable(recorder.texts().at(0)));
    QCOMPARE(entriesOf(m_work), exists || created ? QStringList{"game001"} : QStringList{});
    if (created)
        QCOMPARE(modeOf(m_work + game(1)), 0700);
}

void TestWorkspace::freeGameFolder_data() {
    QTest::addColumn<QList<int>>("present");
    QTest::addColumn<QString>("expected");
    QTest::newRow("empty workspace") << QList<int>{} << "game001/";
    QTest::newRow("gap between folders") << QList<int>{1, 3} << "game002/";
    QTest::newRow("three in a row") << QList<int>{1, 2, 3} << "game004/";
    QList<int> all;
    for (int n = 1; n <= 999; ++n)
        all << n;
    QTest::newRow("all 999 taken") << all << "";
    all.removeOne(999);
    QTest::newRow("only game999 free") << all << "game999/";
}

void TestWorkspace::freeGameFolder() {
    QFETCH(QList<int>, present);
    QFETCH(QString, expected);
    for (int n : present)
        QVERIFY(QDir().mkdir(m_root + game(n)));
    const QStringList before = entriesOf(m_root);
    QCOMPARE(GetFreeGameFolder(m_root, "game"), expected.isEmpty() ? QString() : m_root + expected);
    QCOMPARE(entriesOf(m_root), before);
}

QTEST_GUILESS_MAIN(TestWorkspace)
#include "tst_workspace.moc"
