#pragma once
// frmShowSwf: the game player window. Plays moviePath (read once, at construction: the window
// plays it from the moment it exists); "QUIT" from the movie or btnExit closes it, and game
// selection comes back where it closes (closedAt). The caller sets the caption and the position
// before showing it. A game's "ANSWER" (one per answered round) and "MODE" (the code games' choice of
// mode and hints) come out as the signals answered and modeChosen, with the movie's arguments as they are
// (record/answercommand.h reads them); a movie that sends neither plays the same.
#include "player/moviewindow.h"

class HotButton;
class QLabel;

class frmShowSwf : public MovieWindow {
    Q_OBJECT
public:
    explicit frmShowSwf(const QString& moviePath, QWidget* parent = nullptr);
    QString MoviePath() const;

    HotButton* btnExit() const { return m_btnExit; }

signals:
    void answered(const QString& args);
    void modeChosen(const QString& args);

protected:
    void onFSCommand(const QString& command, const QString& args) override;
    void closeEvent(QCloseEvent* event) override;

private:
    const QString m_moviePath;
    HotButton* m_btnExit = nullptr;
    QLabel* m_failure = nullptr;
};
