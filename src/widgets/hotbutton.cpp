/*
 * Turns mouse events and two polling timers into pictures and signals. A move with no button held
 * emits MouseIn, shows the hot picture and starts the hover timer, whose tick restores the normal
 * picture and emits MouseOut once the cursor has left. A left press stops that timer, shows the
 * down picture and starts the other one. The release asks IsMouseInside whether to resume hovering
 * and perhaps raise Click, or to raise MouseOut. State changes go through ChangeBmp, which sets
 * picture and cursor together.
 */
#include "widgets/hotbutton.h"

#include <QBitmap>
#include <QCursor>
#include <QGuiApplication>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>

namespace {
constexpr int TimerIntervalMs = 10;

// A two-colour hand with the index finger up: '#' black outline, '.' white fill, ' ' transparent.
// The fingertip's first pixel, column 5 of row 0, is the hot spot.
const char* const HandRows[] = {
    "     ##",
    "    #..#",
    "    #..#",
    "    #..#",
    "    #..#",
    "    #..###",
    "    #..#..###",
    "    #..#..#..##",
    "    #..#..#..#.#",
    " ## #..#..#..#..#",
    " #..#..........#.#",
    " #...#.........#.#",
    "  #..#...........#",
    "  #..............#",
    "   #.............#",
    "   #............#",
    "    #...........#",
    "    #..........#",
    "     #.........#",
    "     #.........#",
    "     ###########",
};
} // namespace

// Built on the first call and shared by every button, so a QGuiApplication must exist by then. '#'
// sets mask and bit to 1, '.' sets only the mask, and a space leaves both at 0, which is
// transparent. Rows may end early because the pixels past their end keep that 0.
QCursor HotButton::handCursor() {
    static const QCursor cursor = [] {
        QImage bits(32, 32, QImage::Format_Mono);
        QImage mask(32, 32, QImage::Format_Mono);
        // Index 1 is black, which QBitmap takes as a set bit.
        const QList<QRgb> table = {qRgb(255, 255, 255), qRgb(0, 0, 0)};
        bits.setColorTable(table);
        mask.setColorTable(table);
        bits.fill(0);
        mask.fill(0);
        int row = 0;
        for (const char* line : HandRows) {
            for (int col = 0; line[col] != '\0'; ++col) {
                if (line[col] == ' ')
                    continue;
                mask.setPixel(col, row, 1);
                bits.setPixel(col, row, line[col] == '#' ? 1 : 0);
            }
            ++row;
        }
        // QCursor's bitmap: 1 = black, 0 = white wherever the mask is 1.
        return QCursor(QBitmap::fromImage(bits), QBitmap::fromImage(mask), 5, 0);
    }();
    return cursor;
}

HotButton::HotButton(QWidget* parent) : QWidget(parent) {
    // Without tracking, moves arrive only while a button is held, and mouseMoveEvent ignores
    // those, so hovering would never start.
    setMouseTracking(true);
    setFocusPolicy(Qt::NoFocus);
    m_timerIsDown.setInterval(TimerIntervalMs);
    m_timerMouseInside.setInterval(TimerIntervalMs);
    connect(&m_timerIsDown, &QTimer::timeout, this, &HotButton::onIsDownTick);
    connect(&m_timerMouseInside, &QTimer::timeout, this, &HotButton::onMouseInsideTick);
    setCursor(handCursor());
    m_handShown = true;
}

void HotButton::setPictureNormal(const QPixmap& picture) {
    m_normal = picture;
    // Goes on display at once, whatever state was shown. The size below allows for the device
    // pixel ratio: 200x100 pixels at ratio 2 make a 100x50 widget.
    showPicture(picture);
    if (!picture.isNull())
        resize(picture.deviceIndependentSize().toSize());
}

void HotButton::setPictureHot(const QPixmap& picture) {
    m_hot = picture;
}
void HotButton::setPictureDown(const QPixmap& picture) {
    m_down = picture;
}
void HotButton::setPictureDisabled(const QPixmap& picture) {
    m_disabled = picture;
}

int HotButton::ChangeBmp(int pictureId) {
    // A state whose picture is null falls back to the normal one, so a button can do with a single
    // picture.
    const auto orNormal = [this](const QPixmap& p) { return p.isNull() ? m_normal : p; };
    int state = Hot;
    switch (pictureId) {
    case Disabled:
        showPicture(orNormal(m_disabled));
        state = Disabled;
        break;
    case Normal:
        showPicture(m_normal);
        state = Normal;
        break;
    case Hot:
    case HotAfterRelease:
        showPicture(orNormal(m_hot));
        state = pictureId;
        break;
    case Down:
        showPicture(orNormal(m_down));
        state = Down;
        break;
    default:
        break;
    }
    setHandCursor(state != Disabled);
    return state;
}

void HotButton::setEnabledState(bool enabled) {
    // Set before setEnabled, so that changeEvent finds the flag already matching and leaves the
    // picture to the ChangeBmp call below.
    m_ownEnabled = enabled;
    setEnabled(enabled);
    ChangeBmp(enabled ? Normal : Disabled);
}

bool HotButton::isEnabledState() const {
    return !testAttribute(Qt::WA_ForceDisabled);
}

bool HotButton::IsMouseInside() const {
    const QPoint origin = mapToGlobal(QPoint(0, 0));
    const QPoint cursor = QCursor::pos();
    return origin.x() <= cursor.x() && cursor.x() <= origin.x() + width() && origin.y() <= cursor.y() &&
           cursor.y() <= origin.y() + height();
}

void HotButton::paintEvent(QPaintEvent*) {
    if (m_shown.isNull())
        return;
    QPainter painter(this);
    painter.drawPixmap(0, 0, m_shown);
}

void HotButton::mouseMoveEvent(QMouseEvent* event) {
    event->accept();
    if (!isEnabledState())
        return;
    // A running hover timer means the cursor is already known to be inside, so further moves do
    // not repeat MouseIn.
    if (event->buttons() != Qt::NoButton || m_timerMouseInside.isActive())
        return;
    // The MouseIn handler may delete the button; the pointer then turns null and no member is
    // touched afterwards.
    QPointer<HotButton> self(this);
    emit MouseIn();
    if (!self)
        return;
    ChangeBmp(Hot);
    m_timerMouseInside.start();
}

void HotButton::mousePressEvent(QMouseEvent* event) {
    // Right and middle buttons are swallowed without a trace.
    event->accept();
    if (event->button() != Qt::LeftButton)
        return;
    m_isDown = true;
    m_timerIsDown.start();
    // With the hover timer stopped, dragging off the button keeps the down picture and raises no
    // MouseOut before the release.
    m_timerMouseInside.stop();
    ChangeBmp(Down);
    emit MouseDown(Qt::LeftButton, event->modifiers(), event->position());
}

void HotButton::mouseReleaseEvent(QMouseEvent* event) {
    event->accept();
    if (event->button() != Qt::LeftButton)
        return;
    QPointer<HotButton> self(this);
    if (isEnabledState())
        ChangeBmp(HotAfterRelease);
    emit MouseUp(Qt::LeftButton, event->modifiers(), event->position());
    if (!self)
        return;
    if (IsMouseInside()) {
        m_timerMouseInside.start();
        ChangeBmp(Hot);
        // Only onIsDownTick clears m_isDown, not this handler, so the flag can still be read here;
        // a release without a press on this button raises no Click. Nothing may follow the emit,
        // as its handler can delete the button.
        if (m_isDown)
            emit Click();
    } else {
        ChangeBmp(Normal);
        emit MouseOut();
    }
}

void HotButton::changeEvent(QEvent* event) {
    // QWidget::setEnabled on the button itself counts as setting its own flag; a parent's
    // change arrives here too but leaves WA_ForceDisabled, and so the picture, alone.
    if (event->type() == QEvent::EnabledChange && isEnabledState() != m_ownEnabled) {
        m_ownEnabled = isEnabledState();
        ChangeBmp(m_ownEnabled ? Normal : Disabled);
    }
    QWidget::changeEvent(event);
}

void HotButton::showPicture(const QPixmap& picture) {
    m_shown = picture;
    update();
}

void HotButton::setHandCursor(bool hand) {
    if (hand == m_handShown)
        return;
    m_handShown = hand;
    if (hand)
        setCursor(handCursor());
    else
        unsetCursor();
}

void HotButton::onMouseInsideTick() {
    if (!isEnabledState()) {
        m_timerMouseInside.stop();
        return;
    }
    if (!IsMouseInside()) {
        m_timerMouseInside.stop();
        ChangeBmp(Normal);
        emit MouseOut();
    }
}

void HotButton::onIsDownTick() {
    // Polls the current button state, so the flag is cleared even when the release event went
    // elsewhere.
    if (!(QGuiApplication::mouseButtons() & Qt::LeftButton)) {
        m_isDown = false;
        m_timerIsDown.stop();
    }
}
