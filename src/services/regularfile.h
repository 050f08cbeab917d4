#pragma once
// Reading a file that must be a regular file: every reader of the launcher, the checker and the editor
// opens package material through here. A FIFO, a device or a socket put in a file's place is refused
// before a byte is read: a FIFO's open would otherwise wait for a writer for ever (the launcher's window
// hanging on 處理中…), and a device could hand out bytes without end. Links are followed; where they may
// lead is the caller's rule (content/packagepath.h).
#include "services/status.h"

#include <QByteArray>
#include <QFile>
#include <QString>

namespace RegularFile {

// Opens path read-only into file when it is a regular file. The open never blocks (O_NONBLOCK, then the
// opened file's type is checked). Fails with NotFound (nothing there), NotAFile (a folder, a FIFO, a
// device, a socket: the detail says which) or IoError (permission and the like), the path as context.
Status open(const QString& path, QFile& file);

// The whole file, or at most maxBytes of its start when maxBytes >= 0. Same failures as open(), and
// IoError when the read fails part way.
Status read(const QString& path, QByteArray& bytes, qint64 maxBytes = -1);

// What kind of thing stands at path when it is not a regular file, in words for a message ("是資料夾",
// "是具名管道（FIFO）"...); empty for a regular file or nothing at all. Links are followed.
QString kindOf(const QString& path);

} // namespace RegularFile
