#include "player/movieschemehandler.h"

#include "player/playerlog.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QWebEngineUrlRequestJob>

namespace {
QString canonicalDir(const QString& dir) {
    QString c = QFileInfo(dir).canonicalFilePath();
    while (c.size() > 1 && c.endsWith('/'))
        c.chop(1);
    return c;
}

// Finds rel under root, matching each missing segment without regard to letter case, as Windows
// file systems do, where the movies and their packages are made ("Data/Typing.xml" finds
// "data/typing.xml"). Returns the path as found, or root + rel when nothing matches.
QString findUnder(const QString& root, const QStringList& segments) {
    QString path = root;
    for (const QString& seg : segments) {
        const QString exact = path + '/' + seg;
        if (QFileInfo::exists(exact)) {
            path = exact;
            continue;
        }
        const QStringList names =
            QDir(path).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
        QString match;
        for (const QString& n : names) {
            if (n.compare(seg, Qt::CaseInsensitive) == 0) {
                match = n;
                break;
            }
        }
        path += '/' + (match.isEmpty() ? seg : match);
    }
    return path;
}

// The resolved file must lie strictly below root once every symlink is followed.
bool isInside(const QString& canonicalFile, const QString& root) {
    return !root.isEmpty() && canonicalFile.startsWith(root + '/');
}
} // namespace

MovieSchemeHandler::MovieSchemeHandler(QObject* parent) : QWebEngineUrlSchemeHandler(parent) {}

void MovieSchemeHandler::setRuffleDir(const QString& dir) {
    m_ruffleDir = canonicalDir(dir);
}

void MovieSchemeHandler::setFontFile(const QString& file) {
    m_fontFile = file.isEmpty() ? QString() : QFileInfo(file).canonicalFilePath();
}

QUrl MovieSchemeHandler::fontUrl() const {
    if (m_fontFile.isEmpty())
        return {};
    QUrl url;
    url.setScheme(QLatin1String(Scheme));
    url.setHost(QLatin1String(Host));
    url.setPath("/font/" + QFileInfo(m_fontFile).fileName());
    return url;
}

QString MovieSchemeHandler::addMovieRoot(const QString& folder) {
    QString token;
    do {
        quint64 words[2];
        QRandomGenerator::system()->fillRange(words);
        token = QString::number(words[0], 16).rightJustified(16, '0') +
                QString::number(words[1], 16).rightJustified(16, '0');
    } while (m_movieRoots.contains(token));
    m_movieRoots.insert(token, canonicalDir(folder));
    return token;
}

void MovieSchemeHandler::removeMovieRoot(const QString& token) {
    m_movieRoots.remove(token);
}

QUrl MovieSchemeHandler::movieBaseUrl(const QString& token) {
    QUrl url;
    url.setScheme(QLatin1String(Scheme));
    url.setHost(QLatin1String(Host));
    url.setPath("/movie/" + token + '/');
    return url;
}

QUrl MovieSchemeHandler::pageUrl() {
    QUrl url;
    url.setScheme(QLatin1String(Scheme));
    url.setHost(QLatin1String(Host));
    url.setPath("/player.html");
    return url;
}

MovieSchemeHandler::Target MovieSchemeHandler::resolve(const QUrl& url) const {
    auto refuse = [](const QString& why) { return Target{Target::Refused, {}, why}; };
    if (url.scheme().compare(QLatin1String(Scheme), Qt::CaseInsensitive) != 0 ||
        url.host().compare(QLatin1String(Host), Qt::CaseInsensitive) != 0)
        return refuse("foreign origin");

    QString path = url.path(QUrl::FullyDecoded);
    // A name that still holds an escape after decoding was encoded twice: no file of ours is
    // named like that, and a second decoding elsewhere could turn it into "..".
    static const QRegularExpression escape("%[0-9A-Fa-f]{2}");
    if (path.contains(QChar(0)) || path.contains(escape))
        return refuse("undecodable path");
    path.replace('\\', '/');
    const QStringList segments = path.split('/', Qt::SkipEmptyParts);
    for (const QString& seg : segments) {
        if (seg == "." || seg == "..")
            return refuse("dot segment");
    }
    if (segments.isEmpty())
        return refuse("no file");

    const QString& head = segments.first();
    if (segments.size() == 1) {
        if (head == "player.html" || head == "player.js")
            return {Target::Resource, ":/tamo/player/" + head, {}};
        if (head == "qwebchannel.js")
            return {Target::Resource, ":/qtwebchannel/qwebchannel.js", {}};
        if (head == "blank.swf")
            return {Target::Blank, {}, {}};
    }

    QString root;
    QStringList rest;
    if (head == "ruffle") {
        root = m_ruffleDir;
        rest = segments.mid(1);
    } else if (head == "font" && segments.size() == 2) {
        if (m_fontFile.isEmpty() || segments[1] != QFileInfo(m_fontFile).fileName())
            return refuse("unknown font");
        return {Target::File, m_fontFile, {}};
    } else if (head == "movie" && segments.size() >= 3) {
        root = m_movieRoots.value(segments[1]);
        if (root.isEmpty())
            return refuse("unknown player");
        rest = segments.mid(2);
    } else {
        return refuse("unknown route");
    }
    if (root.isEmpty() || rest.isEmpty())
        return refuse("no file");

    const QFileInfo found(findUnder(root, rest));
    const QString canonical = found.canonicalFilePath();
    if (canonical.isEmpty())
        return refuse("missing");
    if (!isInside(canonical, root))
        return refuse("outside its folder");
    if (!QFileInfo(canonical).isFile())
        return refuse("not a file");
    return {Target::File, canonical, {}};
}

QByteArray MovieSchemeHandler::mimeTypeFor(const QString& fileName) {
    static const QHash<QString, QByteArray> types = {
        {"html", "text/html"},
        {"htm", "text/html"},
        {"js", "text/javascript"},
        {"wasm", "application/wasm"},
        {"swf", "application/x-shockwave-flash"},
        {"xml", "text/xml"},
        {"txt", "text/plain"},
        {"json", "application/json"},
        {"ttf", "font/ttf"},
        {"otf", "font/otf"},
        {"ttc", "font/collection"},
        {"mp3", "audio/mpeg"},
        {"wav", "audio/wav"},
        {"png", "image/png"},
        {"jpg", "image/jpeg"},
        {"jpeg", "image/jpeg"},
        {"gif", "image/gif"},
    };
    return types.value(QFileInfo(fileName).suffix().toLower(), "application/octet-stream");
}

QByteArray MovieSchemeHandler::blankMovie() {
    QByteArray movie("FWS");
    movie.append(char(10));                    // version
    movie.append(QByteArray(4, '\0'));         // file length, filled in below
    movie.append(QByteArray::fromHex("00"));   // stage rectangle with 0-bit fields: 0 x 0
    movie.append(QByteArray::fromHex("0001")); // frame rate 1.0 (8.8 fixed, little-endian)
    movie.append(QByteArray::fromHex("0100")); // one frame
    movie.append(QByteArray::fromHex("4000")); // ShowFrame
    movie.append(QByteArray::fromHex("0000")); // End
    const quint32 len = movie.size();
    for (int i = 0; i < 4; ++i)
        movie[4 + i] = char((len >> (8 * i)) & 0xff);
    return movie;
}

void MovieSchemeHandler::requestStarted(QWebEngineUrlRequestJob* job) {
    const QUrl url = job->requestUrl();
    const Target target = resolve(url);
    if (target.kind == Target::Refused)
        qCDebug(lcPlayer) << "refused" << url << target.reason;

    QIODevice* device = nullptr;
    QByteArray mime;
    switch (target.kind) {
    case Target::Refused:
        job->fail(target.reason == "missing" ? QWebEngineUrlRequestJob::UrlNotFound
                                             : QWebEngineUrlRequestJob::RequestDenied);
        return;
    case Target::Blank: {
        auto* buffer = new QBuffer;
        buffer->setData(blankMovie());
        device = buffer;
        mime = mimeTypeFor("blank.swf");
        break;
    }
    case Target::File:
    case Target::Resource:
        device = new QFile(target.path);
        mime = mimeTypeFor(target.path);
        break;
    }
    if (!device->open(QIODevice::ReadOnly)) {
        delete device;
        job->fail(QWebEngineUrlRequestJob::RequestFailed);
        return;
    }
    // The engine reads the device from its own thread until the job goes; it does not own it.
    connect(job, &QObject::destroyed, device, &QObject::deleteLater);
    job->reply(mime, device);
}
