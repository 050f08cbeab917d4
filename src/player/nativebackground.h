#pragma once
// NativeBackground: what the window system paints in a window before the program draws anything.
// A window that uses OpenGL (the movie windows, for the web view) is first drawn only once its
// OpenGL context is up, which takes a moment and longer on a busy machine; until then the window
// system shows the window's own background, black when it has none. Given a picture before the
// window is mapped, the window shows that picture from its first moment instead.
#include <QImage>

class QWidget;

namespace NativeBackground {
// Makes picture (scaled to the window's size) the background of window's native window; call it
// before the window is first shown (from showEvent, which comes before the mapping). Returns
// false, changing nothing, where the platform has no such background (not X11, or a visual the
// picture cannot be written to): the window then shows whatever the platform shows.
bool set(QWidget* window, const QImage& picture);
} // namespace NativeBackground
