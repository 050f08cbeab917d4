#include "screens/frmsetgame.h"

#include "content/games.h"
#include "export/window/frmexporting.h"
#include "screens/forms.h"
#include "screens/frmmain.h"
#include "screens/frmsetlang.h"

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
    finishLoad();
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
    forms().frmSetLang()->SetPic(picture);
    SwitchScreen(QStringLiteral("Show"));
}
