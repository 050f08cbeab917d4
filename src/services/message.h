#pragma once
// The one way the program speaks to the user: a modal message with a caption, an icon and buttons,
// answered by the button that closed it. The core speaks through ShowMessage (an OK button and the
// caption AppTitle) and never opens a dialog itself: the application installs a presenter once (the
// message box of widgets/messagebox.h), and without one a message goes to standard error.
//
// Test hook: while an AnswerHook lives, no message reaches the presenter. Each one is recorded as it
// would have been shown and answered with the next answer the test gave, so a test reads what the
// user would have seen and chooses the user's answer without any box opening.
#include <QFlags>
#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>
#include <functional>

enum class MsgIcon { None, Information, Question, Exclamation, Critical };

namespace Msg {

// The buttons a message can offer; the answer is the one that closed it. Append and ReplaceAll
// are the two ways of taking imported entries into a list.
enum Button : unsigned {
    NoButton = 0,
    Ok = 1u << 0,
    Cancel = 1u << 1,
    Yes = 1u << 2,
    No = 1u << 3,
    Save = 1u << 4,
    Discard = 1u << 5,
    Append = 1u << 6,
    ReplaceAll = 1u << 7,
};
Q_DECLARE_FLAGS(Buttons, Button)

struct Message {
    QString text;
    MsgIcon icon = MsgIcon::None;
    QString caption;
    Buttons buttons = Ok;
    Button defaultButton = Ok; // the answer of Enter; also what standard error answers
};

// Shows message, owned by parent's window when parent is a widget, and returns once it is answered:
// the answer. A message that is closed without a button (Escape, the window's close button) answers
// Cancel when it offers Cancel, otherwise its default button.
Button present(const Message& message, QObject* parent = nullptr);

// Shows text with the given icon, an OK button and the caption modMain::AppTitle; returns when it is
// dismissed.
void ShowMessage(const QString& text, MsgIcon icon);

// What shows a message on this process's display. The application installs one, once, before its
// first window; its answer is returned by present().
using Presenter = std::function<Button(const Message& message, QObject* parent)>;
void installPresenter(Presenter presenter);

// The test hook (see above). Hooks nest: the newest one answers, and the one before answers again
// once it is gone.
class AnswerHook {
public:
    AnswerHook();
    ~AnswerHook();
    AnswerHook(const AnswerHook&) = delete;
    AnswerHook& operator=(const AnswerHook&) = delete;

    // Queues the answer of the next message; a message finding no answer queued takes its default
    // button.
    void setNextAnswer(Button answer);
    // The texts of the messages recorded so far, in order.
    QStringList texts() const;

    QList<Message> messages; // every message that would have been shown, in order

private:
    friend Button present(const Message& message, QObject* parent);
    QList<Button> m_answers;
    AnswerHook* m_previous;
};

} // namespace Msg

Q_DECLARE_OPERATORS_FOR_FLAGS(Msg::Buttons)
