// Draws every picture of the launcher's screens (backgrounds, the four pictures of each button,
// the export window's panel, the application icon) into PNG files and writes a Qt resource list naming them.
// Run at build time on the offscreen platform: drawartwork <output folder>
// The drawing is deterministic, so the same sources always give the same pictures.
#include "content/games.h"

#include <QDir>
#include <QFile>
#include <QFontDatabase>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QTextStream>
#include <cmath>
#include <functional>

namespace {
const QString CjkFamily = QStringLiteral("WenQuanYi Micro Hei");

enum class State { Normal, Hot, Down, Disabled };
const char* const StateNames[] = {"normal", "hot", "down", "disabled"};

QFont cjkFont(double pixelSize, bool bold = true) {
    QFont f;
    f.setFamilies({CjkFamily, QStringLiteral("Noto Sans CJK TC"), QStringLiteral("sans-serif")});
    f.setPixelSize(std::max(1, int(std::lround(pixelSize))));
    f.setBold(bold);
    f.setStyleStrategy(QFont::PreferAntialias);
    return f;
}

// The largest pixel size (up to maxSize) at which text fits in width.
QFont fitFont(const QString& text, double maxSize, double width) {
    for (double size = maxSize; size > 6; size -= 1) {
        QFont f = cjkFont(size);
        if (QFontMetricsF(f).horizontalAdvance(text) <= width)
            return f;
    }
    return cjkFont(6);
}

// Text with a coloured outline, centred on a point (its visual middle).
void outlinedText(QPainter& p, const QString& text, const QFont& font, QPointF centre, QColor fill, QColor outline,
                  double outlineWidth) {
    QPainterPath path;
    const QFontMetricsF fm(font);
    const double w = fm.horizontalAdvance(text);
    path.addText(centre.x() - w / 2, centre.y() + (fm.ascent() - fm.descent()) / 2, font, text);
    if (outlineWidth > 0) {
        p.setPen(QPen(outline, outlineWidth, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        p.setBrush(Qt::NoBrush);
        p.drawPath(path);
    }
    p.setPen(Qt::NoPen);
    p.setBrush(fill);
    p.drawPath(path);
}

QImage newImage(QSize size) {
    QImage img(size, QImage::Format_ARGB32_Premultiplied);
    img.fill(Qt::transparent);
    return img;
}

QImage greyed(const QImage& source) {
    QImage out = source.convertToFormat(QImage::Format_ARGB32);
    for (int y = 0; y < out.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(out.scanLine(y));
        for (int x = 0; x < out.width(); ++x) {
            const QRgb c = line[x];
            const int g = 150 + qGray(c) / 3;
            line[x] = qRgba(g, g, g, qAlpha(c) * 3 / 5);
        }
    }
    return out;
}

// --- Buttons -------------------------------------------------------------------------------------

struct CardSpec {
    QColor colour;
    QString glyph;                               // the big character in the badge
    QString label;                               // the words under it (the button's tooltip)
    std::function<void(QPainter&, QRectF)> icon; // an optional drawing between badge and label
};

// A rounded card: soft shadow, gradient body, white rim, a round badge with one character and the
// label underneath. Hot glows and lifts a little; down sinks down and to the right, loses its shadow
// and darkens clearly, as a key pressed in.
QImage drawCard(QSize size, const CardSpec& card, State state) {
    QImage img = newImage(size);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);
    const double w = size.width(), h = size.height();
    const bool down = state == State::Down;
    const double shadow = down ? 1 : 6;
    const double sink = down ? 5 : 0;
    const double shift = down ? 3 : 0;
    const double radius = std::min(w, h) * 0.16;
    QRectF body(4, 2 + sink, w - 8, h - 8 - shadow + (state == State::Down ? 2 : 0) - sink + 2);
    body.setHeight(h - 2 - shadow - 2 - sink);
    body.translate(shift, 0);
    body.setWidth(body.width() - shift);

    p.setPen(Qt::NoPen);
    p.setBrush(QColor(40, 40, 80, 70));
    p.drawRoundedRect(body.translated(0, shadow), radius, radius);

    QColor base = card.colour;
    if (state == State::Hot)
        base = base.lighter(112);
    if (down)
        base = base.darker(135);
    QLinearGradient grad(body.topLeft(), body.bottomLeft());
    grad.setColorAt(0, base.lighter(135));
    grad.setColorAt(0.55, base);
    grad.setColorAt(1, base.darker(115));
    p.setBrush(grad);
    const QColor rim = state == State::Hot ? QColor(255, 236, 120) : QColor(255, 255, 255);
    p.setPen(QPen(rim, state == State::Hot ? 5 : 4));
    p.drawRoundedRect(body.adjusted(2, 2, -2, -2), radius, radius);

    // A glossy highlight across the top third.
    QPainterPath gloss;
    const QRectF g = body.adjusted(10, 8, -10, -body.height() * 0.62);
    gloss.addRoundedRect(g, radius * 0.7, radius * 0.7);
    QLinearGradient glossGrad(g.topLeft(), g.bottomLeft());
    glossGrad.setColorAt(0, QColor(255, 255, 255, state == State::Down ? 50 : 110));
    glossGrad.setColorAt(1, QColor(255, 255, 255, 0));
    p.setPen(Qt::NoPen);
    p.setBrush(glossGrad);
    p.drawPath(gloss);

    // Badge with the big character.
    // Without a character the icon goes into the badge itself.
    const bool iconInBadge = card.glyph.isEmpty() && card.icon;
    const double labelBand = std::max(34.0, body.height() * (iconInBadge ? 0.27 : 0.22));
    const double iconBand = card.icon && !iconInBadge ? body.height() * 0.30 : 0;
    const double badgeSpace = body.height() - labelBand - iconBand - 12;
    const double badgeD = std::min(body.width() * 0.66, badgeSpace);
    const QPointF badgeC(body.center().x(), body.top() + 10 + badgeSpace / 2);
    QRectF badge(badgeC.x() - badgeD / 2, badgeC.y() - badgeD / 2, badgeD, badgeD);
    p.setBrush(QColor(255, 255, 255, 235));
    p.setPen(QPen(base.darker(130), 3));
    p.drawEllipse(badge);
    if (!card.glyph.isEmpty()) {
        const QFont f = cjkFont(badgeD * 0.58);
        outlinedText(p, card.glyph, f, badgeC, base.darker(150), QColor(255, 255, 255), 0);
    }
    if (iconInBadge)
        card.icon(p, badge.adjusted(badgeD * 0.16, badgeD * 0.22, -badgeD * 0.1, -badgeD * 0.22));
    else if (card.icon)
        card.icon(p, QRectF(body.left() + 12, badge.bottom() + 4, body.width() - 24, iconBand));

    // Label.
    const QRectF labelRect(body.left() + 8, body.bottom() - labelBand - 4, body.width() - 16, labelBand);
    const QFont lf = fitFont(card.label, labelBand * 0.78, labelRect.width() - 6);
    outlinedText(p, card.label, lf, labelRect.center(), QColor(255, 255, 255), base.darker(185), 5);

    if (state == State::Hot) {
        // Little sparkles in two corners.
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(255, 250, 190));
        for (QPointF c : {QPointF(body.right() - 16, body.top() + 16), QPointF(body.left() + 16, body.top() + 30)}) {
            QPainterPath star;
            const double r = std::min(w, h) * 0.05;
            for (int i = 0; i < 8; ++i) {
                const double a = i * M_PI / 4;
                const double rr = i % 2 ? r * 0.35 : r;
                const QPointF pt(c.x() + rr * std::sin(a), c.y() - rr * std::cos(a));
                i ? star.lineTo(pt) : star.moveTo(pt);
            }
            star.closeSubpath();
            p.drawPath(star);
        }
    }
    p.end();
    return state == State::Disabled ? greyed(drawCard(size, card, State::Normal)) : img;
}

// Small round buttons (help, exit, back): a coloured disc with a white symbol.
QImage drawRound(QSize size, QColor colour, State state, const std::function<void(QPainter&, QRectF)>& symbol) {
    if (state == State::Disabled)
        return greyed(drawRound(size, colour, State::Normal, symbol));
    QImage img = newImage(size);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    const double d = std::min(size.width(), size.height());
    const double shadow = d >= 30 ? 3 : 1.5;
    const double sink = state == State::Down ? shadow : 0;
    QRectF disc(1, 1 + sink, d - 2 - shadow * 0.5, d - 2 - shadow);
    disc.setWidth(disc.height());
    disc.moveLeft((size.width() - disc.width()) / 2 + (state == State::Down ? shadow * 0.5 : 0));
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(40, 40, 80, 80));
    p.drawEllipse(disc.translated(0, shadow - sink));
    QColor c = state == State::Hot ? colour.lighter(118) : state == State::Down ? colour.darker(140) : colour;
    QRadialGradient grad(disc.center() - QPointF(disc.width() * 0.2, disc.height() * 0.25), disc.width() * 0.8);
    grad.setColorAt(0, c.lighter(140));
    grad.setColorAt(1, c);
    p.setBrush(grad);
    p.setPen(QPen(state == State::Hot ? QColor(255, 236, 120) : QColor(255, 255, 255), d >= 30 ? 2.5 : 1.5));
    p.drawEllipse(disc.adjusted(0.75, 0.75, -0.75, -0.75));
    symbol(p, disc);
    return img;
}

void crossSymbol(QPainter& p, QRectF r) {
    const double k = r.width() * 0.2;
    p.setPen(QPen(Qt::white, std::max(1.8, r.width() * 0.11), Qt::SolidLine, Qt::RoundCap));
    p.drawLine(r.center() + QPointF(-k, -k), r.center() + QPointF(k, k));
    p.drawLine(r.center() + QPointF(-k, k), r.center() + QPointF(k, -k));
}

void questionSymbol(QPainter& p, QRectF r) {
    QFont f;
    f.setFamilies({QStringLiteral("DejaVu Sans"), QStringLiteral("sans-serif")});
    f.setBold(true);
    f.setPixelSize(int(r.height() * 0.72));
    outlinedText(p, QStringLiteral("?"), f, r.center() + QPointF(0.3, 0), Qt::white, Qt::white, 0);
}

void backSymbol(QPainter& p, QRectF r) {
    const QPointF c = r.center();
    const double s = r.width() * 0.22;
    QPainterPath arrow;
    arrow.moveTo(c + QPointF(-s * 1.3, 0));
    arrow.lineTo(c + QPointF(-s * 0.1, -s * 1.1));
    arrow.lineTo(c + QPointF(-s * 0.1, -s * 0.45));
    arrow.lineTo(c + QPointF(s * 1.2, -s * 0.45));
    arrow.lineTo(c + QPointF(s * 1.2, s * 0.45));
    arrow.lineTo(c + QPointF(-s * 0.1, s * 0.45));
    arrow.lineTo(c + QPointF(-s * 0.1, s * 1.1));
    arrow.closeSubpath();
    p.setPen(QPen(Qt::white, 1.5, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.setBrush(Qt::white);
    p.drawPath(arrow);
}

// --- Icons drawn on the large cards --------------------------------------------------------------

void keyboardIcon(QPainter& p, QRectF r) {
    const double kw = std::min(r.width() / 5.6, r.height() / 3.3);
    const QRectF board(r.center().x() - kw * 2.8, r.center().y() - kw * 1.65, kw * 5.6, kw * 3.3);
    p.setPen(QPen(QColor(60, 60, 90), 2));
    p.setBrush(QColor(250, 250, 255));
    p.drawRoundedRect(board, 8, 8);
    const QColor keyColours[] = {QColor(255, 120, 120), QColor(255, 200, 80), QColor(120, 210, 120),
                                 QColor(100, 170, 255), QColor(190, 130, 255)};
    for (int row = 0; row < 2; ++row)
        for (int col = 0; col < 5; ++col) {
            const QRectF key(board.left() + kw * 0.3 + col * kw * 1.0, board.top() + kw * 0.3 + row * kw * 0.95,
                             kw * 0.8, kw * 0.75);
            p.setBrush(keyColours[(col + row * 2) % 5]);
            p.setPen(QPen(QColor(60, 60, 90), 1.5));
            p.drawRoundedRect(key, 4, 4);
        }
    p.setBrush(QColor(220, 225, 240));
    p.drawRoundedRect(QRectF(board.left() + kw * 1.3, board.top() + kw * 2.2, kw * 3.0, kw * 0.75), 4, 4);
}

void pencilIcon(QPainter& p, QRectF r) {
    const double s = std::min(r.width(), r.height());
    const QPointF c = r.center();
    // A sheet of paper with lines, and a pencil across it.
    const QRectF sheet(c.x() - s * 0.55, c.y() - s * 0.45, s * 0.85, s * 0.95);
    p.setPen(QPen(QColor(60, 60, 90), 2));
    p.setBrush(QColor(255, 255, 250));
    p.drawRoundedRect(sheet, 6, 6);
    p.setPen(QPen(QColor(120, 170, 230), 2));
    for (int i = 1; i <= 4; ++i)
        p.drawLine(QPointF(sheet.left() + 10, sheet.top() + i * sheet.height() / 5),
                   QPointF(sheet.right() - 10, sheet.top() + i * sheet.height() / 5));
    p.save();
    p.translate(c + QPointF(s * 0.22, -s * 0.05));
    p.rotate(-40);
    const double len = s * 0.95, wid = s * 0.17;
    p.setPen(QPen(QColor(60, 60, 90), 2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.setBrush(QColor(255, 200, 60));
    p.drawRect(QRectF(-len / 2, -wid / 2, len * 0.78, wid));
    p.setBrush(QColor(255, 130, 150));
    p.drawRect(QRectF(-len / 2 - wid * 0.6, -wid / 2, wid * 0.6, wid));
    QPainterPath tip;
    tip.moveTo(-len / 2 + len * 0.78, -wid / 2);
    tip.lineTo(len / 2, 0);
    tip.lineTo(-len / 2 + len * 0.78, wid / 2);
    tip.closeSubpath();
    p.setBrush(QColor(245, 215, 170));
    p.drawPath(tip);
    p.restore();
}

// A little bar chart rising to a gold star: the progress card's picture.
void progressIcon(QPainter& p, QRectF r) {
    const double s = std::min(r.width() / 1.4, r.height());
    const QPointF c = r.center();
    const QRectF chart(c.x() - s * 0.7, c.y() - s * 0.5, s * 1.4, s);
    p.setPen(QPen(QColor(60, 60, 90), 2));
    p.setBrush(QColor(255, 255, 250));
    p.drawRoundedRect(chart, 6, 6);
    const QColor bars[] = {QColor(255, 120, 120), QColor(255, 200, 80), QColor(120, 210, 120), QColor(100, 170, 255)};
    const double bw = chart.width() / 6.5;
    for (int i = 0; i < 4; ++i) {
        const double h = chart.height() * (0.22 + 0.17 * i);
        p.setBrush(bars[i]);
        p.setPen(QPen(QColor(60, 60, 90), 1.5));
        p.drawRoundedRect(QRectF(chart.left() + bw * (0.6 + 1.45 * i), chart.bottom() - 5 - h, bw, h), 3, 3);
    }
    QPainterPath star;
    const QPointF sc(chart.right() - bw * 0.9, chart.top() + bw * 1.0);
    const double ro = bw * 0.95, ri = ro * 0.45;
    for (int i = 0; i < 10; ++i) {
        const double a = i * M_PI / 5;
        const double rr = i % 2 ? ri : ro;
        const QPointF pt(sc.x() + rr * std::sin(a), sc.y() - rr * std::cos(a));
        i ? star.lineTo(pt) : star.moveTo(pt);
    }
    star.closeSubpath();
    p.setBrush(QColor(255, 210, 40));
    p.setPen(QPen(QColor(200, 120, 20), 1.5));
    p.drawPath(star);
}

void speakerIcon(QPainter& p, QRectF r, bool muted, QColor colour) {
    const double s = std::min(r.width() * 0.5, r.height());
    const QPointF c = r.center() - QPointF(s * 0.35, 0);
    QPainterPath body;
    body.moveTo(c + QPointF(-s * 0.45, -s * 0.2));
    body.lineTo(c + QPointF(-s * 0.15, -s * 0.2));
    body.lineTo(c + QPointF(s * 0.2, -s * 0.48));
    body.lineTo(c + QPointF(s * 0.2, s * 0.48));
    body.lineTo(c + QPointF(-s * 0.15, s * 0.2));
    body.lineTo(c + QPointF(-s * 0.45, s * 0.2));
    body.closeSubpath();
    p.setPen(QPen(QColor(60, 60, 90), 2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.setBrush(colour);
    p.drawPath(body);
    p.setBrush(Qt::NoBrush);
    if (muted) {
        p.setPen(QPen(QColor(220, 50, 60), 4, Qt::SolidLine, Qt::RoundCap));
        const QPointF m = c + QPointF(s * 0.65, 0);
        p.drawLine(m + QPointF(-s * 0.22, -s * 0.22), m + QPointF(s * 0.22, s * 0.22));
        p.drawLine(m + QPointF(-s * 0.22, s * 0.22), m + QPointF(s * 0.22, -s * 0.22));
    } else {
        p.setPen(QPen(colour, 4, Qt::SolidLine, Qt::RoundCap));
        for (int i = 1; i <= 3; ++i) {
            const double rr = s * 0.22 * i;
            p.drawArc(QRectF(c.x() + s * 0.2 - rr, c.y() - rr, 2 * rr, 2 * rr), -45 * 16, 90 * 16);
        }
    }
}

// --- Backgrounds ---------------------------------------------------------------------------------

void cloud(QPainter& p, QPointF at, double scale) {
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(255, 255, 255, 225));
    const QPointF parts[] = {{0, 0}, {38, -18}, {80, -4}, {52, 12}, {14, 14}, {96, 12}};
    const double radii[] = {30, 36, 30, 28, 24, 20};
    for (int i = 0; i < 6; ++i)
        p.drawEllipse(at + parts[i] * scale, radii[i] * scale, radii[i] * 0.8 * scale);
}

QImage drawBackground(const QString& title, const QString& subtitle, QColor hillTint, double titleTop = 20) {
    QImage img(1024, 768, QImage::Format_RGB32);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);
    QLinearGradient sky(0, 0, 0, 768);
    sky.setColorAt(0, QColor(120, 200, 255));
    sky.setColorAt(0.6, QColor(205, 238, 255));
    sky.setColorAt(1, QColor(235, 250, 255));
    p.fillRect(img.rect(), sky);

    // Sun in the top-left corner.
    p.setPen(Qt::NoPen);
    QRadialGradient halo(QPointF(70, 60), 130);
    halo.setColorAt(0.4, QColor(255, 250, 210, 200));
    halo.setColorAt(1, QColor(255, 250, 210, 0));
    p.setBrush(halo);
    p.drawEllipse(QPointF(70, 60), 130, 130);
    QRadialGradient sun(QPointF(62, 52), 70);
    sun.setColorAt(0, QColor(255, 250, 190));
    sun.setColorAt(1, QColor(255, 205, 60));
    p.setBrush(sun);
    p.drawEllipse(QPointF(70, 60), 62, 62);

    cloud(p, {250, 70}, 0.9);
    cloud(p, {760, 110}, 1.1);
    cloud(p, {880, 300}, 0.6);
    cloud(p, {40, 330}, 0.7);

    // Rolling hills along the bottom.
    const QColor hills[] = {hillTint.lighter(125), hillTint};
    for (int layer = 0; layer < 2; ++layer) {
        QPainterPath hill;
        const double base = layer == 0 ? 560 : 640;
        hill.moveTo(0, 768);
        hill.lineTo(0, base);
        for (int x = 0; x <= 1024; x += 8)
            hill.lineTo(x, base - 38 * std::sin((x + layer * 260) / 170.0) - 18 * std::sin((x + 90) / 61.0));
        hill.lineTo(1024, 768);
        hill.closeSubpath();
        p.setBrush(hills[layer]);
        p.drawPath(hill);
    }
    // Flowers dotted on the front hill.
    const QColor petals[] = {QColor(255, 120, 150), QColor(255, 220, 90), QColor(255, 255, 255)};
    for (int i = 0; i < 16; ++i) {
        const double x = 30 + i * 63.0 + (i % 3) * 9;
        const double y = 705 + (i * 37 % 45);
        if (x > 900)
            continue; // the back button and its digit live in this corner
        p.setBrush(petals[i % 3]);
        for (int k = 0; k < 5; ++k)
            p.drawEllipse(QPointF(x + 6 * std::cos(k * 2 * M_PI / 5), y + 6 * std::sin(k * 2 * M_PI / 5)), 4.5, 4.5);
        p.setBrush(QColor(255, 170, 40));
        p.drawEllipse(QPointF(x, y), 3.5, 3.5);
    }

    // The title on a ribbon.
    if (!title.isEmpty()) {
        const QFont tf = cjkFont(50);
        const double tw = QFontMetricsF(tf).horizontalAdvance(title);
        const QRectF ribbon(512 - tw / 2 - 40, titleTop, tw + 80, 78);
        p.setPen(QPen(QColor(255, 255, 255), 4));
        p.setBrush(QColor(255, 140, 70));
        p.drawRoundedRect(ribbon, 39, 39);
        outlinedText(p, title, tf, ribbon.center(), Qt::white, QColor(170, 70, 20), 6);
    }
    if (!subtitle.isEmpty()) {
        const QFont sf = cjkFont(22, false);
        outlinedText(p, subtitle, sf, QPointF(512, 122), QColor(40, 80, 140), QColor(255, 255, 255), 5);
    }
    return img;
}

// The opening movie's first scene (its sky, clouds and hills, before anything moves in), shown by the
// opening window while the web engine starts, so that the movie takes over without a change of
// colour.
QImage drawOpening() {
    QImage img(1024, 768, QImage::Format_RGB32);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    QLinearGradient sky(0, 0, 0, 768);
    sky.setColorAt(0, QColor(0x4F, 0xA3, 0xF7));
    sky.setColorAt(150 / 255.0, QColor(0xBD, 0xE4, 0xFF));
    sky.setColorAt(1, QColor(0xFF, 0xF4, 0xD6));
    p.fillRect(img.rect(), sky);
    p.setPen(Qt::NoPen);

    QPainterPath back;
    back.moveTo(0, 640);
    back.quadTo(260, 560, 520, 650);
    back.quadTo(780, 560, 1024, 630);
    back.lineTo(1024, 768);
    back.lineTo(0, 768);
    back.closeSubpath();
    p.setBrush(QColor(0x7B, 0xC9, 0x6F));
    p.drawPath(back);
    QPainterPath front;
    front.moveTo(0, 700);
    front.quadTo(400, 640, 1024, 710);
    front.lineTo(1024, 768);
    front.lineTo(0, 768);
    front.closeSubpath();
    p.setBrush(QColor(0x5D, 0xB3, 0x5A));
    p.drawPath(front);

    p.setBrush(QColor(0xF4, 0xF9, 0xFF));
    const double parts[4][3] = {{0, 0, 34}, {40, -14, 44}, {84, 0, 32}, {42, 10, 30}};
    for (int i = 0; i < 5; ++i) {
        const QPointF at(i * 230 - 60, 60 + (i * 67) % 160);
        for (const auto& part : parts)
            p.drawEllipse(at + QPointF(part[0], part[1]), part[2], part[2]);
    }
    return img;
}

QImage drawExporting() {
    // Transparent outside the rounded panel: the window takes this outline as its shape.
    QImage img = newImage({255, 120});
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(255, 140, 40));
    p.drawRoundedRect(QRectF(1, 1, 253, 118), 14, 14);
    p.setBrush(QColor(255, 215, 70));
    p.drawRoundedRect(QRectF(6, 6, 243, 108), 10, 10);
    p.setBrush(Qt::white);
    p.drawRoundedRect(QRectF(10, 10, 235, 100), 8, 8);
    const QFont f = cjkFont(34);
    outlinedText(p, QStringLiteral("處理中"), f, QPointF(127.5, 45), QColor(120, 62, 20), Qt::white, 0);
    // Three dots after the words, like someone thinking.
    p.setBrush(QColor(255, 140, 40));
    for (int i = 0; i < 3; ++i)
        p.drawEllipse(QPointF(192 + i * 9, 56), 2.6, 2.6);
    return img;
}

// The application icon (256 x 256): the character 打 ("type") above a small keyboard on an orange
// rounded square, readable down to the 16-pixel size of a task bar.
QImage drawAppIcon() {
    QImage img = newImage({256, 256});
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    QLinearGradient fill(0, 0, 0, 256);
    fill.setColorAt(0, QColor(255, 170, 70));
    fill.setColorAt(1, QColor(240, 110, 40));
    p.setPen(QPen(QColor(255, 255, 255), 8));
    p.setBrush(fill);
    p.drawRoundedRect(QRectF(8, 8, 240, 240), 52, 52);
    outlinedText(p, QStringLiteral("打"), cjkFont(128), QPointF(128, 100), Qt::white, QColor(170, 70, 20), 10);
    keyboardIcon(p, QRectF(48, 170, 160, 62));
    return img;
}

class Writer {
public:
    explicit Writer(const QString& dir) : m_dir(dir) {}
    bool save(const QString& name, const QImage& img) {
        const QString file = name + QStringLiteral(".png");
        if (!img.save(m_dir.filePath(file), "PNG")) {
            qCritical("cannot write %s", qPrintable(m_dir.filePath(file)));
            m_ok = false;
            return false;
        }
        m_files << file;
        return true;
    }
    void states(const QString& name, const std::function<QImage(State)>& draw) {
        for (int s = 0; s < 4; ++s)
            save(name + '_' + QLatin1String(StateNames[s]), draw(State(s)));
    }
    bool finish() {
        QFile qrc(m_dir.filePath(QStringLiteral("artwork.qrc")));
        if (!qrc.open(QIODevice::WriteOnly | QIODevice::Truncate))
            return false;
        QTextStream out(&qrc);
        out << "<RCC>\n  <qresource prefix=\"/artwork\">\n";
        for (const QString& f : m_files)
            out << "    <file>" << f << "</file>\n";
        out << "  </qresource>\n</RCC>\n";
        return m_ok;
    }

private:
    QDir m_dir;
    QStringList m_files;
    bool m_ok = true;
};
} // namespace

int main(int argc, char** argv) {
    QGuiApplication app(argc, argv);
    if (argc < 2) {
        qCritical("usage: drawartwork <output folder>");
        return 2;
    }
    if (!QFontDatabase::families().contains(CjkFamily))
        qWarning("font %s not found; Chinese labels use a substitute", qPrintable(CjkFamily));
    QDir().mkpath(QString::fromLocal8Bit(argv[1]));
    Writer out(QString::fromLocal8Bit(argv[1]));

    out.save("bg_main", drawBackground(QStringLiteral("中文打字樂園"), QStringLiteral("一起來練習中文打字吧！"),
                                       QColor(110, 200, 95)));
    out.save("bg_progress", drawBackground(QStringLiteral("我的進度"), QString(), QColor(115, 195, 105)));
    out.save("bg_setgame", drawBackground(QStringLiteral("選擇遊戲"), QString(), QColor(100, 190, 110)));
    // The chosen game's picture stands at the top; the question sits between it and the answers.
    out.save("bg_setlang", drawBackground(QStringLiteral("選擇語音"), QString(), QColor(120, 195, 100), 360));

    out.states("main_game", [](State s) {
        return drawCard({223, 344},
                        {QColor(255, 138, 61), QStringLiteral("玩"), QStringLiteral("玩遊戲"), keyboardIcon}, s);
    });
    out.states("main_edit", [](State s) {
        return drawCard({251, 344},
                        {QColor(52, 184, 170), QStringLiteral("編"), QStringLiteral("編輯內容"), pencilIcon}, s);
    });

    out.states("main_progress", [](State s) {
        return drawCard({223, 344},
                        {QColor(240, 90, 140), QStringLiteral("進"), QStringLiteral("我的進度"), progressIcon}, s);
    });

    // Each game's card, in its colour with its character and name (content/games.h), named "gameN".
    for (const content::GameInfo& g : content::Games)
        out.states(QStringLiteral("game%1").arg(g.number), [&g](State s) {
            return drawCard({180, 188},
                            {QColor(QRgb(g.colour)), QString::fromUtf8(g.glyph), QString::fromUtf8(g.name), {}}, s);
        });
    // The same games, smaller, as the progress screen's tabs.
    for (const content::GameInfo& g : content::Games)
        out.states(QStringLiteral("progress_game%1").arg(g.number), [&g](State s) {
            return drawCard({156, 124},
                            {QColor(QRgb(g.colour)), QString::fromUtf8(g.glyph), QString::fromUtf8(g.name), {}}, s);
        });

    out.states("lang_cant", [](State s) {
        return drawCard({174, 176},
                        {QColor(255, 105, 145), QString(), QStringLiteral("粵語"),
                         [](QPainter& p, QRectF r) { speakerIcon(p, r, false, QColor(255, 105, 145)); }},
                        s);
    });
    out.states("lang_mand", [](State s) {
        return drawCard({174, 176},
                        {QColor(80, 150, 255), QString(), QStringLiteral("普通話"),
                         [](QPainter& p, QRectF r) { speakerIcon(p, r, false, QColor(80, 150, 255)); }},
                        s);
    });
    out.states("lang_mute", [](State s) {
        return drawCard({174, 176},
                        {QColor(140, 150, 170), QString(), QStringLiteral("靜音"),
                         [](QPainter& p, QRectF r) { speakerIcon(p, r, true, QColor(140, 150, 170)); }},
                        s);
    });

    out.states("back", [](State s) { return drawRound({42, 42}, QColor(255, 140, 40), s, backSymbol); });
    out.states("help", [](State s) { return drawRound({24, 24}, QColor(60, 150, 240), s, questionSymbol); });
    out.states("exit", [](State s) { return drawRound({24, 24}, QColor(235, 70, 70), s, crossSymbol); });
    out.states("player_exit", [](State s) { return drawRound({21, 21}, QColor(235, 70, 70), s, crossSymbol); });
    out.save("exporting", drawExporting());
    out.save("app_icon", drawAppIcon());
    out.save("opening", drawOpening());

    return out.finish() ? 0 : 1;
}
