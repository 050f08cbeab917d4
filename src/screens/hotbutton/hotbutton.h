#pragma once
// HotButton: the launcher's picture button. Shows one of four pictures (normal, hot, down,
// disabled), follows the mouse with two 10 ms timers that run only while needed, and raises
// MouseDown, MouseUp, Click (left button only, MouseUp before Click), MouseIn and MouseOut.
#include <QPixmap>
#include <QTimer>
#include <QWidget>

class HotButton : public QWidget {
    Q_OBJECT
public:
    explicit HotButton(QWidget* parent = nullptr);

    // Sets the normal picture and resizes the button to its exact pixel size.
    void setPictureNormal(const QPixmap& picture);
    void setPictureHot(const QPixmap& picture);
    void setPictureDown(const QPixmap& picture);
    void setPictureDisabled(const QPixmap& picture);
    QPixmap PictureNormal() const { return m_normal; }

    // -1 disabled, 0 normal, 1 hot, 2 down, 3 hot after a release; returns the state shown
    // (1 for an unknown id, leaving the picture as it was).
    int ChangeBmp(int pictureId);
    // Setting shows the normal (true) or disabled (false) picture.
    void setEnabledState(bool enabled);
    bool isEnabledState() const;
    // The cursor lies within the button's rectangle on screen, both far edges included.
    bool IsMouseInside() const;

signals:
    void Click();
    void MouseIn();
    void MouseOut();
    void MouseDown(Qt::MouseButton button, Qt::KeyboardModifiers shift, QPointF pos);
    void MouseUp(Qt::MouseButton button, Qt::KeyboardModifiers shift, QPointF pos);

    // (implementation members are the implementer's; keep the public API above)
private:
    QPixmap m_normal, m_hot, m_down, m_disabled;
};
