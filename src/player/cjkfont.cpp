#include "player/cjkfont.h"

#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QStringDecoder>

namespace {
quint16 be16(const QByteArray& d, qsizetype at) {
    return quint16((quint8(d[at]) << 8) | quint8(d[at + 1]));
}
quint32 be32(const QByteArray& d, qsizetype at) {
    return (quint32(be16(d, at)) << 16) | be16(d, at + 2);
}

bool isFontFile(const QString& path) {
    const QString suffix = QFileInfo(path).suffix().toLower();
    return (suffix == "ttf" || suffix == "ttc" || suffix == "otf") && QFileInfo(path).isFile();
}

QString askFontconfig() {
    const QString fcMatch = QStandardPaths::findExecutable("fc-match");
    if (fcMatch.isEmpty())
        return {};
    QProcess fc;
    fc.start(fcMatch, {"-f", "%{file}\n%{lang}\n", "sans:lang=zh-tw"});
    if (!fc.waitForFinished(5000) || fc.exitCode() != 0) {
        fc.kill();
        return {};
    }
    const QStringList lines = QString::fromLocal8Bit(fc.readAllStandardOutput()).split('\n');
    if (lines.size() < 2 || !isFontFile(lines[0]))
        return {};
    // fontconfig answers with its best match even when nothing on the machine covers Chinese.
    const QStringList langs = lines[1].split('|');
    if (!langs.contains("zh-tw") && !langs.contains("zh-hk") && !langs.contains("zh-cn"))
        return {};
    return lines[0];
}
} // namespace

QString CjkFont::locate() {
    const QString viaFontconfig = askFontconfig();
    if (!viaFontconfig.isEmpty())
        return viaFontconfig;

    static const char* const folders[] = {
        "/usr/share/fonts/truetype/wqy/",
        "/usr/share/fonts/opentype/noto/",
        "/usr/share/fonts/truetype/arphic/",
        "/usr/share/fonts/truetype/noto/",
        "/usr/share/fonts/noto-cjk/",
        "/usr/share/fonts/wqy-microhei/",
        "/System/Library/Fonts/",
        "C:/Windows/Fonts/",
    };
    static const char* const files[] = {
        "wqy-microhei.ttc",
        "wqy-zenhei.ttc",
        "NotoSansCJK-Regular.ttc",
        "NotoSansCJKtc-Regular.otf",
        "uming.ttc",
        "ukai.ttc",
        "PingFang.ttc",
        "msjh.ttc",
        "msjh.ttf",
        "mingliu.ttc",
        "msyh.ttc",
        "simsun.ttc",
    };
    for (const char* file : files) {
        for (const char* folder : folders) {
            const QString path = QString::fromLatin1(folder) + QString::fromLatin1(file);
            if (isFontFile(path))
                return path;
        }
    }
    return {};
}

QStringList CjkFont::faceNames(const QByteArray& data) {
    // A collection starts with "ttcf" and the offsets of its faces; the first face is the one used.
    qsizetype face = 0;
    if (data.size() >= 16 && data.startsWith("ttcf")) {
        if (be32(data, 8) == 0)
            return {};
        face = be32(data, 12);
    }
    if (face + 12 > data.size())
        return {};
    const int tables = be16(data, face + 4);
    qsizetype nameTable = -1;
    for (int i = 0; i < tables; ++i) {
        const qsizetype rec = face + 12 + qsizetype(i) * 16;
        if (rec + 16 > data.size())
            return {};
        if (data.mid(rec, 4) == "name") {
            nameTable = be32(data, rec + 8);
            break;
        }
    }
    if (nameTable < 0 || nameTable + 6 > data.size())
        return {};

    const int count = be16(data, nameTable + 2);
    const qsizetype strings = nameTable + be16(data, nameTable + 4);
    // Ruffle knows a face by its first Unicode full name; the other names follow as fallbacks.
    QStringList unicodeFullNames, otherFullNames, families;
    for (int i = 0; i < count; ++i) {
        const qsizetype rec = nameTable + 6 + qsizetype(i) * 12;
        if (rec + 12 > data.size())
            break;
        const int platform = be16(data, rec);
        const int nameId = be16(data, rec + 6);
        const qsizetype length = be16(data, rec + 8);
        const qsizetype offset = strings + be16(data, rec + 10);
        if ((nameId != 1 && nameId != 4) || offset + length > data.size())
            continue;
        QString name;
        const bool unicode = platform == 0 || platform == 3; // UTF-16 big-endian
        if (unicode) {
            auto decode = QStringDecoder(QStringDecoder::Utf16BE);
            name = decode(data.mid(offset, length));
        } else if (platform == 1 && be16(data, rec + 2) == 0) { // Mac Roman, Latin letters only
            name = QString::fromLatin1(data.mid(offset, length));
        }
        name = name.trimmed();
        if (name.isEmpty())
            continue;
        QStringList& list = nameId == 1 ? families : unicode ? unicodeFullNames : otherFullNames;
        list << name;
    }
    QStringList all;
    for (const QStringList* list : {&unicodeFullNames, &otherFullNames, &families}) {
        for (const QString& name : *list) {
            if (!all.contains(name))
                all << name;
        }
    }
    return all;
}
