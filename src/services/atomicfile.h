#pragma once
// AtomicFile: replaces a file whole or not at all. The bytes go to a new file beside the target
// ("<name>.XXXXXX.part"); every step is checked (each write, the sync to the disk, the close), and only
// then is the new file renamed over the target. On any failure the new file is removed and the old one is
// left exactly as it was, so a full disk or a killed program never leaves an empty or half-written file.
// isLeftover() names what a killed save may leave beside a file, so that listings skip it and the next
// save removes it.
//
// Only a regular file is ever replaced: a path that is a folder, a FIFO, a socket or a device is refused
// before anything is written (renaming over it would put a file in place of /dev/null, or of a pipe
// another program reads). A link is followed: the file it leads to is replaced and the link kept. Every
// writer of Tamo goes through here, so this is the one place that rule lives. The disk's failures can be
// made up for tests with a WriteFault (services/writefault.h).
#include "services/status.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

class AtomicFile {
public:
    // Writes bytes as the whole content of path. A file that exists keeps its permissions; a new one gets
    // the usual ones (rw-r--r-- under the usual umask). On failure path is unchanged and the Status names
    // it: NotAFile (it is no regular file), NotFound (a link to nothing, or no such folder), NoSpace (a full
    // disk or quota) or IoError, the system's words in the detail.
    static Status write(const QString& path, const QByteArray& bytes);

    // Puts the finished file written (beside path, on the same file system) in path's place, by the same
    // rule on what path may be; written is removed when that fails. For writers that make their file
    // themselves (an SQLite database).
    static Status replace(const QString& written, const QString& path);

    // The regular file that writing path replaces or creates: path itself, or the file a link leads to.
    // NotAFile when something other than a regular file is there; NotFound for a link that leads nowhere.
    static Status targetOf(const QString& path, QString* file);

    // Whether a file name is what a save may leave behind when it is killed: "<name>.part" (this class,
    // the dictionary builder), "<name>.renaming" (a picture renamed in two steps) or "<name>.<ext>.XXXXXX"
    // (six letters or digits after a name that has an extension: an older save's temporary file).
    static bool isLeftover(const QString& fileName);

    // Removes the leftovers in folder (not below it); returns the names removed. A "<name>.renaming" is
    // a whole file halfway through a rename: it is given its name back when that name is free, and only
    // removed when a file of that name is there.
    static QStringList removeLeftovers(const QString& folder);
};
