#pragma once
// The package's confinement: one rule for every file that the launcher, the checker and the content editor
// read, write or delete inside a package folder. A path counts by its real location, every link on the way
// resolved (a linked folder anywhere in the path, the file itself, a link whose target does not exist yet):
// what lies outside the package folder counts as missing when read, and is refused for writing and
// deleting. A package is content a teacher or a download brings; a link in it to /etc/passwd or to a
// list elsewhere must neither show that file to a pupil nor let a save overwrite it. Links that stay
// inside the package are followed as usual.
//
// root is the folder the material belongs to (the package folder, or whichever content root holds it); it
// is resolved itself, so a package reached through a link (/usr/bin/tamo, a linked home folder) is fine.
// A path is absolute, or relative to root. The copies of the launcher's export confine their links to
// the package in modFSO (CopyFile_FSO, CopyFolder_FSO with their within argument) under the same rule.
#include <QList>
#include <QString>

namespace content {

// Whether path's real location lies inside root's. A path that does not exist lies where its nearest
// existing folder's real location puts it. False when root cannot be resolved or the links loop.
bool isInsidePackage(const QString& root, const QString& path);

// Reading: whether path is a regular file (a folder) that lies inside root. A file linked outside counts
// as missing.
bool isFileInPackage(const QString& root, const QString& path);
bool isFolderInPackage(const QString& root, const QString& path);

// The real location of path, every link resolved as far as the path exists ("" when the links loop).
// What a message names as the place a link leads to.
QString realLocation(const QString& path);

// A link that leads out of the package: where it is (relative to root) and where it leads.
struct OutsideLink {
    QString where;  // the link itself, package-relative: the shortest part of the path that leads out
    QString target; // its real location; "" when the links loop
    bool operator==(const OutsideLink&) const = default;
};

// The link that takes relative (a path inside root, given relative to it) out of root; an empty where when
// the path stays inside.
OutsideLink outsideLinkOf(const QString& root, const QString& relative);

// Every link in the folder relative (relative to root) and below it, and the folder itself, that leads
// out of root, in listing order. Links that stay inside are followed (each folder once), as a copy of the
// folder follows them.
QList<OutsideLink> outsideLinksIn(const QString& root, const QString& relative);

// Reading a folder: the names of the regular files in folder that lie inside root, as
// modFSO::ListFiles_FSO lists and orders them (suffix as there). Empty when the folder lies outside. A
// name linked outside is left out, as a missing file would be.
QStringList packageFiles(const QString& root, const QString& folder, const QString& suffix);

// Writing: whether the file or folder at path may be written. It counts as writable when its owner may
// write it: root may write anything, but the launcher's file services treat a file without the owner's
// write bit as read-only for everyone.
bool isWritableHere(const QString& path);

} // namespace content
