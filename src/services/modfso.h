#pragma once
// File and folder operations of the launcher. Paths use '/'; a folder path may end in '/'.
// Operations report failure by their result and never throw. Only CreateFolder_FSO, CopyFile_FSO
// and CopyFolder_FSO show anything: the in-use message when access to the destination is denied; a
// copy also names a source file or folder it could not read (and why), and a destination whose disk is
// full.
//
// Patterns: '*' is any run of characters, '?' one character, compared without regard to case;
// "*.*" fits every name. A regular file whose owner may not write it counts as read-only for
// everyone, root included: it cannot be overwritten by a copy, and DeleteFolder_FSO leaves it (and
// so fails) while DeleteFile_FSO deletes it. Copies are made writable by their owner, so a game
// folder copied from a read-only package can be cleared again. Symbolic links are followed when
// reading, never when deleting: a link is removed, not what it points to. A copy follows a link
// only when it resolves inside the package folder (AppPath) if the source lies there, else inside
// the folder being copied; a link leading elsewhere counts as a missing file, and a link back to a
// folder being copied is left out.
#include <QString>
#include <QStringList>

namespace modFSO {
bool FileExists_FSO(const QString& path);
bool FolderExists_FSO(const QString& path);

// Files directly in folder whose names end in suffix (compared in lower case; empty suffix = all).
int CountFiles_FSO(const QString& folder, const QString& suffix);
// The index-th (1-based) matching name in ordinal UTF-16 order, or the empty text.
QString GetFileByIndex_FSO(const QString& folder, const QString& suffix, int index);
// All matching names in the order GetFileByIndex_FSO gives them: one listing for callers that
// walk a whole folder.
QStringList ListFiles_FSO(const QString& folder, const QString& suffix);
// ListFiles_FSO's names; links (when given) is set to those of them that are symbolic links, in the
// folder's own order. The folder's entries say which are links: no file is looked at for it.
QStringList ListFilesAndLinks(const QString& folder, const QString& suffix, QStringList* links);

// '*' and '?' are honoured in the last component of path.
bool DeleteFile_FSO(const QString& path);
bool DeleteFolder_FSO(const QString& path);
bool CreateFolder_FSO(const QString& path);
// The copies follow a link only where it stays inside its confinement: within (a folder path ending in
// '/', the package's folder) when the source lies in it, else the folder being copied (for a file: its
// folder).
// '*' and '?' are honoured in the last component of source.
bool CopyFile_FSO(const QString& source, const QString& destination, const QString& within = QString());
// Copies source's tree into destination (the folder itself, with or without a trailing '/'),
// creating it when missing and merging with what is there. A link inside the tree that may not be
// followed fails the copy; with leftOut, it is left out instead, as a file that is not there, and
// listed in leftOut (its path in the source tree).
bool CopyFolder_FSO(const QString& source, const QString& destination, const QString& within = QString(),
                    QStringList* leftOut = nullptr);

// The in-use message these operations show on access denied: path + " 正在使用，請選擇其他路徑儲存。".
void ShowInUseMessage(const QString& path);
} // namespace modFSO

// Platform folder queries.
class clsFile {
public:
    // The user's own temporary folder, ending in '/': TMPDIR when it names a folder of the user's
    // alone, else a private folder of the user's that no other user can take first (inside TMPDIR
    // when that is shared, like /tmp). Empty, never "/", when there is none;
    // why another folder was used is said on standard error.
    QString GetTempFolder() const;
};
