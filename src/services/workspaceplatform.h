#pragma once
// The few questions about file ownership and modes that the temporary folder, the workspace and
// the copies need and Qt does not answer. None of them follows a symbolic link. Where the platform
// has no owners or modes (Windows), every real folder counts as the user's own and private, and
// making it private does nothing.
#include <QString>

namespace WorkspacePlatform {
enum class FolderKind {
    Missing,      // nothing at the path
    OwnFolder,    // a real folder (not a link) that belongs to the user running the program
    SomethingElse // a link, a file, another user's folder, or a path that cannot be examined
};

FolderKind folderKind(const QString& path);
// True when the entry at path (a link itself, not its target) belongs to the user.
bool ownsEntry(const QString& path);
// Lets only the owner enter, list and change the folder; false when it is not the user's own folder.
bool makePrivate(const QString& path);

// True when path is the user's own real folder (not a link) that nobody else may write into.
bool isPrivateFolder(const QString& path);

enum class CreateResult { Created, Exists, Refused, NoSpace };
// Makes the folder name (one path component) inside parent, private to the user. The parent is
// opened without following a link and must be a private folder (isPrivateFolder) at that moment,
// so nothing can be made through a link or in a folder another user can change. NoSpace: the
// parent's disk (or the user's quota) is full. Refused covers an unsafe parent and every other
// failure.
CreateResult createFolderIn(const QString& parent, const QString& name);

// True when the process at the other end of a connected local socket runs as the user.
bool peerIsUser(qintptr socketDescriptor);

// The user's own temporary folder, without a trailing '/': TMPDIR when it names an existing folder
// private to the user, else a private folder of the user's that no other user can create first or
// change (POSIX: tamo-<uid> inside TMPDIR when that folder is shared with others, like /tmp, or in
// /tmp without TMPDIR; <cache folder>/tamo when another user holds that name; Windows: TMPDIR or the
// platform's per-user folder). Empty when there is none. note receives a one-line remark for the
// user when TMPDIR or the first choice could not be used.
QString userTempFolder(QString* note = nullptr);
} // namespace WorkspacePlatform
