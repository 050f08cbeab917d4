#include "player/playerruntime.h"

#include "player/cjkfont.h"
#include "player/movieschemehandler.h"
#include "player/playerlog.h"
#include "player/playerpage.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QTimer>
#include <QWebEngineProfile>
#include <QWebEngineSettings>
#include <QWebEngineUrlRequestInterceptor>
#include <QWebEngineUrlScheme>

#ifdef __GLIBC__
#include <malloc.h>
#endif

namespace {
// The page may load from the launcher's scheme and from what it makes itself (data: and blob:
// URLs); anything else, the network above all, is blocked before it leaves.
class LocalOnlyInterceptor : public QWebEngineUrlRequestInterceptor {
public:
    using QWebEngineUrlRequestInterceptor::QWebEngineUrlRequestInterceptor;
    void interceptRequest(QWebEngineUrlRequestInfo& info) override {
        const QString scheme = info.requestUrl().scheme();
        if (scheme == QLatin1String(MovieSchemeHandler::Scheme) || scheme == QLatin1String("data") ||
            scheme == QLatin1String("blob"))
            return;
        qCDebug(lcPlayer) << "blocked:" << info.requestUrl();
        info.block(true);
    }
};

QJsonObject makeFontConfig(MovieSchemeHandler* scheme) {
    const QString file = CjkFont::locate();
    if (file.isEmpty()) {
        qCWarning(lcPlayer) << "no Chinese font found: the movies' Chinese device text will not show";
        return {};
    }
    QFile f(file);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    const QStringList names = CjkFont::faceNames(f.readAll());
    if (names.isEmpty())
        return {};
    scheme->setFontFile(file);
    const QJsonArray faces = QJsonArray::fromStringList(names);
    return {
        {QStringLiteral("fontSources"), QJsonArray{scheme->fontUrl().toString(QUrl::FullyEncoded)}},
        {QStringLiteral("defaultFonts"), QJsonObject{{QStringLiteral("sans"), faces},
                                                     {QStringLiteral("serif"), faces},
                                                     {QStringLiteral("typewriter"), faces}}},
    };
}
} // namespace

namespace {
QPointer<PlayerRuntime> theRuntime;

// The web engine takes its profiles down in a routine of the application's exit; ours runs
// before it (they run last added, first), so the pages go before their profile.
void deleteRuntime() {
    delete theRuntime;
}
} // namespace

PlayerRuntime* PlayerRuntime::instance() {
    if (!theRuntime) {
        theRuntime = new PlayerRuntime(qApp);
        qAddPostRoutine(deleteRuntime);
    }
    return theRuntime;
}

PlayerRuntime::PlayerRuntime(QObject* parent) : QObject(parent) {
    if (QWebEngineUrlScheme::schemeByName(MovieSchemeHandler::Scheme).name().isEmpty())
        qCCritical(lcPlayer) << "Player::registerScheme() was not called before the application was made:"
                             << "no movie will play";
    m_profile = new QWebEngineProfile(this); // off the record: nothing is kept on disk
    m_profile->setHttpCacheType(QWebEngineProfile::MemoryHttpCache);
    m_profile->setPersistentCookiesPolicy(QWebEngineProfile::NoPersistentCookies);
    m_profile->setSpellCheckEnabled(false);
    QWebEngineSettings* s = m_profile->settings();
    s->setAttribute(QWebEngineSettings::PlaybackRequiresUserGesture, false);
    s->setAttribute(QWebEngineSettings::FocusOnNavigationEnabled, true);
    s->setAttribute(QWebEngineSettings::JavascriptCanOpenWindows, false);
    s->setAttribute(QWebEngineSettings::LocalContentCanAccessRemoteUrls, false);
    s->setAttribute(QWebEngineSettings::PluginsEnabled, false);
    s->setAttribute(QWebEngineSettings::ErrorPageEnabled, false);
    s->setAttribute(QWebEngineSettings::NavigateOnDropEnabled, false);
    s->setAttribute(QWebEngineSettings::ShowScrollBars, false);

    m_scheme = new MovieSchemeHandler(this);
    m_scheme->setRuffleDir(ruffleDir());
    m_profile->installUrlSchemeHandler(MovieSchemeHandler::Scheme, m_scheme);
    m_profile->setUrlRequestInterceptor(new LocalOnlyInterceptor(this));
    m_fontConfig = makeFontConfig(m_scheme);

    // A game gone, the engine's side of it in this process (the browser and its drawing thread) is
    // freed, but the C library keeps the freed memory for later use, spread over the arenas of the
    // engine's many threads: the launcher grew by about a megabyte a game, day long. Once the
    // player's window and view have been deleted, the free memory goes back to the system.
    m_trim = new QTimer(this);
    m_trim->setSingleShot(true);
    m_trim->setInterval(TrimDelayMs);
    connect(m_trim, &QTimer::timeout, this, [] {
#ifdef __GLIBC__
        malloc_trim(0);
#endif
    });
}

PlayerRuntime::~PlayerRuntime() {
    releaseAll();
}

void PlayerRuntime::releaseAll() {
    delete m_spare;
    // The engine lets go of a page's parts through deferred deletes; they must be done before the
    // profile goes.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

PlayerPage* PlayerRuntime::takePage() {
    PlayerPage* page = m_spare;
    m_spare = nullptr;
    if (page && page->isBroken()) {
        delete page;
        page = nullptr;
    }
    if (!page)
        page = new PlayerPage(m_profile, m_fontConfig);
    page->setParent(nullptr);
    return page;
}

void PlayerRuntime::returnPage(PlayerPage* page) {
    if (!page)
        return;
    if (!m_trim->isActive())
        m_trim->start();
    if (m_spare || page->isBroken()) {
        delete page;
        return;
    }
    if (page->moviesPlayed() >= MoviesPerPage)
        page->renew();
    else
        page->stop();
    page->setParent(this);
    m_spare = page;
}

void PlayerRuntime::warmUp() {
    if (!m_spare)
        m_spare = new PlayerPage(m_profile, m_fontConfig, this);
}

bool PlayerRuntime::isSpareWarm() const {
    return m_spare && m_spare->isWarm() && !m_spare->isBroken();
}

QString PlayerRuntime::ruffleDir() {
    const QString beside = QCoreApplication::applicationDirPath() + QStringLiteral("/ruffle/");
    if (QFileInfo::exists(beside + QStringLiteral("ruffle.js")))
        return beside;
    // Programs run from the build tree (tests, tools) use the runtime laid out by the build.
    return QStringLiteral(TAMO_RUFFLE_BUILD_DIR);
}
