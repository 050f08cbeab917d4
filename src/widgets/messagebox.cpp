/*
 * Turns a message into a modal box and the user's click back into an answer. install() chooses
 * once between two presenters: one logs the message and returns its default answer, the other runs
 * build(), exec() and answerOf() in that order. build() has each button tagged with its answer as
 * a dynamic property, and answerOf() and buttonOf() read that tag, so Qt's buttons never need
 * mapping back.
 */
#include "widgets/messagebox.h"

#include <QAbstractButton>
#include <QApplication>
#include <QFile>
#include <QPushButton>

namespace {

QMessageBox::Icon boxIcon(MsgIcon icon) {
    switch (icon) {
    case MsgIcon::Information:
        return QMessageBox::Information;
    case MsgIcon::Question:
        return QMessageBox::Question;
    case MsgIcon::Exclamation:
        return QMessageBox::Warning;
    case MsgIcon::Critical:
        return QMessageBox::Critical;
    case MsgIcon::None:
        break;
    }
    return QMessageBox::NoIcon;
}

// Qt's own button for each standard answer: its text comes from Qt's translations.
QMessageBox::StandardButton standardButton(Msg::Button button) {
    switch (button) {
    case Msg::Ok:
        return QMessageBox::Ok;
    case Msg::Cancel:
        return QMessageBox::Cancel;
    case Msg::Yes:
        return QMessageBox::Yes;
    case Msg::No:
        return QMessageBox::No;
    case Msg::Save:
        return QMessageBox::Save;
    case Msg::Discard:
        return QMessageBox::Discard;
    // Append and ReplaceAll end up here; NoButton sends addButton to the OwnButtons table.
    default:
        return QMessageBox::NoButton;
    }
}

// The program's own buttons: their text and the role that places them.
struct OwnButton {
    Msg::Button button;
    // Source text, translated by addButton each time a box is built; the context there must stay
    // the "MessageBox" used to mark it here.
    const char* text;
    QMessageBox::ButtonRole role;
};
constexpr OwnButton OwnButtons[] = {
    {Msg::Append, QT_TRANSLATE_NOOP("MessageBox", "加在後面(&A)"), QMessageBox::AcceptRole},
    {Msg::ReplaceAll, QT_TRANSLATE_NOOP("MessageBox", "取代全部(&R)"), QMessageBox::DestructiveRole},
};

// build() offers only the answers listed here, so a new Msg::Button needs an entry too.
constexpr Msg::Button AllButtons[] = {Msg::Ok,   Msg::Cancel,  Msg::Yes,    Msg::No,
                                      Msg::Save, Msg::Discard, Msg::Append, Msg::ReplaceAll};

// The box's button for one answer; the answer is kept on the button itself.
const char* const AnswerProperty = "tamoAnswer";

QAbstractButton* addButton(QMessageBox& box, Msg::Button button) {
    QAbstractButton* added = nullptr;
    if (const QMessageBox::StandardButton standard = standardButton(button); standard != QMessageBox::NoButton) {
        added = box.addButton(standard);
    } else {
        for (const OwnButton& own : OwnButtons) {
            if (own.button == button)
                added = box.addButton(QCoreApplication::translate("MessageBox", own.text), own.role);
        }
    }
    // Still null when the answer is neither one of Qt's standard buttons nor in OwnButtons.
    if (added)
        added->setProperty(AnswerProperty, unsigned(button));
    return added;
}

// The file is opened and closed for each message, so the line is written before the presenter
// answers. If it cannot be opened, no line appears and the answer stays the same.
void appendToLog(const QString& log, const Msg::Message& message) {
    QFile file(log);
    if (file.open(QIODevice::WriteOnly | QIODevice::Append))
        file.write((MessageBox::iconName(message.icon) + QLatin1Char('|') + message.text + QLatin1Char('\n')).toUtf8());
}

} // namespace

namespace MessageBox {

QString iconName(MsgIcon icon) {
    switch (icon) {
    case MsgIcon::Information:
        return QStringLiteral("information");
    case MsgIcon::Question:
        return QStringLiteral("question");
    case MsgIcon::Exclamation:
        return QStringLiteral("exclamation");
    case MsgIcon::Critical:
        return QStringLiteral("critical");
    case MsgIcon::None:
        break;
    }
    return QStringLiteral("none");
}

std::unique_ptr<QMessageBox> build(const Msg::Message& message, QWidget* parent) {
    auto box = std::make_unique<QMessageBox>(boxIcon(message.icon), message.caption, message.text,
                                             QMessageBox::NoButton, parent);
    for (const Msg::Button button : AllButtons) {
        if (!message.buttons.testFlag(button))
            continue;
        QAbstractButton* added = addButton(*box, button);
        // Reached only for offered buttons, so a default missing from message.buttons is not set.
        if (button == message.defaultButton)
            box->setDefaultButton(qobject_cast<QPushButton*>(added));
    }
    box->setWindowModality(Qt::ApplicationModal);
    return box;
}

QAbstractButton* buttonOf(const QMessageBox& box, Msg::Button answer) {
    for (QAbstractButton* button : box.buttons()) {
        if (button->property(AnswerProperty).toUInt() == unsigned(answer))
            return button;
    }
    return nullptr;
}

Msg::Button answerOf(const QMessageBox& box, const Msg::Message& message) {
    if (const QAbstractButton* clicked = box.clickedButton()) {
        const QVariant answer = clicked->property(AnswerProperty);
        // A button without the tag is treated like no click at all: Cancel if the message offers
        // it, otherwise the default, such as Ok in a box with Ok alone.
        if (answer.isValid())
            return Msg::Button(answer.toUInt());
    }
    return message.buttons.testFlag(Msg::Cancel) ? Msg::Cancel : message.defaultButton;
}

void install() {
    const QString log = qEnvironmentVariable("TAMO_MESSAGE_LOG");
    if (!log.isEmpty()) {
        // The presenter outlives this call, so it keeps its own copy of log; changing the variable
        // later has no effect.
        Msg::installPresenter([log](const Msg::Message& message, QObject*) {
            appendToLog(log, message);
            return message.defaultButton;
        });
        return;
    }
    Msg::installPresenter([](const Msg::Message& message, QObject* parent) {
        // Null when parent is null or not a widget; the active window then takes its place.
        auto* owner = qobject_cast<QWidget*>(parent);
        const std::unique_ptr<QMessageBox> box = build(message, owner ? owner : QApplication::activeWindow());
        // Blocks in its own event loop until the box closes. The answer has to be read before box
        // is destroyed on return.
        box->exec();
        return answerOf(*box, message);
    });
}

} // namespace MessageBox
