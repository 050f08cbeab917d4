// The content editor's main actions, with keys sent to its window on the X display: editing a list (add,
// type, move, remove, undo, redo, codes), the teacher's road of the issue (game 4 replaced by twenty
// sentences, five characters with codes and spoken sounds, a picture) ending with tamo-check clean, the
// problem list leading to the entry, a package it may not write, and the question on closing unsaved.
#include "packagefixture.h"

#include "editor/editorwindow.h"
#include "editor/listpage.h"
#include "editor/picturespage.h"
#include "editor/poemspage.h"
#include "content/soundmaker.h"

#include <QApplication>
#include <QImage>
#include <QLabel>
#include <QListWidget>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QProcess>
#include <QTabWidget>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QUndoStack>

using editor::EditorWindow;

class TestEditor : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();

    void listIsEditedWithKeys();
    void codesAreTypedIntoTheirColumn();
    void teacherReplacesGame4AddsCharactersAndAPicture();
    void problemLeadsToItsEntry();
    void poemsAreAddedEditedAndRemoved();
    void readOnlyPackageIsSaidAtOnce();
    void closingWithUnsavedChangesAsks();

private:
    QString pkg(const QString& relative = QString()) const { return m_dir->path() + "/pkg/" + relative; }
    void press(QWidget* to, Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
        QTest::keyClick(to, key, modifiers);
        QApplication::processEvents();
    }
    QWidget* focused() const { return QApplication::focusWidget(); }
    // Whether a line of the problem list holds both texts.
    bool problemsMention(const QString& a, const QString& b) const {
        for (int i = 0; i < m_window->problemsList()->count(); ++i) {
            const QString line = m_window->problemsList()->item(i)->text();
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

    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<EditorWindow> m_window;
    QStringList m_messages;
};

void TestEditor::init() {
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(fixture::makePackage(pkg()));
    m_messages.clear();
    EditorWindow::showMessage = [this](const QString& text) { m_messages << text; };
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
    QCOMPARE(m_messages, QStringList());
    QCOMPARE(fixture::read(pkg("data/GameData/game4.txt")), fixture::listBytes(expected));
    QVERIFY(!m_window->isWindowModified());
}

void TestEditor::codesAreTypedIntoTheirColumn() {
    press(m_window.get(), Qt::Key_3, Qt::AltModifier);
    editor::ListPage* page = m_window->listPage(3);
    // New lines go after the current entry: the first, where the page's keyboard starts.
    page->addLines(QStringLiteral("明林\n"), false);
    const int row = 1;
    QCOMPARE(m_window->content().lines(3).at(row), QStringLiteral("p021\t明林"));
    QCOMPARE(page->proposedCodes(row), QStringLiteral("abdd"));
    QVERIFY(problemsMention(QStringLiteral("輸入碼"), QStringLiteral("明林")));

    page->table()->setCurrentIndex(page->table()->model()->index(row, editor::ListModel::Codes));
    page->table()->setFocus();
    press(focused(), Qt::Key_F2);
    type("abdd ab");
    press(focused(), Qt::Key_Return);
    QCOMPARE(m_window->content().codes(3, QStringLiteral("明林")), (QStringList{"abdd", "ab"}));
    QCOMPARE(page->table()->model()->index(row, editor::ListModel::Codes).data().toString(), "abdd | ab");
    QVERIFY(!problemsMention(QStringLiteral("輸入碼"), QStringLiteral("明林")));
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
    QVERIFY(fixture::write(textFile, sentences.join("\n").toUtf8()));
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
    QCOMPARE(m_messages, QStringList());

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
    QCOMPARE(fixture::read(pkg("data/GameData/game4.txt")).count("\r\n"), 21);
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
    QCOMPARE(fixture::read(pkg("data/GameData/game5/02-mine.txt")),
             fixture::Bom + QStringLiteral("白日依山盡\r\n黃河入海流").toUtf8());
}

void TestEditor::readOnlyPackageIsSaidAtOnce() {
    QVERIFY(!m_window->banner()->isVisible());
    QVERIFY(QFile::setPermissions(pkg("data/GameData"), QFileDevice::ReadOwner | QFileDevice::ExeOwner));
    QVERIFY(m_window->openPackage(pkg()));
    QVERIFY(m_window->banner()->isVisible());
    QVERIFY(m_window->banner()->text().contains(QDir::toNativeSeparators(pkg("data/GameData"))));
    QVERIFY(m_window->banner()->text().contains("chmod u+w"));
    QCOMPARE(m_messages, QStringList());
}

void TestEditor::closingWithUnsavedChangesAsks() {
    m_window->listPage(4)->removeSelected();
    m_window->listPage(4)->select(0);
    m_window->listPage(4)->removeSelected();
    QVERIFY(m_window->content().isModified());
    QString question;
    QTimer::singleShot(200, [&] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (!box)
            return;
        question = box->text();
        QTest::keyClick(box, Qt::Key_Escape); // cancel: the window stays
    });
    QVERIFY(!m_window->close());
    QCOMPARE(question, QStringLiteral("有未儲存的修改。要先儲存嗎？"));
    QVERIFY(m_window->isVisible());
}

QTEST_MAIN(TestEditor)
#include "tst_editor.moc"
