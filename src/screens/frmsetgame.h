#pragma once
// frmSetGame: the game selection screen. Five game buttons (keypad 1 to 5) with their digits, back to
// home (keypad 9), help and exit. Games 1, 4 and 5 are exported and played at once; games 2 and 3
// go to language selection first. While the pupil's record holds mistakes of game 2 or 3 (a wrong answer,
// or a key confused with another), a 重溫錯字 card of that game (keypad 6 for game 2, 7 for game 3) leads
// to language selection for a round of those mistakes (export/gameexporter.h); without any, no card.
#include "screens/screenbase.h"

class QLabel;

class frmSetGame : public ScreenBase {
    Q_OBJECT
public:
    explicit frmSetGame(Forms& forms, QWidget* parent = nullptr);
    // "SHOW" hands over to language selection, "BACK" to home; any command closes this screen.
    void SwitchScreen(const QString& command) override;

    // Shows the 重溫錯字 card of each code game whose record holds mistakes, and hides the others.
    void refreshReview();

protected:
    void showEvent(QShowEvent* event) override;

private:
    void playGame(int game);
    void chooseLanguageFor(int picture);
    void chooseReviewFor(int game);

    QList<QLabel*> m_reviewDigits; // games 2 and 3
};
