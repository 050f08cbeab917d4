// The one way to show a message: the test hook that answers instead of a box, the message box that
// shows a message (caption, icon, buttons, default, the answer of each button), and the message
// log of the real process.
#include "services/message.h"
#include "widgets/messagebox.h"

#include <QAbstractButton>
#include <QApplication>
#include <QFile>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

// Runs messages through Msg and checks who receives them and which button comes back. The first
// three tests send messages to a stack of Msg::AnswerHook objects or to the presenter that
// MessageBox::install sets up. The data-driven tests build the QMessageBox and click its buttons
// in code without showing it, so no run waits for a user. The presenter and the hooks are shared
// by the whole process, so hooks live in scopes and cleanup resets the presenter. The metatype
// declarations let these types travel as test data columns.
Q_DECLARE_METATYPE(MsgIcon)
Q_DECLARE_METATYPE(Msg::Button)
Q_DECLARE_METATYPE(Msg::Buttons)

namespace {
// A file that cannot be opened reads as empty, so a missing log fails the caller's comparison
// instead of stopping here.
QByteArray readAll(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}
} // namespace

class TestMessageBox : public QObject {
    Q_OBJECT
private slots:
    // Qt Test runs this after each test function and each data row, even a failed one, so a
    // presenter installed by one test cannot receive the messages of the next.
    void cleanup() { Msg::installPresenter({}); }

    void hookAnswersInOrderThenByDefault();
    void hookKeepsEveryMessageFromThePresenter();
    void messageLog();
    void messageBox_data();
    void messageBox();
    void questionButtons_data();
    void questionButtons();
};

void TestMessageBox::hookAnswersInOrderThenByDefault() {
    Msg::AnswerHook outer;
    {
        Msg::AnswerHook inner;
        // Answers are used up first in, first out: the three calls below give Discard, Cancel,
        // then the default, Save.
        inner.setNextAnswer(Msg::Discard);
        inner.setNextAnswer(Msg::Cancel);
        const Msg::Message question{"要先儲存嗎？", MsgIcon::Question, "Editor", Msg::Save | Msg::Discard | Msg::Cancel,
                                    Msg::Save};
        QCOMPARE(Msg::present(question), Msg::Discard);
        QCOMPARE(Msg::present(question), Msg::Cancel);
        QCOMPARE(Msg::present(question), Msg::Save); // no answer left: the default button
        QCOMPARE(inner.messages.size(), 3);
        QCOMPARE(inner.messages.at(0).caption, QStringLiteral("Editor"));
        QCOMPARE(inner.messages.at(0).icon, MsgIcon::Question);
    }
    // The newest hook answers; once it is gone the one before it does again.
    Msg::ShowMessage("Cannot find game2 data.", MsgIcon::Critical);
    // One text only: the three questions put to the inner hook never reached the outer one.
    QCOMPARE(outer.texts(), QStringList{"Cannot find game2 data."});
    QCOMPARE(outer.messages.at(0).caption, QStringLiteral("Tamo"));
    QCOMPARE(outer.messages.at(0).buttons, Msg::Buttons(Msg::Ok));
}

void TestMessageBox::hookKeepsEveryMessageFromThePresenter() {
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString log = dir.filePath("messages.log");
    // The variable is set only around install, which must pick up the log path at that moment;
    // later tests then do not inherit it.
    qputenv("TAMO_MESSAGE_LOG", QFile::encodeName(log));
    MessageBox::install();
    qunsetenv("TAMO_MESSAGE_LOG");
    {
        Msg::AnswerHook hook;
        Msg::ShowMessage("plain", MsgIcon::None);
        QCOMPARE(hook.texts(), QStringList{"plain"});
    }
    // No file at all shows that the hook took the message before the presenter could log it, and
    // that install alone does not create the log.
    QVERIFY(!QFile::exists(log));
}

void TestMessageBox::messageLog() {
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString log = dir.filePath("messages.log");
    qputenv("TAMO_MESSAGE_LOG", QFile::encodeName(log));
    MessageBox::install();
    qunsetenv("TAMO_MESSAGE_LOG");
    Msg::ShowMessage("plain", MsgIcon::None);
    Msg::ShowMessage(QString::fromUtf8("注意：無法匯出遊戲。"), MsgIcon::Exclamation);
    Msg::ShowMessage("Cannot find game2 data.", MsgIcon::Critical);
    // One "icon|text" line per message, in order and as UTF-8. The file is read while the
    // presenter is still installed, so each line must already be written out when ShowMessage
    // returns.
    QCOMPARE(QString::fromUtf8(readAll(log)),
             QString::fromUtf8("none|plain\nexclamation|注意：無法匯出遊戲。\ncritical|Cannot find game2 data.\n"));
    // A question in the log is answered with its default button.
    QCOMPARE(Msg::present({"Replace?", MsgIcon::Question, "Tamo", Msg::Yes | Msg::No, Msg::No}), Msg::No);
    QVERIFY(readAll(log).endsWith("question|Replace?\n"));
}

void TestMessageBox::messageBox_data() {
    QTest::addColumn<MsgIcon>("icon");
    QTest::addColumn<QMessageBox::Icon>("boxIcon");
    QTest::newRow("no icon") << MsgIcon::None << QMessageBox::NoIcon;
    QTest::newRow("information") << MsgIcon::Information << QMessageBox::Information;
    QTest::newRow("question") << MsgIcon::Question << QMessageBox::Question;
    // QMessageBox has no exclamation icon; Warning is its counterpart.
    QTest::newRow("exclamation") << MsgIcon::Exclamation << QMessageBox::Warning;
    QTest::newRow("critical") << MsgIcon::Critical << QMessageBox::Critical;
}

// What the launcher's ShowMessage shows: the caption Tamo, the text, the icon and one OK button, modal.
void TestMessageBox::messageBox() {
    QFETCH(MsgIcon, icon);
    QFETCH(QMessageBox::Icon, boxIcon);
    // The hook catches the message ShowMessage composes, so the box below is built from the real
    // caption and buttons rather than from a copy written in the test.
    Msg::AnswerHook hook;
    Msg::ShowMessage("Error loading game1 data.", icon);
    QCOMPARE(hook.messages.size(), 1);
    const Msg::Message& message = hook.messages.at(0);
    const std::unique_ptr<QMessageBox> box = MessageBox::build(message, nullptr);
    QCOMPARE(box->windowTitle(), QStringLiteral("Tamo"));
    QCOMPARE(box->text(), QStringLiteral("Error loading game1 data."));
    QCOMPARE(box->icon(), boxIcon);
    QCOMPARE(box->buttons().size(), 1);
    QVERIFY(box->isModal());
    box->button(QMessageBox::Ok)->click();
    QCOMPARE(MessageBox::answerOf(*box, message), Msg::Ok);
}

void TestMessageBox::questionButtons_data() {
    QTest::addColumn<Msg::Buttons>("buttons");
    QTest::addColumn<Msg::Button>("defaultButton");
    QTest::addColumn<QStringList>("texts"); // the program's own buttons' texts
    QTest::addColumn<Msg::Button>("clicked");
    // The button clicked differs from the default, here Discard against Save, so an answer that
    // merely repeated the default would fail.
    QTest::newRow("save, discard, cancel: discard")
        << (Msg::Save | Msg::Discard | Msg::Cancel) << Msg::Save << QStringList() << Msg::Discard;
    QTest::newRow("yes or no: no") << (Msg::Yes | Msg::No) << Msg::Yes << QStringList() << Msg::No;
    QTest::newRow("import: replace all") << (Msg::Append | Msg::ReplaceAll | Msg::Cancel) << Msg::Append
                                         << QStringList{QStringLiteral("加在後面(&A)"), QStringLiteral("取代全部(&R)")}
                                         << Msg::ReplaceAll;
    // NoButton means that nothing is clicked. The expected answer is Cancel although the default
    // is Append, so closing the box must not count as accepting the default.
    QTest::newRow("closed without a button: cancel")
        << (Msg::Append | Msg::ReplaceAll | Msg::Cancel) << Msg::Append
        << QStringList{QStringLiteral("加在後面(&A)"), QStringLiteral("取代全部(&R)")} << Msg::NoButton;
}

// A question's box offers exactly its buttons, Enter chooses the default, and each button answers itself.
void TestMessageBox::questionButtons() {
    QFETCH(Msg::Buttons, buttons);
    QFETCH(Msg::Button, defaultButton);
    QFETCH(QStringList, texts);
    QFETCH(Msg::Button, clicked);
    const Msg::Message message{"要先儲存嗎？", MsgIcon::Question, "Editor", buttons, defaultButton};
    const std::unique_ptr<QMessageBox> box = MessageBox::build(message, nullptr);
    // Each button is one bit of the flags, so Save, Discard and Cancel set three bits and need
    // three buttons.
    QCOMPARE(box->buttons().size(), qPopulationCount(uint(buttons)));
    QStringList ownTexts;
    for (QAbstractButton* button : box->buttons()) {
        // QMessageBox reports NoButton for buttons added with their own text. In the import rows
        // that leaves Append and ReplaceAll, while Cancel stays a standard button.
        if (box->standardButton(button) == QMessageBox::NoButton)
            ownTexts << button->text();
    }
    // The box lists its buttons in an order the test does not rely on, so both lists are sorted
    // and compared by content.
    ownTexts.sort();
    texts.sort();
    QCOMPARE(ownTexts, texts);
    // Checked first because two null pointers would pass the comparison below.
    QVERIFY(box->defaultButton());
    QCOMPARE(static_cast<QAbstractButton*>(box->defaultButton()), MessageBox::buttonOf(*box, defaultButton));
    if (clicked == Msg::NoButton) {
        QCOMPARE(MessageBox::answerOf(*box, message), Msg::Cancel);
        return;
    }
    QAbstractButton* button = MessageBox::buttonOf(*box, clicked);
    // Leaves the test when the box lacks this button, before the null pointer would be clicked.
    QVERIFY(button);
    button->click();
    QCOMPARE(MessageBox::answerOf(*box, message), clicked);
}

// Widgets need a QApplication, which this macro creates when Qt Widgets is in use. The moc include
// after it is required because the Q_OBJECT class is defined in a source file.
QTEST_MAIN(TestMessageBox)
#include "tst_messagebox.moc"
