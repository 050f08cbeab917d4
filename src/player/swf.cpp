#include "swf.h"

#include "movieschemehandler.h"
#include "playerpage.h"
#include "playerruntime.h"

#include <QDir>
#include <QFileInfo>
#include <QTimer>
#include <QVBoxLayout>
#include <QWebEngineView>

swf::swf(QWidget* parent) : QWidget(parent) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    m_view = new QWebEngineView(this);
    // The web engine's own menu (back, reload, view source) has no place over a movie.
    m_view->setContextMenuPolicy(Qt::NoContextMenu);
    m_view->setFocusPolicy(Qt::StrongFocus);
    layout->addWidget(m_view);
    setFocusProxy(m_view);

    m_page = PlayerRuntime::instance()->takePage();
    m_view->setPage(m_page);
    connect(m_page, &PlayerPage::fsCommand, this, [this](int id, const QString& command, const QString& args) {
        if (id == m_movieId)
            emit FSCommand(command, args);
    });
    connect(m_page, &PlayerPage::failed, this, [this](int id, const QString& reason) {
        if (id == m_movieId)
            emit movieFailed(reason);
    });
}

swf::~swf() {
    endMovie();
    if (m_page) {
        m_page->disconnect(this);
        PlayerPage* page = m_page;
        delete m_view; // lets go of the page, which outlives its view
        m_view = nullptr;
        PlayerRuntime::instance()->returnPage(page);
    }
}

void swf::endMovie() {
    if (!m_token.isEmpty())
        PlayerRuntime::instance()->scheme()->removeMovieRoot(m_token);
    m_token.clear();
    m_movieId = 0;
}

void swf::setMovie(const QString& fullPath) {
    endMovie();
    m_movie = fullPath;
    const QFileInfo file(fullPath);
    if (!file.isFile()) {
        m_page->stop();
        const QString reason = QStringLiteral("no movie file at %1").arg(fullPath);
        QTimer::singleShot(0, this, [this, reason] { emit movieFailed(reason); });
        return;
    }
    MovieSchemeHandler* scheme = PlayerRuntime::instance()->scheme();
    m_token = scheme->addMovieRoot(file.absolutePath());
    const QUrl base = MovieSchemeHandler::movieBaseUrl(m_token);
    QUrl url = base;
    url.setPath(base.path() + file.fileName(), QUrl::DecodedMode);
    m_movieId = m_page->play(url, base);
}

QString swf::Movie() const {
    return m_movie;
}

namespace Player {
void warmUp() {
    PlayerRuntime::instance()->warmUp();
}
} // namespace Player
