// Runs the built launcher with arguments and without a display: --help and --version answer and
// end, anything else is refused with one line and exit code 2; as root the launcher turns the web
// engine's sandbox off itself and says so. Without a display to show on, the launcher and the
// content editor both say so in one line and end with exit code 2.
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <unistd.h>

namespace {
struct Run {
    int exitCode = -1;
    QProcess::ExitStatus status = QProcess::CrashExit;
    QString out;
    QString err;
};

// A launcher's environment with no display at all and nothing of the web engine's, in an English locale
// (the texts as written) unless a test names another.
QProcessEnvironment withoutDisplay() {
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM", "QTWEBENGINE_DISABLE_SANDBOX", "LC_ALL",
                             "LC_MESSAGES", "LANGUAGE"})
        env.remove(QString::fromLatin1(name));
    env.insert("LANG", "C.UTF-8");
    return env;
}

Run run(const QStringList& args, const QProcessEnvironment& env, const QString& program = QStringLiteral("tamo")) {
    QProcess p;
    p.setProcessEnvironment(env);
    p.start(qEnvironmentVariable("TAMO_PACKAGE_DIR") + "/" + program, args);
    Run r;
    if (!p.waitForFinished(30000)) {
        p.kill();
        p.waitForFinished();
        return r;
    }
    r.exitCode = p.exitCode();
    r.status = p.exitStatus();
    r.out = QString::fromLocal8Bit(p.readAllStandardOutput());
    r.err = QString::fromLocal8Bit(p.readAllStandardError());
    return r;
}
} // namespace

class TestCommandLine : public QObject {
    Q_OBJECT

private slots:
    void arguments_data();
    void arguments();
    void speaksTheLocalesLanguage_data();
    void speaksTheLocalesLanguage();
    void rootTurnsTheSandboxOff();
    void noDisplay_data();
    void noDisplay();
};

void TestCommandLine::arguments_data() {
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QString>("out");    // the start of standard output
    QTest::addColumn<QString>("errArg"); // the argument the one-line error names; empty: no error

    QTest::newRow("help") << QStringList{"--help"} << 0 << "Usage: tamo [--help | --version]\n" << QString();
    QTest::newRow("short help") << QStringList{"-h"} << 0 << "Usage: tamo" << QString();
    QTest::newRow("version") << QStringList{"--version"} << 0 << QStringLiteral("tamo %1\n").arg(TAMO_VERSION)
                             << QString();
    QTest::newRow("unknown option") << QStringList{"--fullscreen"} << 2 << QString() << "--fullscreen";
    QTest::newRow("a file") << QStringList{"lesson.swf"} << 2 << QString() << "lesson.swf";
    // Qt's own options are not taken either: the launcher reads no arguments.
    QTest::newRow("Qt option") << QStringList{"-platform", "offscreen"} << 2 << QString() << "-platform";
    QTest::newRow("help and more") << QStringList{"--help", "--version"} << 2 << QString() << "--version";
}

void TestCommandLine::arguments() {
    QFETCH(QStringList, args);
    QFETCH(int, exitCode);
    QFETCH(QString, out);
    QFETCH(QString, errArg);

    const Run r = run(args, withoutDisplay());
    QCOMPARE(r.status, QProcess::NormalExit);
    QCOMPARE(r.exitCode, exitCode);
    if (errArg.isEmpty()) {
        QVERIFY2(r.out.startsWith(out), qPrintable(r.out));
        QCOMPARE(r.err, QString());
    } else {
        QCOMPARE(r.out, QString());
        QVERIFY2(r.err.endsWith('\n') && r.err.count('\n') == 1, qPrintable(r.err));
        QVERIFY2(r.err.contains("'" + errArg + "'") && r.err.contains("--help"), qPrintable(r.err));
    }
}

// --help, --version and the refusal of an argument in the locale's language: Chinese for Hong Kong and
// Taiwan (each in its own wording), English elsewhere.
void TestCommandLine::speaksTheLocalesLanguage_data() {
    QTest::addColumn<QStringList>("env"); // NAME=VALUE
    QTest::addColumn<QString>("help");    // in the --help text
    QTest::addColumn<QString>("version"); // the second line of --version
    QTest::addColumn<QString>("refusal"); // in the line refusing "--x"

    const QString hkHelp = QStringLiteral("用法：tamo [--help | --version]");
    const QString version = QStringLiteral("中文打字樂園（Tamo），中文打字練習的啟動程式。");
    QTest::newRow("zh_HK") << QStringList{"LANG=zh_HK.UTF-8"} << hkHelp << version
                           << QStringLiteral("不明白的參數「--x」");
    QTest::newRow("zh_TW") << QStringList{"LANG=zh_TW.UTF-8"} << QStringLiteral("像素的螢幕") << version
                           << QStringLiteral("無法識別的參數「--x」");
    QTest::newRow("Macau reads the Hong Kong texts")
        << QStringList{"LANG=zh_MO.UTF-8"} << hkHelp << version << QStringLiteral("不明白的參數");
    QTest::newRow("LC_ALL over LANG") << QStringList{"LANG=en_GB.UTF-8", "LC_ALL=zh_HK.UTF-8"} << hkHelp << version
                                      << QStringLiteral("不明白的參數");
    QTest::newRow("English") << QStringList{"LANG=en_US.UTF-8"} << QStringLiteral("Usage: tamo [--help | --version]")
                             << QStringLiteral("Tamo (中文打字樂園), a Chinese typing-practice launcher.")
                             << QStringLiteral("unexpected argument '--x'");
}

void TestCommandLine::speaksTheLocalesLanguage() {
    QFETCH(QStringList, env);
    QFETCH(QString, help);
    QFETCH(QString, version);
    QFETCH(QString, refusal);
    QProcessEnvironment e = withoutDisplay();
    for (const QString& setting : env)
        e.insert(setting.section('=', 0, 0), setting.section('=', 1));

    const Run helped = run({"--help"}, e);
    QCOMPARE(helped.exitCode, 0);
    QVERIFY2(helped.out.contains(help), qPrintable(helped.out));
    const Run versioned = run({"--version"}, e);
    QCOMPARE(versioned.exitCode, 0);
    QCOMPARE(versioned.out.split('\n').value(0), QStringLiteral("tamo %1").arg(TAMO_VERSION));
    QCOMPARE(versioned.out.split('\n').value(1), version);
    const Run refused = run({"--x"}, e);
    QCOMPARE(refused.exitCode, 2);
    QVERIFY2(refused.err.contains(refusal), qPrintable(refused.err));
}

void TestCommandLine::rootTurnsTheSandboxOff() {
    if (::geteuid() != 0)
        QSKIP("runs only as root");
    // Started as root without the sandbox variable, on a display too small to play: the web
    // engine's warning comes first, then the ordinary refusal of the display (not Chromium's).
    QTemporaryDir tmp;
    QVERIFY(tmp.isValid());
    QProcessEnvironment env = withoutDisplay();
    env.insert("QT_QPA_PLATFORM", "offscreen");
    env.insert("QT_QPA_OFFSCREEN_NO_GLX", "1");
    env.insert("TMPDIR", tmp.path());
    env.insert("TAMO_MESSAGE_LOG", tmp.filePath("messages.log"));
    env.insert("XDG_DATA_HOME", tmp.filePath("data")); // no record in the home of whoever runs the tests
    const Run r = run({}, env);
    QCOMPARE(r.status, QProcess::NormalExit);
    const QStringList lines = r.err.split('\n', Qt::SkipEmptyParts);
    QVERIFY2(!lines.isEmpty() && lines.first().startsWith("tamo: warning: running as root") &&
                 lines.first().contains("sandbox"),
             qPrintable(r.err));
    QFile log(tmp.filePath("messages.log"));
    QVERIFY(log.open(QIODevice::ReadOnly));
    QVERIFY2(log.readAll().contains("screen resolution"), "the display check did not run");
    QCOMPARE(r.exitCode, 1);
}

void TestCommandLine::noDisplay_data() {
    QTest::addColumn<QString>("program"); // inside the package folder
    QTest::addColumn<QStringList>("env"); // NAME=VALUE set on top of an environment without a display
    const QString launcher = QStringLiteral("tamo");
    const QString editor = QStringLiteral("ZEVerurede/ZEVErurede.exe");
    // A display number no X server serves, and a runtime folder without a compositor's socket.
    const QString noX = QStringLiteral("DISPLAY=:65123");
    const QString noWayland = QStringLiteral("XDG_RUNTIME_DIR=@");
    for (const QString& program : {launcher, editor}) {
        const QByteArray who = program == launcher ? "launcher: " : "editor: ";
        QTest::newRow(who + "no display at all") << program << QStringList{noWayland};
        QTest::newRow(who + "X11 display nobody serves") << program << QStringList{noX, noWayland};
        QTest::newRow(who + "X11 asked for, no DISPLAY") << program << QStringList{"QT_QPA_PLATFORM=xcb"};
        QTest::newRow(who + "Wayland asked for, no compositor")
            << program << QStringList{"QT_QPA_PLATFORM=wayland", "WAYLAND_DISPLAY=wayland-9", noWayland};
        QTest::newRow(who + "either, neither there")
            << program << QStringList{"QT_QPA_PLATFORM=wayland;xcb", noX, noWayland};
    }
}

void TestCommandLine::noDisplay() {
    QFETCH(QString, program);
    QFETCH(QStringList, env);
    QTemporaryDir runtime;
    QVERIFY(runtime.isValid());
    QProcessEnvironment e = withoutDisplay();
    e.insert("TMPDIR", runtime.path());
    for (QString setting : env) {
        setting.replace("@", runtime.path());
        e.insert(setting.section('=', 0, 0), setting.section('=', 1));
    }
    const Run r = run({}, e, program);
    QCOMPARE(r.status, QProcess::NormalExit);
    QCOMPARE(r.exitCode, 2);
    QCOMPARE(r.out, QString());
    QVERIFY2(r.err.endsWith('\n') && r.err.count('\n') == 1, qPrintable(r.err));
    QVERIFY2(r.err.contains(QStringLiteral("需要圖形顯示器")) && r.err.contains("DISPLAY"), qPrintable(r.err));
}

QTEST_GUILESS_MAIN(TestCommandLine)
#include "tst_commandline.moc"
