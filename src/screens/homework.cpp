#include "screens/homework.h"

#include "content/gameformat.h"
#include "content/games.h"

#include <QCoreApplication>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>

namespace {

QFont cjk(int pixels, bool bold) {
    QFont f;
    f.setFamilies(
        {QStringLiteral("WenQuanYi Micro Hei"), QStringLiteral("Noto Sans CJK TC"), QStringLiteral("sans-serif")});
    f.setPixelSize(pixels);
    f.setBold(bold);
    return f;
}

QString tr(const char* text) {
    return QCoreApplication::translate("ScreenBase", text);
}

enum class Look { Normal, Hot, Down, Disabled };

// A card of game: its colour and glyph, a title and two lines under it.
QPixmap card(int game, const QString& title, const QString& line2, const QString& line3, QSize size, Look look) {
    const content::GameInfo* g = content::gameInfo(game);
    QColor colour = g ? QColor(QRgb(g->colour)) : QColor(120, 120, 140);
    if (look == Look::Hot)
        colour = colour.lighter(112);
    else if (look == Look::Down)
        colour = colour.darker(115);
    else if (look == Look::Disabled)
        colour = QColor(170, 170, 170);
    QPixmap pixmap(size);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);
    const QRectF box = QRectF(QPointF(0, 0), QSizeF(size)).adjusted(2, 2, -2, look == Look::Down ? -2 : -5);
    if (look != Look::Down) {
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(0, 0, 0, 50));
        p.drawRoundedRect(box.translated(0, 3), 16, 16);
    }
    p.setPen(QPen(Qt::white, 3));
    p.setBrush(colour);
    p.drawRoundedRect(box, 16, 16);
    // The game's glyph in a white disc at the left, as on its card.
    const double disc = box.height() - 18;
    const QRectF circle(box.left() + 10, box.top() + 9, disc, disc);
    p.setPen(Qt::NoPen);
    p.setBrush(Qt::white);
    p.drawEllipse(circle);
    p.setPen(colour);
    p.setFont(cjk(int(disc * 0.6), true));
    p.drawText(circle, Qt::AlignCenter, g ? QString::fromUtf8(g->glyph) : QString());
    const double left = circle.right() + 10;
    const QRectF text(left, box.top() + 6, box.right() - left - 10, box.height() - 12);
    p.setPen(Qt::white);
    p.setFont(cjk(22, true));
    const QFontMetrics big(p.font());
    p.drawText(QRectF(text.left(), text.top(), text.width(), 28), Qt::AlignLeft | Qt::AlignVCenter,
               big.elidedText(title, Qt::ElideRight, int(text.width())));
    p.setFont(cjk(13, false));
    const QFontMetrics small(p.font());
    p.drawText(QRectF(text.left(), text.top() + 30, text.width(), 18), Qt::AlignLeft | Qt::AlignVCenter,
               small.elidedText(line2, Qt::ElideRight, int(text.width())));
    p.drawText(QRectF(text.left(), text.top() + 49, text.width(), 18), Qt::AlignLeft | Qt::AlignVCenter,
               small.elidedText(line3, Qt::ElideRight, int(text.width())));
    return pixmap;
}

// A homework card: the list's name, the game's name and the last day, the target.
QPixmap card(const results::Assignment& a, QSize size, Look look) {
    return card(a.game, a.list,
                tr("%1・到 %2 月 %3 日").arg(content::gameName(a.game)).arg(a.to.month()).arg(a.to.day()),
                results::describeTarget(a.target), size, look);
}

// A 重溫錯字 card: the round's name, the game's name, what it asks.
QPixmap reviewCard(int game, QSize size, Look look) {
    return card(game, tr("重溫錯字"), content::gameName(game), tr("打錯的字和常混的鍵"), size, look);
}

} // namespace

QList<results::Assignment> openHomework(const QList<results::Assignment>& assignments, const QDate& day, int count) {
    QList<results::Assignment> open;
    for (const results::Assignment& a : assignments) {
        const content::GameInfo* g = content::gameInfo(a.game);
        if (a.isOpen(day) && g && (g->material == content::Material::List || g->material == content::Material::Texts))
            open << a;
    }
    std::stable_sort(open.begin(), open.end(),
                     [](const results::Assignment& x, const results::Assignment& y) { return x.to < y.to; });
    if (open.size() > count)
        open.resize(count);
    return open;
}

HomeworkPictures homeworkPictures(const results::Assignment& assignment, QSize size) {
    return {card(assignment, size, Look::Normal), card(assignment, size, Look::Hot), card(assignment, size, Look::Down),
            card(assignment, size, Look::Disabled)};
}

HomeworkPictures reviewPictures(int game, QSize size) {
    return {reviewCard(game, size, Look::Normal), reviewCard(game, size, Look::Hot), reviewCard(game, size, Look::Down),
            reviewCard(game, size, Look::Disabled)};
}
