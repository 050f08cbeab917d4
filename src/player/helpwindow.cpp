#include "player/helpwindow.h"

#include <QDir>
#include <QFileInfo>
#include <QPointer>
#include <QVBoxLayout>
#include <QWebEnginePage>
#include <QWebEngineProfile>
#include <QWebEngineSettings>
#include <QWebEngineUrlRequestInterceptor>
#include <QWebEngineView>

#include <functional>

namespace {
using Allows = std::function<bool(const QUrl&)>;

// Blocks every request, the page's own loads included, that the help window does not allow.
class FolderOnlyInterceptor : public QWebEngineUrlRequestInterceptor {
public:
    FolderOnlyInterceptor(Allows allows, QObject* parent)
        : QWebEngineUrlRequestInterceptor(parent), m_allows(std::move(allows)) {}
    void interceptRequest(QWebEngineUrlRequestInfo& info) override {
        if (!m_allows(info.requestUrl()))
            info.block(true);
    }

private:
    Allows m_allows;
};

// Follows only links the help window allows; a link that opens a new window opens in this one.
class HelpPage : public QWebEnginePage {
public:
    HelpPage(QWebEngineProfile* profile, Allows allows, QObject* parent)
        : QWebEnginePage(profile, parent), m_allows(std::move(allows)) {}

protected:
    bool acceptNavigationRequest(const QUrl& url, NavigationType, bool) override { return m_allows(url); }
    QWebEnginePage* createWindow(WebWindowType) override { return this; }

private:
    Allows m_allows;
};

QString canonicalFolder(const QString& path) {
    const QString canonical = QFileInfo(path).canonicalFilePath();
    return canonical.isEmpty() ? QString() : canonical + QLatin1Char('/');
}
} // namespace

HelpWindow* HelpWindow::showPage(const QString& page) {
    static QPointer<HelpWindow> window;
    if (!window)
        window = new HelpWindow;
    window->load(page);
    window->show();
    window->raise();
    window->activateWindow();
    return window;
}

HelpWindow::HelpWindow(QWidget* parent) : QWidget(parent) {
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(tr("中文打字樂園 — 使用說明")); // the name and the title of the help page it shows
    resize(900, 700);
    const Allows allows = [this](const QUrl& url) { return !m_folder.isEmpty() && HelpWindow::allows(m_folder, url); };
    m_profile = new QWebEngineProfile(this); // off the record: nothing is kept on disk
    m_profile->setHttpCacheType(QWebEngineProfile::MemoryHttpCache);
    m_profile->setPersistentCookiesPolicy(QWebEngineProfile::NoPersistentCookies);
    m_profile->setSpellCheckEnabled(false);
    m_profile->setUrlRequestInterceptor(new FolderOnlyInterceptor(allows, this));
    QWebEngineSettings* s = m_profile->settings();
    s->setAttribute(QWebEngineSettings::LocalContentCanAccessRemoteUrls, false);
    s->setAttribute(QWebEngineSettings::PluginsEnabled, false);
    s->setAttribute(QWebEngineSettings::AutoLoadIconsForPage, false);
    s->setAttribute(QWebEngineSettings::DnsPrefetchEnabled, false);
    s->setAttribute(QWebEngineSettings::WebRTCPublicInterfacesOnly, true);

    m_view = new QWebEngineView(this);
    m_view->setPage(new HelpPage(m_profile, allows, m_view));
    m_view->setContextMenuPolicy(Qt::NoContextMenu);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_view);
}

HelpWindow::~HelpWindow() {
    // The page goes before its profile.
    delete m_view;
}

void HelpWindow::load(const QString& page) {
    const QFileInfo info(page);
    m_folder = canonicalFolder(info.absolutePath());
    m_view->load(QUrl::fromLocalFile(info.absoluteFilePath()));
}

bool HelpWindow::allows(const QString& folder, const QUrl& url) {
    const QString scheme = url.scheme();
    if (scheme == QLatin1String("data") || scheme == QLatin1String("blob"))
        return true;
    if (!url.isLocalFile() || !url.host().isEmpty())
        return false;
    // Inside the folder after "..", links and the like are resolved; a file that does not exist
    // is judged by its cleaned path, as the engine will only report it missing.
    const QString path = url.toLocalFile();
    QString resolved = QFileInfo(path).canonicalFilePath();
    if (resolved.isEmpty()) {
        const QString parent = canonicalFolder(QFileInfo(QDir::cleanPath(path)).absolutePath());
        if (parent.isEmpty())
            return false;
        resolved = parent + QFileInfo(path).fileName();
    }
    const QString root = canonicalFolder(folder);
    return !root.isEmpty() && resolved.startsWith(root);
}
