#pragma once
// A mouse for widget tests: moves the platform cursor (so QCursor::pos() agrees with the events)
// and presses and releases buttons through the window system's event path, so Qt's implicit grab,
// enter and leave, and QGuiApplication::mouseButtons() behave as with a real mouse.
// Meant for the offscreen platform, whose cursor moves deliver a mouse move with the buttons held.
#include <QCursor>
#include <QGuiApplication>
#include <QPointer>
#include <QTest>
#include <QWidget>
#include <QWindow>

class Pointer {
public:
    explicit Pointer(QWidget* reference = nullptr) : m_reference(reference) {}

    // A point in the reference widget's coordinates.
    void moveTo(QPoint local) { moveToGlobal(m_reference->mapToGlobal(local)); }
    void moveToGlobal(QPoint global) {
        m_global = global;
        QCursor::setPos(global);
        QCoreApplication::processEvents();
    }
    // Presses at the current place, in the top-level window under the cursor.
    void press(Qt::MouseButton button) {
        if (QGuiApplication::mouseButtons() == Qt::NoButton)
            m_pressed = windowAtCursor();
        if (m_pressed)
            QTest::mousePress(m_pressed, button, {}, m_pressed->mapFromGlobal(m_global));
    }
    // Releases into the window that took the press, as the window system's grab does.
    void release(Qt::MouseButton button) {
        if (m_pressed)
            QTest::mouseRelease(m_pressed, button, {}, m_pressed->mapFromGlobal(m_global));
    }
    void click(QWidget* widget, QPoint local = {}) {
        moveToGlobal(widget->mapToGlobal(local.isNull() ? widget->rect().center() : local));
        press(Qt::LeftButton);
        release(Qt::LeftButton);
    }
    QPoint global() const { return m_global; }

private:
    QWindow* windowAtCursor() const {
        for (QWindow* w : QGuiApplication::topLevelWindows())
            if (w->isVisible() && w->geometry().contains(m_global) && w->type() != Qt::ToolTip)
                return w;
        return nullptr;
    }

    QWidget* m_reference;
    QPoint m_global;
    QPointer<QWindow> m_pressed;
};

// The offscreen platform cannot raise windows and warns each time a window is raised; this drops
// that one warning and passes every other message on.
inline void silenceOffscreenRaise() {
    static QtMessageHandler previous =
        qInstallMessageHandler([](QtMsgType type, const QMessageLogContext& context, const QString& message) {
            if (!message.startsWith(QLatin1String("This plugin does not support raise()")))
                previous(type, context, message);
        });
}
