// The keyboard state on X11: XKB detectable auto-repeat through Xlib, the key map through xcb, both
// on the connection of Qt's xcb platform (see keyboardstate.h).
#include "screens/keyboardstate.h"

#include <QGuiApplication>

#include <X11/XKBlib.h>
#include <xcb/xcb.h>

#include <cstdlib>

namespace {
QNativeInterface::QX11Application* x11() {
    auto* app = qGuiApp;
    return app ? app->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
}

bool& detectableAutoRepeat() {
    static bool on = false;
    return on;
}
} // namespace

namespace KeyboardState {
void useDetectableAutoRepeat() {
    static bool done = false;
    if (done)
        return;
    done = true;
    QNativeInterface::QX11Application* x = x11();
    if (!x || !x->display())
        return;
    Bool supported = False;
    detectableAutoRepeat() = XkbSetDetectableAutoRepeat(x->display(), True, &supported) && supported;
}

bool releasesAreReal() {
    return detectableAutoRepeat();
}

bool isPhysicallyDown(quint32 nativeScanCode) {
    if (nativeScanCode == 0 || nativeScanCode > 255)
        return false;
    QNativeInterface::QX11Application* x = x11();
    xcb_connection_t* connection = x ? x->connection() : nullptr;
    if (!connection)
        return false;
    xcb_query_keymap_reply_t* reply = xcb_query_keymap_reply(connection, xcb_query_keymap(connection), nullptr);
    if (!reply)
        return false;
    const bool down = (reply->keys[nativeScanCode / 8] >> (nativeScanCode % 8)) & 1;
    std::free(reply);
    return down;
}
} // namespace KeyboardState
