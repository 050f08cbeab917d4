#pragma once
// The message box: how a message of services/message.h is shown on the display. The launcher's and
// the editor's main() install it once; from then on every Msg::present and Msg::ShowMessage of the
// process is a modal QMessageBox with the message's caption, icon (information, question, warning
// for the exclamation, critical, or none) and buttons, and Enter chooses the default button.
//
// End-to-end window: when the environment variable TAMO_MESSAGE_LOG names a file at install time,
// each message appends one line "icon|text" to it instead of showing a box (icon: none, information,
// question, exclamation or critical) and is answered with its default button, so a test of the real
// process reads what a refused start would have shown without anyone clicking OK.
#include "services/message.h"

#include <QMessageBox>
#include <memory>

namespace MessageBox {

// Installs the presenter (see above). Needs the QApplication.
void install();

// The box a message is shown in, built but not shown: application modal, owned by parent's window.
std::unique_ptr<QMessageBox> build(const Msg::Message& message, QWidget* parent);

// The button of a box built by build() that answers answer; null when it offers none.
QAbstractButton* buttonOf(const QMessageBox& box, Msg::Button answer);

// The answer of a box built by build() once it is closed: the button clicked, or when it was closed
// without one, Cancel when it offers Cancel and otherwise its default button.
Msg::Button answerOf(const QMessageBox& box, const Msg::Message& message);

// The name of an icon in the message log.
QString iconName(MsgIcon icon);

} // namespace MessageBox
