#include "services/appcontext.h"

#include "services/message.h"
#include "services/modfso.h"
#include "services/workspaceplatform.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

#include <filesystem>
#include <system_error>

#ifndef Q_OS_WIN
#include <unistd.h>
#endif

using WorkspacePlatform::FolderKind;

namespace {

constexpr int MaxGameFolders = 999;

QString numbered(const QString& base, const QString& prefix, int n) {
    return base + prefix + QStringLiteral("%1").arg(n, 3, 10, QLatin1Char('0')) + QLatin1Char('/');
}

// A workspace whose disk is full is not in use: the message says what is wrong.
void showNoSpace(const QString& workspace) {
    Msg::ShowMessage(QCoreApplication::translate("modMain", "工作區 %1 所在的磁碟已滿，無法匯出遊戲。請清出空間再試。")
                         .arg(QDir::toNativeSeparators(workspace)),
                     MsgIcon::Critical);
}

// A workspace that cannot be made (a read-only or missing temporary folder) is not in use either: the
// message names the folder and the system's reason.
void showCannotCreate(const QString& workspace, const QString& reason) {
    Msg::ShowMessage(
        QCoreApplication::translate("modMain", "無法建立工作區 %1：%2。請把環境變數 TMPDIR 設為一個可以寫入的資料夾。")
            .arg(QDir::toNativeSeparators(workspace), reason),
        MsgIcon::Exclamation);
}

// What is wrong with a workspace that is no folder of the user's own, in words a teacher can act on:
// what stands at its place, and what to do. Empty when nothing is found wrong with it.
QString workspaceFault(const QString& workspace) {
    QString folder = workspace;
    if (folder.endsWith(QLatin1Char('/')))
        folder.chop(1);
    const QFileInfo info(folder);
    QString what;
    if (info.isSymLink())
        what = QCoreApplication::translate("modMain", "是一個連結（指向 %1），不是資料夾")
                   .arg(QDir::toNativeSeparators(info.symLinkTarget()));
    else if (info.exists() && !info.isDir())
        what = QCoreApplication::translate("modMain", "是一個檔案，不是資料夾");
#ifndef Q_OS_WIN
    else if (info.isDir() && info.ownerId() != ::geteuid())
        what = QCoreApplication::translate("modMain", "是另一個使用者（%1）的資料夾")
                   .arg(info.owner().isEmpty() ? QString::number(info.ownerId()) : info.owner());
    else if (info.isDir() && !WorkspacePlatform::isPrivateFolder(workspace))
        what = QCoreApplication::translate("modMain", "是其他使用者也可以寫入的資料夾");
#endif
    if (what.isEmpty())
        return {};
    return QCoreApplication::translate("modMain",
                                       "工作區 %1 %2。別人可以在那裏換掉遊戲的檔案，所以 Tamo 不會在那裏匯出遊戲。"
                                       "請老師或電腦管理員把 %1 刪除或改名（Tamo 會自己重新建立它），"
                                       "或把環境變數 TMPDIR 設為使用者自己的資料夾，再重新開啟 Tamo。")
        .arg(QDir::toNativeSeparators(folder), what);
}

// A workspace that is no folder of the user's own is said for what it is; an unsafe path (empty,
// relative, the root) gets the workspace warning.
void showUnsafeWorkspace(const QString& workspace, MsgIcon icon) {
    const QString fault = workspaceFault(workspace);
    if (fault.isEmpty())
        modFSO::ShowInUseMessage(workspace);
    else
        Msg::ShowMessage(fault, icon);
}

void showWorkspaceWarning() {
    Msg::ShowMessage(QCoreApplication::translate("modMain", "請檢查一下是否已經關閉所有有關的程式."),
                     MsgIcon::Exclamation);
}

// Only an absolute, clean path below a real folder may be cleared: an empty or root temporary
// folder would otherwise turn the workspace into a relative path or a folder directly under the root.
bool isSafeWorkspacePath(const QString& path) {
    QString folder = path;
    if (folder.endsWith(QLatin1Char('/')))
        folder.chop(1);
    if (folder.isEmpty() || !QDir::isAbsolutePath(folder) || QDir::cleanPath(folder) != folder)
        return false;
    return !QDir(folder).isRoot() && !QFileInfo(folder).dir().isRoot();
}

// Empties the workspace folder itself rather than deleting and recreating it: the folder stays
// private the whole time, and no one else can slip a folder or link of theirs into its place.
void clearContents(const QString& path) {
    const QDir dir(path);
    const QStringList entries =
        dir.entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::NoSort);
    for (const QString& name : entries) {
        const QString entry = path + name;
        if (!WorkspacePlatform::ownsEntry(entry))
            continue;
        if (WorkspacePlatform::folderKind(entry) == FolderKind::OwnFolder)
            modFSO::DeleteFolder_FSO(entry + QLatin1Char('/'));
        else
            QFile::remove(entry); // a file, or a link itself (never what it points to)
    }
}

} // namespace

namespace modMain {

bool PrepareWorkFolder(const QString& path) {
    if (!isSafeWorkspacePath(path)) {
        showWorkspaceWarning();
        return false;
    }
    switch (WorkspacePlatform::folderKind(path)) {
    case FolderKind::Missing: {
        std::error_code ec;
        std::filesystem::create_directory(QFile::encodeName(path.chopped(1)).toStdString(), ec);
        if (ec && WorkspacePlatform::folderKind(path) == FolderKind::Missing) {
            showCannotCreate(path, QString::fromLocal8Bit(ec.message()));
            return false;
        }
        // Someone else's folder or link may have taken the name in the meantime.
        if (WorkspacePlatform::folderKind(path) == FolderKind::SomethingElse) {
            if (workspaceFault(path).isEmpty())
                showWorkspaceWarning();
            else
                showUnsafeWorkspace(path, MsgIcon::Exclamation);
            return false;
        }
        WorkspacePlatform::makePrivate(path);
        return true;
    }
    case FolderKind::SomethingElse:
        if (workspaceFault(path).isEmpty())
            showWorkspaceWarning();
        else
            showUnsafeWorkspace(path, MsgIcon::Exclamation);
        return false;
    case FolderKind::OwnFolder:
        break;
    }
    WorkspacePlatform::makePrivate(path);

    for (int n = 1; n <= MaxGameFolders; ++n) {
        const QString folder = numbered(path, QStringLiteral("game"), n);
        if (WorkspacePlatform::folderKind(folder) != FolderKind::OwnFolder)
            continue;
        const QString movie = folder + QStringLiteral("start.swf");
        if (!modFSO::FileExists_FSO(movie))
            continue;
        // A start.swf that cannot be deleted belongs to a game still in use: its folder stays whole.
        if (!modFSO::DeleteFile_FSO(movie)) {
            showWorkspaceWarning();
            return false;
        }
        modFSO::DeleteFolder_FSO(folder);
    }
    clearContents(path);
    return true;
}

bool CheckWorkspace(const QString& path) {
    if (isSafeWorkspacePath(path)) {
        if (WorkspacePlatform::isPrivateFolder(path))
            return true;
        // A workspace that is simply not there fails the export as a folder that cannot be made
        // does, without a message of its own.
        if (WorkspacePlatform::folderKind(path) == FolderKind::Missing)
            return false;
        showUnsafeWorkspace(path, MsgIcon::Exclamation);
        return false;
    }
    modFSO::ShowInUseMessage(path);
    return false;
}

bool CreateGameFolder(const QString& F) {
    QString folder = F;
    if (folder.endsWith(QLatin1Char('/')))
        folder.chop(1);
    const qsizetype slash = folder.lastIndexOf(QLatin1Char('/'));
    const QString workspace = folder.left(slash + 1);
    if (!CheckWorkspace(workspace) || slash < 0)
        return false;
    switch (WorkspacePlatform::createFolderIn(workspace, folder.mid(slash + 1))) {
    case WorkspacePlatform::CreateResult::Created:
        return true;
    case WorkspacePlatform::CreateResult::Exists:
        return false;
    case WorkspacePlatform::CreateResult::NoSpace:
        showNoSpace(workspace);
        return false;
    case WorkspacePlatform::CreateResult::Refused:
        break;
    }
    modFSO::ShowInUseMessage(workspace);
    return false;
}

bool RemoveGameFolder(const QString& F) {
    QString folder = F;
    if (folder.endsWith(QLatin1Char('/')))
        folder.chop(1);
    const qsizetype slash = folder.lastIndexOf(QLatin1Char('/'));
    const QString workspace = folder.left(slash + 1);
    static const QRegularExpression gameName(QStringLiteral("^game[0-9]{3}$"));
    if (slash < 0 || !gameName.match(folder.mid(slash + 1)).hasMatch() || !isSafeWorkspacePath(workspace) ||
        !WorkspacePlatform::isPrivateFolder(workspace) ||
        WorkspacePlatform::folderKind(folder) != FolderKind::OwnFolder)
        return false;
    const QString path = folder + QLatin1Char('/');
    // A start.swf that cannot be deleted belongs to a game still in use: its folder stays whole.
    if (!modFSO::DeleteFile_FSO(path + QStringLiteral("start.swf")))
        return false;
    modFSO::DeleteFolder_FSO(path);
    return !modFSO::FolderExists_FSO(path);
}

QString GetFreeGameFolder(const QString& base, const QString& prefix) {
    for (int n = 1; n <= MaxGameFolders; ++n) {
        const QString candidate = numbered(base, prefix, n);
        if (!modFSO::FolderExists_FSO(candidate))
            return candidate;
    }
    return QString();
}

} // namespace modMain
