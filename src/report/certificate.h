#pragma once
// The certificate of a level a pupil has reached (report/progressfigures.h): one A4 landscape page with
// the pupil's name, the level, the figures that reached it and the date, in Chinese, drawn with QPainter.
// The launcher writes one for the pupil; the teacher's desk writes a class's, a page each. In a PDF the
// Chinese text is WenQuanYi Micro Hei, embedded. Qt Gui (fonts and painting), no widgets; the painting
// needs a QGuiApplication.
#include "services/status.h"

#include <QByteArray>
#include <QDate>
#include <QList>
#include <QString>

class QPagedPaintDevice;

namespace report {

struct Certificate {
    QString pupil;     // the name as printed (the account when the record has no name)
    QString className; // empty: none printed
    QString level;     // the level's name
    double speed = 0;  // characters a minute (0: none yet)
    int accuracy = 95; // the per cent right the speed was typed with, at least
    int lessons = 0;   // lessons done in games 2 and 3
    QDate date;
    bool operator==(const Certificate&) const = default;
};

// Draws the certificates on device (set to A4 landscape here), a page each.
void drawCertificates(QPagedPaintDevice* device, const QList<Certificate>& certificates);
// The certificates as the bytes of a PDF file.
QByteArray certificatesPdf(const QList<Certificate>& certificates);
// Writes them as a PDF file at path (replaced whole, or not at all; checked as the reports' outputs are).
Status writeCertificates(const QString& path, const QList<Certificate>& certificates);
// A file name for one: "證書-陳大文-小能手-2027-01-03.pdf", without what a file name cannot hold.
QString certificateFileName(const Certificate& certificate);

} // namespace report
