#pragma once
// PictureBox: a borderless picture at its top-left corner, sized to it. Unlike a QLabel it shows the
// picture unchanged when disabled, so a picture can refuse input and still look as drawn.
#include <QPainter>
#include <QPixmap>
#include <QWidget>

class PictureBox : public QWidget {
public:
    explicit PictureBox(QWidget* parent = nullptr) : QWidget(parent) {}
    void setPixmap(const QPixmap& pixmap) {
        m_pixmap = pixmap;
        if (!pixmap.isNull())
            resize(pixmap.deviceIndependentSize().toSize());
        update();
    }
    QPixmap pixmap() const { return m_pixmap; }

protected:
    void paintEvent(QPaintEvent*) override { QPainter(this).drawPixmap(0, 0, m_pixmap); }

private:
    QPixmap m_pixmap;
};
