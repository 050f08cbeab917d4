#pragma once
// Whether a graphical program can reach a display, asked before the QApplication exists: Qt ends the
// process with SIGABRT when its platform plug-in finds no display, which tells the user nothing.
// The platform plug-in is the one Qt would pick (-platform among the arguments, else QT_QPA_PLATFORM,
// else X11 or Wayland); a plug-in that needs no display (offscreen, vnc, eglfs ...) always passes.
// X11 is asked by connecting to the display (libxcb, loaded only for this question); Wayland by the
// compositor's socket.
#include <QString>

namespace DisplayCheck {
// True when the platform plug-in Qt would choose has a display to show on.
bool available(int argc, char** argv);

// Prints program + the one-line reason that a graphical display is needed on standard error and
// returns the exit code for it (2), unless available(); then -1.
int refuseWithoutDisplay(const QString& program, int argc, char** argv);
} // namespace DisplayCheck
