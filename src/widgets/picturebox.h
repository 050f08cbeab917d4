#pragma once
// PictureBox: a borderless picture at its top-left corner, sized to it. Unlike a QLabel it shows the
// picture unchanged when disabled, so a picture can refuse input and still look as drawn.
#include <QPixmap>
#include <QWidget>

class PictureBox : public QWidget {
public:
    explicit PictureBox(QWidget* parent = nullptr) : QWidget(parent) {}
    // Shows pixmap and takes its size; a null pixmap leaves the size as it was.
    void setPixmap(const QPixmap& pixmap);
    QPixmap pixmap() const { return m_pixmap; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QPixmap m_pixmap;
};
