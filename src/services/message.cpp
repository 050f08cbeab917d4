/*
 * A message goes to the first taker present() finds: the newest live hook, then the installed
 * presenter, then standard error. Hook and presenter are process-wide and have no lock.
 */
#include "services/message.h"

#include "services/appcontext.h"

#include <cstdio>

namespace {
// Installed once by the application's main(); read on every message.
Msg::Presenter& presenter() {
    static Msg::Presenter p;
    return p;
}

// The newest live AnswerHook of a test, or none.
Msg::AnswerHook*& activeHook() {
    static Msg::AnswerHook* hook = nullptr;
    return hook;
}
} // namespace

namespace Msg {

Button present(const Message& message, QObject* parent) {
    if (AnswerHook* hook = activeHook()) {
        hook->messages.append(message);
        // Answers are used up in the order they were queued.
        return hook->m_answers.isEmpty() ? message.defaultButton : hook->m_answers.takeFirst();
    }
    if (presenter())
        return presenter()(message, parent);
    std::fprintf(stderr, "%s: %s\n", qPrintable(message.caption), qPrintable(message.text));
    return message.defaultButton;
}

void ShowMessage(const QString& text, MsgIcon icon) {
    present({text, icon, modMain::AppTitle, Ok, Ok});
}

void installPresenter(Presenter p) {
    presenter() = std::move(p);
}

AnswerHook::AnswerHook() : m_previous(activeHook()) {
    activeHook() = this;
}

// Puts back the hook that was active at construction, so nested hooks must end in reverse order;
// otherwise a hook already gone could become active again.
AnswerHook::~AnswerHook() {
    activeHook() = m_previous;
}

void AnswerHook::setNextAnswer(Button answer) {
    m_answers.append(answer);
}

QStringList AnswerHook::texts() const {
    QStringList out;
    for (const Message& m : messages)
        out << m.text;
    return out;
}

} // namespace Msg
