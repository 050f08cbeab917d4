#pragma once
// The desk's reports on paper: one A4 page per class (its pupils' figures and the entries the class
// misses most) followed by one page per pupil of the class (the figures of each game, the last eight
// weeks as a chart, the entries missed most), drawn with QPainter on a paged device: a QPdfWriter for a
// PDF file, or a QPrinter for the printer. The Chinese text is in WenQuanYi Micro Hei, embedded in a PDF.
// A class too long for its page goes on on the next, with the table's heading again; a heading never
// stands alone at the foot of a page (a section starts on a new page when fewer than three of its lines
// would fit).
#include "desk/deskdata.h"

#include <QList>
#include <QString>

class QPagedPaintDevice;

namespace desk {

// Draws the report of classes on device (set to A4 portrait here); pupilPages: a page per pupil too.
void drawReport(QPagedPaintDevice* device, const QList<ClassData>& classes, bool pupilPages = true);
// Writes the report as a PDF file at path (replaced whole; checked as the report's outputs are).
Status writePdf(const QString& path, const QList<ClassData>& classes);
// The words of a figure as the desk shows them.
QString starsText(int stars);
QString durationText(double seconds);
QString accuracyText(double accuracy);
QString speedText(int game, double speed);

} // namespace desk
