#include "services/displaycheck.h"

#include <QByteArray>
#include <QCoreApplication>
#include <QFileInfo>
#include <QList>

#include <cstdio>

#ifndef Q_OS_WIN
#include <dlfcn.h>
#endif

namespace {
// The plug-ins Qt would try, in order: the -platform argument, else QT_QPA_PLATFORM (a list separated
// by ';', each name possibly followed by ":options"), else X11 or Wayland, whichever has a display.
QList<QByteArray> candidates(int argc, char** argv) {
    QByteArray asked;
    for (int i = 1; i + 1 < argc; ++i) {
        const QByteArray arg(argv[i]);
        if (arg == "-platform" || arg == "--platform")
            asked = argv[i + 1];
    }
    if (asked.isEmpty())
        asked = qgetenv("QT_QPA_PLATFORM");
    if (asked.isEmpty())
        return {"xcb", "wayland"};
    QList<QByteArray> names;
    for (const QByteArray& entry : asked.split(';')) {
        const QByteArray name = entry.split(':').value(0).trimmed();
        if (!name.isEmpty())
            names << name;
    }
    return names;
}

#ifndef Q_OS_WIN
// Connects to the X display named by DISPLAY and leaves again; false when there is none or it refuses.
bool x11Reachable() {
    const QByteArray display = qgetenv("DISPLAY");
    if (display.isEmpty())
        return false;
    void* xcb = ::dlopen("libxcb.so.1", RTLD_LAZY | RTLD_LOCAL);
    if (!xcb)
        return true; // Cannot ask: Qt's X11 plug-in needs this very library, so let Qt try.
    using Connect = void* (*)(const char*, int*);
    using HasError = int (*)(void*);
    using Disconnect = void (*)(void*);
    const auto connect = reinterpret_cast<Connect>(::dlsym(xcb, "xcb_connect"));
    const auto hasError = reinterpret_cast<HasError>(::dlsym(xcb, "xcb_connection_has_error"));
    const auto disconnect = reinterpret_cast<Disconnect>(::dlsym(xcb, "xcb_disconnect"));
    bool reachable = true;
    if (connect && hasError && disconnect) {
        void* connection = connect(display.constData(), nullptr);
        reachable = connection && hasError(connection) == 0;
        if (connection)
            disconnect(connection);
    }
    ::dlclose(xcb);
    return reachable;
}

// The compositor's socket: WAYLAND_DISPLAY (a path, or a name in XDG_RUNTIME_DIR; "wayland-0" by default).
bool waylandReachable() {
    QString socket = qEnvironmentVariable("WAYLAND_DISPLAY", QStringLiteral("wayland-0"));
    if (!socket.startsWith(QLatin1Char('/'))) {
        const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
        if (runtime.isEmpty())
            return false;
        socket = runtime + QLatin1Char('/') + socket;
    }
    return QFileInfo(socket).exists();
}
#endif
} // namespace

namespace DisplayCheck {

bool available(int argc, char** argv) {
#ifdef Q_OS_WIN
    Q_UNUSED(argc);
    Q_UNUSED(argv);
    return true;
#else
    for (const QByteArray& name : candidates(argc, argv)) {
        if (name == "xcb") {
            if (x11Reachable())
                return true;
        } else if (name.startsWith("wayland")) {
            if (waylandReachable())
                return true;
        } else {
            return true; // offscreen, vnc, eglfs, linuxfb ...: no display server to ask
        }
    }
    return false;
#endif
}

int refuseWithoutDisplay(const QString& program, int argc, char** argv) {
    if (available(argc, argv))
        return -1;
    const QString text = QCoreApplication::translate(
        "DisplayCheck",
        "%1：需要圖形顯示器才能執行，但找不到可以連接的顯示器（請檢查 DISPLAY 或 WAYLAND_DISPLAY）。\n");
    std::fputs(text.arg(program).toLocal8Bit().constData(), stderr);
    std::fflush(stderr);
    return 2;
}

} // namespace DisplayCheck
