#pragma once
// The one way the launcher speaks to the user: a modal message with an OK button and the
// caption AppTitle. The core never opens a dialog itself; the application installs a sink that
// shows a QMessageBox, and tests install a recorder that keeps what would have been shown.
#include <QString>
#include <functional>

enum class MsgIcon { None, Critical, Exclamation };

namespace Msg {
using Sink = std::function<void(const QString& text, MsgIcon icon, const QString& caption)>;

// Shows text with the given icon and the caption modMain::AppTitle; returns when it is dismissed.
void ShowMessage(const QString& text, MsgIcon icon);

// Replaces the sink; returns the previous one. Without a sink, messages go to stderr.
Sink setSink(Sink sink);
} // namespace Msg
