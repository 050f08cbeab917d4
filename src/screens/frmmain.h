#pragma once
// frmMain: the home screen. Three large buttons: play (to game selection, keypad 1), edit (starts the
// package's content editor and ends the launcher, keypad 2) and my progress (the pupil's progress
// screen, keypad 3), each with its digit under it; help and exit.
#include "screens/screenbase.h"

class frmMain : public ScreenBase {
    Q_OBJECT
public:
    explicit frmMain(Forms& forms, QWidget* parent = nullptr);
    // "SHOW" hands over to game selection, "PROGRESS" to the progress screen; any command closes this screen.
    void SwitchScreen(const QString& command) override;
    // AppPath + "ZEVerurede/ZEVErurede.exe".
    QString editorPath() const;

private:
    void startEditor();
};
