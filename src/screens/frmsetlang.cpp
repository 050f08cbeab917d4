#include "screens/frmsetlang.h"

#include "export/gameexporter.h"
#include "export/window/frmexporting.h"
#include "screens/forms.h"
#include "screens/frmmain.h"
#include "screens/frmsetgame.h"
#include "services/appcontext.h"
#include "services/message.h"
#include "widgets/artwork.h"

#include <QLabel>

namespace {
PictureBox* gamePicture(const char* name, const QString& art, QWidget* parent) {
    auto* pic = new PictureBox(parent);
    pic->setObjectName(QString::fromLatin1(name));
    pic->resize(180, 188);
    pic->setPixmap(Artwork::pixmap(art));
    pic->setEnabled(false);
    pic->hide();
    return pic;
}
} // namespace

frmSetLang::frmSetLang(Forms& forms, QWidget* parent) : ScreenBase(forms, QStringLiteral("bg_setlang"), true, parent) {
    // Frame, button, place (twips), tooltip, keypad code, picture.
    static const ButtonSpec Buttons[] = {
        {"CantFrame", "btnCant", 1560, 7440, QT_TRANSLATE_NOOP("ScreenBase", "粵語"), Keypad1, "lang_cant"},
        {"MandFrame", "btnMand", 6480, 7440, QT_TRANSLATE_NOOP("ScreenBase", "普通話"), Keypad2, "lang_mand"},
        {"MusicFrame", "btnNoMusic", 11040, 7440, QT_TRANSLATE_NOOP("ScreenBase", "靜音"), Keypad3, "lang_mute"},
    };
    // Name, caption, place and size (twips), right-aligned, points.
    static const LabelSpec Labels[] = {
        {"Label2", "1", 2640, 9960, 405, 780, false, 27.75},
        {"Label1", "2", 7560, 9960, 405, 780, false, 27.75},
        {"Label3", "3", 12165, 9960, 405, 780, false, 27.75},
    };
    addButton(Buttons[0], [this] { chooseLanguage(QStringLiteral("CANT")); });
    addButton(Buttons[1], [this] { chooseLanguage(QStringLiteral("MAND")); });
    addButton(Buttons[2], [this] { chooseLanguage(QString()); });
    addCommonControls(true, [this] { SwitchScreen(QStringLiteral("Back")); });
    for (const LabelSpec& label : Labels)
        addNumberLabel(label);

    m_pic1 = gamePicture("Pic1", QStringLiteral("game2_normal"), PicBg());
    m_pic2 = gamePicture("Pic2", QStringLiteral("game3_normal"), PicBg());
    finishLoad();
    // Centred across the screen, 1440 twips from its top.
    for (PictureBox* pic : {m_pic1, m_pic2})
        pic->move((width() - pic->width()) / 2, 1440 / TwipsPerPixel);
    m_review = new QLabel(tr("重溫錯字"), PicBg());
    m_review->setObjectName(QStringLiteral("lblReview"));
    m_review->setAlignment(Qt::AlignCenter);
    m_review->setGeometry(0, m_pic1->geometry().bottom() + 8, width(), 40);
    QFont font = m_review->font();
    font.setFamilies(
        {QStringLiteral("WenQuanYi Micro Hei"), QStringLiteral("Noto Sans CJK TC"), QStringLiteral("sans-serif")});
    font.setPixelSize(30);
    font.setBold(true);
    m_review->setFont(font);
    m_review->setStyleSheet(QStringLiteral("color: rgb(200, 60, 40);"));
    m_review->hide();
}

void frmSetLang::showEvent(QShowEvent* event) {
    m_review->setVisible(forms().exportParameters().pReview);
    ScreenBase::showEvent(event);
}

void frmSetLang::SetPic(int PicInt) {
    if (PicInt == 1) {
        forms().exportParameters().pGame = 2;
        m_pic1->show();
        m_pic2->hide();
    } else if (PicInt == 2) {
        forms().exportParameters().pGame = 3;
        m_pic1->hide();
        m_pic2->show();
    }
}

QPoint frmSetLang::exportPanelCentre() const {
    const PictureBox* pic = m_pic2->isVisibleTo(this) ? m_pic2 : m_pic1;
    return pic->mapTo(this, pic->rect().center());
}

void frmSetLang::SwitchScreen(const QString& command) {
    forms().exportParameters().pReview = false;
    if (command.toUpper() == QLatin1String("BACK") && !forms().exportParameters().pList.isEmpty()) {
        // Homework came here from the home screen, and goes back there.
        forms().exportParameters().pList.clear();
        handOver(forms().frmMain());
    } else if (command.toUpper() == QLatin1String("BACK"))
        handOver(forms().frmSetGame());
    else
        closeForHandOver();
}

void frmSetLang::chooseLanguage(const QString& lang) {
    offerPlacement();
    ExportAndPlay([lang](ExportParameters& p) { p.pLang = lang; });
}

void frmSetLang::offerPlacement() {
    const int game = forms().exportParameters().pGame;
    GameExporter& exporter = forms().exporter();
    if (!forms().exportParameters().pList.isEmpty() || !exporter.offersPlacement(game))
        return;
    Msg::Message offer;
    offer.text = tr("這是你第一次玩這個遊戲。\n\n"
                    "已經會打倉頡嗎？先做一個分級小測驗：每一課考兩題，由最容易到最難，答錯就停。"
                    "做完以後，遊戲會從適合你的一課開始。\n\n"
                    "按 Enter 做測驗，按 Esc 從第一課開始。");
    offer.icon = MsgIcon::Question;
    offer.caption = modMain::AppTitle;
    offer.buttons = Msg::Yes | Msg::No;
    offer.defaultButton = Msg::Yes;
    const Msg::Button answer = Msg::present(offer, this);
    exporter.placementOffered(game);
    if (answer == Msg::Yes)
        exporter.askPlacementRound();
}
