#include "report/certificate.h"

#include "report/reportoutput.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QFont>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPainterPath>
#include <QPdfWriter>

#include <cmath>

namespace report {
namespace {

QString tr(const char* text) {
    return QCoreApplication::translate("report::Certificate", text);
}

// A font of height mm millimetres on a device of dpi dots an inch.
QFont font(double mm, double dpi, bool bold = false) {
    QFont f(QStringLiteral("WenQuanYi Micro Hei"));
    f.setPixelSize(std::max(1, int(std::lround(mm * dpi / 25.4))));
    f.setBold(bold);
    return f;
}

void drawStar(QPainter& p, QPointF centre, double radius) {
    QPainterPath star;
    for (int i = 0; i < 10; ++i) {
        const double a = i * M_PI / 5;
        const double r = i % 2 ? radius * 0.45 : radius;
        const QPointF pt(centre.x() + r * std::sin(a), centre.y() - r * std::cos(a));
        i ? star.lineTo(pt) : star.moveTo(pt);
    }
    star.closeSubpath();
    p.setPen(QPen(QColor(200, 130, 20), radius * 0.08));
    p.setBrush(QColor(255, 205, 40));
    p.drawPath(star);
}

QString dateText(QDate date) {
    return tr("%1 年 %2 月 %3 日").arg(date.year()).arg(date.month()).arg(date.day());
}

void drawOne(QPainter& p, const QRectF& page, double dpi, const Certificate& c) {
    const auto mm = [dpi](double v) { return v * dpi / 25.4; };
    const QColor ink(40, 50, 90), gold(190, 140, 40), red(190, 40, 40);
    // Two frames, the outer gold, the inner thin.
    p.setBrush(QColor(255, 252, 240));
    p.setPen(QPen(gold, mm(3)));
    p.drawRect(page.adjusted(mm(4), mm(4), -mm(4), -mm(4)));
    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(gold, mm(0.6)));
    p.drawRect(page.adjusted(mm(10), mm(10), -mm(10), -mm(10)));
    for (const QPointF corner :
         {page.topLeft() + QPointF(mm(18), mm(18)), page.topRight() + QPointF(-mm(18), mm(18)),
          page.bottomLeft() + QPointF(mm(18), -mm(18)), page.bottomRight() + QPointF(-mm(18), -mm(18))})
        drawStar(p, corner, mm(5));

    const auto line = [&](double top, double height, const QFont& f, const QColor& colour, const QString& text) {
        p.setFont(f);
        p.setPen(colour);
        p.drawText(QRectF(page.left() + mm(25), page.top() + mm(top), page.width() - mm(50), mm(height)),
                   Qt::AlignCenter, text);
    };
    line(22, 22, font(15, dpi, true), red, tr("打字證書"));
    line(44, 10, font(5.5, dpi), ink, tr("Tamo 倉頡打字練習"));
    line(60, 10, font(6, dpi), ink, tr("茲證明"));
    const QString who = c.className.isEmpty() ? c.pupil : tr("%1（%2 班）").arg(c.pupil, c.className);
    line(72, 18, font(11, dpi, true), ink, who);
    line(92, 10, font(6, dpi), ink, tr("努力練習，打字的本領已經達到"));
    // The level on a ribbon.
    const QFont levelFont = font(12, dpi, true);
    const double ribbonWidth = QFontMetricsF(levelFont, p.device()).horizontalAdvance(c.level) + mm(40);
    const QRectF ribbon(page.center().x() - ribbonWidth / 2, page.top() + mm(105), ribbonWidth, mm(22));
    p.setPen(Qt::NoPen);
    p.setBrush(red);
    p.drawRoundedRect(ribbon, mm(4), mm(4));
    p.setFont(levelFont);
    p.setPen(Qt::white);
    p.drawText(ribbon, Qt::AlignCenter, c.level);

    QStringList figures;
    if (c.speed > 0)
        figures << tr("打字速度：每分鐘 %1 字（準確度 %2% 以上）").arg(std::floor(c.speed * 10) / 10).arg(c.accuracy);
    if (c.lessons > 0)
        figures << tr("倉頡課程：完成 %1 課").arg(c.lessons);
    line(136, 10, font(5.5, dpi), ink, figures.join(tr("　　")));
    line(162, 10, font(5.5, dpi), ink, tr("日期：%1").arg(dateText(c.date)));
}

} // namespace

void drawCertificates(QPagedPaintDevice* device, const QList<Certificate>& certificates) {
    device->setPageLayout(QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Landscape, QMarginsF(0, 0, 0, 0)));
    QPainter p(device);
    p.setRenderHint(QPainter::Antialiasing);
    const double dpi = device->logicalDpiX();
    const QRectF page = device->pageLayout().paintRectPixels(int(dpi));
    for (qsizetype i = 0; i < certificates.size(); ++i) {
        if (i > 0)
            device->newPage();
        drawOne(p, page.translated(-page.topLeft()), dpi, certificates.at(i));
    }
}

QByteArray certificatesPdf(const QList<Certificate>& certificates) {
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    {
        QPdfWriter writer(&buffer);
        writer.setResolution(300);
        writer.setTitle(tr("打字證書"));
        writer.setCreator(QStringLiteral("Tamo"));
        drawCertificates(&writer, certificates);
    }
    return bytes;
}

Status writeCertificates(const QString& path, const QList<Certificate>& certificates) {
    return writeOutput(path, certificatesPdf(certificates));
}

QString certificateFileName(const Certificate& c) {
    QString name = tr("證書-%1-%2-%3").arg(c.pupil, c.level, c.date.toString(Qt::ISODate));
    static const QString unsafe = QStringLiteral("/\\:*?\"<>|");
    name.removeIf([](QChar ch) { return ch.category() == QChar::Other_Control || unsafe.contains(ch); });
    return name.trimmed() + QStringLiteral(".pdf");
}

} // namespace report
