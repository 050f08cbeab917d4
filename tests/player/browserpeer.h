#pragma once
// What a user without the launcher would do to play a movie: open it in a browser with Ruffle.
// BrowserPeer serves a minimal Ruffle page, the same Ruffle build and the movie from the loopback
// address (with the Chinese font the launcher's player hands Ruffle), starts the browser on it in a fresh profile, and
// notes when the movie's first command comes back (the page sends it to the server). For benchmarks only.
#include <QElapsedTimer>
#include <QObject>
#include <QString>

class QProcess;
class QTcpServer;

class BrowserPeer : public QObject {
    Q_OBJECT
public:
    // browser: the executable (Debian's chromium); ruffleDir: the folder with ruffle.js and its wasm.
    BrowserPeer(const QString& browser, const QString& ruffleDir, const QString& moviePath, QObject* parent = nullptr);
    ~BrowserPeer() override;

    // Starts the browser on the page; false when it cannot be started.
    bool start();
    // Milliseconds from start() to the movie's first command; -1 while none came.
    qint64 firstCommandMs() const { return m_firstCommandMs; }
    // The browser's main process (its tree holds the rest), 0 when not running.
    qint64 pid() const;
    void stop();

private:
    void serve();

    QString m_browser, m_ruffleDir, m_moviePath, m_profileDir, m_fontPath;
    QByteArray m_fontConfig; // ", fontSources: ..., defaultFonts: ..." or empty without a font
    QTcpServer* m_server = nullptr;
    QProcess* m_process = nullptr;
    QElapsedTimer m_clock;
    qint64 m_firstCommandMs = -1;
};
