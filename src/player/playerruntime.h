#pragma once
// PlayerRuntime: what every player shares: the web profile (in memory only), the scheme handler
// that serves the page, Ruffle, the font and the movies, the guard that lets the page reach
// nothing else, and a pool of at most one spare page kept warm for the next player. A page serves a
// few games, then loads anew. A second after a player is done, the memory it freed goes back to the
// system.
// Created on first use (after the QApplication exists) and lives as long as the application.
#include <QJsonObject>
#include <QObject>
#include <QPointer>

class MovieSchemeHandler;
class PlayerPage;
class QTimer;
class QWebEngineProfile;

class PlayerRuntime : public QObject {
    Q_OBJECT
public:
    static PlayerRuntime* instance();
    ~PlayerRuntime() override;

    QWebEngineProfile* profile() const { return m_profile; }
    MovieSchemeHandler* scheme() const { return m_scheme; }
    // Ruffle's config entries that hand it the CJK font (fontSources, defaultFonts); empty when
    // no font was found.
    QJsonObject fontConfig() const { return m_fontConfig; }

    // A page for a new player: the spare one if there is one (warm or warming), else a new one.
    PlayerPage* takePage();
    // A player is done with page: it becomes the spare if none is kept and it is sound (loaded anew
    // once it has played its share of movies); otherwise it goes.
    void returnPage(PlayerPage* page);

    // The movies a page plays before it is loaded anew. The engine keeps a little of every movie a
    // page has played for as long as its document lives (Ruffle's players and sound contexts, the
    // allocator's pages of its renderer): a day of games in one document grew the renderer without
    // end. A new document gives all of it back, and warming it up while the pupil chooses the next
    // game costs no wait. The page itself stays: a second page in the engine answers the launcher's
    // scripts (the movie's start, the input method's composing text) a second late.
    static constexpr int MoviesPerPage = 10;
    // Prepares the spare page now, if none is kept.
    void warmUp();
    bool isSpareWarm() const;

    // Where Ruffle's files are read from.
    static QString ruffleDir();

private:
    // From a page's return to the memory trim: by then the player's window and view are deleted.
    static constexpr int TrimDelayMs = 1000;
    explicit PlayerRuntime(QObject* parent);
    void releaseAll();

    QWebEngineProfile* m_profile = nullptr;
    MovieSchemeHandler* m_scheme = nullptr;
    QJsonObject m_fontConfig;
    QPointer<PlayerPage> m_spare;
    QTimer* m_trim = nullptr; // gives the memory freed by a gone player back to the system
};
