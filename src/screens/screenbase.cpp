#include "screens/screenbase.h"

#include "export/gameexporter.h"
#include "export/launchercontext.h"
#include "export/window/frmexporting.h"
#include "screens/forms.h"
#include "screens/keyboardstate.h"
#include "services/appcontext.h"
#include "services/message.h"
#include "shell/lifecycle.h"
#include "widgets/activationwatch.h"
#include "widgets/artwork.h"
#include "widgets/hotbutton.h"

#include <QCloseEvent>
#include <QDesktopServices>
#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QScreen>
#include <QUrl>
#include <algorithm>
#include <cmath>

namespace {
// The drag state shared by all screens.
bool Dragging = false;
int DragStartX = 0;
int DragStartY = 0;

std::optional<QRect>& displayOverride() {
    static std::optional<QRect> rect;
    return rect;
}

int px(int twips) {
    return twips / ScreenBase::TwipsPerPixel;
}

// The transparent strip beneath every control that lets the background drag its window.
class DragStrip : public QWidget {
public:
    DragStrip(QWidget* parent, std::function<bool(QPoint)> covered) : QWidget(parent), m_covered(std::move(covered)) {
        setObjectName(QStringLiteral("lblDrag"));
    }

protected:
    void mousePressEvent(QMouseEvent* e) override {
        // Only the uncovered background is a handle.
        if (m_covered(mapToParent(e->position().toPoint())))
            return;
        DragStart(window(), e->button(), e->modifiers(), e->position().x(), e->position().y());
    }
    void mouseMoveEvent(QMouseEvent* e) override {
        DragMove(window(), e->buttons(), e->modifiers(), e->position().x(), e->position().y());
    }
    void mouseReleaseEvent(QMouseEvent* e) override {
        DragEnd(window(), e->button(), e->modifiers(), e->position().x(), e->position().y());
    }

private:
    std::function<bool(QPoint)> m_covered;
};

QFont numberFont(double points) {
    QFont f;
    // Arial Black where it exists, else the heaviest sans the system has.
    f.setFamilies({QStringLiteral("Arial Black"), QStringLiteral("DejaVu Sans"), QStringLiteral("sans-serif")});
    f.setStyleHint(QFont::SansSerif);
    f.setWeight(QFont::Black);
    f.setPointSizeF(points);
    return f;
}

// The screen shown last; keys go to it.
QPointer<ScreenBase>& shownLast() {
    static QPointer<ScreenBase> screen;
    return screen;
}

// The release that last fired an action. X repeats a held key as a release and a press with one
// timestamp: a press of that key with that timestamp is the second half of a repeat, not a new press.
struct FiredRelease {
    quint32 scanCode = 0;
    quint64 timestamp = 0;
};
FiredRelease lastFired;

bool isRepeatOfFiredRelease(const QKeyEvent* press) {
    return press->nativeScanCode() != 0 && press->nativeScanCode() == lastFired.scanCode &&
           press->timestamp() == lastFired.timestamp;
}
} // namespace

void DragStart(QWidget*, Qt::MouseButtons button, Qt::KeyboardModifiers, double x, double y) {
    if (button != Qt::LeftButton)
        return;
    DragStartX = int(std::lround(x));
    DragStartY = int(std::lround(y));
    Dragging = true;
}

void DragMove(QWidget* window, Qt::MouseButtons button, Qt::KeyboardModifiers, double x, double y) {
    if (button != Qt::LeftButton || !Dragging)
        return;
    const int left = int(std::lround(window->x() + (x - DragStartX)));
    const int top = int(std::lround(window->y() + (y - DragStartY)));
    window->move(left, top);
}

void DragEnd(QWidget*, Qt::MouseButtons button, Qt::KeyboardModifiers, double, double) {
    if (button != Qt::LeftButton)
        return;
    Dragging = false;
}

bool isDragging() {
    return Dragging;
}

QPoint clampToDisplay(QPoint topLeft, QSize size, const QRect& display) {
    int left = topLeft.x();
    int top = topLeft.y();
    if (left < display.left())
        left = display.left();
    if (top < display.top())
        top = display.top();
    if (left + size.width() > display.left() + display.width())
        left = display.left() + display.width() - size.width();
    if (top + size.height() > display.top() + display.height())
        top = display.top() + display.height() - size.height();
    return {left, top};
}

int keypadCode(int qtKey, Qt::KeyboardModifiers) {
    if (qtKey >= Qt::Key_0 && qtKey <= Qt::Key_9)
        return Keypad0 + (qtKey - Qt::Key_0);
    return NotKeypad;
}

QRect ScreenBase::displayGeometry() {
    if (displayOverride())
        return *displayOverride();
    const QScreen* screen = QGuiApplication::primaryScreen();
    return screen ? screen->geometry() : QRect(0, 0, 1024, 768);
}

void ScreenBase::setDisplayGeometryOverride(std::optional<QRect> rect) {
    displayOverride() = rect;
}

ScreenBase::ScreenBase(Forms& forms, const QString& background, bool exports, QWidget* parent)
    : QWidget(parent, Qt::Window | Qt::FramelessWindowHint), m_forms(forms), m_exports(exports) {
    setAttribute(Qt::WA_DeleteOnClose);
    setFocusPolicy(Qt::StrongFocus);
    setFixedSize(1024, 768);
    setWindowTitle(modMain::AppTitle);
    KeyboardState::useDetectableAutoRepeat();

    m_picBg = new QLabel(this);
    m_picBg->setObjectName(QStringLiteral("PicBg"));
    m_picBg->setGeometry(0, 0, 1024, 768);
    m_picBg->setPixmap(Artwork::pixmap(background));
    m_picBg->setAlignment(Qt::AlignLeft | Qt::AlignTop);

    m_lblDrag = new DragStrip(m_picBg, [this](QPoint at) {
        return std::any_of(m_numberLabels.cbegin(), m_numberLabels.cend(),
                           [at](const QLabel* label) { return label->geometry().contains(at); });
    });

    m_timer1.setInterval(1000);
    connect(&m_timer1, &QTimer::timeout, this, [this] {
        m_timer1.stop();
        m_exportBusy = false;
    });
}

HotButton* ScreenBase::addButton(const ButtonSpec& entry, std::function<void()> action) {
    QWidget* holder = m_picBg;
    if (entry.frame) {
        auto* frame = new QWidget(m_picBg);
        frame->setObjectName(QString::fromLatin1(entry.frame));
        frame->move(px(entry.left), px(entry.top));
        m_frames << frame;
        holder = frame;
    }
    auto* b = new HotButton(holder);
    b->setObjectName(QString::fromLatin1(entry.name));
    Artwork::setButtonPictures(*b, QString::fromLatin1(entry.art));
    // The tooltip is also the button's Chinese label, drawn on its picture: screen readers get both.
    b->setToolTip(tr(entry.tooltip));
    b->setAccessibleName(b->toolTip());
    b->setAccessibleDescription(b->toolTip());
    if (!entry.frame)
        b->move(px(entry.left), px(entry.top));
    m_buttons.insert(b->objectName(), b);

    connect(b, &HotButton::MouseDown, this, [this] { m_mouseHeld = true; });
    connect(b, &HotButton::MouseUp, this, [this] { m_mouseHeld = false; });
    if (entry.key) {
        m_keys.insert(entry.key, {b, action});
        // Keyed actions wait while a key is armed; help and exit are not keyed and never wait.
        connect(b, &HotButton::Click, this, [this, action] {
            if (m_pendingKey == 0)
                action();
        });
    } else {
        connect(b, &HotButton::Click, this, action);
    }
    return b;
}

QLabel* ScreenBase::addNumberLabel(const LabelSpec& entry) {
    auto* label = new QLabel(QString::fromLatin1(entry.caption), m_picBg);
    label->setObjectName(QString::fromLatin1(entry.name));
    label->setFont(numberFont(entry.points));
    label->setGeometry(px(entry.left), px(entry.top), px(entry.width), px(entry.height));
    label->setAlignment(entry.rightAligned ? (Qt::AlignRight | Qt::AlignTop) : (Qt::AlignHCenter | Qt::AlignTop));
    // Clicks go through to a button that the digit overlaps; on the background, a press on a digit
    // does not drag the window (the drag strip asks coveredByLabel).
    label->setAttribute(Qt::WA_TransparentForMouseEvents);
    m_numberLabels << label;
    return label;
}

void ScreenBase::addCommonControls(bool back, std::function<void()> backAction) {
    if (back) {
        addButton({"BackFrame", "btnBack", 14040, 10080, QT_TRANSLATE_NOOP("ScreenBase", "返回"), Keypad9, "back"},
                  std::move(backAction));
        addNumberLabel({"Label6", "9", 14220, 10620, 285, 570, false, 20.25});
    }
    m_btnHelp = addButton({nullptr, "btnHelp", 14085, 405, QT_TRANSLATE_NOOP("ScreenBase", "說明"), 0, "help"},
                          [this] { onHelp(); });
    m_btnExit = addButton({nullptr, "btnExit", 14565, 405, QT_TRANSLATE_NOOP("ScreenBase", "關閉"), 0, "exit"},
                          [this] { onExit(); });
}

void ScreenBase::finishLoad() {
    m_lblDrag->setGeometry(rect());
    m_lblDrag->lower();
    for (QWidget* frame : std::as_const(m_frames)) {
        auto* b = frame->findChild<HotButton*>(QString(), Qt::FindDirectChildrenOnly);
        b->move(0, 0);
        frame->resize(b->size());
    }
    m_pendingKey = 0;
    m_mouseHeld = false;
    m_exportBusy = false;
}

void ScreenBase::showScreen() {
    // Shown again while it waited to close after a hand-over: it stays.
    delete m_closeWatch;
    // Back after the game it played (hidden since): the keys of that export are long over, even when the
    // game was left within the second after it and Timer1 has not ticked yet.
    if (isHidden()) {
        m_timer1.stop();
        m_exportBusy = false;
    }
    shownLast() = this;
    show();
    raise();
    activateWindow();
    setFocus();
}

HotButton* ScreenBase::button(const QString& name) const {
    return m_buttons.value(name);
}

QWidget* ScreenBase::frame(const QString& name) const {
    for (QWidget* f : m_frames)
        if (f->objectName() == name)
            return f;
    return nullptr;
}

void ScreenBase::LockButtons(bool locked) {
    for (QWidget* frame : std::as_const(m_frames))
        frame->setEnabled(!locked);
    if (m_btnExit)
        m_btnExit->setEnabledState(!locked);
    if (m_btnHelp)
        m_btnHelp->setEnabledState(!locked);
}

ScreenBase* ScreenBase::keyOwner() {
    ScreenBase* shown = shownLast();
    return shown && shown != this && shown->isVisible() ? shown : this;
}

void ScreenBase::keyPressEvent(QKeyEvent* event) {
    if (ScreenBase* owner = keyOwner(); owner != this) {
        owner->keyPressEvent(event);
        return;
    }
    // Auto-repeat brings no new key: the first press armed it, only the real release counts.
    if (event->isAutoRepeat() || isRepeatOfFiredRelease(event))
        return;
    const int code = keypadCode(event->key(), event->modifiers());
    if (m_mouseHeld || (m_exports && m_exportBusy) || m_pendingKey != 0)
        return;
    const auto it = m_keys.constFind(code);
    // A button the screen does not show now (a homework card without homework) has no key.
    if (it == m_keys.constEnd() || !it->button->isVisibleTo(this))
        return;
    m_pendingKey = code;
    m_pendingScanCode = event->nativeScanCode();
    it->button->ChangeBmp(HotButton::Down);
    LockButtons(true);
}

void ScreenBase::keyReleaseEvent(QKeyEvent* event) {
    if (ScreenBase* owner = keyOwner(); owner != this) {
        owner->keyReleaseEvent(event);
        return;
    }
    if (event->isAutoRepeat())
        return;
    // Where the server makes up releases for a held key, a release of a key that it still holds down
    // is taken for the first half of a repeat that Qt did not flag; the real release comes when the
    // key goes up. Where it makes up none, every release is real, even when the same key is already
    // down again by the time the launcher reads it.
    if (!KeyboardState::releasesAreReal() && KeyboardState::isPhysicallyDown(event->nativeScanCode()))
        return;
    int code = keypadCode(event->key(), event->modifiers());
    if (m_pendingKey != 0 && m_pendingScanCode != 0 && event->nativeScanCode() != 0) {
        // The armed physical key decides: the other row's same digit is another key, and the armed
        // key's release counts even when NumLock changed while it was held (X translates the release
        // with the new state: keypad 4 comes back as an arrow key).
        code = event->nativeScanCode() == m_pendingScanCode ? m_pendingKey : -1;
    }
    if (m_mouseHeld || (m_exports && m_exportBusy) || m_pendingKey != code)
        return;
    const auto it = m_keys.constFind(code);
    if (it == m_keys.constEnd())
        return;
    m_pendingKey = 0;
    lastFired = {event->nativeScanCode(), event->timestamp()};
    QPointer<ScreenBase> self(this);
    it->button->ChangeBmp(HotButton::Normal);
    const std::function<void()> action = it->action;
    action();
    if (self)
        LockButtons(false);
}

void ScreenBase::closeEvent(QCloseEvent* event) {
    if (!m_handingOver && event->spontaneous()) {
        // The window system asked to close the screen: end the program as the exit button does.
        event->ignore();
        QTimer::singleShot(0, [] { modMain::QuitApp(); });
        return;
    }
    m_closed = true;
    QWidget::closeEvent(event);
}

void ScreenBase::closeForHandOver() {
    m_handingOver = true;
    close();
}

void ScreenBase::handOver(ScreenBase* target) {
    if (!target) {
        closeForHandOver();
        return;
    }
    target->move(pos());
    target->showScreen();
    // This screen stays up beneath the next one until the next one has the keyboard: closed at once,
    // the window system would hand the keyboard to nobody in between, and a key pressed then would be
    // lost. Keys that reach this screen meanwhile go on to the next one.
    delete m_closeWatch;
    m_closeWatch = new ActivationWatch(this, target, [this] { closeForHandOver(); });
}

void ScreenBase::onHelp() {
    const QString page = forms().context().AppPath + QStringLiteral("help/help.htm");
    if (!QFileInfo(page).isFile()) {
        Msg::ShowMessage(tr("The help page cannot be found: %1").arg(QDir::toNativeSeparators(page)),
                         MsgIcon::Exclamation);
        return;
    }
    // The desktop's opener; where it fails, the launcher shows the page itself (see main()).
    QDesktopServices::openUrl(QUrl::fromLocalFile(page));
}

void ScreenBase::onExit() {
    modMain::QuitApp();
}

void ScreenBase::ExportAndPlay(const std::function<void(ExportParameters&)>& set) {
    const QPoint at = clampToDisplay(pos(), size(), displayGeometry());
    m_exportBusy = true;
    Forms& launcher = forms();
    ExportParameters& parameters = launcher.exportParameters();
    set(parameters);
    // Homework plays its list; the next export plays the package's default again.
    const int game = parameters.pGame;
    launcher.context().setPractisedList(game, parameters.pList);
    launcher.exporter().setReviewRound(parameters.pReview);

    QPointer<frmExporting> exporting = launcher.frmExporting();
    QPointer<ScreenBase> self(this);
    exporting->showModal(this, exportPanelCentre());
    launcher.context().setPractisedList(game, QString());
    parameters.pList.clear();
    launcher.exporter().setReviewRound(false);
    if (!self)
        return;
    if (forms().exportParameters().pReturn) {
        // A round played; a failed one may be tried again with another language, as the same round.
        forms().exportParameters().pReview = false;
        if (exporting)
            exporting->close();
        m_timer1.start();
        if (QWidget* player = forms().player()) {
            player->move(at);
            player->show();
            player->raise();
            player->activateWindow();
        }
        hide();
    } else {
        Msg::ShowMessage(tr("注意：無法匯出遊戲。"), MsgIcon::Exclamation);
        if (exporting)
            exporting->close();
        if (self)
            m_timer1.start();
    }
}
