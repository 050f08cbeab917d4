#pragma once
// MovieSchemeHandler: serves every file the player page may load, all under one origin
// "tamo://player/":
//   /player.html, /player.js, /qwebchannel.js   the page itself (Qt resources)
//   /blank.swf                                  an empty movie used to warm Ruffle up
//   /ruffle/<file>                              Ruffle's web build (the runtime folder)
//   /font/<file name>                           the one CJK font handed to Ruffle
//   /movie/<token>/<path>                       the files under one player's movie folder
// Each player registers its movie folder under a random token and revokes it when it goes.
// A request is decoded fully and resolved through symlinks before it is checked, and anything
// that lands outside the root it names is refused: a movie sees its own folder and nothing else.
#include <QHash>
#include <QUrl>
#include <QWebEngineUrlSchemeHandler>

class MovieSchemeHandler : public QWebEngineUrlSchemeHandler {
    Q_OBJECT
public:
    static constexpr const char* Scheme = "tamo";
    static constexpr const char* Host = "player";

    explicit MovieSchemeHandler(QObject* parent = nullptr);

    // Folder of Ruffle's files (ruffle.js, core chunks, wasm).
    void setRuffleDir(const QString& dir);
    // The font file served under /font/; empty serves no font.
    void setFontFile(const QString& file);
    QString fontFile() const { return m_fontFile; }
    // URL of the served font, empty when there is none.
    QUrl fontUrl() const;

    // Makes the files under folder reachable under a fresh random token; returns the token.
    QString addMovieRoot(const QString& folder);
    void removeMovieRoot(const QString& token);
    // tamo://player/movie/<token>/ (ends in '/').
    static QUrl movieBaseUrl(const QString& token);
    static QUrl pageUrl();

    // What a URL names: a local file, a built-in resource, or nothing (refused or missing).
    struct Target {
        enum Kind { Refused, File, Resource, Blank } kind = Refused;
        QString path; // local file or Qt resource path
        QString reason;
    };
    Target resolve(const QUrl& url) const;

    static QByteArray mimeTypeFor(const QString& fileName);
    // The smallest movie Ruffle accepts: one empty frame.
    static QByteArray blankMovie();

    void requestStarted(QWebEngineUrlRequestJob* job) override;

private:
    QString m_ruffleDir;                  // canonical, without trailing '/'
    QString m_fontFile;                   // canonical
    QHash<QString, QString> m_movieRoots; // token -> canonical folder without trailing '/'
};
