#pragma once
// frmOpening: the window that plays AppPath + "opening.swf", centred on the whole screen when it
// is first shown. "END" starts a 2000 ms timer that closes it, "LEFTCLICK" closes it at once; the
// home screen is shown where it closes (closedAt).
#include "player/moviewindow.h"

class QTimer;

class frmOpening : public MovieWindow {
    Q_OBJECT
public:
    explicit frmOpening(QWidget* parent = nullptr);

    // Single shot, 2000 ms; started by the movie's "END".
    QTimer* Timer1() const { return m_timer1; }

protected:
    void onFSCommand(const QString& command, const QString& args) override;
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    QTimer* m_timer1 = nullptr;
    bool m_centred = false;
};
