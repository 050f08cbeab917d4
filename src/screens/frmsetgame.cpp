#include "screens/frmsetgame.h"

#include "content/gameformat.h"
#include "content/games.h"
#include "export/gameexporter.h"
#include "export/window/frmexporting.h"
#include "screens/forms.h"
#include "screens/frmmain.h"
#include "screens/frmsetlang.h"
#include "screens/homework.h"
#include "widgets/hotbutton.h"

#include <QLabel>

namespace {
// The 重溫錯字 cards, beside the second row of games, at the size of the homework cards but narrower.
constexpr QSize ReviewCardSize(220, 84);
} // namespace

frmSetGame::frmSetGame(Forms& forms, QWidget* parent) : ScreenBase(forms, QStringLiteral("bg_setgame"), true, parent) {
    // Frame, button, place (twips), tooltip, keypad code, picture.
    static const ButtonSpec Buttons[] = {
        {"Game1Frame", "btnGame1", 1800, 2640, content::gameInfo(1)->name, Keypad1, "game1"},
        {"Game2Frame", "btnGame2", 6360, 2640, content::gameInfo(2)->name, Keypad2, "game2"},
        {"Game3Frame", "btnGame3", 10920, 2640, content::gameInfo(3)->name, Keypad3, "game3"},
        {"Game4Frame", "btnGame4", 4080, 6495, content::gameInfo(4)->name, Keypad4, "game4"},
        {"Game5Frame", "btnGame5", 8640, 6495, content::gameInfo(5)->name, Keypad5, "game5"},
    };
    // Name, caption, place and size (twips), right-aligned, points.
    static const LabelSpec Labels[] = {
        {"Label1", "1", 2880, 5280, 405, 780, false, 27.75},  {"Label2", "2", 7485, 5280, 405, 660, true, 27.75},
        {"Label3", "3", 12045, 5280, 405, 780, false, 27.75}, {"Label4", "4", 5160, 9120, 405, 780, false, 27.75},
        {"Label5", "5", 9765, 9120, 405, 780, false, 27.75},
    };
    addButton(Buttons[0], [this] { playGame(1); });
    addButton(Buttons[1], [this] { chooseLanguageFor(1); });
    addButton(Buttons[2], [this] { chooseLanguageFor(2); });
    addButton(Buttons[3], [this] { playGame(4); });
    addButton(Buttons[4], [this] { playGame(5); });
    addCommonControls(true, [this] { SwitchScreen(QStringLiteral("Back")); });
    for (const LabelSpec& label : Labels)
        addNumberLabel(label);
    // 重溫錯字 of games 2 and 3, after the table's buttons so that they lock after them.
    static const ButtonSpec Review[] = {
        {"Review2Frame", "btnReview2", 540, 7050, QT_TRANSLATE_NOOP("ScreenBase", "重溫錯字"), Keypad6, "game2"},
        {"Review3Frame", "btnReview3", 11520, 7050, QT_TRANSLATE_NOOP("ScreenBase", "重溫錯字"), Keypad7, "game3"},
    };
    static const LabelSpec ReviewLabels[] = {
        {"Label7", "6", 1988, 8430, 405, 600, false, 20},
        {"Label8", "7", 12968, 8430, 405, 600, false, 20},
    };
    for (int i = 0; i < 2; ++i) {
        const int game = i + 2;
        HotButton* card = addButton(Review[i], [this, game] { chooseReviewFor(game); });
        const HomeworkPictures pictures = reviewPictures(game, ReviewCardSize);
        card->setPictureNormal(pictures.normal);
        card->setPictureHot(pictures.hot);
        card->setPictureDown(pictures.down);
        card->setPictureDisabled(pictures.disabled);
        const QString label = tr("重溫錯字：%1").arg(content::gameName(game));
        card->setToolTip(label);
        card->setAccessibleName(label);
        card->setAccessibleDescription(label);
        m_reviewDigits << addNumberLabel(ReviewLabels[i]);
    }
    finishLoad();
    refreshReview();
}

void frmSetGame::refreshReview() {
    for (int i = 0; i < 2; ++i) {
        const bool shown = forms().exporter().hasReview(i + 2);
        button(QStringLiteral("btnReview%1").arg(i + 2))->parentWidget()->setVisible(shown);
        m_reviewDigits.at(i)->setVisible(shown);
    }
}

void frmSetGame::showEvent(QShowEvent* event) {
    // Back from a game, the record has its answers: a first mistake brings the card, none takes it away.
    refreshReview();
    ScreenBase::showEvent(event);
}

void frmSetGame::SwitchScreen(const QString& command) {
    const QString c = command.toUpper();
    if (c == QLatin1String("SHOW"))
        handOver(forms().frmSetLang());
    else if (c == QLatin1String("BACK"))
        handOver(forms().frmMain());
    else
        closeForHandOver();
}

void frmSetGame::playGame(int game) {
    ExportAndPlay([game](ExportParameters& p) { p.pGame = game; });
}

void frmSetGame::chooseLanguageFor(int picture) {
    forms().exportParameters().pReview = false;
    forms().frmSetLang()->SetPic(picture);
    SwitchScreen(QStringLiteral("Show"));
}

void frmSetGame::chooseReviewFor(int game) {
    forms().exportParameters().pReview = true;
    forms().frmSetLang()->SetPic(game - 1);
    SwitchScreen(QStringLiteral("Show"));
}
