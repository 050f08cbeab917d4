#include "screens/painting.h"

#include <QPainterPath>

#include <cmath>

namespace painting {

QFont cjk(double pixels, bool bold) {
    QFont f;
    f.setFamilies(
        {QStringLiteral("WenQuanYi Micro Hei"), QStringLiteral("Noto Sans CJK TC"), QStringLiteral("sans-serif")});
    f.setPixelSize(int(std::lround(pixels)));
    f.setBold(bold);
    return f;
}

void drawStar(QPainter& p, QPointF centre, double radius, bool filled) {
    QPainterPath star;
    for (int i = 0; i < 10; ++i) {
        const double a = i * M_PI / 5;
        const double r = i % 2 ? radius * 0.45 : radius;
        const QPointF pt(centre.x() + r * std::sin(a), centre.y() - r * std::cos(a));
        i ? star.lineTo(pt) : star.moveTo(pt);
    }
    star.closeSubpath();
    p.setPen(
        QPen(filled ? QColor(215, 140, 20) : QColor(190, 195, 210), 2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.setBrush(filled ? QColor(255, 205, 40) : QColor(235, 238, 245));
    p.drawPath(star);
}

} // namespace painting
