#pragma once
// The application context, home of namespace modMain in the services: five texts every part of the
// launcher reads, and the two operations on the workspace they name.
// AppTitle and WorkName are constants; start-up fills AppPath, TempPath and WorkPath once
// (each a folder path with '/' separators that ends in '/'), and nothing changes them afterwards.
//
// The workspace: the folder WorkPath inside the user's temporary folder, holding one numbered
// folder per exported game ("game001/" to "game999/"). It is cleared at start-up and left in place
// at exit; game folders pile up during a run and their numbers are never reused within it.
//
// The temporary folder is shared by every user of the machine, so the workspace is handled with
// care: it is kept private to its user (mode 0700), a workspace that is a symbolic link, not a
// folder, or another user's is never touched, and nothing outside it is ever deleted.
#include <QString>

namespace modMain {
inline const QString AppTitle = QStringLiteral("Tamo");
inline const QString WorkName = QStringLiteral("jextemp");
inline QString AppPath;
inline QString TempPath;
inline QString WorkPath;

// Clears the workspace at path (a folder path ending in '/') or creates it. Game folders are
// taken one by one, each "start.swf" first: one that cannot be deleted means a game is still in
// use, and then the warning "請檢查一下是否已經關閉所有有關的程式." is shown and the rest stays
// as it is (result false). A path that is not a safe workspace (empty, relative, the root or
// directly under it, or a link, file or folder of another user) gets the same warning and is
// left alone. True when the workspace was cleared or newly created.
bool PrepareWorkFolder(const QString& path);

// base + prefix + the lowest three-digit number from 001 to 999 with no such folder + '/', or the
// empty text when all 999 exist. Creates nothing.
QString GetFreeGameFolder(const QString& base, const QString& prefix);
} // namespace modMain
