#pragma once
// HotButton: the launcher's picture button. Shows one of four pictures (normal, hot, down,
// disabled), follows the mouse with two 10 ms timers that run only while needed, and raises
// MouseDown, MouseUp, Click (left button only, MouseUp before Click), MouseIn and MouseOut.
//
// The button's own enabled flag (setEnabledState, or QWidget::setEnabled on the button itself)
// shows the disabled or normal picture; a disabled parent (a frame) only blocks input and leaves
// the picture as it is. The button takes no keyboard focus: its screen handles the keys.
// A host may delete the button from any of its signal handlers (through deleteLater or directly).
#include <QPixmap>
#include <QTimer>
#include <QWidget>

class HotButton : public QWidget {
    Q_OBJECT
public:
    explicit HotButton(QWidget* parent = nullptr);

    // Sets the normal picture and resizes the button to its exact pixel size.
    void setPictureNormal(const QPixmap& picture);
    // The other pictures are only stored; the display does not change.
    void setPictureHot(const QPixmap& picture);
    void setPictureDown(const QPixmap& picture);
    void setPictureDisabled(const QPixmap& picture);
    QPixmap PictureNormal() const { return m_normal; }
    QPixmap PictureHot() const { return m_hot; }
    QPixmap PictureDown() const { return m_down; }
    QPixmap PictureDisabled() const { return m_disabled; }

    // The picture states of ChangeBmp; the numbers are the ones the button's hosts pass.
    enum PictureState { Disabled = -1, Normal = 0, Hot = 1, Down = 2, HotAfterRelease = 3 };
    // Shows the picture of state pictureId; returns the state shown (Hot for an unknown id, leaving
    // the picture as it was).
    int ChangeBmp(int pictureId);
    // Setting shows the normal (true) or disabled (false) picture.
    void setEnabledState(bool enabled);
    bool isEnabledState() const;
    // The cursor lies within the button's rectangle on screen, both far edges included.
    bool IsMouseInside() const;

    // The picture on display now (for hosts and tests that check what the user sees).
    QPixmap shownPicture() const { return m_shown; }
    // A left press began on the button and the left button has not yet been seen released.
    bool isDown() const { return m_isDown; }
    bool hoverTimerActive() const { return m_timerMouseInside.isActive(); }
    bool downTimerActive() const { return m_timerIsDown.isActive(); }
    // The pointing-up hand shown over every enabled button (hot spot at the fingertip, 5,0).
    static QCursor handCursor();

signals:
    void Click();
    void MouseIn();
    void MouseOut();
    void MouseDown(Qt::MouseButton button, Qt::KeyboardModifiers shift, QPointF pos);
    void MouseUp(Qt::MouseButton button, Qt::KeyboardModifiers shift, QPointF pos);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void showPicture(const QPixmap& picture);
    void setHandCursor(bool hand);
    void onMouseInsideTick();
    void onIsDownTick();

    QPixmap m_normal, m_hot, m_down, m_disabled;
    QPixmap m_shown;
    bool m_isDown = false;
    bool m_handShown = false;
    // The button's own flag as last shown; tells its own changes from a parent's.
    bool m_ownEnabled = true;
    QTimer m_timerIsDown;
    QTimer m_timerMouseInside;
};
