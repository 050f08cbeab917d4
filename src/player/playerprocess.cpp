#include "player/playerprocess.h"

#include "player/movieschemehandler.h"
#include "player/playerruntime.h"

#include <QCoreApplication>
#include <QWebEngineUrlScheme>

namespace Player {
void registerScheme() {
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
