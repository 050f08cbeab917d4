#include "player/swf.h"

#include "player/movieschemehandler.h"
#include "player/playerpage.h"
#include "player/playerruntime.h"

#include <QChildEvent>
#include <QCoreApplication>
#include <QFileInfo>
#include <QGuiApplication>
#include <QInputMethod>
#include <QInputMethodEvent>
#include <QPalette>
#include <QTimer>
#include <QVBoxLayout>
#include <QWebEngineView>

#include <functional>

namespace {
// Ruffle types an input method's composition into the movie's text field as if it were text, so
// the field would fill with the codes and half-built characters of every composition. The movie
// gets only the committed text, as the Flash Player of Windows desktops gave it; the composing
// text goes to `composing` instead (the page draws it at the movie's field), "" once it is over.
class CommittedTextFilter : public QObject {
public:
    CommittedTextFilter(QObject* root, std::function<void(const QString&)> composing)
        : QObject(root), m_composing(std::move(composing)) {
        hook(root);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::ChildAdded) {
            if (QObject* child = static_cast<QChildEvent*>(event)->child(); child && child != this)
                hook(child);
            return false;
        }
        if (event->type() != QEvent::InputMethod)
            return false;
        // Only Ruffle's text entry turns compositions into typing; elsewhere the web engine deals
        // with them itself.
        auto* widget = qobject_cast<QWidget*>(watched);
        if (!widget || !widget->inputMethodQuery(Qt::ImEnabled).toBool())
            return false;
        const auto* composing = static_cast<QInputMethodEvent*>(event);
        tellComposing(composing->preeditString());
        if (composing->preeditString().isEmpty())
            return false;
        if (!composing->commitString().isEmpty()) {
            QInputMethodEvent commit;
            commit.setCommitString(composing->commitString(), composing->replacementStart(),
                                   composing->replacementLength());
            QCoreApplication::sendEvent(watched, &commit);
        }
        return true;
    }

private:
    void hook(QObject* object) {
        object->installEventFilter(this);
        for (QObject* child : object->children()) {
            if (child != this)
                hook(child);
        }
    }

    void tellComposing(const QString& text) {
        if (text == m_shown)
            return;
        if (m_shown.isEmpty()) {
            // A composition starts: the input method places its candidate window at the caret it
            // knows. The first one in a new window can start before the input method has heard
            // where the caret is, and the window would open at the screen's corner: tell it now.
            QGuiApplication::inputMethod()->update(Qt::ImCursorRectangle);
        }
        m_shown = text;
        m_composing(text);
    }

    std::function<void(const QString&)> m_composing;
    QString m_shown;
};
} // namespace

swf::swf(QWidget* parent, Start start) : QWidget(parent) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    // A page kept for the next player still holds the last picture of the movie it played, and a
    // new view shows that picture until the page draws again: the next game would open on the end
    // screen of the one before. The cover, in the page's own colour, hides the view until the new
    // movie is on the screen.
    m_cover = new QWidget(this);
    m_cover->setObjectName(QStringLiteral("playerCover"));
    m_cover->setAutoFillBackground(true);
    QPalette sky = m_cover->palette();
    sky.setColor(QPalette::Window, QColor(PlayerPage::Background));
    m_cover->setPalette(sky);
    if (start == Start::Now)
        this->start();
}

void swf::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    m_cover->setGeometry(rect());
}

void swf::uncover() {
    // The view shows what the page drew a moment after the page drew it.
    QTimer::singleShot(UncoverDelayMs, m_cover, &QWidget::hide);
}

void swf::start() {
    if (m_view)
        return;
    m_view = new QWebEngineView(this);
    // The web engine's own menu (back, reload, view source) has no place over a movie.
    m_view->setContextMenuPolicy(Qt::NoContextMenu);
    m_view->setFocusPolicy(Qt::StrongFocus);
    layout()->addWidget(m_view);
    setFocusProxy(m_view);
    new CommittedTextFilter(m_view, [this](const QString& text) {
        if (m_page)
            m_page->showComposing(text);
    });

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
    connect(m_page, &PlayerPage::drawn, this, [this](int id) {
        if (id != m_movieId)
            return;
        uncover();
        emit firstFrameDrawn();
    });
    if (isVisible())
        m_view->show();
    m_cover->raise();
    if (!m_movie.isEmpty())
        playNow();
}

swf::~swf() {
    endMovie();
    if (m_view && m_page) {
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
    m_cover->show();
    m_cover->raise();
    if (m_view)
        playNow();
}

void swf::playNow() {
    const QString fullPath = m_movie;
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
