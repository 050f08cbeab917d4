#include "screens/lessonstrip.h"

#include "screens/painting.h"

#include <QMouseEvent>
#include <QPainter>

#include <algorithm>

namespace {
const QColor Ink(40, 60, 100);
const QColor SoftInk(100, 115, 140);
constexpr double TitleHeight = 30;
constexpr double Gap = 6;
constexpr int Rows = 2;

QString starText(int stars) {
    return QString(stars, QChar(0x2605)) + QString(3 - stars, QChar(0x2606));
}
} // namespace

LessonStrip::LessonStrip(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("LessonStrip"));
    setAttribute(Qt::WA_OpaquePaintEvent);
    setCursor(Qt::PointingHandCursor);
}

void LessonStrip::setPath(const QStringList& names, const record::PathProgress& progress) {
    m_names = names;
    m_progress = progress;
    setAccessibleDescription(summaryText());
    setToolTip(summaryText());
    update();
}

void LessonStrip::step(int delta) {
    const int index = m_progress.practised + delta;
    if (index < 0 || index > m_progress.reached || index >= m_progress.lessons.size())
        return;
    emit chosen(index);
}

QString LessonStrip::summaryText() const {
    QStringList parts;
    for (qsizetype i = 0; i < m_progress.lessons.size(); ++i) {
        const record::LessonState& lesson = m_progress.lessons.at(i);
        QString part = m_names.value(i) + QLatin1Char(' ');
        part += lesson.open ? starText(lesson.stars) : tr("未開放");
        if (i == m_progress.practised)
            part += tr("（現在練習）");
        parts << part;
    }
    return tr("我的課程：%1").arg(parts.join(tr("，")));
}

int LessonStrip::columns() const {
    return std::max(1, int((m_progress.lessons.size() + Rows - 1) / Rows));
}

QRectF LessonStrip::tileRect(int index) const {
    const int cols = columns();
    const double w = (width() - Gap * (cols - 1)) / cols;
    const double h = (height() - TitleHeight - Gap * (Rows - 1)) / Rows;
    return {(index % cols) * (w + Gap), TitleHeight + (index / cols) * (h + Gap), w, h};
}

void LessonStrip::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.fillRect(rect(), Qt::white);
    p.setPen(Ink);
    p.setFont(painting::cjk(17, true));
    p.drawText(QRectF(0, 0, width(), TitleHeight - 4), Qt::AlignLeft | Qt::AlignVCenter, tr("我的課程"));
    p.setPen(SoftInk);
    p.setFont(painting::cjk(13));
    p.drawText(QRectF(90, 0, width() - 90, TitleHeight - 4), Qt::AlignRight | Qt::AlignVCenter,
               tr("按一課，或按 7、8 換課，下一局就練那一課"));
    for (int i = 0; i < m_progress.lessons.size(); ++i) {
        const record::LessonState& lesson = m_progress.lessons.at(i);
        const QRectF tile = tileRect(i);
        const bool current = i == m_progress.practised;
        p.setPen(QPen(current ? QColor(245, 184, 0) : QColor(205, 214, 228), current ? 4 : 1.5));
        p.setBrush(current ? QColor(255, 246, 216) : lesson.open ? QColor(248, 250, 255) : QColor(232, 235, 240));
        p.drawRoundedRect(tile.adjusted(1, 1, -1, -1), 9, 9);
        // "第3課" on top, the rest of the name under it, elided.
        const QString name = m_names.value(i);
        const QString number = name.section(QLatin1Char(' '), 0, 0);
        const QString rest = name.section(QLatin1Char(' '), 1);
        p.setPen(lesson.open ? Ink : SoftInk);
        p.setFont(painting::cjk(14, true));
        p.drawText(QRectF(tile.left() + 4, tile.top() + 3, tile.width() - 8, 18), Qt::AlignCenter,
                   lesson.open ? number : tr("%1（未開放）").arg(number));
        p.setFont(painting::cjk(11));
        p.setPen(SoftInk);
        p.drawText(QRectF(tile.left() + 4, tile.top() + 20, tile.width() - 8, 15), Qt::AlignCenter,
                   QFontMetrics(p.font()).elidedText(rest, Qt::ElideRight, int(tile.width() - 8)));
        const double r = std::min(8.0, tile.width() / 9);
        for (int k = 0; k < 3; ++k)
            painting::drawStar(p, QPointF(tile.center().x() + (k - 1) * r * 2.4, tile.bottom() - r - 4), r,
                               k < lesson.stars);
    }
}

void LessonStrip::mouseReleaseEvent(QMouseEvent* event) {
    for (int i = 0; i < m_progress.lessons.size(); ++i)
        if (tileRect(i).contains(event->position()) && m_progress.lessons.at(i).open) {
            emit chosen(i);
            return;
        }
}
