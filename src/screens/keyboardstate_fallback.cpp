// The keyboard state where the build has no X11 client libraries: nothing is known beyond the key
// events themselves, so the screens go by each event alone (see keyboardstate.h).
#include "screens/keyboardstate.h"

namespace KeyboardState {
void useDetectableAutoRepeat() {}

bool releasesAreReal() {
    return false;
}

bool isPhysicallyDown(quint32 nativeScanCode) {
    Q_UNUSED(nativeScanCode);
    return false;
}
} // namespace KeyboardState
