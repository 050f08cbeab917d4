// Runs the launcher itself, end to end: the built tamo and its runtime are copied into a package
// folder of the test's own making (AppPath is the executable's folder, so the copy plays that
// package), started on a virtual display of its own, and driven as a user would with xdotool:
// the opening movie, home, game selection by the keypad, game 4 and back, and the exit button.
// Windows are found by their titles and told apart by their X window ids; messages go to a log.
// A lesson with the school's results server uses a PostgreSQL cluster of the test's own (support/pgcluster.h).
#include "support/pgcluster.h"
#include "support/processmemory.h"
#include "support/statuswords.h"
#include "support/testfiles.h"
#include "support/testswf.h"
#include "support/xdisplay.h"

#include "content/lessonpath.h"
#include "content/packagecheck.h"
#include "content/packagecontent.h"
#include "content/soundmaker.h"
#include "record/learningrecord.h"

#include <QDateTime>
#include <QDeadlineTimer>
#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QFile>
#include <QImage>
#include <QNetworkDatagram>
#include <QProcess>
#include <QRegularExpression>
#include <QSet>
#include <QStandardPaths>
#include <QSysInfo>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>
#include <QUdpSocket>
#include <QUrl>
#include <QtEndian>

#include <algorithm>
#include <climits>
#include <sqlite3.h>

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <memory>
#include <vector>

#include <csignal>
#include <fcntl.h>
#include <pwd.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {
// The first movie of a run waits for Ruffle to compile: several seconds on a slow machine.
constexpr int StartTimeoutMs = 40000;
constexpr int StepTimeoutMs = 20000;
// After a game the launcher writes the record and reads it for the pupil's level before game selection
// shows again: on a loaded machine that can take longer than a step.
constexpr int GameEndTimeoutMs = StartTimeoutMs;
const QString ScreenTitle = QStringLiteral("^Tamo$");
const QString PlayerTitle = QStringLiteral("^Game4$");
const QSize DisplaySize(1280, 1024);
// Where every window of the road starts: the opening window is centred, the others take its place.
const QPoint Centred((DisplaySize.width() - 1024) / 2, (DisplaySize.height() - 768) / 2);
// The middle of a screen's exit button (971,27, 24 x 24), in window coordinates.
const QPoint ExitButton(983, 39);
// A point of the movie area of the player window, away from its close button.
const QPoint MovieArea(512, 384);
const QPoint Unreached(INT_MIN, INT_MIN);

using TestFiles::writeFile;

QByteArray readFile(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Copies every file and folder under from/ to the same place under to/; true when all were copied.
bool copyTree(const QString& from, const QString& to) {
    QDirIterator it(from, QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden, QDirIterator::Subdirectories);
    bool any = false;
    while (it.hasNext()) {
        const QString source = it.next();
        const QString target = to + QDir(from).relativeFilePath(source);
        if (it.fileInfo().isDir()) { // empty folders too: a game's data folder may hold nothing yet
            if (!QDir().mkpath(target))
                return false;
            continue;
        }
        QDir().mkpath(QFileInfo(target).absolutePath());
        if (!QFile::copy(source, target))
            return false;
        any = true;
    }
    return any;
}

// The sentences of the fixture's game 4, more than one export draws.
QStringList sentences() {
    QStringList out;
    for (int i = 1; i <= 24; ++i)
        out << QStringLiteral("第%1句：今天天氣很好，我們一起練習打字。").arg(i);
    return out;
}

// The game's data folder: a file beside a sub-folder with a file of its own.
const QList<QPair<QString, QByteArray>> GameDataFiles = {
    {QStringLiteral("Bg.png"), QByteArray("not really a picture\0\x01\x02", 23)},
    {QStringLiteral("sounds/ok.mp3"), QByteArray("ID3 and a little more")},
};

// The opening movie ends at once.
QByteArray openingMovie() {
    return TestSwf::commands({{QStringLiteral("END"), QString()}});
}

// The game movie quits when it is clicked, so the test can first see the player window at rest.
QByteArray quittingGameMovie() {
    TestSwf::Actions quit;
    quit.fscommand(QStringLiteral("QUIT"));
    TestSwf::Actions rest;
    rest.stop();
    return TestSwf::movie({TestSwf::spriteWithHandlers(1, 1, {{TestSwf::MouseDown, quit}}) + TestSwf::doAction(rest)});
}
// The game movie answers every sentence of the package at once, right, and quits when it is clicked; the
// launcher records the answers to the questions its export asked (twenty of them).
QByteArray answeringGameMovie() {
    TestSwf::Actions answers;
    for (const QString& sentence : sentences())
        answers.fscommand(QStringLiteral("ANSWER"), QStringLiteral("q=%1&ok=1&seconds=3&chars=%2")
                                                        .arg(QString::fromLatin1(QUrl::toPercentEncoding(sentence)))
                                                        .arg(sentence.size()));
    answers.stop();
    TestSwf::Actions quit;
    quit.fscommand(QStringLiteral("QUIT"));
    return TestSwf::movie(
        {TestSwf::spriteWithHandlers(1, 1, {{TestSwf::MouseDown, quit}}) + TestSwf::doAction(answers)});
}

// A game movie that tries to reach the network from the page's JavaScript, by both roads a movie
// has to it (a "javascript:" URL and ExternalInterface.call): WebRTC with STUN and TURN servers
// on the loopback listeners, a STUN server by host name (a name lookup, then the same listener),
// and plain requests. It says in the console (the player's debug log) what it got to.
QString probeScript(quint16 udpPort, quint16 tcpPort, quint16 webPort) {
    return QStringLiteral("(function(road){console.log('tamo-probe ran: '+road);"
                          "try{var pc=new RTCPeerConnection({iceServers:["
                          "{urls:'stun:127.0.0.1:%1'},{urls:'stun:localhost:%1'},"
                          "{urls:'turn:127.0.0.1:%1?transport=udp',username:'u',credential:'p'},"
                          "{urls:'turn:127.0.0.1:%2?transport=tcp',username:'u',credential:'p'}]});"
                          "pc.createDataChannel('d');"
                          "pc.onicecandidate=function(e){if(!e.candidate)console.log('tamo-probe ice done: '+road);};"
                          "pc.createOffer().then(function(o){return pc.setLocalDescription(o);})"
                          ".catch(function(e){console.log('tamo-probe ice done: '+road+' '+e);});"
                          "}catch(e){console.log('tamo-probe ice done: '+road+' '+e);}"
                          "try{fetch('http://127.0.0.1:%3/fetch').catch(function(){});}catch(e){}"
                          "try{new WebSocket('ws://localhost:%3/ws');}catch(e){}"
                          "new Image().src='http://127.0.0.1:%3/img';})")
        .arg(udpPort)
        .arg(tcpPort)
        .arg(webPort);
}

QByteArray networkProbeMovie(quint16 udpPort, quint16 tcpPort, quint16 webPort) {
    const QString script = probeScript(udpPort, tcpPort, webPort);
    TestSwf::Actions a;
    // getURL("javascript:...")
    a.withData(0x83, TestSwf::cstr(QStringLiteral("javascript:") + script + QStringLiteral("('url');void(0)")) +
                         TestSwf::cstr(QString()));
    // flash.external.ExternalInterface.call("eval", script + "('call')")
    a.push(script + QStringLiteral("('call')")).push(QStringLiteral("eval")).push(2);
    a.push(QStringLiteral("flash")).getVariable().push(QStringLiteral("external")).op(0x4E);
    a.push(QStringLiteral("ExternalInterface")).op(0x4E).push(QStringLiteral("call")).callMethod().pop();
    a.stop();
    return TestSwf::movie({TestSwf::doAction(a)});
}
} // namespace

namespace {
// The movie's commands so far, from the player's trace in tamo.err: (command, args) in order.
QList<QPair<QString, QString>> tracedCommands(const QString& errFile) {
    static const QRegularExpression line(QStringLiteral("fscommand \\d+ (\\S+) ?(.*)$"),
                                         QRegularExpression::MultilineOption);
    QList<QPair<QString, QString>> out;
    const QString trace = QString::fromUtf8(readFile(errFile));
    for (auto it = line.globalMatch(trace); it.hasNext();) {
        const auto m = it.next();
        out.append({m.captured(1), m.captured(2).trimmed()});
    }
    return out;
}

qsizetype countOf(const QList<QPair<QString, QString>>& commands, const QString& name) {
    return std::count_if(commands.begin(), commands.end(), [&](const auto& c) { return c.first == name; });
}

// The questions of a question file: (qn, ans) in order.
QList<QPair<QString, QString>> questionsIn(const QString& typingXml) {
    static const QRegularExpression q(QStringLiteral("qn=\"([^\"]*)\" ans=\"([^\"]*)\""));
    QList<QPair<QString, QString>> out;
    for (auto it = q.globalMatch(QString::fromUtf8(readFile(typingXml))); it.hasNext();) {
        const auto m = it.next();
        out.append({m.captured(1), m.captured(2)});
    }
    return out;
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

// The machine accounts that twoUsersPlayAtOnce runs the launcher as. They live only while it runs; a
// run that was aborted before its cleanup leaves them behind, and the next run removes them first.
const QStringList TestAccounts{QStringLiteral("tamo-pupil-a"), QStringLiteral("tamo-pupil-b")};
// Held while a run uses the test accounts, so that two runs on one machine do not remove each other's.
const char* const TestAccountsLock = "/tmp/tamo-test-accounts.lock";

// The processes whose real, effective or saved user is uid, zombies left out (they hold nothing).
QList<pid_t> processesOf(uint uid) {
    QList<pid_t> pids;
    for (const QString& entry : QDir(QStringLiteral("/proc")).entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        bool isPid = false;
        const pid_t pid = entry.toInt(&isPid);
        QFile status(QStringLiteral("/proc/%1/status").arg(entry));
        if (!isPid || !status.open(QIODevice::ReadOnly))
            continue;
        bool zombie = false;
        bool theirs = false;
        for (const QByteArray& line : status.readAll().split('\n')) {
            if (line.startsWith("State:"))
                zombie = line.contains("zombie");
            if (line.startsWith("Uid:")) {
                const QList<QByteArray> ids = line.mid(4).simplified().split(' ');
                theirs = std::any_of(ids.begin(), ids.begin() + std::min<qsizetype>(3, ids.size()),
                                     [uid](const QByteArray& id) { return id.toUInt() == uid; });
            }
        }
        if (theirs && !zombie)
            pids << pid;
    }
    return pids;
}

// Removes the account name when it exists: ends its processes first (the launchers and the web
// engine's helpers they started, which userdel would find still using it); true when it is gone.
bool removeAccount(const QString& name) {
    const passwd* account = ::getpwnam(QFile::encodeName(name).constData());
    if (!account)
        return true;
    const uint uid = account->pw_uid;
    if (uid == 0)
        return false;
    QDeadlineTimer deadline(10000);
    for (QList<pid_t> left = processesOf(uid); !left.isEmpty() && !deadline.hasExpired(); left = processesOf(uid)) {
        for (const pid_t pid : std::as_const(left))
            ::kill(pid, SIGKILL);
        QThread::msleep(20); // a killed process leaves /proc a moment later
    }
    QProcess::execute(QStringLiteral("userdel"), {name});
    return ::getpwnam(QFile::encodeName(name).constData()) == nullptr;
}

// The windows the X server maps on a display from the watch's making on, as the server tells them (a
// look at the visible windows now and then misses one that shows and goes between two looks).
class MapWatch {
public:
    explicit MapWatch(const QString& display) : m_display(XOpenDisplay(display.toLatin1().constData())) {
        if (!m_display)
            return;
        XSelectInput(m_display, DefaultRootWindow(m_display), SubstructureNotifyMask);
        XSync(m_display, False);
    }
    ~MapWatch() {
        if (m_display)
            XCloseDisplay(m_display);
    }
    MapWatch(const MapWatch&) = delete;
    MapWatch& operator=(const MapWatch&) = delete;

    bool ok() const { return m_display != nullptr; }
    // The windows mapped since the last call, as xdotool names them.
    QStringList mapped() {
        QStringList ids;
        while (m_display && XPending(m_display) > 0) {
            XEvent event;
            XNextEvent(m_display, &event);
            if (event.type == MapNotify)
                ids << QString::number(event.xmap.window);
        }
        return ids;
    }

private:
    Display* m_display;
};

// Takes the test accounts' lock: at once (wait = false) or within a minute; the lock's descriptor, or
// -1 when another run holds it.
int lockTestAccounts(bool wait) {
    const int fd = ::open(TestAccountsLock, O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (fd < 0)
        return -1;
    QDeadlineTimer deadline(wait ? 60000 : 0);
    while (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        if (deadline.hasExpired()) {
            ::close(fd);
            return -1;
        }
        QThread::msleep(100); // another run is using the accounts
    }
    return fd;
}
} // namespace

class TestEndToEnd : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void openingKeysLeadHome_data();
    void openingKeysLeadHome();
    void gameFourPlaysAndReturnsToGameSelection();
    void gameFourWithoutItsDataStaysOnGameSelection_data();
    void gameFourWithoutItsDataStaysOnGameSelection();
    void gameMovieReachesNoNetwork();
    void noExportThroughAnUnsafeWorkspace_data();
    void noExportThroughAnUnsafeWorkspace();
    void twoUsersPlayAtOnce();
    void editorStartsAsAProgramInThePackageFolder();
    void installedLauncherPlaysTheSample();
    void heldKeyFiresOnceOnItsRelease();
    void mainRowDigitsWorkAsTheKeypad();
    void exportWindowRefusesToCloseDuringItsWait();
    void quickKeysAcrossHandOversLeadWhereTheySay_data();
    void quickKeysAcrossHandOversLeadWhereTheySay();
    void sameKeyAgainBeforeTheLauncherReadsItsReleaseCountsTwice();
    void materialWrittenByTheEditorLibraryIsExported();
    void gameTwoAsksAgainWhatWasMissed();
    void escapeOnTheStartScreenThenTheSameGameAgainPlays_data();
    void escapeOnTheStartScreenThenTheSameGameAgainPlays();
    void gameTwoStartsWithTheOneKeyLesson();
    void reviewRoundAsksTheMistakes();
    void placementRoundPlacesANewPupil();
    void answersReachTheResultsServerThroughItsOutage();
    void homeworkReachesThePupilsLauncher();
    void gameTwoGoesOnFromTheTeachersMove();
    void recordIsWholeInItsFileOnEveryWayOut_data();
    void recordIsWholeInItsFileOnEveryWayOut();

private:
    void makePackage(bool withGame4Text);
    void startDisplay();
    void startTamo();
    void reachHome(QString* home);
    void reachGameSelection(QString* gameSelection);
    QString chooseGameFour();
    bool startAtGameSelection(QString* gameSelection);
    void focus(const QString& window);
    void pressKeypad(const QString& window, const QString& key);
    void waitForScreenAfter(const QString& previous, QString* next);
    void clickAt(const QString& window, QPoint inWindow);
    void exitByButton(const QString& screen);
    void quitGameByClicking(const QString& player, QPoint inWindow, const QString& title = PlayerTitle);
    void copySampleGameTwo();
    void copySampleGame(int game);
    void startPupilServer(PgCluster& server);
    void openGameTwo(const QString& games, int play, QString* player, QList<QPair<QString, QString>>* questions,
                     int count = 20);
    void openPlacementRound(QString* games, QString* player, QList<QPair<QString, QString>>* questions);
    void startQuickWithoutHints(const QString& player);
    void answerGameTwoRound(const QList<QPair<QString, QString>>& questions, int round, bool right);

    QString xdotool(const QStringList& args) const;
    void screenshot(const QString& window, const QString& name) const;
    // Windows of the launcher m_tamo, or of the process pid when one is given.
    QStringList visibleWindows(const QString& title, qint64 pid = 0) const;
    QString theVisibleWindow(const QString& title, qint64 pid = 0) const;
    struct TestUser {
        QString name;
        uint uid = 0;
        QString home;
    };
    TestUser makeUser(const QString& name);
    QProcess* startTamoAs(const TestUser& user);
    int runAs(const TestUser& user, const QStringList& command) const;
    void sendCloseRequest(const QString& window) const;
    QString otherVisibleWindow(const QString& besides) const;
    QPoint position(const QString& window) const;
    QByteArray messages() const { return readFile(m_log); }
    QString workspace() const { return m_tmpDir + QStringLiteral("jextemp/"); }

    std::unique_ptr<QTemporaryDir> m_root;
    QString m_package;  // the fixture package folder, with the launcher's copy in it
    QString m_launcher; // the program started: the copy in m_package unless a test says otherwise
    bool m_withoutSandboxVariable = false;
    QString m_tmpDir; // the launcher's TMPDIR
    QString m_log;    // the message log
    XDisplay m_display;
    std::unique_ptr<QProcess> m_tamo;
    std::vector<std::unique_ptr<QProcess>> m_userTamos; // launchers of the test users
    QList<TestUser> m_users;                            // removed again in cleanup
    int m_accountsLock = -1;                            // held while m_users exist
};

// Accounts left behind by an aborted run are removed, unless another run is using them now.
void TestEndToEnd::initTestCase() {
    if (::geteuid() != 0)
        return;
    const int lock = lockTestAccounts(false);
    if (lock < 0)
        return;
    for (const QString& name : TestAccounts)
        QVERIFY2(removeAccount(name), qPrintable(name + " of an earlier run cannot be removed"));
    ::close(lock);
}

void TestEndToEnd::init() {
    const QString built = qEnvironmentVariable("TAMO_PACKAGE_DIR");
    QVERIFY2(!built.isEmpty() && QFileInfo(built + "/tamo").isExecutable(),
             "TAMO_PACKAGE_DIR must hold the built tamo");
    QVERIFY2(QFileInfo::exists(built + "/ruffle/ruffle.js"), "TAMO_PACKAGE_DIR must hold the Ruffle runtime");
    m_root = std::make_unique<QTemporaryDir>();
    QVERIFY(m_root->isValid());
    m_package = m_root->filePath("package/");
    m_tmpDir = m_root->filePath("tmp/");
    m_log = m_root->filePath("messages.log");
    QVERIFY(QDir().mkpath(m_tmpDir));
    // A copy, not a link: the launcher finds its package beside the executable it was started from.
    QVERIFY(QDir().mkpath(m_package));
    m_launcher = m_package + "tamo";
    m_withoutSandboxVariable = false;
    QVERIFY(QFile::copy(built + "/tamo", m_launcher));
    QVERIFY(QFileInfo(m_package + "tamo").isExecutable());
    QVERIFY(copyTree(built + "/ruffle/", m_package + "ruffle/"));
}

void TestEndToEnd::cleanup() {
    if (m_root && QTest::currentTestFailed()) {
        QStringList windows;
        const QString all = xdotool({"search", "--onlyvisible", "--name", ".*"});
        for (const QString& id : all.split('\n', Qt::SkipEmptyParts))
            windows << id + ' ' + xdotool({"getwindowname", id}).trimmed();
        qInfo().noquote() << "visible windows on" << m_display.name() << ':' << windows.join(", ");
        if (m_tamo)
            qInfo() << "launcher:" << m_tamo->state() << m_tamo->exitStatus() << m_tamo->exitCode();
        qInfo().noquote() << "messages:" << QString::fromUtf8(messages());
        for (const QString& name : QDir(m_root->path()).entryList({"tamo*.err"})) {
            const QByteArray err = readFile(m_root->filePath(name));
            qInfo().noquote() << name << "(end):\n" << QString::fromUtf8(err.right(4000));
        }
    }
    // The launcher first, then its display, which is asked to end so that it frees its number.
    if (m_tamo && m_tamo->state() != QProcess::NotRunning) {
        m_tamo->kill();
        m_tamo->waitForFinished(5000);
    }
    for (const auto& tamo : m_userTamos) {
        tamo->kill();
        tamo->waitForFinished(5000);
    }
    m_userTamos.clear();
    QStringList left; // accounts that could not be removed
    for (const TestUser& user : std::as_const(m_users)) {
        QDir(QStringLiteral("/tmp/tamo-%1").arg(user.uid)).removeRecursively();
        if (!removeAccount(user.name))
            left << user.name;
    }
    m_users.clear();
    if (m_accountsLock >= 0)
        ::close(m_accountsLock);
    m_accountsLock = -1;
    m_display.stop();
    m_tamo.reset();
    m_root.reset();
    QVERIFY2(left.isEmpty(), qPrintable(left.join(", ") + " left on the machine"));
}

void TestEndToEnd::makePackage(bool withGame4Text) {
    QVERIFY(writeFile(m_package + "opening.swf", openingMovie()));
    QVERIFY(writeFile(m_package + "data/game4/typing04.swf", quittingGameMovie()));
    for (const auto& [name, bytes] : GameDataFiles)
        QVERIFY(writeFile(m_package + "data/game4/data/" + name, bytes));
    if (withGame4Text) {
        // UTF-8 with a byte-order mark and an empty first line, CR LF lines, name TAB sentence.
        QByteArray text("\xEF\xBB\xBF\r\n");
        const QStringList lines = sentences();
        for (int i = 0; i < lines.size(); ++i)
            text += QStringLiteral("s%1\t%2\r\n").arg(i + 1, 2, 10, QLatin1Char('0')).arg(lines.at(i)).toUtf8();
        QVERIFY(writeFile(m_package + "data/GameData/game4.txt", text));
    }
}

void TestEndToEnd::startDisplay() {
    QVERIFY2(m_display.start(DisplaySize), "Xvfb did not start");
    QCOMPARE(xdotool({"getdisplaygeometry"}).trimmed(),
             QStringLiteral("%1 %2").arg(DisplaySize.width()).arg(DisplaySize.height()));
}

void TestEndToEnd::startTamo() {
    m_tamo = std::make_unique<QProcess>();
    QProcessEnvironment env = m_display.environment();
    env.insert("TMPDIR", m_tmpDir);
    env.insert("TAMO_MESSAGE_LOG", m_log);
    // The pupil's learning record goes into the test's folder, not the home of whoever runs the tests.
    env.insert("XDG_DATA_HOME", m_root->filePath("data"));
    if (m_withoutSandboxVariable)
        env.remove("QTWEBENGINE_DISABLE_SANDBOX");
    else
        env.insert("QTWEBENGINE_DISABLE_SANDBOX", "1");
    // The player's trace (the movies' console among it) goes to tamo.err: more to read when a run fails.
    env.insert("QT_LOGGING_RULES", "tamo.player.debug=true");
    m_tamo->setProcessEnvironment(env);
    m_tamo->setStandardOutputFile(QProcess::nullDevice());
    m_tamo->setStandardErrorFile(m_root->filePath("tamo.err"));
    m_tamo->start(m_launcher, {});
    QVERIFY(m_tamo->waitForStarted());
}

QString TestEndToEnd::xdotool(const QStringList& args) const {
    return m_display.xdotool(args);
}

// With TAMO_SCREENSHOT_DIR set, window as the display shows it, saved there as name.png to be looked at
// (xwd takes it; its 32-bit image of a true-colour display is turned into the PNG here).
void TestEndToEnd::screenshot(const QString& window, const QString& name) const {
    const QString folder = qEnvironmentVariable("TAMO_SCREENSHOT_DIR");
    if (folder.isEmpty())
        return;
    QProcess shot;
    shot.start("xwd", {"-silent", "-display", m_display.name(), "-id", window});
    if (!shot.waitForFinished(20000) || shot.exitCode() != 0) {
        qInfo().noquote() << "no screenshot:" << shot.readAllStandardError();
        return;
    }
    const QByteArray xwd = shot.readAllStandardOutput();
    const auto field = [&](int i) { return qFromBigEndian<quint32>(xwd.constData() + 4 * i); };
    if (xwd.size() < 100 || field(11) != 32) {
        qInfo() << "no screenshot: not a 32-bit image";
        return;
    }
    const qsizetype pixels = qsizetype(field(0)) + 12 * qsizetype(field(19));
    const int width = int(field(4)), height = int(field(5)), line = int(field(12));
    if (xwd.size() < pixels + qsizetype(line) * height)
        return;
    QDir().mkpath(folder);
    QImage(reinterpret_cast<const uchar*>(xwd.constData() + pixels), width, height, line, QImage::Format_RGB32)
        .save(folder + '/' + name + ".png");
}

// Asks window to close as a window manager would (WM_DELETE_WINDOW), a real X client message.
void TestEndToEnd::sendCloseRequest(const QString& window) const {
    Display* display = XOpenDisplay(m_display.name().toLatin1().constData());
    QVERIFY2(display, "cannot open the test display");
    XEvent event{};
    event.xclient.type = ClientMessage;
    event.xclient.window = Window(window.toULong());
    event.xclient.message_type = XInternAtom(display, "WM_PROTOCOLS", False);
    event.xclient.format = 32;
    event.xclient.data.l[0] = long(XInternAtom(display, "WM_DELETE_WINDOW", False));
    event.xclient.data.l[1] = CurrentTime;
    XSendEvent(display, event.xclient.window, False, NoEventMask, &event);
    XFlush(display);
    XCloseDisplay(display);
}

// The one visible window of the launcher, whatever its title, that is not besides; empty unless
// there is exactly one.
QString TestEndToEnd::otherVisibleWindow(const QString& besides) const {
    QStringList ids = visibleWindows(QStringLiteral(".*"));
    ids.removeAll(besides);
    return ids.size() == 1 ? ids.first() : QString();
}

// The launcher's visible windows whose titles match.
QStringList TestEndToEnd::visibleWindows(const QString& title, qint64 pid) const {
    if (pid == 0 && m_tamo)
        pid = m_tamo->processId();
    return xdotool({"search", "--all", "--onlyvisible", "--pid", QString::number(pid), "--name", title})
        .split('\n', Qt::SkipEmptyParts);
}

// The one visible window with this title; empty while there is none or more than one.
QString TestEndToEnd::theVisibleWindow(const QString& title, qint64 pid) const {
    const QStringList ids = visibleWindows(title, pid);
    return ids.size() == 1 ? ids.first() : QString();
}

// A user account of the machine for the test (made unless it exists), with a home of its own in
// the test's folder; removed in cleanup.
TestEndToEnd::TestUser TestEndToEnd::makeUser(const QString& name) {
    TestUser user;
    user.name = name;
    const int made =
        QProcess::execute("useradd", {"--system", "--no-create-home", "--shell", "/usr/sbin/nologin", name});
    if (made != 0 && made != 9) // 9: the name exists already
        return user;
    m_users << user;
    QProcess id;
    id.start("id", {"-u", name});
    id.waitForFinished();
    user.uid = id.readAllStandardOutput().trimmed().toUInt();
    m_users.last().uid = user.uid;
    user.home = m_root->filePath("home-" + name + "/");
    QDir().mkpath(user.home);
    if (::chown(QFile::encodeName(user.home).constData(), user.uid, user.uid) != 0)
        user.uid = 0;
    return user;
}

// Runs command as user (its own ids, no other groups); its exit code.
int TestEndToEnd::runAs(const TestUser& user, const QStringList& command) const {
    const QStringList ids{QStringLiteral("--reuid=%1").arg(user.uid), QStringLiteral("--regid=%1").arg(user.uid),
                          "--clear-groups", "--"};
    return QProcess::execute("setpriv", ids + command);
}

// The fixture's launcher run by user: no TMPDIR, so it finds the user's own temporary folder.
QProcess* TestEndToEnd::startTamoAs(const TestUser& user) {
    auto tamo = std::make_unique<QProcess>();
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    for (const char* name : {"TMPDIR", "XDG_RUNTIME_DIR", "XDG_CACHE_HOME", "QTWEBENGINE_CHROMIUM_FLAGS"})
        env.remove(QLatin1String(name));
    env.insert("HOME", user.home);
    env.insert("USER", user.name);
    env.insert("TAMO_MESSAGE_LOG", user.home + "messages.log");
    env.insert("DISPLAY", m_display.name());
    env.insert("QT_QPA_PLATFORM", "xcb");
    env.insert("QTWEBENGINE_DISABLE_SANDBOX", "1");
    tamo->setProcessEnvironment(env);
    tamo->setStandardOutputFile(QProcess::nullDevice());
    tamo->setStandardErrorFile(m_root->filePath("tamo-" + user.name + ".err"));
    // setpriv runs the launcher in its own place, so the process is the launcher itself.
    tamo->start("setpriv", {QStringLiteral("--reuid=%1").arg(user.uid), QStringLiteral("--regid=%1").arg(user.uid),
                            "--clear-groups", "--", m_package + "tamo"});
    m_userTamos.push_back(std::move(tamo));
    return m_userTamos.back().get();
}

QPoint TestEndToEnd::position(const QString& window) const {
    static const QRegularExpression at(QStringLiteral("Position: (-?\\d+),(-?\\d+)"));
    const QRegularExpressionMatch m = at.match(xdotool({"getwindowgeometry", window}));
    return m.hasMatch() ? QPoint(m.captured(1).toInt(), m.captured(2).toInt()) : Unreached;
}

void TestEndToEnd::focus(const QString& window) {
    QTRY_COMPARE_WITH_TIMEOUT((xdotool({"windowfocus", window}), xdotool({"getwindowfocus"}).trimmed()), window,
                              StepTimeoutMs);
}

// Gives window the keyboard focus, then presses and releases a key there.
void TestEndToEnd::pressKeypad(const QString& window, const QString& key) {
    focus(window);
    if (!QTest::currentTestFailed())
        xdotool({"key", key});
}

// Waits until one screen other than previous is the launcher's visible screen.
void TestEndToEnd::waitForScreenAfter(const QString& previous, QString* next) {
    QTRY_VERIFY_WITH_TIMEOUT(!(*next = theVisibleWindow(ScreenTitle)).isEmpty() && *next != previous, StepTimeoutMs);
}

// The fixture package with game 4's text, the launcher started and led to game selection.
bool TestEndToEnd::startAtGameSelection(QString* gameSelection) {
    makePackage(true);
    if (!QTest::currentTestFailed())
        reachGameSelection(gameSelection);
    return !QTest::currentTestFailed();
}

// A left click at a point of window, with the pointer brought there first as a hand would.
void TestEndToEnd::clickAt(const QString& window, QPoint inWindow) {
    const QPoint at = position(window) + inWindow;
    xdotool({"mousemove", "--sync", QString::number(at.x()), QString::number(at.y())});
    xdotool({"click", "1"});
}

// Starts the launcher and goes from the opening movie to home.
void TestEndToEnd::reachHome(QString* home) {
    startDisplay();
    if (QTest::currentTestFailed())
        return;
    startTamo();
    if (QTest::currentTestFailed())
        return;

    // This launcher's windows: one of a launcher ended just before on the same display may still be
    // mapped for a moment.
    const qint64 pid = m_tamo->processId();
    QString opening;
    QTRY_VERIFY_WITH_TIMEOUT(!(opening = theVisibleWindow(ScreenTitle, pid)).isEmpty(), StartTimeoutMs);
    QCOMPARE(position(opening), Centred);

    // The opening movie ends (the fixture's at once); two seconds later home takes its place.
    QTRY_VERIFY_WITH_TIMEOUT(!(*home = theVisibleWindow(ScreenTitle, pid)).isEmpty() && *home != opening,
                             StartTimeoutMs);
    QCOMPARE(position(*home), Centred);
    QVERIFY(!visibleWindows(ScreenTitle).contains(opening));
}

// Starts the launcher and goes from the opening movie through home to game selection by the keypad.
void TestEndToEnd::reachGameSelection(QString* gameSelection) {
    QString home;
    reachHome(&home);
    if (QTest::currentTestFailed())
        return;
    pressKeypad(home, "KP_1");
    if (QTest::currentTestFailed())
        return;
    QString games;
    QTRY_VERIFY_WITH_TIMEOUT(!(games = theVisibleWindow(ScreenTitle)).isEmpty() && games != home, StepTimeoutMs);
    QCOMPARE(position(games), Centred);
    *gameSelection = games;
}

// Starts the launcher, reaches game selection and presses keypad 4 there; the game-selection
// window, or the empty text after a failure.
QString TestEndToEnd::chooseGameFour() {
    QString games;
    reachGameSelection(&games);
    if (QTest::currentTestFailed())
        return QString();
    pressKeypad(games, "KP_4");
    return QTest::currentTestFailed() ? QString() : games;
}

void TestEndToEnd::exitByButton(const QString& screen) {
    clickAt(screen, ExitButton);
    QVERIFY2(m_tamo->waitForFinished(StepTimeoutMs), "the exit button did not end the launcher");
    QCOMPARE(m_tamo->exitStatus(), QProcess::NormalExit);
    QCOMPARE(m_tamo->exitCode(), 0);
}

// Clicks the game's point that sends QUIT until the player window closes: until Ruffle has
// started the movie, clicks go unheard.
void TestEndToEnd::quitGameByClicking(const QString& player, QPoint inWindow, const QString& title) {
    QElapsedTimer waited;
    waited.start();
    while (visibleWindows(title).contains(player) && waited.elapsed() < StartTimeoutMs) {
        clickAt(player, inWindow);
        for (int i = 0; i < 10 && visibleWindows(title).contains(player); ++i)
            QTest::qWait(100); // the poll's step: X tells this client of no other client's windows
    }
    QVERIFY2(!visibleWindows(title).contains(player), "the game's QUIT did not close the player window");
}

void TestEndToEnd::openingKeysLeadHome_data() {
    QTest::addColumn<QString>("key"); // as xdotool names it
    QTest::addColumn<bool>("skips");
    QTest::newRow("Enter") << "Return" << true;
    QTest::newRow("keypad Enter") << "KP_Enter" << true;
    QTest::newRow("Space") << "space" << true;
    QTest::newRow("Escape") << "Escape" << true;
    QTest::newRow("a letter") << "a" << false;
}

// Enter, Space or Escape skips an opening that would go on for long, as a click does: home takes
// its place at once. Other keys leave the opening alone.
void TestEndToEnd::openingKeysLeadHome() {
    QFETCH(QString, key);
    QFETCH(bool, skips);
    makePackage(true);
    // An opening that plays on without ever sending END (the launcher's own limit is a minute away).
    QVERIFY(writeFile(m_package + "opening.swf", TestSwf::commands({{QStringLiteral("PLAYING"), QString()}})));
    startDisplay();
    if (QTest::currentTestFailed())
        return;
    startTamo();
    if (QTest::currentTestFailed())
        return;
    QString opening;
    QTRY_VERIFY_WITH_TIMEOUT(!(opening = theVisibleWindow(ScreenTitle)).isEmpty(), StartTimeoutMs);
    pressKeypad(opening, key);
    if (skips) {
        QString home;
        waitForScreenAfter(opening, &home);
        QCOMPARE(position(home), Centred);
        // The key went no further: home stays, with the launcher running (a key that does nothing
        // shows nothing to wait for).
        QTest::qWait(1000);
        QCOMPARE(theVisibleWindow(ScreenTitle), home);
        QCOMPARE(m_tamo->state(), QProcess::Running);
    } else {
        QTest::qWait(3000); // the opening would have given way by now: staying shows nothing to wait for
        QCOMPARE(theVisibleWindow(ScreenTitle), opening);
    }
}

void TestEndToEnd::gameFourPlaysAndReturnsToGameSelection() {
    makePackage(true);
    // Keypad 4 exports the game (two seconds after the export window shows) and plays it where
    // game selection stood; game selection hides.
    const QString games = chooseGameFour();
    if (games.isEmpty())
        return;
    QString player;
    QTRY_VERIFY_WITH_TIMEOUT(!(player = theVisibleWindow(PlayerTitle)).isEmpty(), StartTimeoutMs);
    QCOMPARE(position(player), Centred);
    QTRY_VERIFY_WITH_TIMEOUT(visibleWindows(ScreenTitle).isEmpty(), StepTimeoutMs);

    // Game selection must come back where the player is when it closes, not where it was itself.
    const QPoint moved(40, 30);
    xdotool({"windowmove", player, QString::number(moved.x()), QString::number(moved.y())});
    QTRY_COMPARE_WITH_TIMEOUT(position(player), moved, StepTimeoutMs);

    // The movie quits on a click once it plays.
    quitGameByClicking(player, MovieArea);
    if (QTest::currentTestFailed())
        return;

    QString back;
    QTRY_VERIFY_WITH_TIMEOUT(!(back = theVisibleWindow(ScreenTitle)).isEmpty(), StepTimeoutMs);
    QCOMPARE(position(back), moved);

    exitByButton(back);
    if (QTest::currentTestFailed())
        return;

    // The exported game: the engine movie as start.swf, the data folder, the question file.
    const QString game = workspace() + "game001/";
    QCOMPARE(readFile(game + "start.swf"), quittingGameMovie());
    for (const auto& [name, bytes] : GameDataFiles)
        QCOMPARE(readFile(game + "data/" + name), bytes);
    const QByteArray xml = readFile(game + "data/typing.xml");
    QVERIFY(xml.startsWith("\xEF\xBB\xBF"));
    static const QRegularExpression question(QStringLiteral("<question [^>]*qn=\"([^\"]*)\""));
    QStringList asked;
    const QStringList material = sentences();
    const QSet<QString> known(material.cbegin(), material.cend());
    for (auto it = question.globalMatch(QString::fromUtf8(xml)); it.hasNext();) {
        const QString sentence = it.next().captured(1);
        QVERIFY2(known.contains(sentence), qPrintable("not a sentence of the package: " + sentence));
        asked << sentence;
    }
    // Twenty questions, each a different sentence of the package.
    QCOMPARE(asked.size(), 20);
    QCOMPARE(QSet<QString>(asked.cbegin(), asked.cend()).size(), 20);
    QVERIFY(!QFileInfo::exists(workspace() + "game002"));
    QCOMPARE(messages(), QByteArray());
    // The movie sent no answers: the pupil's record (made at the start) holds none.
    QCOMPARE(recordRows(m_root->filePath("data/tamo/record.sqlite"), "SELECT count(*) FROM answer"), QStringList{"0"});
}

void TestEndToEnd::gameFourWithoutItsDataStaysOnGameSelection_data() {
    QTest::addColumn<bool>("fifo");    // a FIFO in the list's place, else no list
    QTest::addColumn<QString>("said"); // the export's message; "@" for the list
    QTest::newRow("no list") << false << "critical|Cannot find game4 data: @ not found.";
    // Refused before it is opened: the launcher never waits on it.
    QTest::newRow("a FIFO in the list's place")
        << true << u"critical|無法讀取 @：是具名管道（FIFO），不是一般的檔案"_qs;
}

void TestEndToEnd::gameFourWithoutItsDataStaysOnGameSelection() {
    QFETCH(bool, fifo);
    QFETCH(QString, said);
    makePackage(false);
    const QString list = m_package + "data/GameData/game4.txt";
    if (fifo)
        QVERIFY(QDir().mkpath(m_package + "data/GameData") && ::mkfifo(QFile::encodeName(list).constData(), 0644) == 0);
    const QString games = chooseGameFour();
    if (games.isEmpty())
        return;
    const QByteArray expected =
        (said.replace("@", list) + QStringLiteral("\nexclamation|注意：無法匯出遊戲。\n")).toUtf8();
    QTRY_COMPARE_WITH_TIMEOUT(messages(), expected, StartTimeoutMs);

    // Game selection stays where it was, no player comes up and no game folder is left.
    QTRY_COMPARE_WITH_TIMEOUT(theVisibleWindow(ScreenTitle), games, StepTimeoutMs);
    QCOMPARE(position(games), Centred);
    QVERIFY(visibleWindows(PlayerTitle).isEmpty());
    QCOMPARE(QDir(workspace()).entryList({"game*"}, QDir::AllEntries | QDir::NoDotAndDotDot), QStringList());

    exitByButton(games);
    if (QTest::currentTestFailed())
        return;
    QCOMPARE(messages(), expected);
}

void TestEndToEnd::gameMovieReachesNoNetwork() {
    // Listeners on the loopback address for every road: UDP (STUN, TURN over UDP), TCP (TURN over
    // TCP), TCP for plain requests, and the multicast name announcements of WebRTC.
    QUdpSocket udp;
    QVERIFY(udp.bind(QHostAddress::LocalHost, 0));
    QTcpServer tcp, web;
    QVERIFY(tcp.listen(QHostAddress::LocalHost, 0));
    QVERIFY(web.listen(QHostAddress::LocalHost, 0));
    QUdpSocket mdns;
    const bool mdnsListens =
        mdns.bind(QHostAddress::AnyIPv4, 5353, QUdpSocket::ShareAddress | QUdpSocket::ReuseAddressHint) &&
        mdns.joinMulticastGroup(QHostAddress(QStringLiteral("224.0.0.251")));
    QStringList arrived;
    connect(&udp, &QUdpSocket::readyRead, this, [&] {
        while (udp.hasPendingDatagrams())
            arrived << "UDP " + QString::number(udp.receiveDatagram().data().size()) + " bytes";
    });
    connect(&mdns, &QUdpSocket::readyRead, this, [&] {
        while (mdns.hasPendingDatagrams())
            arrived << "mDNS from " + mdns.receiveDatagram().senderAddress().toString();
    });
    connect(&tcp, &QTcpServer::newConnection, this, [&] { arrived << "TCP connection (TURN)"; });
    connect(&web, &QTcpServer::newConnection, this, [&] { arrived << "TCP connection (request)"; });

    makePackage(true);
    QVERIFY(writeFile(m_package + "data/game4/typing04.swf",
                      networkProbeMovie(udp.localPort(), tcp.serverPort(), web.serverPort())));
    const QString games = chooseGameFour();
    if (games.isEmpty())
        return;
    QTRY_VERIFY_WITH_TIMEOUT(!theVisibleWindow(PlayerTitle).isEmpty(), StartTimeoutMs);

    // The movie's script ran by both roads, and its WebRTC gathering came to an end...
    const QString err = m_root->filePath("tamo.err");
    for (const char* road : {"url", "call"}) {
        QTRY_VERIFY2_WITH_TIMEOUT(
            readFile(err).contains("tamo-probe ran: " + QByteArray(road)),
            qPrintable(QStringLiteral("the movie's script did not run by ") + QLatin1String(road)), StartTimeoutMs);
        QTRY_VERIFY_WITH_TIMEOUT(readFile(err).contains("tamo-probe ice done: " + QByteArray(road)), StartTimeoutMs);
    }
    // ...and nothing reached any listener (STUN retries come within a second or two).
    QTest::qWait(3000);
    if (!mdnsListens)
        qInfo("no multicast listener on this machine: mDNS is not watched");
    QCOMPARE(arrived, QStringList());
}

void TestEndToEnd::noExportThroughAnUnsafeWorkspace_data() {
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("what"); // what the messages say stands in the workspace's place; "@": elsewhere
    QTest::newRow("a link to another folder") << "link" << u"是一個連結（指向 @）"_qs;
    QTest::newRow("another user's folder that everyone may write")
        << "foreign" << u"是另一個使用者（nobody）的資料夾"_qs;
}

void TestEndToEnd::noExportThroughAnUnsafeWorkspace() {
    QFETCH(QString, kind);
    QFETCH(QString, what);
    const QString elsewhere = m_root->filePath("elsewhere/");
    QVERIFY(QDir().mkpath(elsewhere));
    if (kind == "link") {
        QVERIFY(QFile::link(elsewhere, m_tmpDir + "jextemp"));
    } else {
        if (::geteuid() != 0)
            QSKIP("giving a folder to another user needs root");
        QVERIFY(QDir().mkpath(workspace()));
        QCOMPARE(::chown(QFile::encodeName(workspace()).constData(), 65534, 65534), 0);
        QCOMPARE(::chmod(QFile::encodeName(workspace()).constData(), 0777), 0);
    }
    makePackage(true);
    // The start says what is wrong and what to do, and clears nothing; the export then says it again and
    // refuses to write there at all.
    const QString games = chooseGameFour();
    if (games.isEmpty())
        return;
    const QString fault = QStringLiteral("工作區 ") + workspace().chopped(1) + QLatin1Char(' ') +
                          QString(what).replace("@", elsewhere.chopped(1));
    QTRY_VERIFY_WITH_TIMEOUT(QString::fromUtf8(messages()).endsWith(u"exclamation|注意：無法匯出遊戲。\n"_qs),
                             StartTimeoutMs);
    const QStringList said = QString::fromUtf8(messages()).split('\n', Qt::SkipEmptyParts);
    QCOMPARE(said.size(), 3);
    for (int i = 0; i < 2; ++i)
        QVERIFY2(said.at(i).startsWith("exclamation|" + fault) && said.at(i).contains("TMPDIR"),
                 qPrintable(said.at(i)));
    QTRY_COMPARE_WITH_TIMEOUT(theVisibleWindow(ScreenTitle), games, StepTimeoutMs);
    QVERIFY(visibleWindows(PlayerTitle).isEmpty());
    QCOMPARE(QDir(elsewhere).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden), QStringList());
    QCOMPARE(QDir(workspace()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden), QStringList());
    exitByButton(games);
}

void TestEndToEnd::twoUsersPlayAtOnce() {
    if (::geteuid() != 0)
        QSKIP("making user accounts needs root");
    if (QStandardPaths::findExecutable("useradd").isEmpty() || QStandardPaths::findExecutable("setpriv").isEmpty())
        QSKIP("useradd and setpriv are needed to run the launcher as two users");
    m_accountsLock = lockTestAccounts(true);
    QVERIFY2(m_accountsLock >= 0, "another run kept the test accounts for a minute");
    const TestUser a = makeUser(TestAccounts.at(0));
    const TestUser b = makeUser(TestAccounts.at(1));
    QVERIFY2(a.uid != 0 && b.uid != 0, "the test users could not be made");
    makePackage(true);
    // The package and the homes are reached through the test's folder.
    QCOMPARE(::chmod(QFile::encodeName(m_root->path()).constData(), 0755), 0);

    // The pupil of the previous lesson took the first user's name in the shared /tmp, open to all.
    const QString squatted = QStringLiteral("/tmp/tamo-%1").arg(a.uid);
    QDir(squatted).removeRecursively();
    QVERIFY(QDir().mkdir(squatted));
    QCOMPARE(::chown(QFile::encodeName(squatted).constData(), b.uid, b.uid), 0);
    QCOMPARE(::chmod(QFile::encodeName(squatted).constData(), 0777), 0);

    startDisplay();
    if (QTest::currentTestFailed())
        return;
    const QList<TestUser> users{a, b};
    QList<QProcess*> launchers;
    // The second starts while the first plays game 4; both then play it at the same time.
    for (const TestUser& user : users) {
        QProcess* tamo = startTamoAs(user);
        launchers << tamo;
        QString opening, home, games;
        QTRY_VERIFY_WITH_TIMEOUT(!(opening = theVisibleWindow(ScreenTitle, tamo->processId())).isEmpty(),
                                 StartTimeoutMs);
        QTRY_VERIFY_WITH_TIMEOUT(
            !(home = theVisibleWindow(ScreenTitle, tamo->processId())).isEmpty() && home != opening, StartTimeoutMs);
        pressKeypad(home, "KP_1");
        QTRY_VERIFY_WITH_TIMEOUT(!(games = theVisibleWindow(ScreenTitle, tamo->processId())).isEmpty() && games != home,
                                 StepTimeoutMs);
        pressKeypad(games, "KP_4");
        QTRY_VERIFY_WITH_TIMEOUT(!theVisibleWindow(PlayerTitle, tamo->processId()).isEmpty(), StartTimeoutMs);
    }
    for (QProcess* tamo : std::as_const(launchers))
        QCOMPARE(tamo->state(), QProcess::Running);

    // Each user's workspace is their own: the squatted name sent the first to their cache folder.
    const QStringList workspaces{a.home + ".cache/tamo/jextemp/", QStringLiteral("/tmp/tamo-%1/jextemp/").arg(b.uid)};
    for (int i = 0; i < users.size(); ++i) {
        const QString& work = workspaces.at(i);
        QVERIFY2(QFileInfo::exists(work + "game001/start.swf"), qPrintable(work));
        QVERIFY(QFileInfo::exists(work + "game001/data/typing.xml"));
        const QFileInfo folder(work.chopped(1));
        QCOMPARE(folder.ownerId(), users.at(i).uid);
        QCOMPARE(int(folder.permissions() & 0x0077), 0); // nothing for the group or others
        QCOMPARE(readFile(users.at(i).home + "messages.log"), QByteArray());
        // Neither sees the other's files.
        QVERIFY(runAs(users.at(1 - i), {"ls", work}) != 0);
        QVERIFY(runAs(users.at(1 - i), {"cat", work + "game001/start.swf"}) != 0);
    }
    QCOMPARE(QDir(squatted).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), QStringList());
    QVERIFY(
        readFile(m_root->filePath("tamo-tamo-pupil-a.err")).contains(squatted.toUtf8() + " belongs to someone else"));
    QDir(squatted).removeRecursively();
}

void TestEndToEnd::editorStartsAsAProgramInThePackageFolder() {
    makePackage(true);
    // The editor: a program that notes the folder it was started in, beside itself, and stays a while as
    // the real one would.
    const QString editor = m_package + "ZEVerurede/ZEVErurede.exe";
    QVERIFY(writeFile(editor, "#!/bin/sh\npwd > \"$0.started\"\necho $$ > \"$0.pid\"\nexec sleep 60\n"));
    QVERIFY(QFile::setPermissions(editor, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
    QString home;
    reachHome(&home);
    if (QTest::currentTestFailed())
        return;

    // The web engine's helper processes of the launcher (zygote, renderers, GPU): they go with it.
    const QList<qint64> tree = ProcessMemory::processTree(m_tamo->processId());
    QList<qint64> helpers;
    for (const qint64 pid : tree)
        if (pid != m_tamo->processId() && ProcessMemory::kindOf(pid, m_tamo->processId()) != "launcher")
            helpers << pid;
    QVERIFY2(!helpers.isEmpty(), "the launcher showed its home screen without a web engine helper");

    // Keypad 2 starts the editor and the launcher gives way to it.
    pressKeypad(home, "KP_2");
    QVERIFY2(m_tamo->waitForFinished(StepTimeoutMs), "the launcher did not end after starting the editor");
    QCOMPARE(m_tamo->exitStatus(), QProcess::NormalExit);
    QCOMPARE(m_tamo->exitCode(), 0);
    QTRY_COMPARE_WITH_TIMEOUT(readFile(editor + ".started").trimmed(),
                              QFileInfo(m_package).canonicalFilePath().toLocal8Bit(), StepTimeoutMs);
    QCOMPARE(messages(), QByteArray());
    // While the editor runs, none of the launcher's helpers is left: the editor holds nothing of theirs.
    const auto alive = [&helpers] {
        QList<qint64> left;
        for (const qint64 pid : helpers)
            if (QFileInfo::exists(QStringLiteral("/proc/%1/cmdline").arg(pid)) &&
                !readFile(QStringLiteral("/proc/%1/cmdline").arg(pid)).isEmpty())
                left << pid;
        return left;
    };
    QTRY_COMPARE_WITH_TIMEOUT(alive(), QList<qint64>(), StepTimeoutMs);
    ::kill(pid_t(readFile(editor + ".pid").trimmed().toLongLong()), SIGTERM);
}

// Installs the build into a prefix of its own and plays the installed sample package through its
// link bin/tamo: opening movie, home, game 4 and its 離開 button, the exit button. As root the
// launcher is started without the sandbox variable: it turns the sandbox off itself.
void TestEndToEnd::installedLauncherPlaysTheSample() {
    const QString build = qEnvironmentVariable("TAMO_BUILD_DIR");
    QVERIFY2(!build.isEmpty(), "TAMO_BUILD_DIR must name the build folder");
    const QString prefix = m_root->filePath("prefix/");
    QProcess install;
    install.setProcessChannelMode(QProcess::MergedChannels);
    install.start("cmake", {"--install", build, "--prefix", prefix});
    QVERIFY(install.waitForFinished(300000));
    QVERIFY2(install.exitStatus() == QProcess::NormalExit && install.exitCode() == 0, install.readAll().constData());

    const QString package = prefix + "lib/tamo/";
    QCOMPARE(QFileInfo(prefix + "bin/tamo").symLinkTarget(), QFileInfo(package + "tamo").absoluteFilePath());
    for (const char* file : {"ruffle/ruffle.js", "tamo.ini", "opening.swf", "help/help.htm", "data/jex_char.db",
                             "data/game4/typing04.swf", "data/GameData/game4.txt"})
        QVERIFY2(QFileInfo(package + QLatin1String(file)).isFile(), file);
    for (const char* file : {"share/applications/org.tamo.Tamo.desktop", "share/metainfo/org.tamo.Tamo.metainfo.xml",
                             "share/doc/tamo/README.md", "share/doc/tamo/docs/lab.md", "share/doc/tamo/COPYING",
                             "share/doc/tamo/THIRD-PARTY.md"})
        QVERIFY2(QFileInfo(prefix + QLatin1String(file)).isFile(), file);
    QCOMPARE(QImage(prefix + "share/icons/hicolor/256x256/apps/org.tamo.Tamo.png").size(), QSize(256, 256));

    m_launcher = prefix + "bin/tamo";
    if (::geteuid() == 0)
        m_withoutSandboxVariable = true;
    QString games;
    reachGameSelection(&games);
    if (QTest::currentTestFailed())
        return;
    pressKeypad(games, "KP_4");
    if (QTest::currentTestFailed())
        return;
    QString player;
    QTRY_VERIFY_WITH_TIMEOUT(!(player = theVisibleWindow(PlayerTitle)).isEmpty(), StartTimeoutMs);
    // The sample games' 離開 button (110 x 46 at the top right of the 1024-wide stage) sends QUIT.
    quitGameByClicking(player, QPoint(1024 - 44 - 55, 17 + 23));
    if (QTest::currentTestFailed())
        return;
    QString back;
    QTRY_VERIFY_WITH_TIMEOUT(!(back = theVisibleWindow(ScreenTitle)).isEmpty(), StepTimeoutMs);
    exitByButton(back);
    if (QTest::currentTestFailed())
        return;

    QCOMPARE(readFile(workspace() + "game001/start.swf"), readFile(package + "data/game4/typing04.swf"));
    QVERIFY(readFile(workspace() + "game001/data/typing.xml").contains("<question "));
    QCOMPARE(messages(), QByteArray());
    if (::geteuid() == 0)
        QVERIFY(readFile(m_root->filePath("tamo.err")).startsWith("tamo: warning: running as root"));
}

// Holding keypad 2 on game selection for 2.5 s: X repeats the key all that time, yet language selection
// comes once, on the real release, and nothing is exported or played.
void TestEndToEnd::heldKeyFiresOnceOnItsRelease() {
    QString games;
    if (!startAtGameSelection(&games))
        return;
    focus(games);
    xdotool({"keydown", "KP_2"});
    for (int i = 0; i < 25; ++i) { // the key is held for 2.5 s, looked at every tenth
        QTest::qWait(100);
        QCOMPARE(theVisibleWindow(ScreenTitle), games);
    }
    xdotool({"keyup", "KP_2"});
    QString languages;
    waitForScreenAfter(games, &languages);
    // Well past the export window's two seconds: still language selection, no player, no game folder.
    QTest::qWait(3500);
    QCOMPARE(theVisibleWindow(ScreenTitle), languages);
    QCOMPARE(otherVisibleWindow(QString()), languages);
    QCOMPARE(QDir(workspace()).entryList({"game*"}, QDir::AllEntries | QDir::NoDotAndDotDot), QStringList());
    QCOMPARE(messages(), QByteArray());
}

// A keyboard without a keypad: the main row's digits lead from home to game selection and back.
void TestEndToEnd::mainRowDigitsWorkAsTheKeypad() {
    QString games;
    if (!startAtGameSelection(&games))
        return;
    pressKeypad(games, "9");
    QString home;
    waitForScreenAfter(games, &home);
    pressKeypad(home, "1");
    QString again;
    waitForScreenAfter(home, &again);
    QCOMPARE(position(again), Centred);
    exitByButton(again);
}

// A close request to the export window while it waits is refused: the export runs and the game plays.
void TestEndToEnd::exportWindowRefusesToCloseDuringItsWait() {
    QString games;
    if (!startAtGameSelection(&games))
        return;
    pressKeypad(games, "KP_4");
    QString exporting;
    QTRY_VERIFY_WITH_TIMEOUT(!(exporting = otherVisibleWindow(games)).isEmpty(), StepTimeoutMs);
    sendCloseRequest(exporting);
    QTest::qWait(300); // a refused request shows nothing to wait for
    QVERIFY2(visibleWindows(QStringLiteral(".*")).contains(exporting), "the export window closed during its wait");
    QString player;
    QTRY_VERIFY_WITH_TIMEOUT(!(player = theVisibleWindow(PlayerTitle)).isEmpty(), StartTimeoutMs);
    QTRY_VERIFY_WITH_TIMEOUT(visibleWindows(ScreenTitle).isEmpty(), StepTimeoutMs);
    QVERIFY(QFileInfo::exists(workspace() + "game001/data/typing.xml"));
    QCOMPARE(messages(), QByteArray());
}

// Keys 40 ms apart, each leading to the next screen before the last hand-over has settled: every key
// goes to the screen that its press found or that came next, so the sequence ends where it leads. With
// the launcher stopped while the keys are sent, as a busy machine may, it reads them all at once, before
// any new screen has the keyboard.
void TestEndToEnd::quickKeysAcrossHandOversLeadWhereTheySay_data() {
    QTest::addColumn<bool>("stopped");
    QTest::newRow("keys as they come") << false;
    QTest::newRow("launcher stopped meanwhile") << true;
}

void TestEndToEnd::quickKeysAcrossHandOversLeadWhereTheySay() {
    QFETCH(bool, stopped);
    QString games;
    if (!startAtGameSelection(&games))
        return;
    focus(games);
    MapWatch maps(m_display.name());
    QVERIFY(maps.ok());
    const auto pid = pid_t(m_tamo->processId());
    if (stopped)
        QCOMPARE(::kill(pid, SIGSTOP), 0);
    // Games -> languages (game 3) -> games -> home -> games.
    xdotool({"key", "--delay", "40", "KP_3", "KP_9", "KP_9", "KP_1"});
    if (stopped)
        QCOMPARE(::kill(pid, SIGCONT), 0);
    // Each hand-over shows the next screen before the last one closes, and a screen that still waits to
    // close is shown again rather than made anew: on a busy machine the sequence can end on the very
    // window it started from. So the launcher has taken the keys once a screen other than the first has
    // shown (language selection is always a new window; the X server tells of its mapping, however short
    // it was), and has settled once one screen has stayed the only one shown for a second (a glimpse of a
    // screen in between would let keypad 4 race keys in flight).
    QDeadlineTimer deadline(StepTimeoutMs);
    bool moved = false;
    QString shown;
    QElapsedTimer shownFor;
    while (!deadline.hasExpired()) {
        const QStringList now = visibleWindows(ScreenTitle);
        const QStringList seen = now + maps.mapped();
        moved = moved || std::any_of(seen.cbegin(), seen.cend(), [&](const QString& id) { return id != games; });
        const QString one = now.size() == 1 ? now.first() : QString();
        if (one.isEmpty() || one != shown)
            shownFor.start();
        shown = one;
        if (moved && !shown.isEmpty() && shownFor.elapsed() >= 1000)
            break;
        QTest::qWait(20); // the poll's step
    }
    QVERIFY2(moved, "no screen followed game selection after the key sequence");
    QVERIFY2(!deadline.hasExpired(), "the screens did not settle after the key sequence");
    const QString last = shown;
    // Game selection answers keypad 4 (home would not): the sequence ended on game selection.
    pressKeypad(last, "KP_4");
    QString player;
    QTRY_VERIFY_WITH_TIMEOUT(!(player = theVisibleWindow(PlayerTitle)).isEmpty(), StartTimeoutMs);
    QCOMPARE(messages(), QByteArray());
}

// The launcher is stopped while keypad 9 is pressed, released and pressed again on language selection,
// as when a busy machine reads a release only after the next press is already down. The first release
// is a real one (the key went up) and leads back to game selection; the second press and its release
// lead on to home.
void TestEndToEnd::sameKeyAgainBeforeTheLauncherReadsItsReleaseCountsTwice() {
    QString games;
    if (!startAtGameSelection(&games))
        return;
    pressKeypad(games, "KP_3");
    QString languages;
    waitForScreenAfter(games, &languages);
    focus(languages);
    QTest::qWait(300); // the launcher takes in its focus before it is stopped; it shows nothing when it has
    const auto pid = pid_t(m_tamo->processId());
    QCOMPARE(::kill(pid, SIGSTOP), 0);
    xdotool({"keydown", "KP_9"});
    xdotool({"keyup", "KP_9"});
    xdotool({"keydown", "KP_9"});
    QCOMPARE(::kill(pid, SIGCONT), 0);
    QString backAtGames;
    waitForScreenAfter(languages, &backAtGames);
    xdotool({"keyup", "KP_9"});
    QString home;
    QTRY_VERIFY_WITH_TIMEOUT(!(home = theVisibleWindow(ScreenTitle)).isEmpty() && home != backAtGames, StepTimeoutMs);
    // Home answers keypad 1 with game selection (game selection would try game 1, which this package lacks).
    // The last release has reached home by now (X and the launcher say nothing when it has).
    QTest::qWait(300);
    pressKeypad(home, "KP_1");
    QString again;
    waitForScreenAfter(home, &again);
    QCOMPARE(messages(), QByteArray());
}

// A teacher's changes made through the package library (as the editor makes them) on a copy of the sample
// package: game 4's sentences replaced by twenty new ones, game 2 cut to fifteen characters and five new
// ones added with their codes and spoken sounds, a game-1 picture added. tamo-check finds nothing, and the
// launcher then exports exactly that material.
void TestEndToEnd::materialWrittenByTheEditorLibraryIsExported() {
    // The sample package's build needs them too: a machine without them is set up wrongly, not exempt.
    QVERIFY2(content::sound::missingSpeechTools().isEmpty(),
             "espeak-ng and lame make the sounds: install them (scripts/packages/package.txt lists them)");
    const QString built = qEnvironmentVariable("TAMO_PACKAGE_DIR") + '/';
    for (const QString& folder : {QStringLiteral("data/"), QStringLiteral("help/")})
        QVERIFY(copyTree(built + folder, m_package + folder));
    QVERIFY(QFile::copy(built + "tamo.ini", m_package + "tamo.ini"));
    // Movies of the test's own: the opening ends at once, the games quit on a click.
    QVERIFY(writeFile(m_package + "opening.swf", openingMovie()));
    for (const QString& game : {QStringLiteral("2"), QStringLiteral("4")}) {
        QFile::remove(m_package + "data/game" + game + "/typing0" + game + ".swf");
        QVERIFY(writeFile(m_package + "data/game" + game + "/typing0" + game + ".swf", quittingGameMovie()));
    }

    content::PackageContent content;
    QString error;
    QVERIFY(succeeded(content.open(m_package), error));
    QStringList sentences;
    for (int i = 1; i <= 20; ++i)
        sentences << QStringLiteral("老師自己的第%1句練習。").arg(i);
    content.lines(4).clear();
    for (int i = 0; i < 20; ++i)
        content.lines(4) << content::makeLine(QStringLiteral("t%1").arg(i + 1), sentences.at(i));
    const QStringList characters = {QStringLiteral("森"), QStringLiteral("晶"), QStringLiteral("品"),
                                    QStringLiteral("炎"), QStringLiteral("圭")};
    const QStringList codes = {"ddd", "aaa", "rrr", "fff", "gg"};
    content.lines(2) = content.lines(2).mid(0, 15);
    // The sample lessons name characters the shortened list no longer has.
    QVERIFY(QFile::remove(m_package + content::PathFile));
    QDir scratch(m_root->filePath("sounds"));
    QVERIFY(scratch.mkpath("."));
    for (int i = 0; i < 5; ++i) {
        const QString name = content.newSoundName(2);
        content.lines(2) << content::makeLine(name, characters.at(i));
        content.edits().codes[2].insert(characters.at(i), {codes.at(i)});
        for (content::Language l : content::Languages) {
            const QString mp3 = scratch.filePath(name + content::languageSuffix(l) + ".mp3");
            QVERIFY2(succeeded(content::sound::speak(l, characters.at(i), mp3), error), qPrintable(error));
            content.addSound(2, l, name, mp3);
        }
    }
    content.edits().pictures.append(
        {QStringLiteral("kZ-teacher.png"), QString(), readFile(built + "data/game1/data/content/kA-ri.png")});
    QVERIFY2(succeeded(content.save(), error), qPrintable(error));

    QProcess check;
    check.start(QStringLiteral(TAMO_CHECK_PATH), {m_package});
    QVERIFY(check.waitForFinished(60000));
    QCOMPARE(QString::fromUtf8(check.readAllStandardOutput()), QString());
    QCOMPARE(check.exitCode(), 0);

    // Game 4, then game 2 in Cantonese, exported and played by the launcher.
    QString games;
    reachGameSelection(&games);
    if (QTest::currentTestFailed())
        return;
    pressKeypad(games, "KP_4");
    QString player;
    QTRY_VERIFY_WITH_TIMEOUT(!(player = theVisibleWindow(PlayerTitle)).isEmpty(), StartTimeoutMs);
    quitGameByClicking(player, MovieArea);
    if (QTest::currentTestFailed())
        return;
    QString back;
    QTRY_VERIFY_WITH_TIMEOUT(!(back = theVisibleWindow(ScreenTitle)).isEmpty(), StepTimeoutMs);
    // Game selection answers no key until a second after its export ended (its guard against a second
    // export); this game quits at the first click, sooner than any pupil's game would.
    QTest::qWait(1000);
    pressKeypad(back, "KP_2");
    QString language;
    QTRY_VERIFY_WITH_TIMEOUT(!(language = theVisibleWindow(ScreenTitle)).isEmpty() && language != back, StepTimeoutMs);
    pressKeypad(language, "KP_1");
    QTRY_VERIFY_WITH_TIMEOUT(!(player = theVisibleWindow(QStringLiteral("^Game2$"))).isEmpty(), StartTimeoutMs);
    quitGameByClicking(player, MovieArea, QStringLiteral("^Game2$"));
    if (QTest::currentTestFailed())
        return;
    QTRY_VERIFY_WITH_TIMEOUT(!(back = theVisibleWindow(ScreenTitle)).isEmpty(), StepTimeoutMs);
    exitByButton(back);
    if (QTest::currentTestFailed())
        return;
    QCOMPARE(messages(), QByteArray());

    static const QRegularExpression question(
        QStringLiteral("<question [^>]*qn=\"([^\"]*)\"(?: ans=\"([^\"]*)\" audio=\"content/([^\"]*)\")?"));
    QStringList asked;
    for (auto it = question.globalMatch(QString::fromUtf8(readFile(workspace() + "game001/data/typing.xml")));
         it.hasNext();)
        asked << it.next().captured(1);
    std::sort(asked.begin(), asked.end());
    std::sort(sentences.begin(), sentences.end());
    QCOMPARE(asked, sentences);

    // Game 2 draws all twenty characters: the fifteen kept and the five new ones with their codes and sounds.
    const QString game2 = workspace() + "game002/data/";
    QMap<QString, QString> codeOf;
    for (auto it = question.globalMatch(QString::fromUtf8(readFile(game2 + "typing.xml"))); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        codeOf.insert(m.captured(1), m.captured(2));
        QVERIFY2(QFileInfo(game2 + "content/" + m.captured(3)).size() > 0, qPrintable(m.captured(3)));
    }
    QCOMPARE(codeOf.size(), 20);
    for (int i = 0; i < 5; ++i)
        QCOMPARE(codeOf.value(characters.at(i)), codes.at(i));
    const QString lastName = content::parseLine(content.lines(2).last()).sound;
    QCOMPARE(readFile(game2 + "content/" + lastName + ".mp3"),
             readFile(m_package + "data/GameData/game2_cant/" + lastName + ".mp3"));
}

void TestEndToEnd::recordIsWholeInItsFileOnEveryWayOut_data() {
    QTest::addColumn<QString>("way");
    QTest::newRow("the exit button after the game") << "exit";
    QTest::newRow("the window system closes game selection") << "close";
    QTest::newRow("SIGTERM during the game") << "SIGTERM";
    QTest::newRow("SIGINT during the game") << "SIGINT";
    QTest::newRow("SIGHUP during the game") << "SIGHUP";
    QTest::newRow("the hand-over to the editor") << "editor";
}

// However the launcher ends, the pupil's record file alone, copied as a teacher copies it (without the
// -wal file beside it), holds every answer of the game: the launcher commits the last answer and moves the
// write-ahead log into the file on its way out.
void TestEndToEnd::recordIsWholeInItsFileOnEveryWayOut() {
    QFETCH(QString, way);
    makePackage(true);
    QVERIFY(writeFile(m_package + "data/game4/typing04.swf", answeringGameMovie()));
    const QString editor = m_package + "ZEVerurede/ZEVErurede.exe";
    QVERIFY(writeFile(editor, "#!/bin/sh\nexit 0\n"));
    QVERIFY(QFile::setPermissions(editor, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
    const QString games = chooseGameFour();
    if (games.isEmpty())
        return;
    QString player;
    QTRY_VERIFY_WITH_TIMEOUT(!(player = theVisibleWindow(PlayerTitle)).isEmpty(), StartTimeoutMs);
    const QString record = m_root->filePath("data/tamo/record.sqlite");
    QTRY_COMPARE_WITH_TIMEOUT(recordRows(record, "SELECT count(*) FROM answer"), QStringList{"20"}, StepTimeoutMs);

    const pid_t pid = pid_t(m_tamo->processId());
    if (way.startsWith("SIG")) {
        const int signal = way == "SIGTERM" ? SIGTERM : way == "SIGINT" ? SIGINT : SIGHUP;
        QCOMPARE(::kill(pid, signal), 0);
    } else {
        quitGameByClicking(player, MovieArea);
        if (QTest::currentTestFailed())
            return;
        QString back;
        QTRY_VERIFY_WITH_TIMEOUT(!(back = theVisibleWindow(ScreenTitle)).isEmpty(), StepTimeoutMs);
        if (way == "exit") {
            clickAt(back, ExitButton);
        } else if (way == "close") {
            sendCloseRequest(back);
        } else {
            pressKeypad(back, "KP_9");
            QString home;
            QTRY_VERIFY_WITH_TIMEOUT(!(home = theVisibleWindow(ScreenTitle)).isEmpty() && home != back, StepTimeoutMs);
            pressKeypad(home, "KP_2");
        }
    }
    QVERIFY2(m_tamo->waitForFinished(StepTimeoutMs), "the launcher did not end");
    QCOMPARE(m_tamo->exitStatus(), QProcess::NormalExit);
    QCOMPARE(m_tamo->exitCode(), 0);

    const QString copy = m_root->filePath("copied/record.sqlite");
    QVERIFY(QDir().mkpath(QFileInfo(copy).absolutePath()));
    QVERIFY(QFile::copy(record, copy));
    QCOMPARE(recordRows(copy, "SELECT count(*) FROM answer"), QStringList{"20"});
    QCOMPARE(recordRows(copy, "SELECT count(*) FROM outbox"), QStringList{"20"});
    QCOMPARE(recordRows(copy, "SELECT count(*) FROM meta WHERE key = 'account'"), QStringList{"1"});
    // xdotool types fast enough for a level: its certificate is offered (the log answers no), and that
    // is the only message.
    QString said = QString::fromUtf8(messages());
    said.remove(QRegularExpression(QStringLiteral(
        "information\\|恭喜你！你的打字等級升到「[^」\\n]+」了！\\n(（[^\\n]*）\\n)?\\n要領取你的證書嗎？\\n")));
    QCOMPARE(said, QString());
}

QTEST_GUILESS_MAIN(TestEndToEnd)

// The sample package's settings and game 2 (its movie and data, the character dictionary, the text), with the
// fixture's opening movie that ends at once.
// A results server of the test's own with one pupil, amy of class 4A, who signs in with her own login.
void TestEndToEnd::startPupilServer(PgCluster& server) {
    QVERIFY2(server.create(), qPrintable(server.lastError()));
    QVERIFY2(server.init(), qPrintable(server.lastError()));
    QVERIFY(server.psql(QStringLiteral("INSERT INTO tamo.class VALUES ('4A'); CREATE ROLE amy LOGIN PASSWORD "
                                       "'amy-pw' IN ROLE tamo_pupil; INSERT INTO tamo.pupil(account, class) VALUES "
                                       "('amy', '4A')")));
}

void TestEndToEnd::copySampleGameTwo() {
    const QString built = qEnvironmentVariable("TAMO_PACKAGE_DIR") + "/";
    QVERIFY(writeFile(m_package + "opening.swf", openingMovie()));
    for (const char* file : {"tamo.ini", "data/jex_char.db", "data/GameData/game2.txt"})
        QVERIFY2(QDir().mkpath(QFileInfo(m_package + QLatin1String(file)).absolutePath()) &&
                     QFile::copy(built + QLatin1String(file), m_package + QLatin1String(file)),
                 file);
    QVERIFY(copyTree(built + "data/game2/", m_package + "data/game2/"));
}

// The sample package's settings and one game (its movie, data and text), with the fixture's opening movie that
// ends at once, and no lesson path.
void TestEndToEnd::copySampleGame(int game) {
    const QString built = qEnvironmentVariable("TAMO_PACKAGE_DIR") + "/";
    QVERIFY(writeFile(m_package + "opening.swf", openingMovie()));
    QStringList files{"tamo.ini", "data/jex_char.db", "data/jex_phrase.db"};
    const QString text = QStringLiteral("data/GameData/game%1.txt").arg(game);
    if (QFileInfo::exists(built + text))
        files << text;
    for (const QString& file : std::as_const(files))
        QVERIFY2(QDir().mkpath(QFileInfo(m_package + file).absolutePath()) &&
                     QFile::copy(built + file, m_package + file),
                 qPrintable(file));
    for (const QString& folder :
         {QStringLiteral("data/game%1/").arg(game), QStringLiteral("data/GameData/game%1/").arg(game),
          QStringLiteral("data/GameData/game%1_cant/").arg(game),
          QStringLiteral("data/GameData/game%1_mand/").arg(game)})
        if (QFileInfo(built + folder).isDir())
            QVERIFY2(copyTree(built + folder, m_package + folder), qPrintable(folder));
}

void TestEndToEnd::escapeOnTheStartScreenThenTheSameGameAgainPlays_data() {
    QTest::addColumn<int>("game");
    QTest::addColumn<QString>("key");     // game selection's key; the code games then take 3 (no sound)
    QTest::addColumn<QString>("waiting"); // the movie's command once it waits for the pupil
    QTest::newRow("game 1") << 1 << "KP_1"
                            << "QUESTION";
    QTest::newRow("game 2") << 2 << "KP_2"
                            << "INTRO";
    QTest::newRow("game 3") << 3 << "KP_3"
                            << "INTRO";
    QTest::newRow("game 4") << 4 << "KP_4"
                            << "QUESTION";
    QTest::newRow("game 5") << 5 << "KP_5"
                            << "QUESTION";
}

// Escape as soon as a game waits for the pupil (the code games' start screen, the others' first round),
// within the second after its export: game selection comes back, and the same game chosen again at once is
// exported anew and plays.
void TestEndToEnd::escapeOnTheStartScreenThenTheSameGameAgainPlays() {
    QFETCH(int, game);
    QFETCH(QString, key);
    QFETCH(QString, waiting);
    copySampleGame(game);
    QString games;
    reachGameSelection(&games);
    if (QTest::currentTestFailed())
        return;
    const QString err = m_root->filePath("tamo.err");
    const QString title = QStringLiteral("^Game%1$").arg(game);
    for (int play = 1; play <= 2; ++play) {
        const qsizetype waits = countOf(tracedCommands(err), waiting);
        pressKeypad(games, key);
        if (game == 2 || game == 3) {
            QString language;
            QTRY_VERIFY_WITH_TIMEOUT(!(language = theVisibleWindow(ScreenTitle)).isEmpty() && language != games,
                                     StepTimeoutMs);
            pressKeypad(language, "KP_3");
        }
        QString player;
        QTRY_VERIFY_WITH_TIMEOUT(!(player = theVisibleWindow(title)).isEmpty(), StartTimeoutMs);
        QTRY_VERIFY_WITH_TIMEOUT(countOf(tracedCommands(err), waiting) > waits, StartTimeoutMs);
        QVERIFY(QFileInfo::exists(workspace() + QStringLiteral("game%1/data/typing.xml").arg(play, 3, 10, QChar('0'))));
        pressKeypad(player, "Escape");
        QTRY_VERIFY_WITH_TIMEOUT(!visibleWindows(title).contains(player), StepTimeoutMs);
        QTRY_VERIFY_WITH_TIMEOUT(!(games = theVisibleWindow(ScreenTitle)).isEmpty(), StepTimeoutMs);
    }
    QCOMPARE(messages(), QByteArray());
}

// From game selection, keypad 2 and then 3 (no sound) export game 2 for the play-th time and play it: its
// player window once the movie shows its start screen, and the export's twenty questions (character, code).
void TestEndToEnd::openGameTwo(const QString& games, int play, QString* player,
                               QList<QPair<QString, QString>>* questions, int count) {
    const QString err = m_root->filePath("tamo.err");
    const qsizetype intros = countOf(tracedCommands(err), "INTRO");
    pressKeypad(games, "KP_2");
    QString language;
    QTRY_VERIFY_WITH_TIMEOUT(!(language = theVisibleWindow(ScreenTitle)).isEmpty() && language != games, StepTimeoutMs);
    pressKeypad(language, "KP_3");
    QTRY_VERIFY_WITH_TIMEOUT(!(*player = theVisibleWindow("^Game2$")).isEmpty(), StartTimeoutMs);
    QTRY_VERIFY_WITH_TIMEOUT(countOf(tracedCommands(err), "INTRO") > intros, StartTimeoutMs);
    *questions = questionsIn(workspace() + QStringLiteral("game%1/data/typing.xml").arg(play, 3, 10, QChar('0')));
    QCOMPARE(questions->size(), count);
}

// Game 2's start screen: 2 Quick, 3 hints off, Enter starts.
void TestEndToEnd::startQuickWithoutHints(const QString& player) {
    const QString err = m_root->filePath("tamo.err");
    const qsizetype modes = countOf(tracedCommands(err), "MODE");
    focus(player);
    xdotool({"key", "--delay", "150", "2", "3", "Return"});
    QTRY_COMPARE_WITH_TIMEOUT(countOf(tracedCommands(err), "MODE"), modes + 1, StepTimeoutMs);
}

// Answers round (from 0) of the first game 2 of a run, in Quick mode, with real keys: the first and last
// letter of the question's code when right, "zz" and Enter when not; returns once the movie has sent the
// answer.
void TestEndToEnd::answerGameTwoRound(const QList<QPair<QString, QString>>& questions, int round, bool right) {
    const QString err = m_root->filePath("tamo.err");
    QTRY_COMPARE_WITH_TIMEOUT(countOf(tracedCommands(err), "QUESTION"), qsizetype(round + 1), StepTimeoutMs);
    const QString code = questions.at(round).second.section('|', 0, 0).toLower();
    const QString quick = code.size() > 2 ? code.left(1) + code.right(1) : code;
    QStringList keys{"key", "--delay", "40"};
    if (right) {
        for (const QChar c : quick)
            keys << QString(c);
    } else {
        keys << "z"
             << "z"
             << "Return";
    }
    xdotool(keys);
    QTRY_COMPARE_WITH_TIMEOUT(countOf(tracedCommands(err), "ANSWER"), qsizetype(round + 1), StepTimeoutMs);
}

// A pupil plays the sample game 2 (Quick, hints off) through real X keys and misses some characters; the
// answers are in the pupil's record, and the next export of game 2 asks the missed characters again and
// starts in the mode the pupil chose.
// The placement round the launcher offers a new pupil of the sample path (the message log takes it, as
// Enter does): two characters of each of game 2's lessons, one-key characters first.
const QString PlacementOffer = u"question|這是你第一次玩這個遊戲。"_qs;

QList<content::Lesson> sampleGameTwoLessons() {
    return content::readLessonPath(qEnvironmentVariable("TAMO_PACKAGE_DIR")).ofGame(2);
}

// A new pupil on the sample path, from the launcher's start: game 2 offers the placement round, the
// message log takes it, and the round's two entries of each lesson are on its start screen.
void TestEndToEnd::openPlacementRound(QString* games, QString* player, QList<QPair<QString, QString>>* questions) {
    copySampleGameTwo();
    const QString path = content::PathFile;
    QVERIFY(QFile::copy(qEnvironmentVariable("TAMO_PACKAGE_DIR") + "/" + path, m_package + path));
    reachGameSelection(games);
    if (QTest::currentTestFailed())
        return;
    openGameTwo(*games, 1, player, questions, int(2 * sampleGameTwoLessons().size()));
    if (QTest::currentTestFailed())
        return;
    QVERIFY(QString::fromUtf8(messages()).startsWith(PlacementOffer));
    QVERIFY(readFile(workspace() + "game001/data/typing.xml").contains("<game placement=\"1\"/>"));
}

// A pupil with an empty record starts the sample path at its first lesson: offered the placement round, the
// pupil misses its first character, which ends it, and game 2's twenty questions are characters typed
// with one key.
void TestEndToEnd::gameTwoStartsWithTheOneKeyLesson() {
    QString games, player;
    QList<QPair<QString, QString>> questions;
    openPlacementRound(&games, &player, &questions);
    if (QTest::currentTestFailed())
        return;
    QCOMPARE(questions.at(0).second.size(), 1);
    QVERIFY(questions.last().second.size() >= 4);
    startQuickWithoutHints(player);
    answerGameTwoRound(questions, 0, false);
    const QString err = m_root->filePath("tamo.err");
    QTRY_COMPARE_WITH_TIMEOUT(countOf(tracedCommands(err), "RESULT"), qsizetype(1), StepTimeoutMs);
    pressKeypad(player, "Escape");
    QTRY_VERIFY_WITH_TIMEOUT(!(games = theVisibleWindow(ScreenTitle)).isEmpty(), GameEndTimeoutMs);

    const QByteArray offered = messages();
    openGameTwo(games, 2, &player, &questions);
    if (QTest::currentTestFailed())
        return;
    for (const auto& [character, code] : std::as_const(questions))
        QVERIFY2(code.size() == 1, qPrintable(character + " " + code));
    QVERIFY2(readFile(workspace() + "game002/data/typing.xml").contains("lesson=\"1\" reached=\"1\""),
             readFile(workspace() + "game002/data/typing.xml").left(400));
    pressKeypad(player, "Escape");
    QTRY_VERIFY_WITH_TIMEOUT(!(games = theVisibleWindow(ScreenTitle)).isEmpty(), GameEndTimeoutMs);
    QCOMPARE(messages(), offered); // offered once
}

// A new pupil who types already takes the placement round with real X keys: both one-key characters and
// both of lesson 2 right, then a miss, which ends the round. The pupil is placed at lesson 3: the next
// round's start screen shows lessons 1 and 2 placed past, and asks every character of lesson 3.
void TestEndToEnd::placementRoundPlacesANewPupil() {
    const QString err = m_root->filePath("tamo.err");
    QString games, player;
    QList<QPair<QString, QString>> questions;
    openPlacementRound(&games, &player, &questions);
    if (QTest::currentTestFailed())
        return;
    startQuickWithoutHints(player);
    for (int round = 0; round < 5 && !QTest::currentTestFailed(); ++round)
        answerGameTwoRound(questions, round, round < 4);
    if (QTest::currentTestFailed())
        return;
    QTRY_COMPARE_WITH_TIMEOUT(countOf(tracedCommands(err), "RESULT"), qsizetype(1), StepTimeoutMs);
    QCOMPARE(countOf(tracedCommands(err), "QUESTION"), qsizetype(5));
    const QString record = m_root->filePath("data/tamo/record.sqlite");
    QTRY_COMPARE_WITH_TIMEOUT(recordRows(record, "SELECT count(*) FROM answer WHERE game = 2"), QStringList{"5"},
                              StepTimeoutMs);
    pressKeypad(player, "Escape");
    QTRY_VERIFY_WITH_TIMEOUT(!(games = theVisibleWindow(ScreenTitle)).isEmpty(), GameEndTimeoutMs);
    QTRY_VERIFY_WITH_TIMEOUT(
        recordRows(record, "SELECT value FROM meta WHERE key = 'path.game2'").value(0).contains("start=第3課"),
        StepTimeoutMs);

    openGameTwo(games, 2, &player, &questions);
    if (QTest::currentTestFailed())
        return;
    QTest::qWait(1000); // the start screen drawn
    screenshot(player, "game2-start-lessons");
    const QByteArray typingXml = readFile(workspace() + "game002/data/typing.xml");
    // Lessons 1 and 2 placed past, lesson 3 begun with its miss.
    const QList<content::Lesson> lessons = sampleGameTwoLessons();
    QStringList stars(lessons.size(), QStringLiteral("0"));
    stars[0] = stars[1] = QStringLiteral("3");
    stars[2] = QStringLiteral("1");
    const QByteArray expected = QStringLiteral("stars=\"%1\" lesson=\"3\" reached=\"3\"").arg(stars.join('|')).toUtf8();
    QVERIFY2(typingXml.contains(expected), typingXml.left(600));
    QStringList asked;
    for (const auto& question : std::as_const(questions))
        asked << question.first;
    for (const QString& c : lessons.at(2).entries)
        QVERIFY2(asked.contains(c), qPrintable(c + " not asked: " + asked.join(' ')));
    pressKeypad(player, "Escape");
    QTRY_VERIFY_WITH_TIMEOUT(!(games = theVisibleWindow(ScreenTitle)).isEmpty(), GameEndTimeoutMs);
    QCOMPARE(QString::fromUtf8(messages()).count(PlacementOffer), 1);
}

void TestEndToEnd::gameTwoAsksAgainWhatWasMissed() {
    copySampleGameTwo();
    QString games;
    reachGameSelection(&games);
    if (QTest::currentTestFailed())
        return;
    const QString err = m_root->filePath("tamo.err");
    const QString record = m_root->filePath("data/tamo/record.sqlite");
    const QSet<int> missedRounds{1, 4, 9, 15};
    QStringList missed;

    for (int play = 1; play <= 2; ++play) {
        QString player;
        QList<QPair<QString, QString>> questions;
        openGameTwo(games, play, &player, &questions);
        if (QTest::currentTestFailed())
            return;
        if (play == 2) {
            const QString typingXml = workspace() + "game002/data/typing.xml";
            QVERIFY2(readFile(typingXml).contains("<game mode=\"quick\" hints=\"0\"/>"), readFile(typingXml).left(200));
            QStringList asked;
            for (const auto& q : questions)
                asked << q.first;
            for (const QString& character : std::as_const(missed))
                QVERIFY2(asked.contains(character), qPrintable(character + " not asked again: " + asked.join(' ')));
            pressKeypad(player, "Escape");
            break;
        }
        startQuickWithoutHints(player);
        for (int round = 0; round < 20 && !QTest::currentTestFailed(); ++round) {
            answerGameTwoRound(questions, round, !missedRounds.contains(round));
            if (missedRounds.contains(round))
                missed << questions.at(round).first;
        }
        if (QTest::currentTestFailed())
            return;
        QTRY_COMPARE_WITH_TIMEOUT(countOf(tracedCommands(err), "RESULT"), qsizetype(1), StepTimeoutMs);
        QVERIFY(!missed.isEmpty());
        // Every answer is in the record, the missed ones as missed, before the next export reads it.
        QTRY_COMPARE_WITH_TIMEOUT(recordRows(record, "SELECT count(*) FROM answer WHERE game = 2"), QStringList{"20"},
                                  StepTimeoutMs);
        QStringList wrongOnes = recordRows(record, "SELECT entry FROM answer WHERE correct = 0 ORDER BY id");
        QCOMPARE(wrongOnes, missed);
        QCOMPARE(recordRows(record, "SELECT DISTINCT mode || ',' || hints FROM answer"), QStringList{"quick,0"});
        QCOMPARE(recordRows(record, "SELECT count(*) FROM outbox"), QStringList{"20"});
        pressKeypad(player, "Escape");
        QTRY_VERIFY_WITH_TIMEOUT(!(games = theVisibleWindow(ScreenTitle)).isEmpty(), GameEndTimeoutMs);
    }
    QCOMPARE(messages(), QByteArray());
}

// A pupil whose record holds known mistakes of game 2 (three characters missed, one of them twice; S 尸
// typed as P 心 three times) finds 重溫錯字 on game selection, reaches it with keypad 6 and a language, and
// plays a round that asks those three characters and characters that need S; the round's answers go into
// the record as any round's.
void TestEndToEnd::reviewRoundAsksTheMistakes() {
    copySampleGameTwo();
    if (QTest::currentTestFailed())
        return;
    // Ordinary rounds at random: only the 重溫錯字 round asks what was missed.
    QByteArray ini = readFile(m_package + "tamo.ini");
    QVERIFY(ini.contains("[Practice]\n"));
    ini.replace("[Practice]\n", "[Practice]\nChoice=random\n");
    ini += "\n[Package]\nId=review-test\n";
    QVERIFY(writeFile(m_package + "tamo.ini", ini));
    // The sample's characters, from its list ("sound<TAB>character" lines after the byte-order mark).
    QStringList characters;
    for (const QString& line : QString::fromUtf8(readFile(m_package + "data/GameData/game2.txt")).split("\r\n"))
        if (line.contains('\t'))
            characters << line.section('\t', 1, 1);
    QVERIFY(characters.size() > 40);
    const QStringList missed{characters.at(3), characters.at(17), characters.at(33)};
    const QString record = m_root->filePath("data/tamo/record.sqlite");
    {
        record::LearningRecord rec;
        QVERIFY(rec.open(record).status.isOk());
        const auto add = [&](const QString& entry, bool correct, const QString& typed, const QString& mistake) {
            record::Answer a;
            a.uid = record::newAnswerUid();
            a.package = QStringLiteral("review-test");
            a.game = 2;
            a.entry = entry;
            a.answeredAt = QDateTime::currentDateTime().addDays(-1);
            a.correct = correct;
            a.seconds = 3;
            a.chars = 1;
            a.mode = QStringLiteral("cangjie");
            a.typed = typed;
            a.mistake = mistake;
            return rec.add(a).isOk();
        };
        for (const QString& entry : missed)
            QVERIFY(add(entry, false, QStringLiteral("zz"), QStringLiteral("other")));
        QVERIFY(add(missed.first(), false, QStringLiteral("zz"), QStringLiteral("other")));
        for (int i = 0; i < 3; ++i)
            QVERIFY(add(characters.at(50 + i), false, QStringLiteral("pqsf"), QStringLiteral("key:ps")));
        QVERIFY(rec.close().isOk());
    }
    QString games;
    reachGameSelection(&games);
    if (QTest::currentTestFailed())
        return;
    const QString err = m_root->filePath("tamo.err");
    pressKeypad(games, "KP_6");
    QString language;
    QTRY_VERIFY_WITH_TIMEOUT(!(language = theVisibleWindow(ScreenTitle)).isEmpty() && language != games, StepTimeoutMs);
    pressKeypad(language, "KP_3");
    QString player;
    QTRY_VERIFY_WITH_TIMEOUT(!(player = theVisibleWindow("^Game2$")).isEmpty(), StartTimeoutMs);
    QTRY_VERIFY_WITH_TIMEOUT(countOf(tracedCommands(err), "INTRO") > 0, StartTimeoutMs);
    const QList<QPair<QString, QString>> questions = questionsIn(workspace() + "game001/data/typing.xml");
    QCOMPARE(questions.size(), 20);
    QStringList asked;
    int needS = 0; // questions other than the missed ones whose code needs S
    for (const auto& [character, codes] : questions) {
        asked << character;
        if (!missed.contains(character) && codes.section('|', 0, 0).contains('s', Qt::CaseInsensitive))
            ++needS;
    }
    for (const QString& character : missed)
        QVERIFY2(asked.contains(character), qPrintable(character + " not asked: " + asked.join(' ')));
    QVERIFY2(needS >= 5, qPrintable(QString::number(needS) + " need S: " + asked.join(' ')));
    // The round's first answer is recorded against its character, as in any round.
    startQuickWithoutHints(player);
    answerGameTwoRound(questions, 0, true);
    if (QTest::currentTestFailed())
        return;
    QTRY_COMPARE_WITH_TIMEOUT(recordRows(record, "SELECT count(*) || ',' || (SELECT entry || ',' || correct FROM "
                                                 "answer ORDER BY id DESC LIMIT 1) FROM answer"),
                              QStringList{"8," + questions.first().first + ",1"}, StepTimeoutMs);
    pressKeypad(player, "Escape");
    QTRY_VERIFY_WITH_TIMEOUT(!(games = theVisibleWindow(ScreenTitle)).isEmpty(), GameEndTimeoutMs);
    exitByButton(games);
    QCOMPARE(messages(), QByteArray());
}

// The school's results server goes away in the middle of a lesson and comes back. The package's tamo.ini
// names a server (a cluster of the test's own, the pupils' role); a pupil plays the sample game 2 while the
// server stops after five rounds and starts again nine rounds later, and stops again for the lesson's last
// three rounds, starting once the lesson is over. Every round is recorded at once while the server is away,
// and in the end, with the launcher still running, the server has every answer of the pupil's record
// exactly once, with the record's account, computer and package, and the record's outbox is empty. The
// pupil is told nothing of it.
// Homework given with tamo-admin reaches the pupil's launcher, signed in as the pupil: the sender
// brings it into the record, home shows it on keypad 4, and its export asks only the assigned list's
// sentences (the package's default list holds others).
void TestEndToEnd::homeworkReachesThePupilsLauncher() {
    if (!PgCluster::available())
        QSKIP("no PostgreSQL 15 server programs here (Debian package postgresql)");
    PgCluster server;
    startPupilServer(server);
    if (QTest::currentTestFailed())
        return;
    QProcess admin;
    const QDate today = QDate::currentDate();
    admin.start(QStringLiteral(TAMO_ADMIN_TOOL),
                {"assign", "--server", server.superConninfo(), "--class", "4A", "--game", "4", "--list",
                 QStringLiteral("中秋節"), "--from", today.toString(Qt::ISODate), "--to",
                 today.addDays(3).toString(Qt::ISODate), "--target", "rounds:2:90"});
    QVERIFY(admin.waitForFinished(60000));
    QCOMPARE(admin.exitCode(), 0);

    makePackage(true);
    QStringList moon;
    QByteArray list("\xEF\xBB\xBF\r\n");
    for (int i = 1; i <= 20; ++i) {
        moon << QStringLiteral("中秋節第%1句：月亮又大又圓。").arg(i);
        list += QStringLiteral("m%1\t%2\r\n").arg(i).arg(moon.last()).toUtf8();
    }
    QVERIFY(writeFile(m_package + QStringLiteral("data/GameData/game4/中秋節.txt"), list));
    QVERIFY(
        writeFile(m_package + "tamo.ini", "[Results]\nServer=\"" + server.conninfo("amy", "amy-pw").toUtf8() + "\"\n"));
    QString home;
    reachHome(&home);
    if (QTest::currentTestFailed())
        return;
    const QString record = m_root->filePath("data/tamo/record.sqlite");
    QTRY_VERIFY_WITH_TIMEOUT(recordRows(record, "SELECT value FROM meta WHERE key = 'assignments'")
                                 .join(QString())
                                 .contains(moon.first().left(3)),
                             StartTimeoutMs);
    // Home reads the record every few seconds: keypad 4 plays the homework once its card is there.
    QString player;
    const QDeadlineTimer deadline(StepTimeoutMs);
    while ((player = theVisibleWindow(PlayerTitle)).isEmpty() && !deadline.hasExpired()) {
        pressKeypad(home, "KP_4");
        QTest::qWait(1000); // the card's next look at the record, or the export's start
    }
    QTRY_VERIFY_WITH_TIMEOUT(!(player = theVisibleWindow(PlayerTitle)).isEmpty(), StartTimeoutMs);
    quitGameByClicking(player, MovieArea);
    if (QTest::currentTestFailed())
        return;
    QString back;
    QTRY_VERIFY_WITH_TIMEOUT(!(back = theVisibleWindow(ScreenTitle)).isEmpty(), StepTimeoutMs);
    exitByButton(back);
    if (QTest::currentTestFailed())
        return;
    static const QRegularExpression question(QStringLiteral("<question [^>]*qn=\"([^\"]*)\""));
    QStringList asked;
    for (auto it = question.globalMatch(QString::fromUtf8(readFile(workspace() + "game001/data/typing.xml")));
         it.hasNext();)
        asked << it.next().captured(1);
    asked.sort();
    moon.sort();
    QCOMPARE(asked, moon);
    QCOMPARE(messages(), QByteArray());
}

// A teacher moves a pupil on to a later lesson on the results server (the desk's move): the pupil's
// launcher, signed in as the pupil, fetches the move into the record, and its first game 2 asks every
// entry of that lesson and none of a later one, where an empty record would start at lesson 1.
void TestEndToEnd::gameTwoGoesOnFromTheTeachersMove() {
    if (!PgCluster::available())
        QSKIP("no PostgreSQL 15 server programs here (Debian package postgresql)");
    PgCluster server;
    startPupilServer(server);
    if (QTest::currentTestFailed())
        return;
    copySampleGameTwo();
    if (QTest::currentTestFailed())
        return;
    const QString path = content::PathFile;
    QVERIFY(QFile::copy(qEnvironmentVariable("TAMO_PACKAGE_DIR") + "/" + path, m_package + path));
    const QList<content::Lesson> lessons = content::readLessonPath(m_package).ofGame(2);
    QVERIFY(lessons.size() > 6);
    const int moveTo = 5; // the sixth lesson: codes of more than one key
    QVERIFY(server.psql(QStringLiteral("INSERT INTO tamo.placement(account, game, lesson, number) "
                                       "VALUES ('amy', 2, '%1', %2)")
                            .arg(lessons[moveTo].name)
                            .arg(moveTo + 1)));
    QByteArray ini = readFile(m_package + "tamo.ini");
    ini += "\n[Results]\nServer=\"" + server.conninfo("amy", "amy-pw").toUtf8() + "\"\n";
    QVERIFY(writeFile(m_package + "tamo.ini", ini));
    QString games;
    reachGameSelection(&games);
    if (QTest::currentTestFailed())
        return;
    const QString record = m_root->filePath("data/tamo/record.sqlite");
    QTRY_VERIFY_WITH_TIMEOUT(recordRows(record, "SELECT value FROM meta WHERE key = 'teacher-moves'")
                                 .join(QString())
                                 .contains(lessons[moveTo].name),
                             StartTimeoutMs);
    QString player;
    QList<QPair<QString, QString>> questions;
    openGameTwo(games, 1, &player, &questions);
    if (QTest::currentTestFailed())
        return;
    QStringList asked;
    for (const auto& q : std::as_const(questions))
        asked << q.first;
    for (const QString& entry : lessons[moveTo].entries)
        QVERIFY2(asked.contains(entry), qPrintable(entry + " not asked: " + asked.join(' ')));
    for (int later = moveTo + 1; later < lessons.size(); ++later)
        for (const QString& entry : lessons[later].entries)
            QVERIFY2(!asked.contains(entry), qPrintable(entry + " of a later lesson asked: " + asked.join(' ')));
    // The move is taken into the pupil's placement once.
    QTRY_VERIFY_WITH_TIMEOUT(recordRows(record, "SELECT value FROM meta WHERE key = 'path.game2'")
                                 .join(QString())
                                 .contains(QStringLiteral("by=teacher")),
                             StepTimeoutMs);
    pressKeypad(player, "Escape");
    QTRY_VERIFY_WITH_TIMEOUT(!(games = theVisibleWindow(ScreenTitle)).isEmpty(), GameEndTimeoutMs);
    QCOMPARE(messages(), QByteArray());
}

void TestEndToEnd::answersReachTheResultsServerThroughItsOutage() {
    if (!PgCluster::available())
        QSKIP("no PostgreSQL 15 server programs here (Debian package postgresql)");
    PgCluster server;
    QVERIFY2(server.create(), qPrintable(server.lastError()));
    QVERIFY2(server.init(), qPrintable(server.lastError()));
    copySampleGameTwo();
    if (QTest::currentTestFailed())
        return;
    // More time per question than the sample's ten seconds: the test's own waits on the server (and the
    // server's stop and start) fall between rounds, and a question that runs out would answer itself.
    QByteArray ini = readFile(m_package + "tamo.ini");
    QVERIFY(ini.contains("Game2Seconds=10"));
    ini.replace("Game2Seconds=10", "Game2Seconds=300");
    const QString packageId = QStringLiteral("lab-3");
    ini +=
        "\n[Package]\nId=" + packageId.toUtf8() + "\n[Results]\nServer=\"" + server.pupilConninfo().toUtf8() + "\"\n";
    QVERIFY(writeFile(m_package + "tamo.ini", ini));

    QString games;
    reachGameSelection(&games);
    if (QTest::currentTestFailed())
        return;
    QString player;
    QList<QPair<QString, QString>> questions;
    openGameTwo(games, 1, &player, &questions);
    if (QTest::currentTestFailed())
        return;
    startQuickWithoutHints(player);
    if (QTest::currentTestFailed())
        return;

    // After a failure the launcher tries the server again after 2 s, then twice as long each time up to a
    // minute: answers queued during an outage go within a minute of its end. A plain bounded wait, as a
    // QTRY that fails waits as long again to report, past the test function's own time limit.
    constexpr int ServerTimeoutMs = 90000;
    const auto answersOnServer = [&server](int expected) {
        const QDeadlineTimer deadline(ServerTimeoutMs);
        QString held;
        while ((held = server.value("SELECT count(*) FROM tamo.answer")) != QString::number(expected) &&
               !deadline.hasExpired())
            QTest::qWait(250); // the poll's step: the server tells this client of no other client's rows
        return held;
    };
    const QString record = m_root->filePath("data/tamo/record.sqlite");
    const QSet<int> missedRounds{2, 8, 16, 18};
    // The server stops before rounds 5 and 17, once it has every answer so far, and starts again before
    // round 14 and after the lesson's last round, when no answer is left to wake the launcher's sending.
    const QSet<int> stopsBefore{5, 17};
    const QSet<int> startsBefore{14};
    int stoppedBefore = 0;
    QList<QDateTime> restarts;
    const auto startAgain = [&](int round) {
        // The rounds played meanwhile wait in the record's outbox, and only they.
        QTRY_COMPARE_WITH_TIMEOUT(recordRows(record, "SELECT count(*) FROM outbox"),
                                  QStringList{QString::number(round - stoppedBefore)}, StepTimeoutMs);
        restarts << QDateTime::currentDateTimeUtc();
        QVERIFY2(server.start(), qPrintable(server.lastError()));
    };
    for (int round = 0; round < 20; ++round) {
        if (stopsBefore.contains(round)) {
            // The answers so far went during play; then the server goes, dropping the launcher's connection.
            QCOMPARE(answersOnServer(round), QString::number(round));
            QVERIFY2(server.stop(), qPrintable(server.lastError()));
            stoppedBefore = round;
        } else if (startsBefore.contains(round)) {
            startAgain(round);
            if (QTest::currentTestFailed())
                return;
        }
        answerGameTwoRound(questions, round, !missedRounds.contains(round));
        if (QTest::currentTestFailed())
            return;
        // Recorded as soon as it is answered, the server there or not.
        QTRY_COMPARE_WITH_TIMEOUT(recordRows(record, "SELECT count(*) FROM answer"),
                                  QStringList{QString::number(round + 1)}, StepTimeoutMs);
    }
    QTRY_COMPARE_WITH_TIMEOUT(countOf(tracedCommands(m_root->filePath("tamo.err")), "RESULT"), qsizetype(1),
                              StepTimeoutMs);
    startAgain(20);
    if (QTest::currentTestFailed())
        return;

    // Every answer reaches the server while the launcher runs, and leaves the outbox once it is there.
    QCOMPARE(answersOnServer(20), QStringLiteral("20"));
    QTRY_COMPARE_WITH_TIMEOUT(recordRows(record, "SELECT count(*) FROM outbox"), QStringList{"0"}, StepTimeoutMs);
    QCOMPARE(m_tamo->state(), QProcess::Running);
    // The server's rows are the record's, one for each of its answers (the same uid, account, computer,
    // package, game, character, time and outcome): none lost, none twice, none made up on the way.
    QStringList local = recordRows(
        record, "SELECT a.uid || '|' || m.value || '|' || a.host || '|' || a.package || '|' || a.game || '|' || "
                "a.entry || '|' || a.answered_at || '|' || a.correct FROM answer a JOIN meta m ON m.key = 'account'");
    QCOMPARE(local.size(), 20);
    QVERIFY(server.psql("SELECT replace(uid::text, '-', '') || '|' || account || '|' || host || '|' || package || "
                        "'|' || game || '|' || entry || '|' || round(extract(epoch FROM answered_at) * 1000) || '|' "
                        "|| correct::int FROM tamo.answer"));
    QStringList remote = QString::fromUtf8(server.output()).split('\n', Qt::SkipEmptyParts);
    std::sort(local.begin(), local.end());
    std::sort(remote.begin(), remote.end());
    QCOMPARE(remote, local);
    // Whose and where from: the pupil's login name, this computer, the package's Id.
    const passwd* pupil = ::getpwuid(::geteuid());
    QVERIFY(pupil);
    QCOMPARE(server.value("SELECT string_agg(DISTINCT account || '|' || host || '|' || package, ',') FROM tamo.answer"),
             QString::fromUtf8(pupil->pw_name) + '|' + QSysInfo::machineHostName() + '|' + packageId);
    // The answers of each outage went after the server came back (by its own receive time): 5 before the
    // first restart, the 9 queued and the 3 played next after it, the last 3 after the second.
    QCOMPARE(
        server.value(QStringLiteral("SELECT count(*) FILTER (WHERE received_at < '%1') || '|' || "
                                    "count(*) FILTER (WHERE received_at >= '%1' AND received_at < '%2') || '|' "
                                    "|| count(*) FILTER (WHERE received_at >= '%2') FROM tamo.answer")
                         .arg(restarts.at(0).toString(Qt::ISODateWithMs), restarts.at(1).toString(Qt::ISODateWithMs))),
        QStringLiteral("5|12|3"));

    // Escape ends the game; game selection comes back. Two steps, each bounded, so that a slow return
    // says which side was slow: the movie's QUIT, or the launcher's screens after it.
    pressKeypad(player, "Escape");
    QTRY_COMPARE_WITH_TIMEOUT(countOf(tracedCommands(m_root->filePath("tamo.err")), "QUIT"), qsizetype(1),
                              StepTimeoutMs);
    QElapsedTimer returning;
    returning.start();
    const bool back =
        QTest::qWaitFor([&] { return !(games = theVisibleWindow(ScreenTitle)).isEmpty(); }, 3 * StepTimeoutMs);
    QVERIFY2(back, qPrintable(QStringLiteral("no single screen after the game; shown: %1")
                                  .arg(visibleWindows(ScreenTitle).join(QLatin1Char(' ')))));
    if (returning.elapsed() > StepTimeoutMs)
        qInfo() << "game selection came back" << returning.elapsed() << "ms after the game's QUIT";
    exitByButton(games);
    if (QTest::currentTestFailed())
        return;
    QCOMPARE(messages(), QByteArray());
}

#include "tst_endtoend.moc"
