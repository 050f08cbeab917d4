#pragma once
// The application context in the services: the launcher's two names, the folders it works with, and the
// operations on the workspace.
// AppTitle and WorkName are constants. The folders are an AppContext value that start-up fills once
// (each a folder path with '/' separators that ends in '/'); the launcher's context object holds it and
// hands it to what needs it, and nothing changes it afterwards.
//
// The workspace: the folder WorkPath inside the user's temporary folder, holding one numbered
// folder per exported game ("game001/" to "game999/"). It is cleared at start-up and left in place
// at exit. During a run the folders of ended games are let go (RemoveGameFolder) once more than a
// few have piled up, so a long day keeps the workspace small; a number comes back only after its
// folder has gone.
//
// The temporary folder is shared by every user of the machine, so the workspace is handled with
// care: it is kept private to its user (mode 0700), a workspace that is a symbolic link, not a
// folder, or another user's is never touched, and nothing outside it is ever deleted.
#include <QString>

namespace modMain {
inline const QString AppTitle = QStringLiteral("Tamo");
inline const QString WorkName = QStringLiteral("jextemp");

struct AppContext {
    QString AppPath;     // the package folder: the folder of the launcher's executable
    QString TempPath;    // the user's own temporary folder ("" when there is none)
    QString WorkPath;    // the workspace: TempPath + WorkName + '/' ("" without a temporary folder)
    QString ContentPath; // where the practice material is read (services/contentroot.h); "" for AppPath

    // The content root: ContentPath, or the package folder when none was set.
    QString contentRoot() const { return ContentPath.isEmpty() ? AppPath : ContentPath; }
};

// Clears the workspace at path (a folder path ending in '/') or creates it. Game folders are
// taken one by one, each "start.swf" first: one that cannot be deleted means a game is still in
// use, and then the warning "請檢查一下是否已經關閉所有有關的程式." is shown and the rest stays
// as it is (result false). A path that is not a safe workspace (empty, relative, the root or
// directly under it) gets the same warning and is left alone; a link, a file or another user's
// folder in the workspace's place is left alone with a message that says which it is and what to do. A workspace that
// cannot be created (a read-only temporary folder) is said as such, naming it and the system's reason, not as a warning
// about programs in use; the result is false. True when the workspace was cleared or newly created.
bool PrepareWorkFolder(const QString& path);

// True when path (a folder path ending in '/') is a workspace an export may write into: the
// user's own real folder, not a link, that nobody else may write. Otherwise the result is false after
// a message saying what stands there (a link, a file, another user's folder, one others may write)
// and what to do, or the in-use message "<path> 正在使用，請選擇其他路徑儲存。" for a path that is no
// workspace at all; a workspace that does not exist is false without a message.
bool CheckWorkspace(const QString& path);

// Makes the game folder F (a path ending in '/', directly inside a workspace) for an export. The
// workspace is checked again as CheckWorkspace does, on the very folder the new one is made in, so
// a workspace swapped for a link or another user's folder in the meantime gets nothing. False when
// F exists already, the workspace is refused (with the in-use message) or its disk is full (with a
// message that says so).
bool CreateGameFolder(const QString& F);

// Lets the game folder F (a path ending in '/', "gameNNN/" directly inside a workspace) go once its
// game has ended: start.swf first, as at start-up, then the rest. Only the user's own real folder in a
// private workspace is touched (a link or anything of another user's stays); nothing is shown. True
// when F is gone.
bool RemoveGameFolder(const QString& F);

// base + prefix + the lowest three-digit number from 001 to 999 with no such folder + '/', or the
// empty text when all 999 exist. Creates nothing.
QString GetFreeGameFolder(const QString& base, const QString& prefix);
} // namespace modMain
