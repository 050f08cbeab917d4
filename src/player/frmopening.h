#pragma once
// frmOpening: the window that plays the package's "opening.swf", centred on the whole screen when it
// is first shown. "END" starts a 2000 ms timer that closes it, "LEFTCLICK" closes it at once; the
// home screen is shown where it closes (closedAt).
// The window shows the opening picture (the movie's first scene, drawn with the launcher's artwork)
// at once, and starts the web engine only once that picture is on the screen; the picture stays
// until the movie's first frame is drawn, so the window is never black.
#include "player/moviewindow.h"

#include <QPointer>

class QTimer;

class frmOpening : public MovieWindow {
    Q_OBJECT
public:
    // Plays appPath + "opening.swf" (appPath: the package folder, ending in '/').
    explicit frmOpening(const QString& appPath, QWidget* parent = nullptr);

    // Single shot, 2000 ms; started by the movie's "END".
    QTimer* Timer1() const { return m_timer1; }
    // The picture shown until the movie draws; null once the movie is on the screen.
    QWidget* cover() const { return m_cover; }

protected:
    void onFSCommand(const QString& command, const QString& args) override;
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void uncover();

    QString m_appPath;
    QTimer* m_timer1 = nullptr;
    QPointer<QWidget> m_cover;
    bool m_centred = false;
};
