#pragma once
// MovieWindow: what the opening window and the game player window share. A borderless
// 1024 x 768 window filled by one movie player; right-button input never reaches the movie. Each
// fscommand of the movie goes to onFSCommand. On showing, the window takes the keyboard and hands
// it to the movie, so keys reach the movie without a click first. Its first close emits closedAt
// with the window's position; it deletes itself on close. From the moment it is mapped it shows a
// picture of its own (setFirstPicture), never a black window, until it has drawn itself.
//
// When a window shown on closedAt takes its place while this one has the keyboard, this one stays
// up beneath it until it has the keyboard (at most a second), and passes it the keys that reach this
// one meanwhile: closed at once, the window system would give the keyboard to nobody in between.
#include "player/swf.h"

#include <QImage>
#include <QPointer>
#include <QWidget>

class MovieWindow : public QWidget {
    Q_OBJECT
public:
    swf* player() const { return m_player; }

signals:
    void closedAt(QPoint topLeft);

protected:
    explicit MovieWindow(QWidget* parent, swf::Start start = swf::Start::Now);

    // Plays the movie at fullPath. Call it last in the constructor: from here on the right-button
    // filter also covers the child widgets made so far.
    void playMovie(const QString& fullPath);
    // One fscommand of the movie, as it sent it.
    virtual void onFSCommand(const QString& command, const QString& args) = 0;
    // What the window shows from the moment it is mapped until it has drawn itself (the window
    // system paints it); the player page's colour unless set. Set it before the window is shown.
    void setFirstPicture(const QImage& picture);

    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void finishClosing();

    swf* m_player = nullptr;
    QImage m_firstPicture;
    bool m_backgroundSet = false;
    bool m_closed = false;
    bool m_handingBack = false; // closed, and waiting for m_next to have the keyboard
    QPointer<QWidget> m_next;   // the window that took this one's place, until it has the keyboard
};
