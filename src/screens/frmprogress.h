#pragma once
// frmProgress: the pupil's progress screen, from home's third button. Five game tabs (keypad 1 to 5, or
// the mouse) choose the game the panel shows (ProgressPanel: figures, stars, the weeks' chart, the
// characters to practise); back to home (keypad 9), help and exit. It reads the pupil's own learning
// record (record::recordPath()) read-only when it is made, so each visit shows the record as it is;
// no record, or one that cannot be read, shows the panel's empty state and never a message box. The
// characters' codes come from the package's character dictionary when it has one.
#include "screens/screenbase.h"

class ProgressPanel;

class frmProgress : public ScreenBase {
    Q_OBJECT
public:
    explicit frmProgress(Forms& forms, QWidget* parent = nullptr);
    // "BACK" hands over to home; any command closes this screen.
    void SwitchScreen(const QString& command) override;
    ProgressPanel* panel() const { return m_panel; }
    // Shows game 1 to 5 on the panel and marks its tab.
    void showGame(int game);

private:
    void loadRecord();

    ProgressPanel* m_panel = nullptr;
    QWidget* m_mark = nullptr; // the glow around the chosen game's tab
};
