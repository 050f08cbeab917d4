// Runs the launcher itself: one copy per user, the refusal of small displays and the message for a
// missing content editor, in English and, under a Hong Kong locale, in Chinese. Every copy gets a
// private temporary folder and a display of its own, and messages go to a log file. The locale is
// set for every copy: C (the texts as written) unless a case asks for another.
#include "shell/instanceguard.h"
#include "support/testfiles.h"

#include <QDir>
#include <QFile>
#include <QLocalSocket>
#include <QProcess>
#include <QSysInfo>
#include <QTemporaryDir>
#include <QTest>

#include <csignal>
#include <memory>
#include <vector>

namespace {
const QByteArray SmallDisplayMessage = "critical|This application required 1024 x 768 or above screen resolution.\n";
const QByteArray SmallDisplayMessageHk = "critical|本程式需要 1024 x 768 或以上的螢幕解像度。\n";
constexpr int StartTimeoutMs = 20000;
// The home screen comes after the opening movie: the web engine's start and the movie's few seconds.
constexpr int HomeTimeoutMs = 60000;
} // namespace

class TestTamo : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void secondCopy_data();
    void secondCopy();
    void crashedCopyDoesNotBlock();
    void secondCopyReachesOrSaysWhy_data();
    void secondCopyReachesOrSaysWhy();
    void display_data();
    void display();
    void lockNoCopyAnswersForDoesNotBlock_data();
    void lockNoCopyAnswersForDoesNotBlock();
    void missingTemporaryFolderIsNeverTheRoot();
    void missingEditor_data();
    void missingEditor();
    void unusableServerSettingIsSaidOnce();

private:
    QString startDisplay(const QString& size);
    // The launcher with TMPDIR set to tmpdir (by default the test's private folder) under locale (C:
    // the texts as written); its error output goes to errorFile when one is given.
    QProcess* startTamo(const QString& display, const QString& tmpdir = {}, const QString& errorFile = {},
                        const QString& locale = QStringLiteral("C.UTF-8"));
    QByteArray errors() const;
    QString xdotool(const QString& display, const QStringList& args) const;
    // The launcher's visible window on display (its first one), or "" while there is none.
    QString screenShown(const QString& display) const {
        return xdotool(display, {"search", "--onlyvisible", "--name", "^Tamo$"}).split('\n').value(0).trimmed();
    }
    bool answering() const;
    QByteArray messages() const;
    QString workspace() const { return m_tmp->path() + "/jextemp"; }

    QString m_tamo;
    std::unique_ptr<QTemporaryDir> m_tmp;
    std::vector<std::unique_ptr<QProcess>> m_processes; // displays and launchers, ended in cleanup
};

void TestTamo::init() {
    const QString packageDir = qEnvironmentVariable("TAMO_PACKAGE_DIR");
    m_tamo = packageDir + "/tamo";
    QVERIFY2(!packageDir.isEmpty() && QFileInfo(m_tamo).isExecutable(), "TAMO_PACKAGE_DIR must hold the built tamo");
    m_tmp = std::make_unique<QTemporaryDir>();
    QVERIFY(m_tmp->isValid());
}

void TestTamo::cleanup() {
    // Launchers first, then their displays.
    // Politely first, so the display servers remove their locks; then for good.
    for (auto it = m_processes.rbegin(); it != m_processes.rend(); ++it) {
        (*it)->terminate();
        if (!(*it)->waitForFinished(3000)) {
            (*it)->kill();
            (*it)->waitForFinished(5000);
        }
    }
    m_processes.clear();
}

// Starts a virtual display of the given size ("WxH") and returns its name (":N").
QString TestTamo::startDisplay(const QString& size) {
    auto xvfb = std::make_unique<QProcess>();
    xvfb->setProcessChannelMode(QProcess::SeparateChannels);
    // -noreset: a server that resets when its last client leaves can refuse the next one for a moment.
    xvfb->start("Xvfb", {"-displayfd", "1", "-noreset", "-screen", "0", size + "x24", "-nolisten", "tcp"});
    QByteArray number;
    while (!number.contains('\n') && xvfb->waitForReadyRead(10000))
        number += xvfb->readAllStandardOutput();
    m_processes.push_back(std::move(xvfb));
    number = number.trimmed();
    return number.isEmpty() ? QString() : ":" + QString::fromLatin1(number);
}

QProcess* TestTamo::startTamo(const QString& display, const QString& tmpdir, const QString& errorFile,
                              const QString& locale) {
    auto tamo = std::make_unique<QProcess>();
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("LC_ALL", locale);
    env.insert("LANG", locale);
    env.remove("LANGUAGE");
    env.insert("TMPDIR", tmpdir.isEmpty() ? m_tmp->path() : tmpdir);
    env.insert("TAMO_MESSAGE_LOG", m_tmp->path() + "/messages.log");
    // The learning record goes into the test's folder, not the home of whoever runs the tests.
    env.insert("XDG_DATA_HOME", m_tmp->path() + "/data");
    env.insert("DISPLAY", display);
    env.insert("QT_QPA_PLATFORM", "xcb");
    tamo->setProcessEnvironment(env);
    if (errorFile.isEmpty()) {
        tamo->setProcessChannelMode(QProcess::ForwardedErrorChannel);
    } else {
        tamo->setStandardOutputFile(QProcess::nullDevice());
        tamo->setStandardErrorFile(errorFile);
    }
    tamo->start(m_tamo, {});
    m_processes.push_back(std::move(tamo));
    return m_processes.back().get();
}

QString TestTamo::xdotool(const QString& display, const QStringList& args) const {
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("DISPLAY", display);
    p.setProcessEnvironment(env);
    p.start("xdotool", args);
    if (!p.waitForFinished(10000)) {
        p.kill();
        p.waitForFinished();
    }
    return QString::fromLatin1(p.readAllStandardOutput());
}

// True when a copy listens on this user's socket in the private temporary folder.
bool TestTamo::answering() const {
    QLocalSocket socket;
    socket.connectToServer(m_tmp->path() + '/' + InstanceGuard::defaultName());
    return socket.waitForConnected(1000);
}

QByteArray TestTamo::errors() const {
    QFile err(m_tmp->path() + "/tamo.err");
    return err.open(QIODevice::ReadOnly) ? err.readAll() : QByteArray();
}

QByteArray TestTamo::messages() const {
    QFile log(m_tmp->path() + "/messages.log");
    return log.open(QIODevice::ReadOnly) ? log.readAll() : QByteArray();
}

void TestTamo::secondCopy_data() {
    QTest::addColumn<QString>("secondDisplay"); // "" = the first copy's display
    QTest::newRow("same display") << "";
    QTest::newRow("second copy on a small display: no resolution message") << "800x600";
}

void TestTamo::secondCopy() {
    QFETCH(QString, secondDisplay);
    const QString display = startDisplay("1280x1024");
    QVERIFY(!display.isEmpty());
    QProcess* first = startTamo(display);
    QTRY_VERIFY_WITH_TIMEOUT(answering(), StartTimeoutMs);
    QTRY_VERIFY_WITH_TIMEOUT(QFileInfo(workspace()).isDir(), StartTimeoutMs);

    QProcess* second = startTamo(secondDisplay.isEmpty() ? display : startDisplay(secondDisplay));
    QVERIFY(second->waitForFinished(StartTimeoutMs));
    QCOMPARE(second->exitStatus(), QProcess::NormalExit);
    QCOMPARE(second->exitCode(), 0);

    QCOMPARE(first->state(), QProcess::Running);
    QVERIFY(answering());
    QCOMPARE(messages(), QByteArray());
}

void TestTamo::crashedCopyDoesNotBlock() {
    const QString display = startDisplay("1280x1024");
    QVERIFY(!display.isEmpty());
    QProcess* crashed = startTamo(display);
    QTRY_VERIFY_WITH_TIMEOUT(answering(), StartTimeoutMs);
    crashed->kill();
    QVERIFY(crashed->waitForFinished(5000));
    QVERIFY(QFileInfo::exists(m_tmp->path() + '/' + InstanceGuard::defaultName()));
    QVERIFY(!answering());

    QProcess* next = startTamo(display);
    QTRY_VERIFY_WITH_TIMEOUT(answering(), StartTimeoutMs);
    QCOMPARE(next->state(), QProcess::Running);

    // The new copy is the one that counts now: a further start still ends at once.
    QProcess* third = startTamo(display);
    QVERIFY(third->waitForFinished(StartTimeoutMs));
    QCOMPARE(third->exitCode(), 0);
    QCOMPARE(next->state(), QProcess::Running);
}

void TestTamo::secondCopyReachesOrSaysWhy_data() {
    QTest::addColumn<QString>("situation");
    QTest::addColumn<int>("exitCode");       // of the second copy
    QTest::addColumn<QByteArray>("message"); // what it shows; empty: nothing
    // The socket's full path would not fit a local socket's address.
    QTest::newRow("TMPDIR of 112 characters") << "long" << 0 << QByteArray();
    QTest::newRow("a folder at the socket's path") << "folder" << 0 << QByteArray();
    QTest::newRow("first copy stopped") << "stopped" << 1 << QByteArray("exclamation|Tamo 已經在執行，但沒有回應");
}

// A second start always either brings the first copy forward (and ends quietly) or says why it cannot.
void TestTamo::secondCopyReachesOrSaysWhy() {
    QFETCH(QString, situation);
    QFETCH(int, exitCode);
    QFETCH(QByteArray, message);
    QString tmpdir = m_tmp->path();
    if (situation == "long") {
        tmpdir += '/';
        tmpdir += QString(112 - tmpdir.size(), 'x');
        QCOMPARE(tmpdir.size(), 112);
        QVERIFY(QDir().mkpath(tmpdir));
    }
    if (situation == "folder")
        QVERIFY(QDir().mkpath(tmpdir + '/' + InstanceGuard::defaultName()));
    const QString display = startDisplay("1280x1024");
    QVERIFY(!display.isEmpty());
    QProcess* first = startTamo(display, tmpdir);
    QTRY_VERIFY_WITH_TIMEOUT(QFileInfo(tmpdir + "/jextemp").isDir(), StartTimeoutMs);
    if (situation == "stopped") {
        QTRY_VERIFY_WITH_TIMEOUT(answering(), StartTimeoutMs);
        QVERIFY(::kill(pid_t(first->processId()), SIGSTOP) == 0);
    }
    QProcess* second = startTamo(display, tmpdir);
    const bool ended = second->waitForFinished(StartTimeoutMs);
    if (situation == "stopped")
        ::kill(pid_t(first->processId()), SIGCONT);
    QVERIFY(ended);
    QCOMPARE(second->exitStatus(), QProcess::NormalExit);
    QCOMPARE(second->exitCode(), exitCode);
    if (message.isEmpty())
        QCOMPARE(messages(), QByteArray());
    else
        QVERIFY2(messages().startsWith(message) && messages().count('\n') == 1, messages().constData());
    QCOMPARE(first->state(), QProcess::Running);
    // A third start still finds the first copy, which answers again once it runs.
    QProcess* third = startTamo(display, tmpdir);
    QVERIFY(third->waitForFinished(StartTimeoutMs));
    QCOMPARE(third->exitCode(), 0);
}

void TestTamo::display_data() {
    QTest::addColumn<QString>("size");
    QTest::addColumn<QString>("locale");
    QTest::addColumn<bool>("refused");
    QTest::addColumn<QByteArray>("message");
    QTest::newRow("1280x720: too low") << "1280x720"
                                       << "C.UTF-8" << true << SmallDisplayMessage;
    QTest::newRow("800x1024: too narrow") << "800x1024"
                                          << "C.UTF-8" << true << SmallDisplayMessage;
    QTest::newRow("English locale: the text as written") << "1280x720"
                                                         << "en_GB.UTF-8" << true << SmallDisplayMessage;
    QTest::newRow("Hong Kong locale: in Chinese") << "1280x720"
                                                  << "zh_HK.UTF-8" << true << SmallDisplayMessageHk;
    QTest::newRow("exactly 1024x768 passes") << "1024x768"
                                             << "C.UTF-8" << false << QByteArray();
}

void TestTamo::display() {
    QFETCH(QString, size);
    QFETCH(QString, locale);
    QFETCH(bool, refused);
    QFETCH(QByteArray, message);
    const QString display = startDisplay(size);
    QVERIFY(!display.isEmpty());
    QProcess* tamo = startTamo(display, {}, {}, locale);
    if (refused) {
        QVERIFY(tamo->waitForFinished(StartTimeoutMs));
        QCOMPARE(tamo->exitStatus(), QProcess::NormalExit);
        QCOMPARE(tamo->exitCode(), 1);
        QCOMPARE(QString::fromUtf8(messages()), QString::fromUtf8(message));
        // A refused start leaves the workspace alone and does not count as a running copy.
        QVERIFY(!QFileInfo::exists(workspace()));
        QVERIFY(!answering());
    } else {
        QTRY_VERIFY_WITH_TIMEOUT(QFileInfo(workspace()).isDir(), StartTimeoutMs);
        QVERIFY(answering());
        QCOMPARE(tamo->state(), QProcess::Running);
        QCOMPARE(messages(), QByteArray());
    }
}

void TestTamo::lockNoCopyAnswersForDoesNotBlock_data() {
    QTest::addColumn<bool>("removable");
    // A lock naming a process that runs but is no copy of the launcher, and no socket: held as far
    // as the lock file can tell, yet nobody answers for it.
    QTest::newRow("taken over") << true;
    QTest::newRow("cannot be removed: starts anyway, with a warning") << false;
}

void TestTamo::lockNoCopyAnswersForDoesNotBlock() {
    QFETCH(bool, removable);
    const QString lock = m_tmp->path() + '/' + InstanceGuard::defaultName() + ".lock";
    {
        QFile file(lock);
        QVERIFY(file.open(QIODevice::WriteOnly));
        // pid, application name, host name: this test process stands for the holder.
        file.write(QByteArray::number(QCoreApplication::applicationPid()) + "\n" +
                   QFileInfo(QCoreApplication::applicationFilePath()).fileName().toUtf8() + "\n" +
                   QSysInfo::machineHostName().toUtf8() + "\n");
    }
    std::unique_ptr<TestFiles::Immutable> pinned;
    if (!removable) {
        pinned = std::make_unique<TestFiles::Immutable>(lock);
        if (!pinned->ok())
            QSKIP("a file nobody can remove needs chattr and root");
    }
    const QString display = startDisplay("1280x1024");
    QVERIFY(!display.isEmpty());
    // The error output lies in the temporary folder, beside the workspace the launcher clears.
    QProcess* tamo = startTamo(display, {}, m_tmp->path() + "/tamo.err");
    QTRY_VERIFY_WITH_TIMEOUT(QFileInfo(workspace()).isDir(), StartTimeoutMs);
    // Its first window shows once the start (the lock, the socket, the warnings) is over.
    QTRY_VERIFY_WITH_TIMEOUT(!screenShown(display).isEmpty(), StartTimeoutMs);
    QCOMPARE(tamo->state(), QProcess::Running);
    QCOMPARE(answering(), removable);
    QCOMPARE(errors().contains("cannot tell whether another copy runs"), !removable);
    QCOMPARE(messages(), QByteArray());
    cleanup();
}

void TestTamo::missingTemporaryFolderIsNeverTheRoot() {
    const QString name = InstanceGuard::defaultName();
    const QStringList inRoot{"/" + name, "/" + name + ".lock", "/jextemp"};
    for (const QString& path : inRoot) {
        if (QFileInfo::exists(path) || QFileInfo(path).isSymLink())
            QSKIP(qPrintable(path + " exists already: nothing to learn here"));
    }
    const QString display = startDisplay("1280x1024");
    QVERIFY(!display.isEmpty());
    QProcess* tamo = startTamo(display, m_tmp->path() + "/missing", m_tmp->path() + "/tamo.err");
    // It starts in the user's own temporary folder and says why on standard error.
    QTRY_VERIFY_WITH_TIMEOUT(QFile(m_tmp->path() + "/tamo.err").size() > 0, StartTimeoutMs);
    QTRY_VERIFY_WITH_TIMEOUT(!screenShown(display).isEmpty(), StartTimeoutMs);
    QCOMPARE(tamo->state(), QProcess::Running);
    QFile err(m_tmp->path() + "/tamo.err");
    QVERIFY(err.open(QIODevice::ReadOnly));
    QVERIFY2(err.readAll().contains("is not a folder; the user's own temporary folder is used"), "no remark");
    for (const QString& path : inRoot)
        QVERIFY2(!QFileInfo::exists(path) && !QFileInfo(path).isSymLink(), qPrintable(path));
    QVERIFY(!QFileInfo::exists(m_tmp->path() + "/missing"));
    QCOMPARE(messages(), QByteArray());
}

void TestTamo::missingEditor_data() {
    QTest::addColumn<QString>("locale");
    QTest::addColumn<QString>("message"); // %1: the editor's path
    QTest::newRow("C locale: the text as written") << "C.UTF-8"
                                                   << "critical|File not exists: %1\n";
    QTest::newRow("Hong Kong locale: in Chinese") << "zh_HK.UTF-8" << QStringLiteral("critical|檔案不存在：%1\n");
    QTest::newRow("Taiwan locale: in Chinese") << "zh_TW.UTF-8" << QStringLiteral("critical|檔案不存在：%1\n");
}

// A package without its content editor: the home screen's key 2 says so. The launcher runs from a
// package folder of the test's own holding only the launcher, its runtime and the opening movie.
void TestTamo::missingEditor() {
    QFETCH(QString, locale);
    QFETCH(QString, message);
    const QString built = QFileInfo(m_tamo).absolutePath();
    const QString package = m_tmp->filePath("package");
    QVERIFY(QDir().mkpath(package + "/ruffle"));
    for (const QString& file : {QStringLiteral("tamo"), QStringLiteral("opening.swf")})
        QVERIFY2(QFile::copy(built + '/' + file, package + '/' + file), qPrintable(file));
    for (const QFileInfo& file : QDir(built + "/ruffle").entryInfoList(QDir::Files))
        QVERIFY2(QFile::copy(file.filePath(), package + "/ruffle/" + file.fileName()), qPrintable(file.fileName()));
    m_tamo = package + "/tamo";
    const QString editor = package + "/ZEVerurede/ZEVErurede.exe";
    QVERIFY(!QFileInfo::exists(editor));
    const QString display = startDisplay("1280x1024");
    QVERIFY(!display.isEmpty());
    QProcess* tamo = startTamo(display, {}, {}, locale);
    // The opening window takes keys too (its movie gets them); the home screen answers key 2.
    QTRY_VERIFY_WITH_TIMEOUT(
        [&] {
            const QString window =
                xdotool(display, {"search", "--onlyvisible", "--name", "^Tamo$"}).split('\n').value(0).trimmed();
            if (!window.isEmpty()) {
                xdotool(display, {"windowfocus", "--sync", window});
                xdotool(display, {"key", "KP_2"});
            }
            return !messages().isEmpty();
        }(),
        HomeTimeoutMs);
    QCOMPARE(QString::fromUtf8(messages()).section('\n', 0, 0) + '\n', message.arg(editor));
    QCOMPARE(tamo->state(), QProcess::Running);
}

// A package whose [Results] Server setting libpq cannot read: the launcher says so once, naming tamo.ini,
// and plays on. The package folder is the test's own (the launcher, its runtime, the opening movie), and
// so is the pupil's record folder.
void TestTamo::unusableServerSettingIsSaidOnce() {
    const QString built = QFileInfo(m_tamo).absolutePath();
    const QString package = m_tmp->filePath("package");
    QVERIFY(QDir().mkpath(package + "/ruffle"));
    for (const QString& file : {QStringLiteral("tamo"), QStringLiteral("opening.swf")})
        QVERIFY2(QFile::copy(built + '/' + file, package + '/' + file), qPrintable(file));
    for (const QFileInfo& file : QDir(built + "/ruffle").entryInfoList(QDir::Files))
        QVERIFY2(QFile::copy(file.filePath(), package + "/ruffle/" + file.fileName()), qPrintable(file.fileName()));
    QFile ini(package + "/tamo.ini");
    QVERIFY(ini.open(QIODevice::WriteOnly));
    QVERIFY(ini.write("[Results]\nServer=host=db.school password='unclosed\n") > 0);
    ini.close();
    m_tamo = package + "/tamo";
    const QString display = startDisplay("1280x1024");
    QVERIFY(!display.isEmpty());
    const QByteArray home = qgetenv("XDG_DATA_HOME");
    qputenv("XDG_DATA_HOME", QFile::encodeName(m_tmp->filePath("data")));
    QProcess* tamo = startTamo(display, {}, {}, QStringLiteral("zh_HK.UTF-8"));
    home.isNull() ? qunsetenv("XDG_DATA_HOME") : qputenv("XDG_DATA_HOME", home);
    QTRY_VERIFY_WITH_TIMEOUT(!messages().isEmpty(), HomeTimeoutMs);
    const QString said = QString::fromUtf8(messages());
    QVERIFY2(said.startsWith(QLatin1String("exclamation|") + package + QStringLiteral("/tamo.ini：")) &&
                 said.contains(QLatin1String("[Results] Server")) &&
                 said.contains(QLatin1String("unterminated quoted string")),
             qPrintable(said));
    // It plays on, and says it no more.
    QTRY_VERIFY_WITH_TIMEOUT(!xdotool(display, {"search", "--onlyvisible", "--name", "^Tamo$"}).trimmed().isEmpty(),
                             HomeTimeoutMs);
    QTest::qWait(1000); // a message said again would come by now: none is nothing to wait for
    QCOMPARE(messages().count('\n'), 1);
    QCOMPARE(tamo->state(), QProcess::Running);
}

QTEST_GUILESS_MAIN(TestTamo)
#include "tst_tamo.moc"
