#pragma once
// frmSetLang: the language selection screen for the two speaking games. Shows the chosen game's
// picture and offers Cantonese, Mandarin and no sound (keypad 1 to 3), back to game selection
// (keypad 9), help and exit. The game number was set by SetPic; a language choice exports it. For a
// 重溫錯字 round (game selection's card) the picture has the round's name under it.
// A new pupil of a code game on its lesson path is first offered the placement round, once (Enter takes it).
#include "screens/screenbase.h"
#include "widgets/picturebox.h"

class QLabel;

class frmSetLang : public ScreenBase {
    Q_OBJECT
public:
    explicit frmSetLang(Forms& forms, QWidget* parent = nullptr);
    // 1: game 2 (its picture shown), 2: game 3; sets the export's pGame. Other values change nothing.
    void SetPic(int PicInt);
    // Over the chosen game's picture: the middle of this screen holds its title.
    QPoint exportPanelCentre() const override;
    // "BACK" hands over to game selection; any command closes this screen.
    void SwitchScreen(const QString& command) override;

    PictureBox* Pic1() const { return m_pic1; }
    PictureBox* Pic2() const { return m_pic2; }
    QLabel* lblReview() const { return m_review; }

protected:
    void showEvent(QShowEvent* event) override;

private:
    void chooseLanguage(const QString& lang);
    // Asks a new pupil whether to take the placement round (GameExporter::offersPlacement).
    void offerPlacement();

    PictureBox* m_pic1 = nullptr;
    PictureBox* m_pic2 = nullptr;
    QLabel* m_review = nullptr;
};
