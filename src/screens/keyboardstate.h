#pragma once
// What the X server knows about the keyboard, for the screens' key protocol. A held key on X11 makes
// the server repeat it as release + press pairs; Qt flags only some of those as auto-repeat, so a
// release alone does not prove the key went up. Where the server can, it is asked to make up no
// releases at all; where it cannot, asking whether the physical key is still down is the next best
// answer (wrong only when the key went up and down again before the release was read). On other
// platforms, and for events made up without a native scan code, every answer says "not known to be
// down" and the caller goes by the event alone.
//
// Two implementations, chosen by the build: keyboardstate_x11.cpp (Xlib's XKB and xcb, on X11 systems
// where their development files and Qt's xcb support are present) and keyboardstate_fallback.cpp (Qt
// only, everywhere else). The fallback cannot ask the X server anything: it never turns on detectable
// auto-repeat and never sees a key as held, so releasesAreReal() and isPhysicallyDown() are always
// false. That is right on platforms whose key events flag every repeat (Windows, macOS, Wayland); a
// fallback build run on an X11 desktop takes an unflagged made-up release of a held key for a real
// one, so a held digit key can act more than once.
#include <QtGlobal>

namespace KeyboardState {
// Asks the X server to send no made-up releases while a key is held (XKB detectable auto-repeat):
// a held key then gives repeated presses only. Harmless where the server cannot; once per process.
void useDetectableAutoRepeat();

// True when the server agreed to detectable auto-repeat: every release it sends is then a real one.
bool releasesAreReal();

// True when the X server reports the key with this native scan code (X keycode) down right now.
// Only a guess about an earlier release: the key may have gone up and down again since.
bool isPhysicallyDown(quint32 nativeScanCode);
} // namespace KeyboardState
