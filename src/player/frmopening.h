#pragma once
// frmOpening: the window that plays the package's "opening.swf", centred on the whole screen when it
// is first shown. "END" starts a 2000 ms timer that closes it, "LEFTCLICK" closes it at once; the
// home screen is shown where it closes (closedAt).
// The window shows the opening picture (the movie's first scene, drawn with the launcher's artwork)
// from the moment it is mapped, and starts the web engine only once that picture is on the screen;
// the picture stays, with dots hopping on it to show that the launcher is at work, until the movie's
// first frame is drawn, so the window is never black and never looks frozen.
// Enter, Space or Escape (released after being pressed in the window) close it at once, as a click
// does. An opening that has not ended after `longest` (LongestOpening unless told) closes too: a
// movie that never sends "END" (or never plays at all) does not keep the pupil out.
#include "player/moviewindow.h"

#include <QPointer>

#include <chrono>

class QTimer;

class frmOpening : public MovieWindow {
    Q_OBJECT
public:
    // The longest an opening may last, counted from the window's showing. The sample opening lasts
    // five seconds and a first movie may wait some seconds for the web engine on a slow machine; a
    // minute leaves any real opening its time and keeps nobody out for longer.
    static constexpr std::chrono::milliseconds LongestOpening{60000};

    // Plays appPath + "opening.swf" (appPath: the package folder, ending in '/').
    explicit frmOpening(const QString& appPath, QWidget* parent = nullptr,
                        std::chrono::milliseconds longest = LongestOpening);

    // Single shot, 2000 ms; started by the movie's "END".
    QTimer* Timer1() const { return m_timer1; }
    // The picture shown until the movie draws; null once the movie is on the screen.
    QWidget* cover() const { return m_cover; }

protected:
    void onFSCommand(const QString& command, const QString& args) override;
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    class SkipKeys;
    void uncover();

    QString m_appPath;
    QTimer* m_timer1 = nullptr;
    QTimer* m_limit = nullptr; // single shot, `longest`; started when the window first shows
    QPointer<QWidget> m_cover;
    bool m_centred = false;
};
