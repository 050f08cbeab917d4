#include "shell/instanceguard.h"
#include "shell/lifecycle.h"

#include <QApplication>
#include <QCloseEvent>
#include <QFile>
#include <QLocalServer>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <cstring>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

using namespace modMain;

namespace {
const char* const QuitSwitch = "--quit-app";

void appendLine(const QString& path, const QString& line) {
    QFile f(path);
    if (f.open(QIODevice::WriteOnly | QIODevice::Append))
        f.write(line.toUtf8() + '\n');
}

QByteArray readAll(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// A window that notes its close events and its destruction in a log file.
class LoggingWindow : public QWidget {
public:
    LoggingWindow(const QString& name, const QString& log, std::function<void()> onClose = {})
        : m_name(name), m_log(log), m_onClose(std::move(onClose)) {}
    ~LoggingWindow() override { appendLine(m_log, "destroyed " + m_name); }

protected:
    void closeEvent(QCloseEvent* event) override {
        appendLine(m_log, "close " + m_name);
        if (m_onClose)
            m_onClose();
        event->accept();
    }

private:
    QString m_name;
    QString m_log;
    std::function<void()> m_onClose;
};

// The child side of quitFromAnyHandler: a visible window A and a hidden window B that deletes
// itself on close; QuitApp is called the way the scenario says.
int runQuitScenario(int argc, char** argv) {
    QApplication app(argc, argv);
    const QString scenario = QString::fromLocal8Bit(argv[2]);
    const QString log = QString::fromLocal8Bit(argv[3]);
    std::function<void()> onCloseA;
    if (scenario == "close handler")
        onCloseA = [] { QuitApp(); };
    else if (scenario == "nested")
        onCloseA = [log] {
            QuitApp();
            appendLine(log, "nested call returned");
        };
    auto* a = new LoggingWindow("A", log, onCloseA);
    auto* b = new LoggingWindow("B", log);
    b->setAttribute(Qt::WA_DeleteOnClose);
    a->show();
    QTimer::singleShot(0, [a, log, scenario] {
        if (scenario == "close handler") {
            a->close();
        } else {
            QuitApp();
        }
        appendLine(log, "QuitApp returned");
    });
    app.exec();
    appendLine(log, "event loop ended");
    return 3;
}

// Leaves a socket file at path that no process listens on, as a crashed copy would.
bool makeDeadSocket(const QString& path) {
    const QByteArray native = QFile::encodeName(path);
    sockaddr_un addr{};
    addr.sun_family = AF_UNIX;
    if (size_t(native.size()) >= sizeof(addr.sun_path))
        return false;
    std::memcpy(addr.sun_path, native.constData(), native.size());
    const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    const bool bound = fd >= 0 && ::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof(addr)) == 0;
    if (fd >= 0)
        ::close(fd);
    return bound;
}
} // namespace

class TestModMain : public QObject {
    Q_OBJECT

private slots:
    void init() {
        m_dir = std::make_unique<QTemporaryDir>();
        QVERIFY(m_dir->isValid());
        m_savedTmp = qgetenv("TMPDIR");
        qputenv("TMPDIR", QFile::encodeName(m_dir->path()));
    }
    void cleanup() {
        if (m_savedTmp.isNull())
            qunsetenv("TMPDIR");
        else
            qputenv("TMPDIR", m_savedTmp);
    }

    void trailingSlash_data();
    void trailingSlash();
    void initContext_data();
    void initContext();
    void secondCopyBringsFirstForward();
    void deadSocketDoesNotBlock();
    void quitFromAnyHandler_data();
    void quitFromAnyHandler();

private:
    std::unique_ptr<QTemporaryDir> m_dir;
    QByteArray m_savedTmp;
};

void TestModMain::trailingSlash_data() {
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("expected");
    QTest::newRow("root keeps one slash") << "/"
                                          << "/";
    QTest::newRow("appended") << "/opt/tamo"
                              << "/opt/tamo/";
    QTest::newRow("not doubled") << "/opt/tamo/"
                                 << "/opt/tamo/";
    QTest::newRow("drive root") << "C:/"
                                << "C:/";
}

void TestModMain::trailingSlash() {
    QFETCH(QString, path);
    QFETCH(QString, expected);
    QCOMPARE(withTrailingSlash(path), expected);
}

void TestModMain::initContext_data() {
    QTest::addColumn<QString>("tmpdir"); // below the fixture
    QTest::newRow("temporary folder without slash") << "t";
    QTest::newRow("temporary folder with slash") << "t/";
}

void TestModMain::initContext() {
    QFETCH(QString, tmpdir);
    const QString root = m_dir->path() + '/';
    QVERIFY(QDir().mkdir(root + "t"));
    qputenv("TMPDIR", QFile::encodeName(root + tmpdir));
    const AppContext context = InitContext();
    QCOMPARE(context.AppPath, QCoreApplication::applicationDirPath() + '/');
    QCOMPARE(context.TempPath, root + "t/");
    QCOMPARE(context.WorkPath, root + "t/jextemp/");
    // No school folder named beside this program: its folder is its own content root.
    QCOMPARE(context.ContentPath, context.AppPath);
}

void TestModMain::secondCopyBringsFirstForward() {
    const QString name = QStringLiteral("tamo-test-%1").arg(QCoreApplication::applicationPid());
    InstanceGuard first(name);
    QVERIFY(first.claim());

    QWidget window;
    window.setWindowTitle("first copy");
    window.resize(200, 100);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    window.showMinimized();
    QTRY_VERIFY(window.isMinimized());

    InstanceGuard second(name);
    QVERIFY(!second.claim());
    // The request is answered from this process's own event loop, after the second copy's wait for a
    // reply: a loaded machine takes a while.
    QTRY_VERIFY_WITH_TIMEOUT(!window.isMinimized(), 15000);
    QVERIFY(window.isVisible());
    QTRY_VERIFY_WITH_TIMEOUT(window.isActiveWindow(), 15000);

    // Once the first copy is gone, the next one is first again.
    first.release();
    InstanceGuard third(name);
    QVERIFY(third.claim());
}

void TestModMain::deadSocketDoesNotBlock() {
    const QString name = QStringLiteral("tamo-test-dead-%1").arg(QCoreApplication::applicationPid());
    QVERIFY(makeDeadSocket(m_dir->path() + '/' + name));
    InstanceGuard guard(name);
    QVERIFY(guard.claim());
    InstanceGuard later(name);
    QVERIFY(!later.claim());
}

void TestModMain::quitFromAnyHandler_data() {
    QTest::addColumn<QString>("scenario");
    QTest::addColumn<QString>("log");
    // Lines in sorted order: windows are closed in no particular order.
    QTest::newRow("from a timer") << "timer"
                                  << "close A|close B|destroyed B";
    QTest::newRow("from a close handler") << "close handler"
                                          << "close A|close B|destroyed B";
    QTest::newRow("called again while quitting") << "nested"
                                                 << "close A|close B|destroyed B|nested call returned";
}

void TestModMain::quitFromAnyHandler() {
    QFETCH(QString, scenario);
    QFETCH(QString, log);
    const QString logPath = m_dir->path() + "/quit.log";
    QProcess child;
    child.start(QCoreApplication::applicationFilePath(), {QLatin1String(QuitSwitch), scenario, logPath});
    QVERIFY(child.waitForFinished(20000));
    QCOMPARE(child.exitStatus(), QProcess::NormalExit);
    QCOMPARE(child.exitCode(), 0);
    QStringList lines = QString::fromUtf8(readAll(logPath)).split('\n', Qt::SkipEmptyParts);
    lines.sort();
    QCOMPARE(lines.join('|'), log);
}

int main(int argc, char** argv) {
    if (argc == 4 && std::strcmp(argv[1], QuitSwitch) == 0)
        return runQuitScenario(argc, argv);
    QApplication app(argc, argv);
    TestModMain test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}

#include "tst_modmain.moc"
