#pragma once
// ScreenBase: what the picture screens share. A borderless 1024 x 768 window titled AppTitle,
// filled by its background picture (PicBg) with every control on it: the drag strip lblDrag beneath
// everything, one borderless frame per large button, the help and exit buttons at the top right, the
// keypad digits under the buttons, and on the game, language and progress screens the back button with
// its "9"; Timer1 on the screens that export.
//
// Key protocol: a digit of the screen's map, from the numeric keypad or the main row alike, arms its
// button (down picture, every button locked); the release of that same physical key fires the
// button's action once and unlocks. Keys are ignored while a button is held with the mouse, while
// another key is armed and, on the screens that export, from the start of an export attempt until
// Timer1 ticks one second after it ended, or until the screen is shown again after the game that the
// export played, whichever comes first. A held key fires nothing before its real release: the
// repeats that X makes of it (release + press pairs, flagged as auto-repeat or not) are told apart
// by asking the server whether the key is still down and by their shared timestamp.
//
// Keys belong to the screen shown last: a key that reaches a screen that is handing over, or one
// that is closing, goes to the screen that took its place, so a press and its release never end up
// on two screens.
//
// A screen deletes itself when closed. Whoever shows a screen places it first; a hand-over moves
// the next screen to this one's place, shows it, then closes this one once the next one has the
// keyboard, so that no key falls between the two. A close request from the
// window system (the system close key) ends the program like the exit button.
#include <QPointer>
#include <QTimer>
#include <QWidget>
#include <functional>
#include <optional>

class ActivationWatch;
class Forms;
class HotButton;
class QLabel;
struct ExportParameters;

// Where the player window goes: the screen's place, moved into display so that it is wholly visible
// when it fits (left and top first, then right and bottom).
QPoint clampToDisplay(QPoint topLeft, QSize size, const QRect& display);

// Dragging a screen by its background. One drag state serves every screen. button is the mask of
// mouse buttons (1 = left alone, as Qt::LeftButton); x and y are relative to the drag strip, which
// moves with its window. Only the left button alone starts, moves and ends a drag.
void DragStart(QWidget* window, Qt::MouseButtons button, Qt::KeyboardModifiers shift, double x, double y);
void DragMove(QWidget* window, Qt::MouseButtons button, Qt::KeyboardModifiers shift, double x, double y);
void DragEnd(QWidget* window, Qt::MouseButtons button, Qt::KeyboardModifiers shift, double x, double y);
bool isDragging();

// Key codes of the screens' maps: 96 + digit for a digit key, from the numeric keypad or the main row
// alike (the keypad's virtual-key codes, the numbers the layout tables hold), -1 for every other key.
enum KeypadCode : int {
    NotKeypad = -1,
    Keypad0 = 96,
    Keypad1,
    Keypad2,
    Keypad3,
    Keypad4,
    Keypad5,
    Keypad6,
    Keypad7,
    Keypad8,
    Keypad9, // 105
};
int keypadCode(int qtKey, Qt::KeyboardModifiers modifiers);

class ScreenBase : public QWidget {
    Q_OBJECT
public:
    // Twips per pixel of the design: the layout tables are in twips.
    static constexpr int TwipsPerPixel = 15;

    // Shows the screen at its place, on top and with the keyboard.
    void showScreen();

    // The launcher's windows and context this screen belongs to.
    Forms& forms() const { return m_forms; }

    // The hand-over; each screen names the commands it accepts ("Show", "Back"; any case).
    virtual void SwitchScreen(const QString& command) = 0;
    // Where the export window's panel is centred, in this screen's coordinates: where it covers no
    // title. The middle of the screen unless a screen knows better.
    virtual QPoint exportPanelCentre() const { return rect().center(); }
    // Enables (false) or disables (true) each button frame in the screen's order, then btnExit,
    // then btnHelp.
    void LockButtons(bool locked);
    // Runs one export of what set chose on the export window; shows the player at this screen's
    // place (clamped into the display) and hides the screen, or warns and stays.
    void ExportAndPlay(const std::function<void(ExportParameters&)>& set);

    // True once the screen has closed; it is deleted soon after and is never shown again.
    bool isClosed() const { return m_closed; }

    int PendingKey() const { return m_pendingKey; }
    bool MouseHeld() const { return m_mouseHeld; }
    bool ExportBusy() const { return m_exportBusy; }
    QTimer& Timer1() { return m_timer1; }

    HotButton* button(const QString& name) const;
    QWidget* frame(const QString& name) const;
    QLabel* PicBg() const { return m_picBg; }
    QWidget* lblDrag() const { return m_lblDrag; }

    // The primary display's rectangle, used to clamp the player's place; tests may replace it.
    static QRect displayGeometry();
    static void setDisplayGeometryOverride(std::optional<QRect> rect);

protected:
    struct ButtonSpec {
        const char* frame; // nullptr for a button placed directly on the background
        const char* name;
        int left, top; // twips
        const char* tooltip;
        int key;         // KeypadCode, 0 for none
        const char* art; // picture base name: art_normal, art_hot, ...
    };
    struct LabelSpec {
        const char* name;
        const char* caption;
        int left, top, width, height; // twips
        bool rightAligned;
        double points;
    };

    ScreenBase(Forms& forms, const QString& background, bool exports, QWidget* parent = nullptr);

    // Creation of controls in the order of the screen's table; frames are locked in that order.
    HotButton* addButton(const ButtonSpec& entry, std::function<void()> action);
    QLabel* addNumberLabel(const LabelSpec& entry);
    // Help and exit; with back = true also BackFrame/btnBack (keypad 9, action back) and Label6.
    void addCommonControls(bool back, std::function<void()> backAction = {});
    // The last steps of making a screen, after its controls exist: strip over the client area,
    // frames sized to their buttons, state cleared.
    void finishLoad();
    // Moves target to this screen's place, shows it, and closes this screen once target has the
    // keyboard (at most a second later).
    void handOver(ScreenBase* target);
    // The hand-over's last step when the command named no target.
    void closeForHandOver();

    // The screen that keys belong to now: the one shown last while it is visible, else this one.
    ScreenBase* keyOwner();
    void keyPressEvent(QKeyEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    struct Keyed {
        HotButton* button;
        std::function<void()> action;
    };
    void onHelp();
    void onExit();

    Forms& m_forms;
    QLabel* m_picBg = nullptr;
    QWidget* m_lblDrag = nullptr;
    QList<QWidget*> m_frames;
    QList<QLabel*> m_numberLabels;
    QHash<QString, HotButton*> m_buttons;
    QHash<int, Keyed> m_keys;
    HotButton* m_btnHelp = nullptr;
    HotButton* m_btnExit = nullptr;
    QTimer m_timer1;
    QPointer<ActivationWatch> m_closeWatch; // after a hand-over, until the next screen has the keyboard
    bool m_exports = false;
    int m_pendingKey = 0;
    quint32 m_pendingScanCode = 0; // the physical key that armed m_pendingKey, when the platform tells
    bool m_mouseHeld = false;
    bool m_exportBusy = false;
    bool m_handingOver = false;
    bool m_closed = false;
};
