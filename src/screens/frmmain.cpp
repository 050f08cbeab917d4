#include "screens/frmmain.h"

#include "export/launchercontext.h"
#include "screens/forms.h"
#include "screens/frmprogress.h"
#include "screens/frmsetgame.h"
#include "services/appcontext.h"
#include "services/detachedstart.h"
#include "services/message.h"
#include "services/modfso.h"
#include "shell/lifecycle.h"

#include <QDesktopServices>
#include <QFileInfo>
#include <QUrl>

frmMain::frmMain(Forms& forms, QWidget* parent) : ScreenBase(forms, QStringLiteral("bg_main"), false, parent) {
    // Frame, button, place (twips), tooltip, keypad code, picture.
    static const ButtonSpec Buttons[] = {
        {"GameFrame", "btnGame", 1080, 2760, QT_TRANSLATE_NOOP("ScreenBase", "玩遊戲"), Keypad1, "main_game"},
        {"EditFrame", "btnEdit", 5805, 2760, QT_TRANSLATE_NOOP("ScreenBase", "編輯內容"), Keypad2, "main_edit"},
        {"ProgressFrame", "btnProgress", 10950, 2760, QT_TRANSLATE_NOOP("ScreenBase", "我的進度"), Keypad3,
         "main_progress"},
    };
    // The digit of each button's key, centred under its card as on the other screens.
    static const LabelSpec Labels[] = {
        {"Label1", "1", 2550, 8070, 405, 780, false, 27.75},
        {"Label2", "2", 7485, 8070, 405, 780, false, 27.75},
        {"Label3", "3", 12420, 8070, 405, 780, false, 27.75},
    };
    addButton(Buttons[0], [this] { SwitchScreen(QStringLiteral("Show")); });
    addButton(Buttons[1], [this] { startEditor(); });
    addButton(Buttons[2], [this] { SwitchScreen(QStringLiteral("Progress")); });
    addCommonControls(false);
    for (const LabelSpec& label : Labels)
        addNumberLabel(label);
    finishLoad();
}

QString frmMain::editorPath() const {
    return forms().context().AppPath + QStringLiteral("ZEVerurede/ZEVErurede.exe");
}

void frmMain::SwitchScreen(const QString& command) {
    const QString c = command.toUpper();
    if (c == QLatin1String("SHOW"))
        handOver(forms().frmSetGame());
    else if (c == QLatin1String("PROGRESS"))
        handOver(forms().frmProgress());
    else
        closeForHandOver();
}

void frmMain::startEditor() {
    const QString path = editorPath();
    if (modFSO::FileExists_FSO(path)) {
        // A program is started as one, in the package folder; any other file goes to the desktop's
        // opener (which on Linux runs no programs). Whether or not the editor starts, the launcher
        // gives way to it.
        const QFileInfo editor(path);
        if (editor.isFile() && editor.isExecutable())
            DetachedStart::start(path, {}, forms().context().AppPath);
        else
            QDesktopServices::openUrl(QUrl::fromLocalFile(path));
        modMain::QuitApp();
    } else {
        Msg::ShowMessage(tr("File not exists: %1").arg(path), MsgIcon::Critical);
    }
}
