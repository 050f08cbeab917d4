// The content editor as a real program: the built ZEVErurede.exe, copied into the ZEVerurede/ folder of
// a fixture package, started without arguments on a display of its own (no window manager) and worked
// with X key events only, as a teacher without a mouse would: it takes the keyboard itself, opens the
// package it lives in, and its pages, entry editing, codes dialog, saving and quitting all answer keys;
// a pupil who may not change the package goes back to practice with one key.
#include "support/packagefixture.h"
#include "support/statuswords.h"
#include "support/xdisplay.h"

#include "content/packagecontent.h"

#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

namespace {
constexpr int StepTimeoutMs = 20000;
} // namespace

class TestEditorProcess : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();

    void mainActionsAnswerTheKeyboard();
    void oneKeyGoesBackToPractice_data();
    void oneKeyGoesBackToPractice();
    void installedPackageSavesIntoTheSchoolFolder();

private:
    QString pkg(const QString& relative = QString()) const { return m_dir->path() + "/pkg/" + relative; }
    QString xdotool(const QStringList& args) const { return m_display.xdotool(args); }
    // Presses keys (xdotool names) on whatever window has the keyboard focus. The editor is another
    // process and says nothing when it has taken a key, and a key may open or close a window that the
    // next key goes to (X sends a key to the window that has the focus when it is pressed): each key
    // gets a moment of its own. The windows that keys open and close are waited for by the tests.
    void keys(const QStringList& names) {
        for (const QString& name : names) {
            xdotool({"key", "--delay", "50", name});
            QTest::qWait(150);
        }
    }
    void type(const QString& text) {
        xdotool({"type", "--delay", "50", text});
        QTest::qWait(150); // as after keys()
    }
    // The codes of text in the package's dictionary as saved.
    QStringList savedCodes(int game, const QString& text) const {
        content::PackageContent content;
        QString error;
        return succeeded(content.open(pkg()), error) ? content.codes(game, text) : QStringList{error};
    }
    // Starts the editor as the launcher does: without arguments, from the package it lives in.
    bool startEditor() {
        m_editor = std::make_unique<QProcess>();
        m_editor->setProcessEnvironment(m_display.environment());
        m_editor->setStandardOutputFile(QProcess::nullDevice());
        m_editor->setStandardErrorFile(m_dir->filePath("editor.err"));
        m_editor->start(pkg("ZEVerurede/ZEVErurede.exe"), {});
        return m_editor->waitForStarted();
    }
    // Waits until the editor's one window shows and has the keyboard; its id.
    QString editorWindow() {
        QString window;
        [&] {
            QTRY_VERIFY_WITH_TIMEOUT(visibleWindows().size() == 1 && !(window = visibleWindows().first()).isEmpty(),
                                     StepTimeoutMs);
            QTRY_COMPARE_WITH_TIMEOUT(focusedWindow(), window, StepTimeoutMs);
        }();
        return window;
    }
    QString focusedWindow() const { return xdotool({"getwindowfocus"}).trimmed(); }
    QStringList visibleWindows() const {
        return xdotool({"search", "--all", "--onlyvisible", "--pid", QString::number(m_editor->processId()), "--name",
                        ".*"})
            .split('\n', Qt::SkipEmptyParts);
    }

    std::unique_ptr<QTemporaryDir> m_dir;
    XDisplay m_display;
    std::unique_ptr<QProcess> m_editor;
};

void TestEditorProcess::init() {
    const QString built = qEnvironmentVariable("TAMO_PACKAGE_DIR") + "/ZEVerurede/ZEVErurede.exe";
    QVERIFY2(QFileInfo(built).isExecutable(), "TAMO_PACKAGE_DIR must hold the built editor");
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(fixture::makePackage(pkg()));
    QVERIFY(QDir().mkpath(pkg("ZEVerurede")));
    QVERIFY(QFile::copy(built, pkg("ZEVerurede/ZEVErurede.exe")));
    // A stand-in launcher that only says it was started.
    QVERIFY(TestFiles::writeFile(
        pkg("tamo"), ("#!/bin/sh\necho started > '" + m_dir->filePath("launcher-started") + "'\n").toUtf8()));
    QVERIFY(QFile::setPermissions(pkg("tamo"), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
    // A phrase the dictionary has no code of yet.
    QVERIFY(TestFiles::writeFile(pkg("data/GameData/game3.txt"),
                                 fixture::listBytes(fixture::game3Lines() << QStringLiteral("p021\t明林"))));
    QVERIFY2(m_display.start(QSize(1280, 1024)), "Xvfb did not start");
}

void TestEditorProcess::cleanup() {
    if (QTest::currentTestFailed()) {
        // What the screen showed, beside the test program, to look at.
        QProcess shot;
        shot.setProcessEnvironment(m_display.environment());
        shot.start("import", {"-window", "root", QDir::current().filePath("tst_editorprocess-failed.png")});
        shot.waitForFinished(20000);
        qInfo().noquote() << "screen:" << QDir::current().filePath("tst_editorprocess-failed.png");
        QFile err(m_dir->filePath("editor.err"));
        if (err.open(QIODevice::ReadOnly))
            qInfo().noquote() << "editor's error output:\n" << QString::fromUtf8(err.readAll().right(4000));
    }
    if (m_editor && m_editor->state() != QProcess::NotRunning) {
        m_editor->kill();
        m_editor->waitForFinished(5000);
    }
    m_editor.reset();
    m_display.stop();
    m_dir.reset();
}

void TestEditorProcess::mainActionsAnswerTheKeyboard() {
    QVERIFY(startEditor());
    // The window shows and has the keyboard with nobody clicking it.
    const QString window = editorWindow();
    QVERIFY(!window.isEmpty());

    // Alt+4: game 4's page, at its first entry. Insert adds an entry after it and opens its text; Ctrl+S
    // saves into the package the editor lives in.
    keys({"alt+4", "Insert"});
    type("my own sentence");
    keys({"Return", "ctrl+s"});
    QStringList expected = fixture::game4Lines();
    expected.insert(1, QStringLiteral("s21\tmy own sentence"));
    QTRY_COMPARE_WITH_TIMEOUT(TestFiles::readFile(pkg("data/GameData/game4.txt")), fixture::listBytes(expected),
                              StepTimeoutMs);

    // Alt+2 then Ctrl+K: the codes dialog of game 2's first entry takes the keyboard; new codes typed there
    // are saved into the package's character dictionary.
    keys({"alt+2", "ctrl+k"});
    QTRY_VERIFY_WITH_TIMEOUT(visibleWindows().size() == 2, StepTimeoutMs);
    QTRY_VERIFY_WITH_TIMEOUT(focusedWindow() != window, StepTimeoutMs);
    keys({"ctrl+a"});
    type("zz|yy");
    keys({"Return"});
    QTRY_COMPARE_WITH_TIMEOUT(visibleWindows().size(), 1, StepTimeoutMs);
    keys({"ctrl+s"});
    const QString first = fixture::Characters.first();
    const QStringList typed = {"zz", "yy"};
    QTRY_COMPARE_WITH_TIMEOUT(savedCodes(2, first), typed, StepTimeoutMs);

    // Alt+3, the last entry, Ctrl+K: the dialog proposes the phrase's code as a Cangjie input method takes
    // it, each character's full code with a space between; Enter takes it.
    keys({"alt+3", "ctrl+End", "ctrl+k"});
    QTRY_VERIFY_WITH_TIMEOUT(visibleWindows().size() == 2, StepTimeoutMs);
    keys({"Return"});
    QTRY_COMPARE_WITH_TIMEOUT(visibleWindows().size(), 1, StepTimeoutMs);
    keys({"ctrl+s"});
    QTRY_COMPARE_WITH_TIMEOUT(savedCodes(3, QStringLiteral("明林")), QStringList{"ab dd"}, StepTimeoutMs);

    // Ctrl+Q with everything saved ends the program at once.
    keys({"ctrl+q"});
    QTRY_COMPARE_WITH_TIMEOUT(m_editor->state(), QProcess::NotRunning, StepTimeoutMs);
    QCOMPARE(m_editor->exitStatus(), QProcess::NormalExit);
    QCOMPARE(m_editor->exitCode(), 0);
}

// Whoever may not change the package (a pupil) sees it read-only; Esc, the focused button and
// 儲存並開始練習 with nothing to save each start practice and end the editor.
void TestEditorProcess::oneKeyGoesBackToPractice_data() {
    QTest::addColumn<bool>("readOnly");
    QTest::addColumn<QString>("key");
    QTest::newRow("pupil: Esc") << true << "Escape";
    QTest::newRow("pupil: the button") << true << "space";
    QTest::newRow("pupil: save and practise") << true << "ctrl+F5";
    QTest::newRow("teacher, nothing to save: save and practise") << false << "ctrl+F5";
}

void TestEditorProcess::oneKeyGoesBackToPractice() {
    QFETCH(bool, readOnly);
    QFETCH(QString, key);
    if (readOnly)
        QVERIFY(QFile::setPermissions(pkg("data/GameData/game2.txt"), QFile::ReadOwner | QFile::ReadGroup));
    QVERIFY(startEditor());
    QVERIFY(!editorWindow().isEmpty());
    keys({key});
    QTRY_VERIFY_WITH_TIMEOUT(QFileInfo::exists(m_dir->filePath("launcher-started")), StepTimeoutMs);
    QTRY_COMPARE_WITH_TIMEOUT(m_editor->state(), QProcess::NotRunning, StepTimeoutMs);
    QCOMPARE(m_editor->exitCode(), 0);
}

// An installed package names a school folder: the editor's first save (here 儲存並開始練習) makes it from the
// package's material with the change, the package's files stay as they were, and practice starts with the
// package's own launcher.
void TestEditorProcess::installedPackageSavesIntoTheSchoolFolder() {
    {
        QFile ini(pkg("tamo.ini"));
        QVERIFY(ini.open(QIODevice::Append));
        ini.write("[Content]\nFolder=../school\n");
    }
    const QByteArray sample = TestFiles::readFile(pkg("data/GameData/game4.txt"));
    QVERIFY(startEditor());
    QVERIFY(!editorWindow().isEmpty());
    keys({"alt+4", "Insert"});
    type("our school's sentence");
    keys({"Return", "ctrl+F5"});
    QTRY_VERIFY_WITH_TIMEOUT(QFileInfo::exists(m_dir->filePath("launcher-started")), StepTimeoutMs);
    QTRY_COMPARE_WITH_TIMEOUT(m_editor->state(), QProcess::NotRunning, StepTimeoutMs);
    QStringList expected = fixture::game4Lines();
    expected.insert(1, QStringLiteral("s21\tour school's sentence"));
    QCOMPARE(TestFiles::readFile(m_dir->filePath("school/data/GameData/game4.txt")), fixture::listBytes(expected));
    QCOMPARE(TestFiles::readFile(pkg("data/GameData/game4.txt")), sample);
    QCOMPARE(TestFiles::readFile(m_dir->filePath("school/data/GameData/game3.txt")),
             TestFiles::readFile(pkg("data/GameData/game3.txt")));
}

QTEST_GUILESS_MAIN(TestEditorProcess)
#include "tst_editorprocess.moc"
