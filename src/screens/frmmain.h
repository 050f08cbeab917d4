#pragma once
// frmMain: the home screen. Three large buttons: play (to game selection, keypad 1), edit (starts the
// package's content editor and ends the launcher, keypad 2) and my progress (the pupil's progress
// screen, keypad 3), each with its digit under it; help and exit. Under them, while the pupil's class
// has homework open today (screens/homework.h), 老師的功課: a card per assignment (keypad 4 to 6,
// earliest end first) that plays the assigned list of its game (a speaking game asks for the language
// first). The cards follow the record: a fetch of the sender that brings new homework shows within a
// few seconds.
#include "results/assignment.h"
#include "screens/screenbase.h"

#include <QList>
#include <QTimer>

class QLabel;

class frmMain : public ScreenBase {
    Q_OBJECT
public:
    explicit frmMain(Forms& forms, QWidget* parent = nullptr);
    // "SHOW" hands over to game selection, "PROGRESS" to the progress screen; any command closes this screen.
    void SwitchScreen(const QString& command) override;
    // AppPath + "ZEVerurede/ZEVErurede.exe".
    QString editorPath() const;
    // The homework the cards show now, in their order (keypad 4 onwards).
    const QList<results::Assignment>& homework() const { return m_homework; }
    // Reads the homework from the pupil's record again and shows it.
    void refreshHomework();
    // Plays the homework of card index (0 for keypad 4); nothing for a card that shows none.
    void startHomework(int index);

    static constexpr int HomeworkCards = 3;

private:
    void startEditor();

    QList<results::Assignment> m_homework;
    QLabel* m_homeworkTitle = nullptr;
    QWidget* m_homeworkPanel = nullptr;
    QList<QLabel*> m_homeworkDigits;
    QTimer m_homeworkCheck;
};
