#pragma once
// PlayerPage: the web page that hosts Ruffle, one movie at a time. It loads the player page from
// the launcher's scheme, warms Ruffle up with an empty movie (compiling its 14 MB of WebAssembly
// takes seconds, so a warmed page is kept for the next player), and reports what the movie says
// through a web channel. Every movie gets an id; its messages carry it, so a page reused by a new
// player never passes on a word of the previous movie.
// The page opens no window, navigates nowhere but its own page, and shows no context menu.
#include <QColor>
#include <QJsonObject>
#include <QWebEnginePage>

// The one object the page reaches through the web channel: three calls of the player page and
// nothing else (no properties, no other slots). A movie's script may call them too, so they carry
// only short texts; a larger one cannot come from a movie command and is dropped.
class PageBridge : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;
    static constexpr qsizetype MaxCommand = 256;
    static constexpr qsizetype MaxText = 64 * 1024;
public slots:
    // Called from the page.
    void fsCommand(int id, const QString& command, const QString& args) {
        if (command.size() <= MaxCommand && args.size() <= MaxText)
            emit fsCommandSent(id, command, args);
    }
    void failed(int id, const QString& reason) { emit failedWith(id, reason.left(MaxText)); }
    void loaded(int id) { emit loadedMovie(id); }
    void drawn(int id) { emit drewFirstFrame(id); }
signals:
    void fsCommandSent(int id, const QString& command, const QString& args);
    void failedWith(int id, const QString& reason);
    void loadedMovie(int id);
    void drewFirstFrame(int id);
};

class PlayerPage : public QWebEnginePage {
    Q_OBJECT
public:
    explicit PlayerPage(QWebEngineProfile* profile, const QJsonObject& fontConfig, QObject* parent = nullptr);

    // The page's colour where no movie is drawn: the launcher's sky, so a movie loading shows no black.
    static constexpr QRgb Background = qRgb(0xcf, 0xea, 0xff);

    // Ruffle has been compiled in this page: a movie played now starts without that wait.
    bool isWarm() const { return m_warm; }
    // The page itself failed (load error or its renderer ended): do not reuse it.
    bool isBroken() const { return m_broken; }
    // Movies played since the page was loaded, the warm-up's empty movie not counted.
    int moviesPlayed() const { return m_moviesPlayed; }

    // Plays the movie at url, whose relative loads resolve against base; returns the movie's id.
    int play(const QUrl& url, const QUrl& base);
    // Ends the movie playing, if any; the page stays loaded and warm.
    void stop();
    // Ends the movie playing, if any, and loads the player page anew on a new renderer process,
    // warming it up again: whatever the movies played so far left in the page goes with the old one.
    void renew();
    // Shows what an input method is composing at the movie's text field (the field the movie names
    // with its FIELD command), underlined; "" hides it. The movie never receives this text.
    void showComposing(const QString& text);

signals:
    void fsCommand(int id, const QString& command, const QString& args);
    void failed(int id, const QString& reason);
    void loaded(int id);
    // The movie's first frame is on the screen.
    void drawn(int id);
    void warmed();

protected:
    bool acceptNavigationRequest(const QUrl& url, NavigationType type, bool isMainFrame) override;
    QWebEnginePage* createWindow(WebWindowType type) override;
    void javaScriptConsoleMessage(JavaScriptConsoleMessageLevel level, const QString& message, int line,
                                  const QString& source) override;

private:
    void loadAndWarmUp();
    void warmUp();
    void runWhenLoaded(const QString& script);

    QJsonObject m_fontConfig;
    bool m_pageLoaded = false;
    bool m_warm = false;
    bool m_discarding = false; // the page is being discarded: its renderer ends on purpose
    bool m_broken = false;
    int m_warmUpId = 0;
    int m_currentId = 0; // the movie last asked for
    int m_moviesPlayed = 0;
    QStringList m_pendingScripts;
};
