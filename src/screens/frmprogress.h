#pragma once
// frmProgress: the pupil's progress screen, from home's third button. Five game tabs (keypad 1 to 5, or
// the mouse) choose the game the panel shows (ProgressPanel: figures, stars, the weeks' chart, the
// characters to practise); back to home (keypad 9), help and exit. It reads the pupil's own learning
// record (record::recordPath()) read-only when it is made, so each visit shows the record as it is;
// no record, or one that cannot be read, shows the panel's empty state and never a message box. The
// characters' codes come from the package's character dictionary when it has one. For a code game on
// its lesson path the lessons (LessonStrip) take the chart's place: the pupil picks the lesson of the
// next rounds there, an earlier one or the current one, with the mouse or keypad 7 (earlier) and 8 (later).
#include "screens/screenbase.h"

class LessonStrip;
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
    LessonStrip* lessons() const { return m_lessons; }

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    void loadRecord();
    // The lessons of the game shown, when it follows a path; else the strip is hidden.
    void showLessons();

    ProgressPanel* m_panel = nullptr;
    LessonStrip* m_lessons = nullptr;
    QWidget* m_mark = nullptr; // the glow around the chosen game's tab
};
