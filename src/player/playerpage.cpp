#include "player/playerpage.h"

#include "player/movieschemehandler.h"
#include "player/playerlog.h"

#include <QColor>
#include <QJsonArray>
#include <QJsonDocument>
#include <QWebChannel>
#include <QWebEngineView>

namespace {
int nextMovieId() {
    static int id = 0;
    return ++id;
}
} // namespace

PlayerPage::PlayerPage(QWebEngineProfile* profile, const QJsonObject& fontConfig, QObject* parent)
    : QWebEnginePage(profile, parent), m_fontConfig(fontConfig) {
    auto* bridge = new PageBridge(this);
    auto* channel = new QWebChannel(this);
    channel->registerObject(QStringLiteral("bridge"), bridge);
    setWebChannel(channel);
    // The colour of the launcher's sky, as the page's own: no black flash while a movie loads.
    setBackgroundColor(QColor(Background));

    connect(bridge, &PageBridge::fsCommandSent, this, [this](int id, const QString& command, const QString& args) {
        // In the player's trace, so that a developer (or a test driving the launcher) can follow a game.
        qCDebug(lcPlayer).noquote() << "fscommand" << id << command << args;
        emit fsCommand(id, command, args);
    });
    connect(bridge, &PageBridge::drewFirstFrame, this, &PlayerPage::drawn);
    connect(bridge, &PageBridge::failedWith, this, [this](int id, const QString& reason) {
        qCDebug(lcPlayer) << "movie" << id << "failed:" << reason;
        if (id == m_warmUpId) {
            // Not even an empty movie plays here: Ruffle itself cannot run in this page.
            m_broken = true;
            return;
        }
        emit failed(id, reason);
    });
    connect(bridge, &PageBridge::loadedMovie, this, [this](int id) {
        if (id == m_warmUpId) {
            runJavaScript(QStringLiteral("tamoStop()"));
            m_warmUpId = 0;
            m_warm = true;
            if (!QWebEngineView::forPage(this))
                setVisible(false);
            emit warmed();
            return;
        }
        m_warm = true;
        emit loaded(id);
    });
    connect(this, &QWebEnginePage::loadFinished, this, [this](bool ok) {
        if (!ok) {
            m_broken = true;
            qCWarning(lcPlayer) << "the player page did not load";
            m_pendingScripts.clear();
            if (m_currentId != 0)
                emit failed(m_currentId, QStringLiteral("the player page did not load"));
            return;
        }
        m_pageLoaded = true;
        for (const QString& script : std::exchange(m_pendingScripts, {}))
            runJavaScript(script);
    });
    connect(this, &QWebEnginePage::renderProcessTerminated, this, [this](RenderProcessTerminationStatus status) {
        if (m_discarding)
            return;
        if (status != NormalTerminationStatus)
            qCWarning(lcPlayer) << "the player's renderer ended:" << status;
        m_broken = true;
        // The movie went with its renderer.
        if (m_currentId != 0)
            emit failed(m_currentId, QStringLiteral("the player's renderer ended"));
    });

    loadAndWarmUp();
}

void PlayerPage::renew() {
    m_pageLoaded = false;
    m_warm = false;
    m_currentId = 0;
    // Discarded, the page lets the engine end its renderer process, and with it what the movies left
    // there (Ruffle's WebAssembly memories, the script heap, the renderer's caches), which a reload
    // in the same process keeps for the rest of the day. Back to active, it loads its document
    // again, on a new renderer. The old renderer's end is no failure of the page's.
    setVisible(false);
    m_discarding = true;
    setLifecycleState(LifecycleState::Discarded);
    m_discarding = false;
    if (lifecycleState() != LifecycleState::Discarded) {
        loadAndWarmUp();
        return;
    }
    setLifecycleState(LifecycleState::Active);
    setVisible(true);
    warmUp();
}

void PlayerPage::loadAndWarmUp() {
    // A page without a view counts as hidden. That costs the warm-up nothing measurable: its time goes
    // to starting the renderer and fetching and compiling Ruffle, and the requests and messages it
    // waits for pass through the launcher's thread, which must keep running its event loop.
    load(MovieSchemeHandler::pageUrl());
    warmUp();
}

void PlayerPage::warmUp() {
    // An empty movie makes Ruffle fetch and compile its WebAssembly now rather than when the user
    // is waiting for a movie.
    QUrl blank = MovieSchemeHandler::pageUrl().resolved(QUrl(QStringLiteral("blank.swf")));
    m_warmUpId = play(blank, blank.resolved(QUrl(QStringLiteral("./"))));
    m_currentId = 0;
    m_moviesPlayed = 0;
}

int PlayerPage::play(const QUrl& url, const QUrl& base) {
    const int id = nextMovieId();
    // A real movie replaces the warm-up; it waits for the same compilation. Before the page has
    // loaded, whatever was to play or stop first is dropped: this movie replaces it anyway, and an
    // empty movie played first would only delay it.
    m_warmUpId = 0;
    m_currentId = id;
    ++m_moviesPlayed;
    if (!m_pageLoaded)
        m_pendingScripts.clear();
    QJsonObject options{
        {QStringLiteral("id"), id},
        {QStringLiteral("url"), url.toString(QUrl::FullyEncoded)},
        {QStringLiteral("base"), base.toString(QUrl::FullyEncoded)},
        {QStringLiteral("config"), m_fontConfig},
    };
    runWhenLoaded(
        QStringLiteral("tamoPlay(%1)").arg(QString::fromUtf8(QJsonDocument(options).toJson(QJsonDocument::Compact))));
    return id;
}

void PlayerPage::stop() {
    m_currentId = 0;
    runWhenLoaded(QStringLiteral("tamoStop()"));
}

void PlayerPage::showComposing(const QString& text) {
    const QByteArray quoted = QJsonDocument(QJsonArray{text}).toJson(QJsonDocument::Compact);
    runWhenLoaded(QStringLiteral("tamoComposing(%1[0])").arg(QString::fromUtf8(quoted)));
}

void PlayerPage::runWhenLoaded(const QString& script) {
    if (m_pageLoaded)
        runJavaScript(script);
    else
        m_pendingScripts << script;
}

bool PlayerPage::acceptNavigationRequest(const QUrl& url, NavigationType type, bool isMainFrame) {
    Q_UNUSED(type);
    // The page is the player and nothing else: no link, form or movie takes it elsewhere.
    const bool ours = isMainFrame && url == MovieSchemeHandler::pageUrl() && !m_pageLoaded;
    if (!ours)
        qCDebug(lcPlayer) << "navigation refused:" << url;
    return ours;
}

QWebEnginePage* PlayerPage::createWindow(WebWindowType type) {
    Q_UNUSED(type);
    return nullptr;
}

void PlayerPage::javaScriptConsoleMessage(JavaScriptConsoleMessageLevel level, const QString& message, int line,
                                          const QString& source) {
    Q_UNUSED(level);
    qCDebug(lcPlayer).noquote() << source << line << message;
}
