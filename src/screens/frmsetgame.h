#pragma once
// frmSetGame: the game selection screen. Five game buttons (keypad 1 to 5) with their digits, back to
// home (keypad 9), help and exit. Games 1, 4 and 5 are exported and played at once; games 2 and 3
// go to language selection first.
#include "screens/screenbase.h"

class frmSetGame : public ScreenBase {
    Q_OBJECT
public:
    explicit frmSetGame(Forms& forms, QWidget* parent = nullptr);
    // "SHOW" hands over to language selection, "BACK" to home; any command closes this screen.
    void SwitchScreen(const QString& command) override;

private:
    void playGame(int game);
    void chooseLanguageFor(int picture);
};
