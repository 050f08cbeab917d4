#include "desk/deskpdf.h"

#include "content/games.h"
#include "record/recordsummary.h"
#include "report/progressfigures.h"
#include "report/reportfigures.h"
#include "report/reportoutput.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QFont>
#include <QFontMetricsF>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>

#include <algorithm>

namespace desk {
namespace {

QString tr(const char* text) {
    return QCoreApplication::translate("desk", text);
}

QFont font(double points, bool bold = false) {
    QFont f(QStringLiteral("WenQuanYi Micro Hei"));
    f.setPointSizeF(points);
    f.setBold(bold);
    return f;
}

QString rangeText(const record::ClassReport& report) {
    if (!report.from.isValid() && !report.to.isValid())
        return tr("所有日子");
    return tr("%1 至 %2")
        .arg(report.from.isValid() ? report.from.toString(Qt::ISODate) : tr("最初"),
             report.to.isValid() ? report.to.toString(Qt::ISODate) : tr("今天"));
}

// Draws on pages one below another, starting a new page when what comes does not fit.
class Pages {
public:
    Pages(QPagedPaintDevice* device, QPainter& painter) : m_device(device), m_p(painter) {
        const QRect r = device->pageLayout().paintRectPixels(device->logicalDpiX());
        m_width = r.width();
        m_height = r.height();
        m_mm = device->logicalDpiX() / 25.4;
    }
    double mm(double v) const { return v * m_mm; }
    double width() const { return m_width; }
    double left() const { return m_height - m_y; }
    double y() const { return m_y; }
    void move(double by) { m_y += by; }
    void newPage() {
        if (m_started)
            m_device->newPage();
        m_started = true;
        m_y = 0;
    }
    // A new page unless height fits on this one.
    bool ensure(double height) {
        if (m_y + height <= m_height)
            return false;
        newPage();
        return true;
    }
    double lineHeight(const QFont& f) const { return QFontMetricsF(f, m_device).height() * 1.35; }
    void text(double x, double w, const QFont& f, const QString& t, Qt::Alignment align = Qt::AlignLeft) {
        m_p.setFont(f);
        m_p.drawText(QRectF(x, m_y, w, lineHeight(f)), int(align | Qt::AlignVCenter), t);
    }
    QPainter& painter() { return m_p; }

private:
    QPagedPaintDevice* m_device;
    QPainter& m_p;
    double m_width = 0, m_height = 0, m_mm = 1, m_y = 0;
    bool m_started = false;
};

// A table: column widths in parts of the page's width.
struct Table {
    QStringList headings;
    QList<double> parts;
    QList<Qt::Alignment> aligns;
};

void drawHeadingRow(Pages& pages, const Table& table, const QFont& f) {
    const double h = pages.lineHeight(f);
    pages.painter().fillRect(QRectF(0, pages.y(), pages.width(), h), QColor(0xe8, 0xee, 0xf4));
    double x = 0;
    for (int i = 0; i < table.headings.size(); ++i) {
        const double w = pages.width() * table.parts[i];
        pages.text(x + pages.mm(1), w - pages.mm(2), f, table.headings[i], table.aligns[i]);
        x += w;
    }
    pages.move(h);
}

// Draws rows under a heading; the heading comes again on each new page, and never without rows under it.
void drawTable(Pages& pages, const Table& table, const QList<QStringList>& rows) {
    const QFont head = font(9, true);
    const QFont body = font(9);
    const double h = pages.lineHeight(body);
    pages.ensure(pages.lineHeight(head) + h * std::min<qsizetype>(3, std::max<qsizetype>(1, rows.size())));
    drawHeadingRow(pages, table, head);
    for (qsizetype r = 0; r < rows.size(); ++r) {
        if (pages.ensure(h))
            drawHeadingRow(pages, table, head);
        if (r % 2)
            pages.painter().fillRect(QRectF(0, pages.y(), pages.width(), h), QColor(0xf6, 0xf6, 0xf6));
        double x = 0;
        for (int i = 0; i < table.headings.size(); ++i) {
            const double w = pages.width() * table.parts[i];
            pages.text(x + pages.mm(1), w - pages.mm(2), body, rows[r].value(i), table.aligns[i]);
            x += w;
        }
        pages.move(h);
    }
}

// A section's heading, on a new page unless it and the first lines under it fit.
void drawSection(Pages& pages, const QString& title, double firstLines) {
    const QFont f = font(12, true);
    pages.ensure(pages.lineHeight(f) + firstLines);
    pages.move(pages.mm(3));
    pages.text(0, pages.width(), f, title);
    pages.move(pages.lineHeight(f));
}

void drawTitle(Pages& pages, const QString& title, const QString& under) {
    const QFont big = font(18, true);
    pages.text(0, pages.width(), big, title);
    pages.move(pages.lineHeight(big));
    const QFont small = font(9);
    pages.painter().setPen(QColor(0x55, 0x55, 0x55));
    pages.text(0, pages.width(), small, under);
    pages.painter().setPen(Qt::black);
    pages.move(pages.lineHeight(small) + pages.mm(2));
}

QString numberText(int number) {
    return number >= 0 ? QString::number(number) : QString();
}

QString entryText(int game, const QString& entry) {
    return content::hasList(game) ? entry : entry.section(QLatin1Char('/'), -1);
}

void drawHardest(Pages& pages, const QList<HardEntry>& hardest, int limit) {
    const Table table{{tr("字詞"), tr("遊戲"), tr("錯了幾次"), tr("幾位學生錯過"), tr("答了幾次")},
                      {0.34, 0.22, 0.14, 0.16, 0.14},
                      {Qt::AlignLeft, Qt::AlignLeft, Qt::AlignRight, Qt::AlignRight, Qt::AlignRight}};
    QList<QStringList> rows;
    for (const HardEntry& h : hardest.mid(0, limit))
        rows << QStringList{entryText(h.game, h.entry), report::gameName(h.game), QString::number(h.misses),
                            QString::number(h.pupils), QString::number(h.rounds)};
    if (rows.isEmpty()) {
        pages.text(0, pages.width(), font(9), tr("沒有答錯的字詞。"));
        pages.move(pages.lineHeight(font(9)));
        return;
    }
    drawTable(pages, table, rows);
}

void drawClassPage(Pages& pages, const ClassData& data) {
    pages.newPage();
    drawTitle(pages, tr("%1 班　打字練習報告").arg(data.className),
              tr("日期：%1　　製表日期：%2　　學生 %3 位")
                  .arg(rangeText(data.report), data.today.toString(Qt::ISODate))
                  .arg(data.report.pupils.size()));
    const Table table{{tr("學號"), tr("姓名"), tr("回合"), tr("準確度"), tr("速度"), tr("練習時間"), tr("最後練習"),
                       tr("星星"), tr("等級")},
                      {0.06, 0.16, 0.08, 0.09, 0.15, 0.11, 0.13, 0.09, 0.13},
                      {Qt::AlignRight, Qt::AlignLeft, Qt::AlignRight, Qt::AlignRight, Qt::AlignRight, Qt::AlignRight,
                       Qt::AlignLeft, Qt::AlignLeft, Qt::AlignLeft}};
    QList<QStringList> rows;
    for (const PupilRow& r : pupilRows(data))
        rows << QStringList{numberText(r.number),
                            r.name.isEmpty() ? r.account : r.name,
                            QString::number(r.rounds),
                            accuracyText(r.accuracy),
                            r.rounds ? speedText(r.game, r.speed) : QString(),
                            durationText(r.seconds),
                            r.lastDay.toString(Qt::ISODate),
                            starsText(r.stars),
                            r.rounds ? r.level : QString()};
    drawTable(pages, table, rows);
    drawSection(pages, tr("全班最常錯的字詞"), pages.lineHeight(font(9)) * 4);
    drawHardest(pages, data.hardest, 10);
}

void drawChart(Pages& pages, const record::PupilReport& pupil, QDate today) {
    const double h = pages.mm(45);
    pages.ensure(h + pages.mm(12));
    QPainter& p = pages.painter();
    const QDate last = record::weekOf(today);
    const QList<record::Figures> weeks = weeksOf(pupil, today, progress::ChartWeeks);
    const double top = pages.y(), base = top + h;
    const double slot = pages.width() / progress::ChartWeeks;
    p.setPen(QColor(0xbb, 0xbb, 0xbb));
    p.drawLine(QPointF(0, base), QPointF(pages.width(), base));
    const QFont small = font(8);
    for (int i = 0; i < progress::ChartWeeks; ++i) {
        const double a = report::accuracy(weeks[i]);
        const QRectF label(i * slot, base, slot, pages.lineHeight(small));
        p.setPen(Qt::black);
        p.setFont(small);
        p.drawText(label, Qt::AlignCenter, last.addDays(-7 * (progress::ChartWeeks - 1 - i)).toString(u"M/d"));
        if (a < 0)
            continue;
        const double bar = (h - pages.mm(6)) * a / 100.0;
        const QRectF r(i * slot + slot * 0.2, base - bar, slot * 0.6, bar);
        p.fillRect(r, QColor(0x3a, 0x7c, 0xc4));
        p.drawText(QRectF(r.left() - slot * 0.2, r.top() - pages.mm(5), slot, pages.mm(5)), Qt::AlignCenter,
                   tr("%1%").arg(qRound(a)) + QStringLiteral(" ") + tr("%1 回").arg(weeks[i].rounds));
    }
    pages.move(h + pages.lineHeight(small) + pages.mm(2));
}

void drawPupilPage(Pages& pages, const ClassData& data, const record::PupilReport& pupil) {
    pages.newPage();
    const PupilRow row = pupilRow(data, pupil);
    drawTitle(pages,
              tr("%1　（%2 班 %3 號）")
                  .arg(pupil.name.isEmpty() ? pupil.account : pupil.name, data.className, numberText(row.number)),
              tr("日期：%1　　總回合 %2　　準確度 %3　　練習時間 %4　　最後練習 %5　　等級 %6")
                  .arg(rangeText(data.report), QString::number(row.rounds), accuracyText(row.accuracy),
                       durationText(row.seconds), row.lastDay.toString(Qt::ISODate), row.level));
    drawSection(pages, tr("各個遊戲"), pages.lineHeight(font(9)) * 4);
    const Table table{{tr("遊戲"), tr("回合"), tr("準確度"), tr("速度"), tr("練習時間"), tr("星星")},
                      {0.27, 0.12, 0.14, 0.2, 0.15, 0.12},
                      {Qt::AlignLeft, Qt::AlignRight, Qt::AlignRight, Qt::AlignRight, Qt::AlignRight, Qt::AlignLeft}};
    QList<QStringList> rows;
    for (int g = 1; g <= 5; ++g) {
        const record::Figures& f = pupil.games.value(g - 1);
        if (!f.rounds)
            continue;
        rows << QStringList{report::gameName(g),
                            QString::number(f.rounds),
                            accuracyText(report::accuracy(f)),
                            speedText(g, report::speed(g, f)),
                            durationText(f.seconds),
                            starsText(progress::starsFor(f))};
    }
    if (rows.isEmpty()) {
        pages.text(0, pages.width(), font(9), tr("這段日子沒有練習。"));
        pages.move(pages.lineHeight(font(9)));
    } else {
        drawTable(pages, table, rows);
    }
    drawSection(pages, tr("最近八個星期的準確度"), pages.mm(50));
    drawChart(pages, pupil, data.today);
    const QList<record::MissedEntry> missed = data.pupilMissed.value(pupil.account);
    drawSection(pages, tr("最常錯的字詞"), pages.lineHeight(font(9)) * 4);
    if (missed.isEmpty()) {
        pages.text(0, pages.width(), font(9), tr("沒有答錯的字詞。"));
        pages.move(pages.lineHeight(font(9)));
        return;
    }
    const Table missedTable{{tr("字詞"), tr("遊戲"), tr("錯了幾次"), tr("答了幾次")},
                            {0.4, 0.3, 0.15, 0.15},
                            {Qt::AlignLeft, Qt::AlignLeft, Qt::AlignRight, Qt::AlignRight}};
    QList<QStringList> missedRows;
    for (const record::MissedEntry& m : missed)
        missedRows << QStringList{m.entry, report::gameName(m.game), QString::number(m.misses),
                                  QString::number(m.rounds)};
    drawTable(pages, missedTable, missedRows);
}

} // namespace

QString starsText(int stars) {
    return QString(stars, QChar(0x2605)) + QString(3 - stars, QChar(0x2606));
}

QString durationText(double seconds) {
    const qint64 minutes = qRound64(seconds / 60);
    if (minutes < 60)
        return tr("%1 分鐘").arg(minutes);
    return tr("%1 小時 %2 分鐘").arg(minutes / 60).arg(minutes % 60);
}

QString accuracyText(double accuracy) {
    return accuracy < 0 ? QString() : tr("%1%").arg(report::oneDecimal(accuracy));
}

QString speedText(int game, double speed) {
    return speed < 0 ? QString() : report::oneDecimal(speed) + QLatin1Char(' ') + report::speedUnit(game);
}

void drawReport(QPagedPaintDevice* device, const QList<ClassData>& classes, bool pupilPages) {
    device->setPageLayout(QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait, QMarginsF(15, 15, 15, 15),
                                      QPageLayout::Millimeter));
    QPainter painter(device);
    Pages pages(device, painter);
    for (const ClassData& data : classes) {
        drawClassPage(pages, data);
        if (pupilPages)
            for (const record::PupilReport& pupil : data.report.pupils)
                drawPupilPage(pages, data, pupil);
    }
    if (classes.isEmpty()) {
        pages.newPage();
        drawTitle(pages, tr("打字練習報告"), tr("沒有班別。"));
    }
}

Status writePdf(const QString& path, const QList<ClassData>& classes) {
    QByteArray bytes;
    {
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        QPdfWriter writer(&buffer);
        writer.setResolution(300);
        writer.setTitle(tr("打字練習報告"));
        writer.setCreator(QStringLiteral("tamo-teacher"));
        drawReport(&writer, classes);
    }
    return report::writeOutput(path, bytes);
}

} // namespace desk
