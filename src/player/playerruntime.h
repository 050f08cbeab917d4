#pragma once
// PlayerRuntime: what every player shares: the web profile (in memory only), the scheme handler
// that serves the page, Ruffle, the font and the movies, the guard that lets the page reach
// nothing else, and a pool of at most one spare page kept warm for the next player.
// Created on first use (after the QApplication exists) and lives as long as the application.
#include <QJsonObject>
#include <QObject>
#include <QPointer>

class MovieSchemeHandler;
class PlayerPage;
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
    // A player is done with page: it becomes the spare if none is kept and it is sound; otherwise
    // it goes.
    void returnPage(PlayerPage* page);
    // Prepares the spare page now, if none is kept.
    void warmUp();
    bool isSpareWarm() const;

    // Where Ruffle's files are read from.
    static QString ruffleDir();

private:
    explicit PlayerRuntime(QObject* parent);
    void releaseAll();

    QWebEngineProfile* m_profile = nullptr;
    MovieSchemeHandler* m_scheme = nullptr;
    QJsonObject m_fontConfig;
    QPointer<PlayerPage> m_spare;
};
