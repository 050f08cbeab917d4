// The content editor's main actions, with keys sent to its window on the X display: editing a list (add,
// type, move, remove, undo, redo, codes), the teacher's road of the issue (game 4 replaced by twenty
// sentences, five characters with codes and spoken sounds, a picture) ending with tamo-check clean, the
// problem list leading to the entry, a package it may not write, and the question on closing unsaved.
#include "support/packagefixture.h"
#include "support/statuswords.h"

#include "content/namedlists.h"
#include "content/soundmaker.h"
#include "editor/editorwindow.h"
#include "editor/lessonspage.h"
#include "editor/listpage.h"
#include "editor/picturespage.h"
#include "editor/poemspage.h"
#include "editor/practicedialog.h"
#include "services/message.h"

#include <QAbstractItemModelTester>
#include <QApplication>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QProcess>
#include <QProgressBar>
#include <QPushButton>
#include <QSignalSpy>
#include <QSpinBox>
#include <QStatusBar>
#include <QTabWidget>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>
#include <QUndoStack>

#include <functional>
#include <optional>

using content::Language;
Q_DECLARE_METATYPE(content::Problem)
using editor::EditorWindow;

// Sets an environment variable for as long as it lives, then puts back what was there.
class EnvGuard {
public:
    EnvGuard(const char* name, const QByteArray& value)
        : m_name(name), m_old(qgetenv(name)), m_had(qEnvironmentVariableIsSet(name)) {
        qputenv(name, value);
    }
    ~EnvGuard() {
        if (m_had)
            qputenv(m_name, m_old);
        else
            qunsetenv(m_name);
    }

private:
    const char* m_name;
    QByteArray m_old;
    bool m_had;
};

class TestEditor : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();

    void listIsEditedWithKeys();
    void lessonPathIsShown();
    void lessonPathIsEditedAndSaved();
    void lessonPathIsNotLostOnSave_data();
    void lessonPathIsNotLostOnSave();
    void codesAreTypedIntoTheirColumn();
    void teacherReplacesGame4AddsCharactersAndAPicture();
    void problemLeadsToItsEntry();
    void renameRefusesWhatTheGameCannotUse_data();
    void renameRefusesWhatTheGameCannotUse();
    void problemLineNamesTheEntryFirst_data();
    void problemLineNamesTheEntryFirst();
    void windowFitsA1024By700Screen();
    void poemsAreAddedEditedAndRemoved();
    void readOnlyPackageIsSaidAtOnce();
    void closingWithUnsavedChangesAsks();
    void twoEditorsDoNotOverwriteEachOther();
    void nothingIsWrittenThroughLinksOut_data();
    void nothingIsWrittenThroughLinksOut();
    void listModelFollowsEachChange_data();
    void listModelFollowsEachChange();
    void aChangeRedrawsAndChecksOnlyItsGame();
    void soundsOnlyForUsableEntries_data();
    void soundsOnlyForUsableEntries();
    void manySoundsAreMadeWhileTheWindowWorks();
    void cancelKeepsTheSoundsMade();
    void recordingIsImportedInTheBackground();
    void practiceTimesAreSetAndSaved();
    void poemsAreListedAndNamedByTitle();
    void ctrlGMakesTheSoundsOfBothLists();
    void namedListsAreKept_data();
    void namedListsAreKept();
    void listChangesWaitForASave_data();
    void listChangesWaitForASave();

private:
    QString pkg(const QString& relative = QString()) const { return m_dir->path() + "/pkg/" + relative; }
    void press(QWidget* to, Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
        QTest::keyClick(to, key, modifiers);
        QApplication::processEvents();
    }
    QWidget* focused() const { return QApplication::focusWidget(); }
    // Whether a line of the problem list, with its detail (file and line), holds both texts.
    bool problemsMention(const QString& a, const QString& b) const {
        for (int i = 0; i < m_window->problemsList()->count(); ++i) {
            const QListWidgetItem* item = m_window->problemsList()->item(i);
            const QString line = item->text() + QLatin1Char('\n') + item->toolTip();
            if (line.contains(a) && line.contains(b))
                return true;
        }
        return false;
    }
    // Types text (any characters, as an input method would hand them over) into the focused widget.
    void type(const QString& text) {
        for (const QChar c : text) {
            QTest::sendKeyEvent(QTest::Press, focused(), Qt::Key_unknown, QString(c), Qt::NoModifier);
            QTest::sendKeyEvent(QTest::Release, focused(), Qt::Key_unknown, QString(c), Qt::NoModifier);
        }
        QApplication::processEvents();
    }

    // Puts fast stand-ins for espeak-ng and lame first on PATH until the returned guard goes: the speech
    // tools are slow, and the sound job tests need hundreds of sounds, not real speech. The stand-in
    // "espeak-ng" prints a few bytes; "lame" writes what it reads to its last argument, the mp3. Null
    // when the stand-ins could not be written.
    std::unique_ptr<EnvGuard> standInSpeech() {
        const QString bin = m_dir->filePath("bin");
        if (!TestFiles::writeFile(bin + "/espeak-ng", "#!/bin/sh\nprintf 'RIFF stand-in speech'\n") ||
            !TestFiles::writeFile(bin + "/lame", "#!/bin/sh\nfor last; do :; done\ncat > \"$last\"\n"))
            return nullptr;
        for (const QString& tool : {QStringLiteral("espeak-ng"), QStringLiteral("lame")})
            QFile::setPermissions(bin + "/" + tool, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        return std::make_unique<EnvGuard>("PATH", (bin + ":").toLocal8Bit() + qgetenv("PATH"));
    }
    // Adds count new characters (texts "字1", "字2" ...) at the end of game 2; returns the rows of all entries.
    QList<int> addCharacters(int count) {
        editor::ListPage* page = m_window->listPage(2);
        QStringList texts;
        for (int i = 1; i <= count; ++i)
            texts << QStringLiteral("字%1").arg(i);
        page->select(page->model()->rowCount() - 1);
        page->addLines(texts.join('\n'), false);
        QList<int> rows;
        for (int row = 0; row < page->model()->rowCount(); ++row)
            rows << row;
        return rows;
    }

    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<EditorWindow> m_window;
    std::optional<Msg::AnswerHook> m_messages; // no box opens: each message is recorded
};

// The package's lessons are shown on their own page, one row each, as the file has them.
void TestEditor::lessonPathIsShown() {
    QVERIFY(TestFiles::writeFile(
        pkg() + "/data/GameData/path.txt",
        QStringLiteral("[第1課 一鍵字]\nGame=2\nCodes=1\nEntries=日 月\n\n[第2課 詞]\nGame=3\nEntries=日月\n")
            .toUtf8()));
    QVERIFY(m_window->openPackage(pkg()));
    editor::LessonsPage* page = m_window->lessonsPage();
    QCOMPARE(page->lessonList()->count(), 2);
    QVERIFY(page->lessonList()->item(0)->text().startsWith(QStringLiteral("第1課 一鍵字")));
    QCOMPARE(page->nameField()->text(), QStringLiteral("第1課 一鍵字"));
    QCOMPARE(page->findChild<QSpinBox*>(QString())->value(), 1);
    QCOMPARE(page->entryList()->count(), 2);
    QCOMPARE(page->entryList()->item(1)->text(), QStringLiteral("月"));
    page->select(1);
    QCOMPARE(page->gameChoice()->currentData().toInt(), 3);
    QCOMPARE(page->entryList()->item(0)->text(), QStringLiteral("日月"));
}

// A teacher makes a path on the 課程 page with keys and the mouse's lists: a new lesson named, its entries
// chosen from game 2's list, its targets set, moved before the first, an old lesson removed; the checker
// sees each change before it is saved; undo and redo walk it; the saved file reads back as the page shows
// it, and tamo-check finds nothing wrong with it.
void TestEditor::lessonPathIsEditedAndSaved() {
    const QByteArray before = "\xEF\xBB\xBF# the school's path\r\n[第1課 一鍵字]\r\nGame=2\r\nCodes=1\r\n"
                              "Entries=日 月 金\r\n\r\n[舊課]\r\nGame=3\r\nEntries=日月\r\n";
    QVERIFY(TestFiles::writeFile(pkg("data/GameData/path.txt"), before));
    QVERIFY(TestFiles::writeFile(pkg("tamo.ini"), TestFiles::readFile(pkg("tamo.ini")) +
                                                      "[Levels]\r\nLevel1=新手\r\nLevel2=銅章\r\nLevel2Lessons=3\r\n"));
    QVERIFY(m_window->openPackage(pkg()));
    editor::LessonsPage* page = m_window->lessonsPage();
    m_window->pages()->setCurrentWidget(page);
    QCOMPARE(page->lessonList()->count(), 2);
    const auto pathProblems = [this] {
        QStringList lines;
        for (const content::Problem& p : m_window->problems())
            if (p.where.startsWith(content::PathFile))
                lines << p.line();
        return lines;
    };
    QCOMPARE(pathProblems(), QStringList());

    // Another list saved leaves the path file as it was, its comment and line ends too.
    m_window->change("add", [](content::Edits& e) { e.lines[4].append(content::makeLine("s99", "新句子。")); });
    QVERIFY(m_window->save());
    QCOMPARE(TestFiles::readFile(pkg("data/GameData/path.txt")), before);

    page->select(0);
    page->lessonList()->setFocus();
    press(page->lessonList(), Qt::Key_Insert);
    QCOMPARE(page->current(), 1);
    QCOMPARE(focused(), page->nameField());
    QVERIFY(!problemsMention(QStringLiteral("銅章"), QStringLiteral("課程只有")));
    type(QStringLiteral("第2課 兩碼字"));
    QCOMPARE(m_window->content().edits().lessons.at(1).name, QStringLiteral("第2課 兩碼字"));
    QCOMPARE(m_window->content().edits().lessons.at(1).game, 2);
    // The game's list offers what the lesson has not, those in no lesson first; an entry of another lesson
    // says which.
    QListWidget* available = page->availableList();
    QCOMPARE(available->count(), 20);
    QCOMPARE(available->item(0)->text(), QStringLiteral("木"));
    QVERIFY(available->item(17)->text().contains(QStringLiteral("第1課 一鍵字")));
    QVERIFY(available->item(17)->text().startsWith(QStringLiteral("日")));
    page->filterField()->setText(QStringLiteral("明"));
    QCOMPARE(available->count(), 0); // 明 is in the dictionary, not in game 2's list
    page->filterField()->clear();
    available->clearSelection();
    for (int row : {0, 1})
        available->item(row)->setSelected(true);
    available->setFocus();
    press(available, Qt::Key_E, Qt::ControlModifier);
    QCOMPARE(m_window->content().edits().lessons.at(1).entries,
             (QStringList{QStringLiteral("木"), QStringLiteral("水")}));
    QCOMPARE(page->entryList()->count(), 2);
    QCOMPARE(available->count(), 18);
    // A code length the entries do not have is a problem at once.
    auto* lowest = page->findChild<QSpinBox*>(QString());
    lowest->setValue(2);
    QVERIFY(problemsMention(QStringLiteral("第2課 兩碼字"), QStringLiteral("碼長")));
    lowest->setValue(1);
    QVERIFY(!problemsMention(QStringLiteral("第2課 兩碼字"), QStringLiteral("碼長")));
    page->findChild<QDoubleSpinBox*>()->setValue(3.5);
    QCOMPARE(m_window->content().edits().lessons.at(1).seconds, 3.5);

    page->lessonList()->setFocus();
    press(page->lessonList(), Qt::Key_Up, Qt::ControlModifier);
    QCOMPARE(page->current(), 0);
    QCOMPARE(m_window->content().edits().lessons.at(0).name, QStringLiteral("第2課 兩碼字"));
    page->select(2);
    press(page->lessonList(), Qt::Key_Delete, Qt::ControlModifier);
    QCOMPARE(page->lessonList()->count(), 2);
    const QList<content::Lesson> made = m_window->content().edits().lessons;
    // The level band of tamo.ini that asks three lessons asks more than the path has again, said at once.
    QVERIFY(problemsMention(QStringLiteral("銅章"), QStringLiteral("課程只有 2 課")));

    m_window->undoStack()->undo();
    QCOMPARE(page->lessonList()->count(), 3);
    m_window->undoStack()->redo();
    QCOMPARE(m_window->content().edits().lessons, made);

    // With TAMO_SCREENSHOT_DIR set, the page at 1024 × 768 is saved there to be looked at.
    if (const QString folder = qEnvironmentVariable("TAMO_SCREENSHOT_DIR"); !folder.isEmpty()) {
        m_window->resize(1024, 768);
        page->select(0);
        QApplication::processEvents();
        QVERIFY(QDir().mkpath(folder) && m_window->grab().save(folder + QStringLiteral("/editor-lessons.png")));
    }
    QVERIFY(m_window->save());
    QCOMPARE(m_messages->texts(), QStringList());
    const content::LessonPath read = content::parseLessonPath(TestFiles::readFile(pkg("data/GameData/path.txt")));
    QCOMPARE(read.problems.size(), 0);
    QCOMPARE(read.lessons, made);
    QCOMPARE(m_window->content().edits().lessons, made);
    QCOMPARE(pathProblems(), QStringList());
    // tamo-check finds nothing wrong with the path as written (a two-lesson path may leave the level bands
    // of tamo.ini asking more lessons than it has: that is said of tamo.ini, not of the path).
    QProcess check;
    check.start(TAMO_CHECK_PATH, {pkg()});
    QVERIFY(check.waitForFinished(30000));
    const QString said = QString::fromUtf8(check.readAllStandardOutput());
    QVERIFY2(!said.contains(content::PathFile) && !said.contains("error:"), qPrintable(said));
    QCOMPARE(check.exitCode(), 0);
}

// A lesson changed over a path file whose lines the editor could not all read, or that another program
// changed since, is not saved over it: the save says why and the file keeps every byte.
void TestEditor::lessonPathIsNotLostOnSave_data() {
    QTest::addColumn<QByteArray>("onDisk");
    QTest::addColumn<QByteArray>("meanwhile");
    QTest::addColumn<QString>("said");
    const QByteArray good = "[第1課]\nGame=2\nEntries=日 月\n";
    QTest::newRow("a line it cannot use")
        << QByteArray(good + "Colour=red\n") << QByteArray() << QStringLiteral("第 4 行");
    QTest::newRow("changed by another program")
        << good << QByteArray("[第1課]\nGame=2\nEntries=日\n") << QStringLiteral("被其他程式");
}

void TestEditor::lessonPathIsNotLostOnSave() {
    QFETCH(QByteArray, onDisk);
    QFETCH(QByteArray, meanwhile);
    QFETCH(QString, said);
    const QString file = pkg("data/GameData/path.txt");
    QVERIFY(TestFiles::writeFile(file, onDisk));
    QVERIFY(m_window->openPackage(pkg()));
    if (!meanwhile.isEmpty())
        QVERIFY(TestFiles::writeFile(file, meanwhile));
    QVERIFY(m_window->lessonsPage()->renameLesson(QStringLiteral("第一課")));
    m_messages->setNextAnswer(Msg::Cancel);
    QVERIFY(!m_window->save());
    QVERIFY2(m_messages->texts().join('\n').contains(said), qPrintable(m_messages->texts().join('\n')));
    QCOMPARE(TestFiles::readFile(file), meanwhile.isEmpty() ? onDisk : meanwhile);
}

void TestEditor::init() {
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(fixture::makePackage(pkg()));
    m_messages.emplace();
    m_window = std::make_unique<EditorWindow>();
    m_window->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
    // No window manager runs on the test display: the window takes the keyboard focus itself.
    m_window->activateWindow();
    QTRY_COMPARE(QApplication::activeWindow(), m_window.get());
    QVERIFY(m_window->openPackage(pkg()));
}

void TestEditor::cleanup() {
    if (m_window) {
        m_window->content().setEdits(m_window->content().saved()); // nothing to ask about on close
        m_window.reset();
    }
    QProcess::execute("chmod", {"-R", "u+w", m_dir->path()});
    m_dir.reset();
}

// A picture's new name follows the launcher's rule: a name it would skip is refused with a message, and
// the picture keeps its name.
void TestEditor::renameRefusesWhatTheGameCannotUse_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("taken");
    QTest::newRow("#") << "kA-a#b.png" << false;
    QTest::newRow("?") << "kA-a?b.png" << false;
    QTest::newRow("%41") << "kA-%41.png" << false;
    QTest::newRow("line feed") << "kA-a\nb.png" << false;
    QTest::newRow("emoji key") << QStringLiteral("k\U0001F600-a.png") << false;
    QTest::newRow("one character") << "a.png" << false;
    QTest::newRow("not a PNG name") << "kA-card.jpg" << false;
    QTest::newRow("plain name") << "kQ-moon.png" << true;
    QTest::newRow("Chinese name, letter second") << QStringLiteral("月Q-moon.png") << true;
    QTest::newRow("emoji first, letter second") << QStringLiteral("\U0001F600Q-moon.png") << true;
}

void TestEditor::renameRefusesWhatTheGameCannotUse() {
    QFETCH(QString, name);
    QFETCH(bool, taken);
    m_messages->messages.clear();
    QCOMPARE(m_window->picturesPage()->renamePicture(0, name), taken);
    QCOMPARE(m_window->content().edits().pictures.at(0).fileName, taken ? name : QStringLiteral("kA-card.png"));
    QCOMPARE(m_messages->messages.size(), taken ? 0 : 1);
}

void TestEditor::listIsEditedWithKeys() {
    press(m_window.get(), Qt::Key_4, Qt::AltModifier);
    editor::ListPage* page = m_window->listPage(4);
    QCOMPARE(m_window->pages()->currentWidget(), page);
    // The chosen page has the keyboard: its table, at its first entry.
    QCOMPARE(focused(), page->table());
    QCOMPARE(page->table()->currentIndex().row(), 0);
    // Down to the second entry, Insert adds an entry after it and opens its text for typing.
    press(focused(), Qt::Key_Down);
    press(focused(), Qt::Key_Insert);
    type(QStringLiteral("我的句子"));
    press(focused(), Qt::Key_Return);
    QStringList expected = fixture::game4Lines();
    expected.insert(2, QStringLiteral("s21\t我的句子"));
    QCOMPARE(m_window->content().lines(4), expected);

    press(page->table(), Qt::Key_Up, Qt::ControlModifier);
    expected.swapItemsAt(1, 2);
    QCOMPARE(m_window->content().lines(4), expected);
    QCOMPARE(page->table()->currentIndex().row(), 1);
    press(page->table(), Qt::Key_Down);
    press(page->table(), Qt::Key_Delete);
    expected.removeAt(2);
    QCOMPARE(m_window->content().lines(4), expected);

    // Undo takes back the removal, the move and the typing, one step each; redo brings them again.
    press(page->table(), Qt::Key_Z, Qt::ControlModifier);
    press(page->table(), Qt::Key_Z, Qt::ControlModifier);
    QCOMPARE(m_window->content().lines(4).at(2), QStringLiteral("s21\t我的句子"));
    press(page->table(), Qt::Key_Y, Qt::ControlModifier);
    press(page->table(), Qt::Key_Y, Qt::ControlModifier);
    QCOMPARE(m_window->content().lines(4), expected);
    QVERIFY(m_window->isWindowModified());

    press(page->table(), Qt::Key_S, Qt::ControlModifier);
    QCOMPARE(m_messages->texts(), QStringList());
    QCOMPARE(TestFiles::readFile(pkg("data/GameData/game4.txt")), fixture::listBytes(expected));
    QVERIFY(!m_window->isWindowModified());
}

void TestEditor::codesAreTypedIntoTheirColumn() {
    press(m_window.get(), Qt::Key_3, Qt::AltModifier);
    editor::ListPage* page = m_window->listPage(3);
    // New lines go after the current entry: the first, where the page's keyboard starts.
    page->addLines(QStringLiteral("明林\n"), false);
    const int row = 1;
    QCOMPARE(m_window->content().lines(3).at(row), QStringLiteral("p021\t明林"));
    // Each character's full code, a space between, as the pupil types the phrase in a Cangjie input method.
    QCOMPARE(page->proposedCodes(row), QStringLiteral("ab dd"));
    QVERIFY(problemsMention(QStringLiteral("輸入碼"), QStringLiteral("明林")));

    const QModelIndex cell = page->table()->model()->index(row, editor::ListModel::Codes);
    page->table()->setCurrentIndex(cell);
    page->table()->setFocus();
    press(focused(), Qt::Key_F2);
    type("ab dd");
    press(focused(), Qt::Key_Return);
    QCOMPARE(m_window->content().codes(3, QStringLiteral("明林")), (QStringList{"ab dd"}));
    QCOMPARE(cell.data().toString(), "ab dd");
    QVERIFY(!problemsMention(QStringLiteral("輸入碼"), QStringLiteral("明林")));

    // Only '|' separates codes; a code not made of the characters' codes is warned about.
    press(focused(), Qt::Key_F2);
    press(focused(), Qt::Key_A, Qt::ControlModifier);
    type("AB DD|abdd");
    press(focused(), Qt::Key_Return);
    QCOMPARE(m_window->content().codes(3, QStringLiteral("明林")), (QStringList{"ab dd", "abdd"}));
    QCOMPARE(cell.data().toString(), "ab dd | abdd");
    QVERIFY(problemsMention(QStringLiteral("abdd"), QStringLiteral("明林")));

    // A removed entry's codes are not written into the dictionary.
    page->select(row);
    press(page->table(), Qt::Key_Delete);
    QVERIFY(!problemsMention(QStringLiteral("abdd"), QStringLiteral("明林")));
    press(page->table(), Qt::Key_S, Qt::ControlModifier);
    QCOMPARE(m_messages->texts(), QStringList());
    QList<DictionaryFile::Entry> entries;
    QString error;
    QVERIFY2(succeeded(DictionaryFile::dump(pkg("tamo.ini"), "Phrase", pkg("data/jex_phrase.db"), entries), error),
             qPrintable(error));
    for (const DictionaryFile::Entry& entry : std::as_const(entries))
        QVERIFY2(entry.first != QStringLiteral("明林"), qPrintable(entry.second));
}

void TestEditor::teacherReplacesGame4AddsCharactersAndAPicture() {
    // The sample package's build needs them too: a machine without them is set up wrongly, not exempt.
    QVERIFY2(content::sound::missingSpeechTools().isEmpty(),
             "espeak-ng and lame make the sounds: install them (scripts/packages/package.txt lists them)");
    // Game 4: twenty sentences of the teacher's own from a text file replace the old ones.
    QStringList sentences;
    for (int i = 1; i <= 20; ++i)
        sentences << QStringLiteral("老師的第%1句。").arg(i);
    const QString textFile = m_dir->filePath("sentences.txt");
    QVERIFY(TestFiles::writeFile(textFile, sentences.join("\n").toUtf8()));
    QVERIFY(m_window->listPage(4)->importTextFile(textFile, true));
    QCOMPARE(m_window->content().lines(4).size(), 20);
    QCOMPARE(content::parseLine(m_window->content().lines(4).at(19)).text, sentences.at(19));

    // Game 2: five characters pasted at the end, their codes typed, their sounds spoken.
    editor::ListPage* game2 = m_window->listPage(2);
    game2->table()->setCurrentIndex(game2->table()->model()->index(19, 1));
    const QStringList added = {QStringLiteral("森"), QStringLiteral("晶"), QStringLiteral("品"), QStringLiteral("炎"),
                               QStringLiteral("圭")};
    const QStringList codes = {"ddd", "aaa", "rrr", "fff", "gg"};
    game2->addLines(added.join("\r\n"), false);
    for (int i = 0; i < 5; ++i)
        game2->setCodes(20 + i, codes.at(i));
    QCOMPARE(game2->generateMissingSounds({20, 21, 22, 23, 24}), 10);
    // They are made on a worker thread; the window applies them when the job ends.
    QTRY_VERIFY_WITH_TIMEOUT(!game2->soundsRunning(), 60000);
    QCOMPARE(m_messages->texts(), QStringList());

    // Game 1: a picture converted to PNG, named from its key.
    const QString image = m_dir->filePath("Teacher Card.jpg");
    QImage jpeg(48, 48, QImage::Format_RGB32);
    jpeg.fill(Qt::darkGreen);
    QVERIFY(jpeg.save(image));
    QVERIFY(m_window->picturesPage()->addPicture(image, "z"));
    QCOMPARE(m_window->content().edits().pictures.last().fileName, "kZ-teacher-card.png");

    QCOMPARE(m_window->problems().size(), 0);
    QCOMPARE(m_window->problemsList()->item(0)->text(), QStringLiteral("沒有發現問題。"));
    QVERIFY(m_window->save());

    // What tamo-check finds in the package as written: nothing.
    QProcess check;
    check.start(TAMO_CHECK_PATH, {pkg()});
    QVERIFY(check.waitForFinished(30000));
    QCOMPARE(QString::fromUtf8(check.readAllStandardOutput()), QString());
    QCOMPARE(check.exitCode(), 0);
    QCOMPARE(TestFiles::readFile(pkg("data/GameData/game4.txt")).count("\r\n"), 21);
    QVERIFY(QFileInfo(pkg("data/GameData/game2_mand/c025.mp3")).size() > 100);
    QVERIFY(QImage(pkg("data/game1/data/content/kZ-teacher-card.png")).size() == QSize(48, 48));
}

void TestEditor::problemLeadsToItsEntry() {
    QVERIFY(QFile::remove(pkg("data/GameData/game3_mand/p007.mp3")));
    QVERIFY(m_window->openPackage(pkg()));
    press(m_window.get(), Qt::Key_F6);
    QListWidget* problems = m_window->problemsList();
    QCOMPARE(focused(), problems);
    QCOMPARE(problems->count(), 1);
    QVERIFY(problems->item(0)->text().contains("p007.mp3"));
    press(problems, Qt::Key_Return);
    QCOMPARE(m_window->pages()->currentWidget(), m_window->listPage(3));
    QCOMPARE(m_window->listPage(3)->table()->currentIndex().row(), 6);
    QCOMPARE(focused(), m_window->listPage(3)->table());
}

// A problem as the list shows it: the game, the entry's number and text first, then what is wrong; the file
// and line only in the item's tooltip.
void TestEditor::problemLineNamesTheEntryFirst_data() {
    QTest::addColumn<content::Problem>("problem");
    QTest::addColumn<QString>("expected");
    using content::Severity;
    QTest::newRow("entry") << content::Problem{Severity::Warning,     "data/GameData/game3.txt:21", "沒有輸入碼", 3, 20,
                                               QStringLiteral("雪人")}
                           << QStringLiteral("警告：遊戲 3 第 21 項「雪人」\n沒有輸入碼");
    QTest::newRow("game") << content::Problem{Severity::Error, "data/jex_char.db", "找不到字典", 2, -1, {}}
                          << QStringLiteral("錯誤：遊戲 2\n找不到字典");
    QTest::newRow("settings") << content::Problem{Severity::Error, "tamo.ini", "讀不到字典的鑰匙", 0, -1, {}}
                              << QStringLiteral("錯誤：設定\n讀不到字典的鑰匙");
}

void TestEditor::problemLineNamesTheEntryFirst() {
    QFETCH(content::Problem, problem);
    QFETCH(QString, expected);
    QCOMPARE(EditorWindow::problemText(problem), expected);
}

// The whole window, every page and the problem list, fits a 1024 × 768 screen less its panels.
void TestEditor::windowFitsA1024By700Screen() {
    const QSize least = m_window->minimumSizeHint().expandedTo(m_window->minimumSize());
    QVERIFY2(least.width() <= 1024 && least.height() <= 700,
             qPrintable(QStringLiteral("%1 × %2").arg(least.width()).arg(least.height())));
    m_window->resize(1024, 700);
    QApplication::processEvents();
    // A long problem wraps within the list instead of running off its side.
    QListWidget* problems = m_window->problemsList();
    problems->addItem(QString(200, QChar(0x5b57)));
    QApplication::processEvents();
    QVERIFY(problems->visualItemRect(problems->item(problems->count() - 1)).right() <= problems->viewport()->width());
}

void TestEditor::poemsAreAddedEditedAndRemoved() {
    press(m_window.get(), Qt::Key_5, Qt::AltModifier);
    editor::PoemsPage* page = m_window->poemsPage();
    QVERIFY(page->addPoem("02-mine", QStringLiteral("白日依山盡")));
    QCOMPARE(page->list()->currentItem()->text(), "02-mine.txt");
    page->editor()->setFocus();
    page->editor()->moveCursor(QTextCursor::End);
    press(focused(), Qt::Key_Return);
    type(QStringLiteral("黃河入海流"));
    QCOMPARE(m_window->content().edits().poems.last().text, QStringLiteral("白日依山盡\r\n黃河入海流"));
    // Typing into one text is one step for the window's undo.
    page->list()->setFocus();
    press(focused(), Qt::Key_Z, Qt::ControlModifier);
    QCOMPARE(m_window->content().edits().poems.last().text, QStringLiteral("白日依山盡"));
    QCOMPARE(page->editor()->toPlainText(), QStringLiteral("白日依山盡"));
    press(focused(), Qt::Key_Y, Qt::ControlModifier);
    QCOMPARE(page->editor()->toPlainText(), QStringLiteral("白日依山盡\n黃河入海流"));
    page->list()->setCurrentRow(0);
    press(page->list(), Qt::Key_Delete, Qt::ControlModifier);
    QVERIFY(m_window->save());
    QCOMPARE(QDir(pkg("data/GameData/game5")).entryList(QDir::Files), QStringList{"02-mine.txt"});
    QCOMPARE(TestFiles::readFile(pkg("data/GameData/game5/02-mine.txt")),
             fixture::Bom + QStringLiteral("白日依山盡\r\n黃河入海流").toUtf8());
}

void TestEditor::readOnlyPackageIsSaidAtOnce() {
    QVERIFY(!m_window->banner()->isVisible());
    QVERIFY(TestFiles::writeFile(pkg("data/GameData/path.txt"), "[第1課]\nGame=2\nEntries=日\n"));
    QVERIFY(QFile::setPermissions(pkg("data/GameData"), QFileDevice::ReadOwner | QFileDevice::ExeOwner));
    QVERIFY(m_window->openPackage(pkg()));
    QVERIFY(m_window->banner()->isVisible());
    QVERIFY(m_window->banner()->text().contains(QDir::toNativeSeparators(pkg("data/GameData"))));
    QVERIFY(m_window->banner()->text().contains("chmod u+w"));
    // The lessons page changes nothing either: its buttons, fields, numbers and choice of game are off.
    editor::LessonsPage* lessons = m_window->lessonsPage();
    for (QPushButton* button : lessons->findChildren<QPushButton*>())
        QVERIFY2(!button->isEnabled(), qPrintable(button->text()));
    QVERIFY(lessons->nameField()->isReadOnly());
    for (QAbstractSpinBox* box : lessons->findChildren<QAbstractSpinBox*>())
        QVERIFY(box->isReadOnly());
    QVERIFY(!lessons->gameChoice()->isEnabled());
    lessons->availableList()->setFocus();
    lessons->availableList()->setCurrentRow(0);
    press(lessons->availableList(), Qt::Key_Return);
    QCOMPARE(m_window->content().edits().lessons.first().entries, QStringList{QStringLiteral("日")});
    QVERIFY(!m_window->content().isModified());
    QCOMPARE(m_messages->texts(), QStringList());
}

// Two editors on one package: the second says so at its start, and neither overwrites the other's saved
// change without asking: cancel keeps it, reload takes it, overwrite is the user's choice.
void TestEditor::twoEditorsDoNotOverwriteEachOther() {
    const auto add = [](EditorWindow& window, const QString& text) {
        window.change("add", [&text](content::Edits& e) { e.lines[4].append(content::makeLine("n", text)); });
    };
    const auto saved = [this] { return QString::fromUtf8(TestFiles::readFile(pkg("data/GameData/game4.txt"))); };
    EditorWindow second;
    QVERIFY(second.openPackage(pkg()));
    QCOMPARE(m_messages->texts().size(), 1);
    QVERIFY2(m_messages->texts().last().contains("另一個編輯器"), qPrintable(m_messages->texts().last()));

    add(*m_window, QStringLiteral("甲"));
    QVERIFY(m_window->save());
    // Saving ends the undo history, and the status line says so.
    QCOMPARE(m_window->undoStack()->count(), 0);
    QVERIFY(m_window->statusBar()->currentMessage().contains("不能再復原"));
    add(second, QStringLiteral("乙"));
    m_messages->setNextAnswer(Msg::Cancel);
    QVERIFY(!second.save());
    QCOMPARE(m_messages->messages.last().icon, MsgIcon::Question);
    QVERIFY(m_messages->texts().last().contains(QDir::toNativeSeparators(pkg("data/GameData/game4.txt"))));
    QVERIFY(saved().contains("甲") && !saved().contains("乙"));

    m_messages->setNextAnswer(Msg::No); // reload: the other editor's line comes in, this one's goes
    QVERIFY(!second.save());
    QCOMPARE(second.content().lines(4), m_window->content().lines(4));
    add(second, QStringLiteral("乙"));
    const int asked = m_messages->texts().size();
    QVERIFY(second.save());
    QCOMPARE(m_messages->texts().size(), asked);
    QVERIFY(saved().contains("甲") && saved().contains("乙"));

    add(*m_window, QStringLiteral("丙"));
    m_messages->setNextAnswer(Msg::Yes);
    QVERIFY(m_window->save());
    QVERIFY(saved().contains("丙") && !saved().contains("乙"));
}

// A package whose game-4 list, or whose picture folder, lies outside it behind a link: the problem list
// says so, and Save refuses what it would write or delete there, naming the file. Nothing is written,
// and the files out there keep every byte.
void TestEditor::nothingIsWrittenThroughLinksOut_data() {
    QTest::addColumn<QString>("linked");   // moved out of the package, a link left in its place
    QTest::addColumn<bool>("linkedFirst"); // before the package is opened, else just before saving
    QTest::addColumn<QString>("named");    // the file the refusal names
    QTest::newRow("game4.txt linked out") << "data/GameData/game4.txt" << true << "data/GameData/game4.txt";
    QTest::newRow("picture folder linked out after a picture was deleted")
        << "data/game1/data/content" << false << "data/game1/data/content/kA-card.png";
}

void TestEditor::nothingIsWrittenThroughLinksOut() {
    QFETCH(QString, linked);
    QFETCH(bool, linkedFirst);
    QFETCH(QString, named);
    const QString outside = m_dir->filePath("outside/");
    const auto link = [&] {
        return QDir().mkpath(outside) && QFile::rename(pkg(linked), outside + "moved") &&
               QFile::link(outside + "moved", pkg(linked));
    };
    const auto snapshot = [&outside] {
        QStringList files;
        for (const QString& entry : TestFiles::tree(outside))
            files << entry + "=" + QString::fromLatin1(TestFiles::readFile(outside + entry).toHex());
        return files;
    };
    if (linkedFirst) {
        QVERIFY(link());
        QVERIFY(m_window->openPackage(pkg()));
        QVERIFY(problemsMention(linked, QStringLiteral("套件資料夾以外")));
    }
    m_window->change("add",
                     [](content::Edits& e) { e.lines[4].append(content::makeLine("n", QStringLiteral("新的句子"))); });
    m_window->picturesPage()->removePicture(0);
    if (!linkedFirst)
        QVERIFY(link());
    const QStringList before = snapshot();
    QVERIFY(!m_window->save());
    QCOMPARE(snapshot(), before);
    QVERIFY(!TestFiles::readFile(pkg("data/GameData/game4.txt")).contains("新的句子"));
    QVERIFY(QFileInfo(pkg(linked)).isSymLink());
    const QString said = m_messages->texts().value(m_messages->texts().size() - 1);
    QVERIFY2(said.contains(QDir::toNativeSeparators(pkg(named))) && said.contains("套件資料夾以外"), qPrintable(said));
}

void TestEditor::closingWithUnsavedChangesAsks() {
    m_window->listPage(4)->removeSelected();
    m_window->listPage(4)->select(0);
    m_window->listPage(4)->removeSelected();
    QVERIFY(m_window->content().isModified());
    m_messages->setNextAnswer(Msg::Cancel); // cancel: the window stays
    QVERIFY(!m_window->close());
    QCOMPARE(m_messages->texts(), QStringList{QStringLiteral("有未儲存的修改。要先儲存嗎？")});
    QCOMPARE(m_messages->messages.at(0).buttons, Msg::Save | Msg::Discard | Msg::Cancel);
    QVERIFY(m_window->isVisible());
}

// A change of game 4's list, and the rows the page's model shows after it and after its undo: always the
// content's lines, with the model's signals consistent (QAbstractItemModelTester) as rows come and go.
void TestEditor::listModelFollowsEachChange_data() {
    QTest::addColumn<std::function<void(QStringList&)>>("change");
    using L = QStringList;
    QTest::newRow("insert in the middle") << std::function([](L& l) { l.insert(5, "n1\tnew"); });
    QTest::newRow("insert a copy of its neighbour") << std::function([](L& l) { l.insert(3, l.at(2)); });
    QTest::newRow("remove in the middle") << std::function([](L& l) { l.remove(4, 3); });
    QTest::newRow("remove the first") << std::function([](L& l) { l.removeFirst(); });
    QTest::newRow("append") << std::function([](L& l) {
        l << "n1\tnew"
          << "n2\tnewer";
    });
    QTest::newRow("swap two") << std::function([](L& l) { l.swapItemsAt(7, 8); });
    QTest::newRow("replace one by two") << std::function([](L& l) {
        l[9] = "n1\tnew";
        l.insert(10, "n2\tnewer");
    });
    QTest::newRow("replace all by fewer") << std::function([](L& l) { l = L{"n1\tnew", "no tab"}; });
    QTest::newRow("clear") << std::function([](L& l) { l.clear(); });
}

void TestEditor::listModelFollowsEachChange() {
    QFETCH(std::function<void(QStringList&)>, change);
    editor::ListModel* model = m_window->listPage(4)->model();
    QAbstractItemModelTester tester(model, QAbstractItemModelTester::FailureReportingMode::QtTest);
    const auto shown = [model] {
        QStringList rows;
        for (int row = 0; row < model->rowCount(); ++row)
            rows << model->index(row, editor::ListModel::Sound).data().toString() + '|' +
                        model->index(row, editor::ListModel::Text).data().toString();
        return rows;
    };
    const auto expected = [this] {
        QStringList rows;
        for (const QString& line : m_window->content().lines(4)) {
            const content::Entry e = content::parseLine(line);
            rows << (e.hasTab ? e.sound + '|' + e.text : '|' + line);
        }
        return rows;
    };
    m_window->change("change", [&](content::Edits& e) { change(e.lines[4]); });
    QCOMPARE(shown(), expected());
    m_window->undoStack()->undo();
    QCOMPARE(m_window->content().lines(4), fixture::game4Lines());
    QCOMPARE(shown(), expected());
}

void TestEditor::aChangeRedrawsAndChecksOnlyItsGame() {
    // Game 2's engine goes after the package was opened and checked: only a check of game 2 would see it.
    QVERIFY(QFile::remove(pkg("data/game2/typing02.swf")));
    QAbstractItemModel* game2 = m_window->listPage(2)->model();
    QSignalSpy changed(game2, &QAbstractItemModel::dataChanged);
    QSignalSpy inserted(game2, &QAbstractItemModel::rowsInserted);
    QSignalSpy removed(game2, &QAbstractItemModel::rowsRemoved);
    QSignalSpy reset(game2, &QAbstractItemModel::modelReset);
    QSignalSpy pictures(m_window->picturesPage()->list()->model(), &QAbstractItemModel::rowsInserted);

    m_window->listPage(4)->select(0);
    m_window->listPage(4)->removeSelected(); // 19 sentences: an error of game 4
    QVERIFY(problemsMention("game4.txt", "19"));
    QVERIFY(!problemsMention("typing02.swf", QString()));
    for (const QSignalSpy* spy : {&changed, &inserted, &removed, &reset, &pictures})
        QCOMPARE(spy->count(), 0);
    m_window->undoStack()->undo();
    QVERIFY(!problemsMention("game4.txt", "19"));

    // Saving reads the package again: every game is checked.
    QVERIFY(m_window->save());
    QVERIFY(problemsMention("typing02.swf", QString()));
}

// An entry added to game 2 and the sounds generating makes for it: only for a text with a sound name
// that can name a file, and only the languages it lacks.
void TestEditor::soundsOnlyForUsableEntries_data() {
    QTest::addColumn<QString>("line");
    QTest::addColumn<int>("sounds");
    QTest::newRow("new entry: both languages") << QStringLiteral("c021\t森") << 2;
    QTest::newRow("entry with both sounds") << QStringLiteral("c001\t森") << 0;
    QTest::newRow("empty name") << QStringLiteral("\t森") << 0;
    QTest::newRow("name leaving the folder") << QStringLiteral("../c021\t森") << 0;
    QTest::newRow("name with a wildcard") << QStringLiteral("c*\t森") << 0;
    QTest::newRow("empty text") << QStringLiteral("c021\t") << 0;
    QTest::newRow("line without TAB") << QStringLiteral("森") << 0;
}

void TestEditor::soundsOnlyForUsableEntries() {
    QFETCH(QString, line);
    QFETCH(int, sounds);
    const auto speech = standInSpeech();
    QVERIFY(speech);
    m_window->change("add", [&](content::Edits& e) { e.lines[2].append(line); });
    editor::ListPage* page = m_window->listPage(2);
    QCOMPARE(page->generateMissingSounds({20}), sounds);
    QTRY_VERIFY(!page->soundsRunning());
    QCOMPARE(m_window->content().edits().sounds.size(), sounds);
    QCOMPARE(m_messages->texts(), QStringList());
}

void TestEditor::manySoundsAreMadeWhileTheWindowWorks() {
    const auto speech = standInSpeech();
    QVERIFY(speech);
    press(m_window.get(), Qt::Key_2, Qt::AltModifier);
    editor::ListPage* page = m_window->listPage(2);
    const QList<int> rows = addCharacters(150);
    // A timer of the window's thread samples the bar while the sounds are made.
    QList<int> seen;
    QTimer sampler;
    sampler.callOnTimeout([&] { seen << page->soundProgress()->value(); });
    sampler.start(5);
    QCOMPARE(page->generateMissingSounds(rows, true), 300);
    QVERIFY(page->soundProgress()->isVisible());
    QCOMPARE(page->soundProgress()->maximum(), 300);

    // Another page is worked with keys meanwhile.
    QTRY_VERIFY(page->soundProgress()->value() > 0);
    press(m_window.get(), Qt::Key_4, Qt::AltModifier);
    press(focused(), Qt::Key_Insert);
    type(QStringLiteral("等的時候加的句子"));
    press(focused(), Qt::Key_Return);
    QCOMPARE(m_window->content().lines(4).size(), 21);

    QTRY_VERIFY_WITH_TIMEOUT(!page->soundsRunning(), 300000);
    sampler.stop();
    QVERIFY(!page->soundProgress()->isVisible());
    QCOMPARE(m_messages->texts(), QStringList{QStringLiteral("已產生 300 個聲音檔（儲存時寫入套件）。")});
    // The bar went up step by step, and the timer saw it between steps.
    QSet<int> between;
    for (int value : std::as_const(seen))
        if (value > 0 && value < 300)
            between.insert(value);
    QVERIFY2(between.size() >= 3, qPrintable(QStringLiteral("values seen: %1").arg(between.size())));
    QVERIFY(std::is_sorted(seen.cbegin(), seen.cend()));
    for (int i = 20; i < 170; ++i) {
        const QString sound = content::parseLine(m_window->content().lines(2).at(i)).sound;
        for (Language l : content::Languages)
            QVERIFY(QFileInfo(m_window->content().soundFile(2, l, sound)).size() > 0);
    }
    QCOMPARE(page->model()->index(169, editor::ListModel::Mandarin).data().toString(), QStringLiteral("有"));
    // The 300 sounds are one change: one undo takes them all, the sentence typed meanwhile stays.
    m_window->undoStack()->undo();
    QVERIFY(m_window->content().edits().sounds.isEmpty());
    QCOMPARE(m_window->content().lines(4).size(), 21);
}

void TestEditor::cancelKeepsTheSoundsMade() {
    const auto speech = standInSpeech();
    QVERIFY(speech);
    editor::ListPage* page = m_window->listPage(2);
    const QList<int> rows = addCharacters(150);
    QCOMPARE(page->generateMissingSounds(rows), 300);
    QTRY_VERIFY(page->soundProgress()->value() >= 10);
    QTest::mouseClick(page->cancelSoundsButton(), Qt::LeftButton);
    QTRY_VERIFY_WITH_TIMEOUT(!page->soundsRunning(), 60000);
    const QMap<QString, QString> made = m_window->content().edits().sounds;
    QVERIFY2(made.size() >= 10 && made.size() < 300, qPrintable(QString::number(made.size())));
    for (const QString& file : made)
        QVERIFY(QFileInfo(file).size() > 0);
    QCOMPARE(m_messages->texts(), QStringList());
    // Generating again makes only the rest.
    QCOMPARE(page->generateMissingSounds(rows), 300 - made.size());
    QTRY_VERIFY_WITH_TIMEOUT(!page->soundsRunning(), 300000);
    QCOMPARE(m_window->content().edits().sounds.size(), 300);
}

void TestEditor::recordingIsImportedInTheBackground() {
    const QString recording = m_dir->filePath("rec.mp3");
    QVERIFY(TestFiles::writeFile(recording, "ID3 recorded"));
    editor::ListPage* page = m_window->listPage(3);
    QVERIFY(page->importRecording(4, Language::Mandarin, recording));
    QTRY_VERIFY(!page->soundsRunning());
    QCOMPARE(TestFiles::readFile(m_window->content().soundFile(3, Language::Mandarin, "p005")),
             QByteArray("ID3 recorded"));
    QVERIFY(m_window->save());
    QCOMPARE(TestFiles::readFile(pkg("data/GameData/game3_mand/p005.mp3")), QByteArray("ID3 recorded"));
}

// The games' times: the dialog shows what tamo.ini holds (a value it cannot use as the default), sets them as
// one undoable change, and saving writes them into tamo.ini with its other lines kept; opened again, the
// package has them.
void TestEditor::practiceTimesAreSetAndSaved() {
    const QByteArray ini = "; the school's settings\r\n[Dictionary]\r\nKey=" + fixture::Key.toUtf8() +
                           "\r\n[Practice]\r\nGame2Seconds=zero\r\nGame4Seconds=90\r\n";
    QVERIFY(TestFiles::writeFile(pkg("tamo.ini"), ini));
    QVERIFY(m_window->openPackage(pkg()));
    QVERIFY(problemsMention(QStringLiteral("Game2Seconds=zero"), QStringLiteral("tamo.ini")));

    content::GameSeconds shown;
    QTimer::singleShot(0, this, [&] {
        auto* dialog = qobject_cast<editor::PracticeDialog*>(QApplication::activeModalWidget());
        if (!dialog)
            return;
        shown = dialog->seconds();
        dialog->field(1)->setValue(8);
        dialog->field(5)->setValue(20);
        dialog->accept();
    });
    m_window->askPracticeSeconds();
    QCOMPARE(shown, (content::GameSeconds{{1, 3}, {2, 10}, {3, 15}, {4, 90}, {5, 10}}));
    const content::GameSeconds set{{1, 8}, {2, 10}, {3, 15}, {4, 90}, {5, 20}};
    QCOMPARE(m_window->content().edits().seconds, set);
    QVERIFY(m_window->isWindowModified());
    m_window->undoStack()->undo();
    QCOMPARE(m_window->content().edits().seconds[1], 3);
    m_window->undoStack()->redo();

    QVERIFY(m_window->save());
    QCOMPARE(TestFiles::readFile(pkg("tamo.ini")),
             "; the school's settings\r\n[Dictionary]\r\nKey=" + fixture::Key.toUtf8() +
                 "\r\n[Practice]\r\nGame2Seconds=10\r\nGame4Seconds=90\r\nGame1Seconds=8\r\nGame3Seconds=15\r\n"
                 "Game5Seconds=20\r\n");
    QVERIFY(!problemsMention(QStringLiteral("Game2Seconds"), QStringLiteral("tamo.ini")));
    QVERIFY(m_window->openPackage(pkg()));
    QCOMPARE(m_window->content().edits().seconds, set);
    QVERIFY(!m_window->content().isModified());
}

// Game 5's texts are listed by title; a new one gets its file name from its title, and its title and author
// are written as the file's first line.
void TestEditor::poemsAreListedAndNamedByTitle() {
    press(m_window.get(), Qt::Key_5, Qt::AltModifier);
    editor::PoemsPage* page = m_window->poemsPage();
    const int before = page->list()->count();
    QVERIFY(page->addTitledPoem(QStringLiteral("登高"), QStringLiteral("杜甫")));
    QCOMPARE(page->list()->currentItem()->text(), QStringLiteral("登高"));
    QCOMPARE(page->titleField()->text(), QStringLiteral("登高"));
    QCOMPARE(page->authorField()->text(), QStringLiteral("杜甫"));
    QCOMPARE(focused(), page->editor());
    type(QStringLiteral("風急天高猿嘯哀"));
    QVERIFY(page->addTitledPoem(QStringLiteral("登高")));
    QCOMPARE(m_window->content().edits().poems.last().fileName, QStringLiteral("登高-2.txt"));
    QVERIFY(!page->addTitledPoem(QStringLiteral("  ")));
    QCOMPARE(page->list()->count(), before + 2);

    // A title typed into the field renames the poem in the list, not its file.
    page->select(before);
    page->titleField()->setFocus();
    page->titleField()->selectAll();
    type(QStringLiteral("登高（杜甫）"));
    QCOMPARE(page->list()->item(before)->text(), QStringLiteral("登高（杜甫）"));
    QVERIFY(m_window->save());
    QCOMPARE(TestFiles::readFile(pkg("data/GameData/game5/登高.txt")),
             fixture::Bom + QStringLiteral("《登高（杜甫）》杜甫\r\n風急天高猿嘯哀").toUtf8());
    // Opened again, the list shows the titles; a text without one shows its file's name.
    QVERIFY(m_window->openPackage(pkg()));
    QStringList shown;
    for (int i = 0; i < page->list()->count(); ++i)
        shown << page->list()->item(i)->text();
    QVERIFY2(shown.contains(QStringLiteral("登高（杜甫）")) && shown.contains(QStringLiteral("登高")) &&
                 shown.contains(QStringLiteral("01-poem.txt")),
             qPrintable(shown.join(',')));
}

// Ctrl+G on either list page makes the missing sounds of both games in one job, and says how many with an
// information icon, as a success.
void TestEditor::ctrlGMakesTheSoundsOfBothLists() {
    const auto speech = standInSpeech();
    QVERIFY(speech);
    m_window->change("add", [&](content::Edits& e) {
        e.lines[2].append(QStringLiteral("c021\t森"));
        e.lines[3].append(QStringLiteral("p021\t森林"));
    });
    press(m_window.get(), Qt::Key_3, Qt::AltModifier);
    const int steps = m_window->undoStack()->count();
    press(focused(), Qt::Key_G, Qt::ControlModifier);
    editor::ListPage* page = m_window->listPage(3);
    QTRY_VERIFY(!page->soundsRunning());
    for (const char* path : {"data/GameData/game2_cant/c021.mp3", "data/GameData/game2_mand/c021.mp3",
                             "data/GameData/game3_cant/p021.mp3", "data/GameData/game3_mand/p021.mp3"})
        QVERIFY2(m_window->content().edits().sounds.contains(QLatin1String(path)), path);
    QCOMPARE(m_window->content().edits().sounds.size(), 4);
    QCOMPARE(m_window->undoStack()->count(), steps + 1); // one job, one change
    QCOMPARE(m_messages->texts(), QStringList{QStringLiteral("已產生 4 個聲音檔（儲存時寫入套件）。")});
    QCOMPARE(m_messages->messages.first().icon, MsgIcon::Information);
    // Nothing is missing any more: pressed again, it says so, also as information.
    press(focused(), Qt::Key_G, Qt::ControlModifier);
    QCOMPARE(m_messages->messages.last().text, QStringLiteral("已產生 0 個聲音檔（儲存時寫入套件）。"));
    QCOMPARE(m_messages->messages.last().icon, MsgIcon::Information);
}

// A teacher's lessons on each list page: a new list filled and saved into its own file, the first list
// left as it was, the new one made the default and renamed (the default follows), and the choice of
// lists shown with the default marked.
void TestEditor::namedListsAreKept_data() {
    QTest::addColumn<int>("game");
    QTest::newRow("game 2") << 2;
    QTest::newRow("game 3") << 3;
    QTest::newRow("game 4") << 4;
}

void TestEditor::namedListsAreKept() {
    QFETCH(int, game);
    editor::ListPage* page = m_window->listPage(game);
    const QString first = QStringLiteral("data/GameData/game%1.txt").arg(game);
    const QByteArray firstBytes = TestFiles::readFile(pkg(first));
    const QStringList firstLines = m_window->content().lines(game);
    QVERIFY(page->addList(QStringLiteral("第三課")));
    QCOMPARE(m_window->content().lines(game), QStringList());
    QCOMPARE(page->listChoice()->currentData().toString(), QStringLiteral("第三課"));
    // The first list's twenty entries with their sounds, in the other order.
    QStringList reversed;
    for (const QString& line : firstLines)
        reversed.prepend(line);
    page->addLines(reversed.join('\n'), true);
    QCOMPARE(m_window->content().lines(game).size(), 20);
    QVERIFY(m_window->save());
    const QString lesson = QStringLiteral("data/GameData/game%1/第三課.txt").arg(game);
    QCOMPARE(content::linesOf(QString::fromUtf8(TestFiles::readFile(pkg(lesson)).mid(5))).size(), 20);
    QCOMPARE(TestFiles::readFile(pkg(first)), firstBytes);
    QVERIFY(page->makeDefault());
    QVERIFY(page->renameList(QStringLiteral("第四課")));
    QVERIFY(!QFileInfo::exists(pkg(lesson)));
    QVERIFY(QFileInfo::exists(pkg(QStringLiteral("data/GameData/game%1/第四課.txt").arg(game))));
    QCOMPARE(content::defaultList(pkg(), game).name, QStringLiteral("第四課"));
    // The first list again, named: the choice shows both, the default marked.
    QVERIFY(page->showList(QStringLiteral("game%1").arg(game)));
    QCOMPARE(m_window->content().lines(game), firstLines);
    QVERIFY(page->renameList(QStringLiteral("第一課")));
    QStringList shown;
    for (int i = 0; i < page->listChoice()->count(); ++i)
        shown << page->listChoice()->itemText(i);
    QCOMPARE(shown, (QStringList{QStringLiteral("第一課"), QStringLiteral("第四課（預設）")}));
    // With TAMO_SCREENSHOT_DIR set, the page is saved there to be looked at.
    if (const QString folder = qEnvironmentVariable("TAMO_SCREENSHOT_DIR"); !folder.isEmpty()) {
        m_window->pages()->setCurrentWidget(page);
        QVERIFY(QDir().mkpath(folder) &&
                m_window->grab().save(folder + QStringLiteral("/editor-lists-game%1.png").arg(game)));
    }
    QCOMPARE(TestFiles::readFile(pkg(first)), firstBytes);
    // Every list is checked, and these are fine.
    QStringList problems;
    for (const content::Problem& p : m_window->problems())
        if (p.game == game)
            problems << p.line();
    QCOMPARE(problems, QStringList());
    QCOMPARE(m_messages->texts(), QStringList());
}

// What a list operation refuses, telling the teacher why, with nothing changed on disk.
void TestEditor::listChangesWaitForASave_data() {
    QTest::addColumn<bool>("unsaved");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("said");
    QTest::newRow("an unsaved change") << true << QStringLiteral("第二課") << QStringLiteral("請先儲存");
    QTest::newRow("a name with a slash") << false << "a/b" << QStringLiteral("不能當清單的名稱");
    QTest::newRow("a name of the first list") << false << "game2" << QStringLiteral("已經有這個清單");
    QTest::newRow("a name ending in .txt") << false << "x.txt" << QStringLiteral("不能當清單的名稱");
}

void TestEditor::listChangesWaitForASave() {
    QFETCH(bool, unsaved);
    QFETCH(QString, name);
    QFETCH(QString, said);
    const QStringList before = TestFiles::tree(pkg());
    if (unsaved)
        m_window->listPage(2)->addLines(QStringLiteral("c099\t森"), false);
    QVERIFY(!m_window->listPage(2)->addList(name));
    QCOMPARE(m_messages->texts().size(), 1);
    QVERIFY2(m_messages->texts().first().contains(said), qPrintable(m_messages->texts().first()));
    QCOMPARE(TestFiles::tree(pkg()), before);
    QCOMPARE(m_window->content().isModified(), unsaved);
}

QTEST_MAIN(TestEditor)
#include "tst_editor.moc"
