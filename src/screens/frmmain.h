#pragma once
// frmMain: the home screen. Two large buttons: play (to game selection, keypad 1) and edit (starts
// the package's content editor and ends the launcher, keypad 2); help and exit. No number labels.
#include "screens/screenbase.h"

class frmMain : public ScreenBase {
    Q_OBJECT
public:
    explicit frmMain(Forms& forms, QWidget* parent = nullptr);
    // "SHOW" hands over to game selection; any command closes this screen.
    void SwitchScreen(const QString& command) override;
    // AppPath + "ZEVerurede/ZEVErurede.exe".
    QString editorPath() const;

private:
    void startEditor();
};
