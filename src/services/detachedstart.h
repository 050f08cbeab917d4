#pragma once
// Starting another program that outlives this one (the launcher hands over to the content editor, the
// editor back to the launcher). The new program inherits none of this process's open files: every
// descriptor above standard error is marked close-on-exec first. Without that, the web engine's IPC
// sockets live on in the new program, and the web engine's helper processes (zygote, renderers, GPU),
// which end when their end of the socket closes, stay alive as long as the new program does.
#include <QString>
#include <QStringList>

namespace DetachedStart {
// QProcess::startDetached(program, arguments, folder), without handing on this process's descriptors.
bool start(const QString& program, const QStringList& arguments, const QString& folder);
} // namespace DetachedStart
