#pragma once
// AtomicFile: replaces a file whole or not at all. The bytes go to a new file beside the target
// ("<name>.XXXXXX.part"); every step is checked (each write, the sync to the disk, the close), and only
// then is the new file renamed over the target. On any failure the new file is removed and the old one is
// left exactly as it was, so a full disk or a killed program never leaves an empty or half-written file.
// isLeftover() names what a killed save may leave beside a file, so that listings skip it and the next
// save removes it.
#include <QByteArray>
#include <QString>
#include <QStringList>

class AtomicFile {
public:
    // Writes bytes as the whole content of path. A file that exists keeps its permissions; a new one gets
    // the usual ones (rw-r--r-- under the usual umask). False with reason (the system's words, such as
    // "No space left on device") when anything failed; path is then unchanged.
    static bool write(const QString& path, const QByteArray& bytes, QString& reason);

    // Whether a file name is what a save may leave behind when it is killed: "<name>.part" (this class,
    // the dictionary builder), "<name>.renaming" (a picture renamed in two steps) or "<name>.<ext>.XXXXXX"
    // (six letters or digits after a name that has an extension: an older save's temporary file).
    static bool isLeftover(const QString& fileName);

    // Removes the leftovers in folder (not below it); returns the names removed. A "<name>.renaming" is
    // a whole file halfway through a rename: it is given its name back when that name is free, and only
    // removed when a file of that name is there.
    static QStringList removeLeftovers(const QString& folder);
};
