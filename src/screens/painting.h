#pragma once
// Painting helpers the pupil's screens share (the progress panel, the lesson strip): the CJK font at a
// pixel size and the gold star of a child's score.
#include <QFont>
#include <QPainter>
#include <QPointF>

namespace painting {

// The screens' CJK font at pixels, bold or not.
QFont cjk(double pixels, bool bold = false);
// A five-pointed star centred on centre, gold when filled, pale grey when not.
void drawStar(QPainter& p, QPointF centre, double radius, bool filled);

} // namespace painting
