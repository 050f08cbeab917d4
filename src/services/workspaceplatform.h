#pragma once
// The few questions about file ownership and modes that the workspace needs and Qt does not
// answer. None of them follows a symbolic link. Where the platform has no owners or modes (Windows),
// every real folder counts as the user's own and making it private does nothing.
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
} // namespace WorkspacePlatform
