// Platforms without a native background the launcher can set: windows show what the platform shows.
#include "player/nativebackground.h"

namespace NativeBackground {
bool set(QWidget* window, const QImage& picture) {
    Q_UNUSED(window);
    Q_UNUSED(picture);
    return false;
}
} // namespace NativeBackground
