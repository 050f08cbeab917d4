#pragma once
// File and folder operations of the launcher. Paths use '/'; a folder path may end in '/'.
// Operations report failure by their result and never throw. Only CreateFolder_FSO, CopyFile_FSO
// and CopyFolder_FSO show anything, and only the in-use message when access is denied.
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

// '*' and '?' are honoured in the last component of path.
bool DeleteFile_FSO(const QString& path);
bool DeleteFolder_FSO(const QString& path);
bool CreateFolder_FSO(const QString& path);
// '*' and '?' are honoured in the last component of source.
bool CopyFile_FSO(const QString& source, const QString& destination);
bool CopyFolder_FSO(const QString& source, const QString& destination);
} // namespace modFSO

// Platform folder queries.
class clsFile {
public:
    // The user's temporary folder, ending in '/'.
    QString GetTempFolder() const;
};
