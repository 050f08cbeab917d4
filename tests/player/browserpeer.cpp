#include "browserpeer.h"

#include "player/cjkfont.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>

#include <unistd.h>

namespace {
// The page a user would write: Ruffle from its own folder, the movie, and a handler that reports
// each command to the server. FONTS stands for the Chinese font's entries of Ruffle's config.
const char* const Page = R"(<!DOCTYPE html>
<html><head><meta charset="utf-8"><title>Movie</title>
<style>html, body { margin: 0; width: 100%; height: 100%; overflow: hidden; }
ruffle-player { display: block; width: 100%; height: 100%; }</style>
<script>window.RufflePlayer = { config: { publicPath: "/ruffle/", polyfills: false } };</script>
<script src="/ruffle/ruffle.js"></script></head>
<body><script>
const player = window.RufflePlayer.newest().createPlayer();
document.body.appendChild(player);
const api = player.ruffle();
api.addFSCommandHandler(function (command) { fetch("/command?" + encodeURIComponent(command)); return true; });
api.load({ url: "/movie.swf", allowScriptAccess: true, autoplay: "on", unmuteOverlay: "hidden",
           splashScreen: false, letterbox: "on", preferredRenderer: "webgl"FONTS });
</script></body></html>
)";

QByteArray typeOf(const QString& path) {
    if (path.endsWith(".js"))
        return "text/javascript";
    if (path.endsWith(".wasm"))
        return "application/wasm";
    if (path.endsWith(".swf"))
        return "application/x-shockwave-flash";
    if (path == QLatin1String("/font"))
        return "application/octet-stream";
    return "text/html; charset=utf-8";
}

QByteArray response(int status, const QByteArray& type, const QByteArray& body) {
    return "HTTP/1.1 " + QByteArray::number(status) + (status == 200 ? " OK" : " Not Found") +
           "\r\nContent-Type: " + type + "\r\nContent-Length: " + QByteArray::number(body.size()) +
           "\r\nCache-Control: no-store\r\nConnection: close\r\n\r\n" + body;
}
} // namespace

BrowserPeer::BrowserPeer(const QString& browser, const QString& ruffleDir, const QString& moviePath, QObject* parent)
    : QObject(parent), m_browser(browser), m_ruffleDir(ruffleDir), m_moviePath(moviePath) {
    m_server = new QTcpServer(this);
    // The launcher's player hands Ruffle a Chinese font for the movies' device text; the page does
    // the same, as a user who wants the Chinese shown would.
    m_fontPath = CjkFont::locate();
    QFile font(m_fontPath);
    const QStringList faces = font.open(QIODevice::ReadOnly) ? CjkFont::faceNames(font.readAll()) : QStringList();
    if (!faces.isEmpty()) {
        const QJsonArray names = QJsonArray::fromStringList(faces);
        const QJsonObject fonts{{QStringLiteral("fontSources"), QJsonArray{QStringLiteral("/font")}},
                                {QStringLiteral("defaultFonts"), QJsonObject{{QStringLiteral("sans"), names},
                                                                             {QStringLiteral("serif"), names},
                                                                             {QStringLiteral("typewriter"), names}}}};
        const QByteArray object = QJsonDocument(fonts).toJson(QJsonDocument::Compact);
        m_fontConfig = ", " + object.mid(1, object.size() - 2); // the entries, without the braces
    } else {
        m_fontPath.clear();
    }
    connect(m_server, &QTcpServer::newConnection, this, &BrowserPeer::serve);
}

BrowserPeer::~BrowserPeer() {
    stop();
}

bool BrowserPeer::start() {
    if (!m_server->listen(QHostAddress::LocalHost))
        return false;
    m_profileDir = QDir::tempPath() + QStringLiteral("/browserpeer-%1").arg(QCoreApplication::applicationPid());
    QDir(m_profileDir).removeRecursively();
    QStringList args{QStringLiteral("--user-data-dir=") + m_profileDir,
                     QStringLiteral("--no-first-run"),
                     QStringLiteral("--no-default-browser-check"),
                     QStringLiteral("--disable-background-networking"),
                     QStringLiteral("--disable-component-update"),
                     QStringLiteral("--password-store=basic"),
                     QStringLiteral("--window-position=0,0"),
                     QStringLiteral("--window-size=1024,768"),
                     QStringLiteral("--app=http://127.0.0.1:%1/").arg(m_server->serverPort())};
    // Chromium refuses to run as root with its sandbox on, as the launcher's engine does.
    if (geteuid() == 0)
        args << QStringLiteral("--no-sandbox");
    m_process = new QProcess(this);
    m_process->setProcessChannelMode(QProcess::ForwardedErrorChannel);
    m_process->setStandardOutputFile(QProcess::nullDevice());
    m_clock.start();
    m_process->start(m_browser, args);
    return m_process->waitForStarted(10000);
}

qint64 BrowserPeer::pid() const {
    return m_process && m_process->state() == QProcess::Running ? m_process->processId() : 0;
}

void BrowserPeer::stop() {
    if (m_process) {
        m_process->terminate();
        if (!m_process->waitForFinished(5000)) {
            m_process->kill();
            m_process->waitForFinished(5000);
        }
        delete m_process;
        m_process = nullptr;
    }
    m_server->close();
    if (!m_profileDir.isEmpty())
        QDir(m_profileDir).removeRecursively();
}

void BrowserPeer::serve() {
    while (QTcpSocket* socket = m_server->nextPendingConnection()) {
        connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
        connect(socket, &QTcpSocket::readyRead, socket, [this, socket] {
            const QByteArray head = socket->peek(8192);
            if (!head.contains("\r\n\r\n"))
                return;
            socket->readAll();
            const QString path = QString::fromLatin1(head.split(' ').value(1));
            QByteArray reply;
            if (path == QLatin1String("/")) {
                reply = response(200, typeOf(path), QByteArray(Page).replace("FONTS", m_fontConfig));
            } else if (path.startsWith(QLatin1String("/command?"))) {
                if (m_firstCommandMs < 0)
                    m_firstCommandMs = m_clock.elapsed();
                reply = response(200, "text/plain", QByteArray());
            } else {
                QString file;
                if (path == QLatin1String("/movie.swf"))
                    file = m_moviePath;
                else if (path == QLatin1String("/font"))
                    file = m_fontPath;
                else if (path.startsWith(QLatin1String("/ruffle/")) && !path.contains(QLatin1String("..")))
                    file = m_ruffleDir + QLatin1Char('/') + path.mid(8);
                QFile f(file);
                reply = !file.isEmpty() && f.open(QIODevice::ReadOnly) ? response(200, typeOf(path), f.readAll())
                                                                       : response(404, "text/plain", QByteArray());
            }
            socket->write(reply);
            socket->disconnectFromHost();
        });
    }
}
