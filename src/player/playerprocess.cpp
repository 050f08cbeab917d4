#include "player/playerprocess.h"

#include "player/movieschemehandler.h"
#include "player/playerruntime.h"

#include <QCoreApplication>
#include <QWebEngineUrlScheme>

#ifdef __GLIBC__
#include <malloc.h>
#endif

namespace Player {
QStringList engineSwitches() {
    return {
        // Every request that would leave the process goes to a proxy that is not there, loopback
        // addresses included (Chromium would otherwise go to them directly)...
        QStringLiteral("--proxy-server=http://127.0.0.1:1"),
        QStringLiteral("--proxy-bypass-list=<-loopback>"),
        // ...WebRTC may use proxied connections only, so it sends no UDP at all (no STUN, no TURN
        // over UDP, no multicast name announcements), and TURN over TCP meets the same proxy...
        QStringLiteral("--force-webrtc-ip-handling-policy=disable_non_proxied_udp"),
        // ...and no host name resolves, so not even a name lookup leaves the machine.
        QStringLiteral("--host-resolver-rules=MAP * ~NOTFOUND"),
        QStringLiteral("--disable-background-networking"),
        QStringLiteral("--disable-component-update"),
        // One renderer serves every page (the player and the page kept warm are the same site).
        QStringLiteral("--renderer-process-limit=1"),
        // No spell checker, translate bar, sync or background services: a movie player has no use
        // for them, and each costs start time and memory.
        QStringLiteral("--disable-extensions"),
        QStringLiteral("--disable-sync"),
        QStringLiteral("--disable-breakpad"),
        // The sound service runs in the launcher's process rather than in one of its own: a process
        // costs its own start and some 15 MB, and the movies' sounds play the same.
        QStringLiteral("--disable-features=Translate,MediaRouter,OptimizationHints,SpareRendererForSitePerProcess,"
                       "AudioServiceOutOfProcess"),
        // Ruffle's WebAssembly (14 MB) is compiled function by function as the movie first calls each,
        // not all of it up front: a typing game uses a small part of it, and the machine code of the
        // rest took some 25 MB of every renderer. The page runs nothing but Ruffle, so the script
        // engine does all its work on the page's own thread (its collector, and the optimised
        // compilation of the functions a movie calls often): on a machine of many cores, a thread
        // per core for these, each holding megabytes while it worked, raised the renderer by some
        // 50 MB in a movie's first seconds, and the movie starts as soon without them.
        QStringLiteral("--js-flags=--wasm-lazy-compilation --single-threaded"),
    };
}

void setEngineSwitches() {
    // The engine reads its switches from this variable when it starts (with double quotes around
    // an argument that holds spaces); ours come last, so they win over any given before.
    QString flags = qEnvironmentVariable("QTWEBENGINE_CHROMIUM_FLAGS");
    QStringList switches = engineSwitches();
    // Without the sandbox, each renderer is started afresh by the engine instead of being forked
    // from its zygote: a zygote that died (killed with the other helper processes) is never made
    // again, and no page could get a renderer until the launcher restarts. The sandbox needs the zygote.
    if (qEnvironmentVariableIsSet("QTWEBENGINE_DISABLE_SANDBOX") || flags.contains(QLatin1String("--no-sandbox")))
        switches << QStringLiteral("--no-zygote");
    for (const QString& flag : std::as_const(switches)) {
        const bool quoted = flag.contains(QLatin1Char(' '));
        flags += QLatin1Char(' ') + (quoted ? QLatin1Char('"') + flag + QLatin1Char('"') : flag);
    }
    qputenv("QTWEBENGINE_CHROMIUM_FLAGS", flags.toLocal8Bit());
}

void setMemoryReturn() {
#ifdef __GLIBC__
    // The C library raises its thresholds for giving freed memory back as the program frees large
    // blocks, up to 32 and 64 MB: after Ruffle's 14 MB of WebAssembly had been fetched and compiled, the
    // renderer kept some 60 MB its compiler threads had freed, and the launcher's process too. Fixed
    // thresholds keep them from rising.
    constexpr int Threshold = 128 * 1024;
    mallopt(M_MMAP_THRESHOLD, Threshold);
    mallopt(M_TRIM_THRESHOLD, Threshold);
    // The helper processes take theirs from the environment, with a lower one for blocks of their
    // own pages. The renderer's worker threads (Ruffle's compilation above all) free many blocks of
    // tens of kilobytes, each thread in an arena of its own; freed, they stay in the middle of those
    // arenas, where no trim reaches them: some 60 to 80 MB while a movie plays, a third of the
    // renderer. Blocks from 32 kB on get pages of their own, which go back to the system when freed.
    constexpr int HelperMmapThreshold = 32 * 1024;
    QByteArray tunables = qgetenv("GLIBC_TUNABLES");
    if (!tunables.contains("glibc.malloc.trim_threshold") && !tunables.contains("glibc.malloc.mmap_threshold")) {
        if (!tunables.isEmpty())
            tunables += ':';
        tunables += "glibc.malloc.trim_threshold=" + QByteArray::number(Threshold) +
                    ":glibc.malloc.mmap_threshold=" + QByteArray::number(HelperMmapThreshold);
        qputenv("GLIBC_TUNABLES", tunables);
    }
#endif
}

void registerScheme() {
    setEngineSwitches();
    setMemoryReturn();
    QWebEngineUrlScheme scheme(MovieSchemeHandler::Scheme);
    scheme.setSyntax(QWebEngineUrlScheme::Syntax::Host);
    // Secure and CORS-enabled: Chromium otherwise refuses the WebAssembly and the workers.
    scheme.setFlags(QWebEngineUrlScheme::SecureScheme | QWebEngineUrlScheme::CorsEnabled);
    QWebEngineUrlScheme::registerScheme(scheme);
    // The web view draws through OpenGL contexts shared with the application's.
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
}

void warmUp() {
    PlayerRuntime::instance()->warmUp();
}

bool isWarm() {
    return PlayerRuntime::instance()->isSpareWarm();
}
} // namespace Player
