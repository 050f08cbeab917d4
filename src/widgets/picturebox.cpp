/*
 * Keeps the picture and draws it unscaled at the top-left corner, repainting whenever setPixmap
 * replaces it.
 */
#include "widgets/picturebox.h"

#include <QPainter>

void PictureBox::setPixmap(const QPixmap& pixmap) {
    m_pixmap = pixmap;
    if (!pixmap.isNull())
        resize(pixmap.deviceIndependentSize().toSize());
    update();
}

void PictureBox::paintEvent(QPaintEvent*) {
    QPainter(this).drawPixmap(0, 0, m_pixmap);
}
