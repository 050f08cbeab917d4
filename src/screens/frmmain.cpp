#include "screens/frmmain.h"

#include "content/gameformat.h"
#include "content/games.h"
#include "export/launchercontext.h"
#include "export/window/frmexporting.h"
#include "record/recordlocation.h"
#include "screens/forms.h"
#include "screens/frmprogress.h"
#include "screens/frmsetgame.h"
#include "screens/frmsetlang.h"
#include "screens/homework.h"
#include "services/appcontext.h"
#include "services/detachedstart.h"
#include "services/message.h"
#include "services/modfso.h"
#include "shell/lifecycle.h"
#include "widgets/hotbutton.h"

#include <QDesktopServices>
#include <QFileInfo>
#include <QLabel>
#include <QUrl>

namespace {
// The homework cards' size and the panel around them (pixels).
constexpr QSize CardSize(290, 84);
constexpr QRect PanelPlace(36, 590, 952, 176);
} // namespace

frmMain::frmMain(Forms& forms, QWidget* parent) : ScreenBase(forms, QStringLiteral("bg_main"), true, parent) {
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
    // 老師的功課: the panel, its title, and a card per assignment with its digit under it.
    static const ButtonSpec Homework[HomeworkCards] = {
        {"Homework1Frame", "btnHomework1", 810, 9420, QT_TRANSLATE_NOOP("ScreenBase", "老師的功課"), Keypad4,
         "main_game"},
        {"Homework2Frame", "btnHomework2", 5505, 9420, QT_TRANSLATE_NOOP("ScreenBase", "老師的功課"), Keypad5,
         "main_game"},
        {"Homework3Frame", "btnHomework3", 10200, 9420, QT_TRANSLATE_NOOP("ScreenBase", "老師的功課"), Keypad6,
         "main_game"},
    };
    static const LabelSpec HomeworkLabels[HomeworkCards] = {
        {"Label4", "4", 2782, 10710, 405, 600, false, 20},
        {"Label5", "5", 7478, 10710, 405, 600, false, 20},
        {"Label6", "6", 12172, 10710, 405, 600, false, 20},
    };
    m_homeworkPanel = new QLabel(PicBg());
    m_homeworkPanel->setObjectName(QStringLiteral("HomeworkPanel"));
    m_homeworkPanel->setGeometry(PanelPlace);
    m_homeworkPanel->setStyleSheet(
        QStringLiteral("background: rgba(255, 255, 255, 170); border: 3px solid white; border-radius: 18px;"));
    m_homeworkTitle = new QLabel(tr("老師的功課"), PicBg());
    m_homeworkTitle->setObjectName(QStringLiteral("lblHomework"));
    m_homeworkTitle->setGeometry(PanelPlace.left() + 18, PanelPlace.top() + 4, 400, 30);
    QFont title = m_homeworkTitle->font();
    title.setFamilies(
        {QStringLiteral("WenQuanYi Micro Hei"), QStringLiteral("Noto Sans CJK TC"), QStringLiteral("sans-serif")});
    title.setPixelSize(22);
    title.setBold(true);
    m_homeworkTitle->setFont(title);
    m_homeworkTitle->setStyleSheet(QStringLiteral("color: rgb(40, 60, 100);"));
    for (int i = 0; i < HomeworkCards; ++i) {
        HotButton* card = addButton(Homework[i], [this, i] { startHomework(i); });
        const HomeworkPictures pictures = homeworkPictures(results::Assignment{}, CardSize);
        card->setPictureNormal(pictures.normal);
        m_homeworkDigits << addNumberLabel(HomeworkLabels[i]);
    }
    addCommonControls(false);
    for (const LabelSpec& label : Labels)
        addNumberLabel(label);
    finishLoad();
    refreshHomework();
    // The sender may bring homework while the screen is up (its first fetch, a change by the teacher).
    m_homeworkCheck.setInterval(3000);
    connect(&m_homeworkCheck, &QTimer::timeout, this, &frmMain::refreshHomework);
    m_homeworkCheck.start();
}

void frmMain::refreshHomework() {
    const QList<results::Assignment> open =
        openHomework(results::storedAssignments(record::recordPath()), QDate::currentDate(), HomeworkCards);
    const bool first = m_homeworkPanel->property("shown").isNull();
    if (open == m_homework && !first)
        return;
    m_homework = open;
    m_homeworkPanel->setProperty("shown", true);
    m_homeworkPanel->setVisible(!open.isEmpty());
    m_homeworkTitle->setVisible(!open.isEmpty());
    for (int i = 0; i < HomeworkCards; ++i) {
        HotButton* card = button(QStringLiteral("btnHomework%1").arg(i + 1));
        const bool shown = i < open.size();
        card->parentWidget()->setVisible(shown);
        m_homeworkDigits.at(i)->setVisible(shown);
        if (!shown)
            continue;
        const results::Assignment& a = open.at(i);
        const HomeworkPictures pictures = homeworkPictures(a, CardSize);
        card->setPictureNormal(pictures.normal);
        card->setPictureHot(pictures.hot);
        card->setPictureDown(pictures.down);
        card->setPictureDisabled(pictures.disabled);
        const QString label = tr("老師的功課：%1「%2」").arg(content::gameName(a.game), a.list);
        card->setToolTip(label);
        card->setAccessibleName(label);
        card->setAccessibleDescription(label);
    }
}

void frmMain::startHomework(int index) {
    if (index < 0 || index >= m_homework.size())
        return;
    const results::Assignment a = m_homework.at(index);
    ExportParameters& parameters = forms().exportParameters();
    if (content::speaks(a.game)) {
        // The language first, as for any speaking game; its back key comes home again.
        parameters.pList = a.list;
        // The language screen's picture of a speaking game: its place among the games that speak (1, 2,
        // …), as game selection's buttons give it.
        int picture = 0;
        for (const content::GameInfo& g : content::Games) {
            picture += g.speaks ? 1 : 0;
            if (g.number == a.game)
                break;
        }
        forms().frmSetLang()->SetPic(picture);
        handOver(forms().frmSetLang());
        return;
    }
    ExportAndPlay([a](ExportParameters& p) {
        p.pGame = a.game;
        p.pLang.clear();
        p.pList = a.list;
    });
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
