#include "pictures/keymasterypicture.h"

#include <QCoreApplication>
#include <QFont>
#include <QPainter>

#include <cmath>

namespace progress {
namespace {

QFont font(double pixels, bool bold = false) {
    QFont f;
    f.setFamilies(
        {QStringLiteral("WenQuanYi Micro Hei"), QStringLiteral("Noto Sans CJK TC"), QStringLiteral("sans-serif")});
    f.setPixelSize(int(std::lround(pixels)));
    f.setBold(bold);
    return f;
}

const QColor Ink(40, 60, 100);
const QColor SoftInk(100, 115, 140);
constexpr double KeyboardKey = 27, KeyboardGap = 3;

using record::cangjieRadicals;
using record::keyName;

} // namespace

KeyLevel keyLevel(const record::KeyMastery& mastery, QChar key) {
    const double share = key.toLower() == u'z' ? -1 : mastery.mastery(key);
    if (share < 0)
        return KeyLevel::Unseen;
    return share >= 0.9 ? KeyLevel::Good : share >= 0.7 ? KeyLevel::Learning : KeyLevel::Weak;
}

QColor keyColour(KeyLevel level) {
    switch (level) {
    case KeyLevel::Good:
        return {120, 200, 120};
    case KeyLevel::Learning:
        return {250, 205, 80};
    case KeyLevel::Weak:
        return {240, 110, 100};
    case KeyLevel::Unseen:
        break;
    }
    return {225, 230, 238};
}

QString confusionText(const record::Confusion& confusion) {
    return QCoreApplication::translate("ProgressPanel", "你常把 %1 打成 %2（%3 次）")
        .arg(keyName(confusion.right), keyName(confusion.typed))
        .arg(confusion.times);
}

QStringList confusionTexts(const record::KeyMastery& mastery) {
    QStringList out;
    for (const record::Confusion& c : mastery.topConfusions(3))
        out << confusionText(c);
    return out;
}

void paintMasteryKeyboard(QPainter& p, const QRectF& area, const record::KeyMastery& mastery) {
    p.setPen(Ink);
    p.setFont(font(17, true));
    p.drawText(QRectF(area.left(), area.top(), 200, 24), Qt::AlignLeft | Qt::AlignVCenter,
               QCoreApplication::translate("ProgressPanel", "倉頡字根熟不熟"));
    // The colours' key after the heading.
    const KeyLevel levels[] = {KeyLevel::Good, KeyLevel::Learning, KeyLevel::Weak};
    const QString words[] = {QCoreApplication::translate("ProgressPanel", "很熟"),
                             QCoreApplication::translate("ProgressPanel", "還要練"),
                             QCoreApplication::translate("ProgressPanel", "常打錯")};
    p.setFont(font(13));
    double x = area.left() + 140;
    for (int i = 0; i < 3; ++i) {
        p.setPen(Qt::NoPen);
        p.setBrush(keyColour(levels[i]));
        p.drawRoundedRect(QRectF(x, area.top() + 6, 14, 14), 3, 3);
        p.setPen(SoftInk);
        p.drawText(QRectF(x + 18, area.top(), 60, 24), Qt::AlignLeft | Qt::AlignVCenter, words[i]);
        x += 24 + QFontMetricsF(p.font()).horizontalAdvance(words[i]);
    }

    // The keyboard: three staggered rows as on a real one.
    static const char* const Rows[] = {"QWERTYUIOP", "ASDFGHJKL", "ZXCVBNM"};
    const double key = KeyboardKey, gap = KeyboardGap;
    for (int row = 0; row < 3; ++row) {
        const double left = area.left() + row * (key / 2);
        const double top = area.top() + 32 + row * (key + gap);
        for (int i = 0; Rows[row][i]; ++i) {
            const QChar letter = QLatin1Char(Rows[row][i]);
            const QRectF box(left + i * (key + gap), top, key, key);
            p.setPen(QPen(QColor(255, 255, 255), 1.5));
            p.setBrush(keyColour(keyLevel(mastery, letter)));
            p.drawRoundedRect(box, 6, 6);
            p.setPen(Ink);
            p.setFont(font(9, true));
            p.drawText(box.adjusted(3, 1, 0, 0), Qt::AlignLeft | Qt::AlignTop, letter);
            p.setFont(font(14, true));
            p.drawText(box.adjusted(2, 6, 0, 0), Qt::AlignCenter, cangjieRadicals(QString(letter)));
        }
    }
}

void paintKeyMastery(QPainter& p, const QRectF& area, const record::KeyMastery& mastery) {
    paintMasteryKeyboard(p, area, mastery);
    // The confusions that cost most, right of the keyboard.
    const double key = KeyboardKey, gap = KeyboardGap;
    const QRectF words3(area.left() + 10 * (key + gap) + 6, area.top() + 32, area.width() - 10 * (key + gap) - 6,
                        area.height() - 32);
    const QStringList confusions = confusionTexts(mastery);
    p.setPen(confusions.isEmpty() ? SoftInk : QColor(200, 70, 50));
    p.setFont(font(14, !confusions.isEmpty()));
    p.drawText(words3, Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap,
               confusions.isEmpty() ? QCoreApplication::translate("ProgressPanel", "還沒有把字根打錯，真棒！")
                                    : confusions.join(QLatin1Char('\n')));
}

} // namespace progress
