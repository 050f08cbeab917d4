#pragma once
// Package folders for tests, written through TestFiles::writeFile:
// - fixture::makePackage, a small package the checker finds nothing wrong with: the five engine
//   movies and data folders (placeholder bytes), 20 game-1 pictures, 20 entries in each of games 2
//   to 4 with both languages' sounds, a dictionary holding a code for every game-2 and game-3 text,
//   one game-5 text and tamo.ini. Tests change one thing in it and look at what follows.
// - FixturePackage, an empty package folder and a workspace in a temporary folder of their own,
//   which a test fills file by file and the launcher's export works on.
// Every writer returns whether it wrote everything, [[nodiscard]]: check it with QVERIFY.
#include "content/dictionaryfile.h"
#include "content/dictionarykeys.h"
#include "support/statuswords.h"
#include "support/testfiles.h"

#include <QByteArray>
#include <QDir>
#include <QList>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

namespace fixture {

// The dictionary key of tamo.ini in every fixture package.
inline const QString Key = QStringLiteral("fixture key");
// How a list or text file written with a byte-order mark starts.
inline const QByteArray Bom("\xEF\xBB\xBF\r\n");
// A game-1 picture as the launcher takes one: a file that starts as a PNG image does.
inline const QByteArray Png = QByteArray("\x89PNG\r\n\x1A\n", 8) + "picture";

// Characters with one-letter-or-more codes; the phrases are made of them.
inline const QStringList Characters = {
    QStringLiteral("日"), QStringLiteral("月"), QStringLiteral("金"), QStringLiteral("木"), QStringLiteral("水"),
    QStringLiteral("火"), QStringLiteral("土"), QStringLiteral("竹"), QStringLiteral("戈"), QStringLiteral("十"),
    QStringLiteral("大"), QStringLiteral("中"), QStringLiteral("一"), QStringLiteral("弓"), QStringLiteral("人"),
    QStringLiteral("心"), QStringLiteral("手"), QStringLiteral("口"), QStringLiteral("山"), QStringLiteral("女"),
    QStringLiteral("田"), QStringLiteral("明"), QStringLiteral("林"), QStringLiteral("好")};
inline const QStringList Codes = {"a", "b", "c", "d", "e", "f", "g", "h", "i", "j",  "k",  "l",
                                  "m", "n", "o", "p", "q", "r", "u", "v", "w", "ab", "dd", "vnd"};

inline QString characterCode(const QString& character) {
    return Codes.value(Characters.indexOf(character));
}

inline QString phrase(int i) {
    return Characters.at(i) + Characters.at((i + 1) % 20);
}

// A game list file: the byte-order mark and CR LF, then the lines, each ending in CR LF.
inline QByteArray listBytes(const QStringList& lines) {
    QByteArray bytes = Bom;
    for (const QString& line : lines)
        bytes += line.toUtf8() + "\r\n";
    return bytes;
}

inline QStringList game2Lines() {
    QStringList lines;
    for (int i = 0; i < 20; ++i)
        lines << QStringLiteral("c%1\t%2").arg(i + 1, 3, 10, QLatin1Char('0')).arg(Characters.at(i));
    return lines;
}

inline QStringList game3Lines() {
    QStringList lines;
    for (int i = 0; i < 20; ++i)
        lines << QStringLiteral("p%1\t%2").arg(i + 1, 3, 10, QLatin1Char('0')).arg(phrase(i));
    return lines;
}

inline QStringList game4Lines() {
    QStringList lines;
    for (int i = 0; i < 20; ++i)
        lines << QStringLiteral("s%1\t第%1句：今天天氣很好。").arg(i + 1);
    return lines;
}

// Builds a code dictionary file at path holding entries in table ("Char" or "Phrase"), sealed with key.
[[nodiscard]] inline bool writeDictionary(const QString& path, const QString& table,
                                          const QList<DictionaryFile::Entry>& entries, const QString& key = Key) {
    if (!DictionaryKeys::initSodium() || !QDir().mkpath(QFileInfo(path).path()))
        return false;
    const DictionaryKeys keys(key);
    QString error;
    return succeeded(DictionaryFile::build(keys, table, entries, path), error);
}

// Writes the clean package into folder (ending in '/').
[[nodiscard]] inline bool makePackage(const QString& folder) {
    bool ok = TestFiles::writeFile(folder + "tamo.ini", ("[Dictionary]\r\nKey=" + Key + "\r\n").toUtf8());
    for (int game = 1; game <= 5; ++game) {
        ok = ok && TestFiles::writeFile(folder + QStringLiteral("data/game%1/typing0%1.swf").arg(game), "FWS movie");
        ok = ok && QDir().mkpath(folder + QStringLiteral("data/game%1/data").arg(game));
    }
    for (int i = 0; i < 20; ++i) {
        ok = ok && TestFiles::writeFile(
                       folder + QStringLiteral("data/game1/data/content/k%1-card.png").arg(QChar('A' + i)), Png);
    }
    ok = ok && TestFiles::writeFile(folder + "data/GameData/game2.txt", listBytes(game2Lines()));
    ok = ok && TestFiles::writeFile(folder + "data/GameData/game3.txt", listBytes(game3Lines()));
    ok = ok && TestFiles::writeFile(folder + "data/GameData/game4.txt", listBytes(game4Lines()));
    for (const QString& lang : {QStringLiteral("cant"), QStringLiteral("mand")}) {
        for (int i = 1; i <= 20; ++i) {
            const QString number = QStringLiteral("%1").arg(i, 3, 10, QLatin1Char('0'));
            ok = ok && TestFiles::writeFile(folder + QStringLiteral("data/GameData/game2_%1/c%2.mp3").arg(lang, number),
                                            "ID3");
            ok = ok && TestFiles::writeFile(folder + QStringLiteral("data/GameData/game3_%1/p%2.mp3").arg(lang, number),
                                            "ID3");
        }
    }
    ok = ok && TestFiles::writeFile(folder + "data/GameData/game5/01-poem.txt",
                                    Bom + QStringLiteral("床前明月光\r\n疑是地上霜").toUtf8());
    QList<DictionaryFile::Entry> chars, phrases;
    for (int i = 0; i < Characters.size(); ++i)
        chars.append({Characters.at(i), Codes.at(i)});
    for (int i = 0; i < 20; ++i)
        phrases.append({phrase(i), Codes.at(i) + ' ' + Codes.at((i + 1) % 20)});
    return ok && writeDictionary(folder + "data/jex_char.db", "Char", chars) &&
           writeDictionary(folder + "data/jex_phrase.db", "Phrase", phrases);
}

} // namespace fixture

// An empty package folder (app) and a workspace (work) in a temporary folder (root) of their own, each
// path ending in '/'. Check isValid() first. (LauncherFixture adds a launcher context on them.)
class FixturePackage {
public:
    FixturePackage() {
        if (!m_dir.isValid())
            return;
        root = m_dir.path() + QStringLiteral("/");
        app = root + QStringLiteral("package/");
        work = root + QStringLiteral("jextemp/");
        m_valid = QDir().mkpath(app + QStringLiteral("data/GameData")) && QDir().mkpath(work);
    }
    FixturePackage(const FixturePackage&) = delete;
    FixturePackage& operator=(const FixturePackage&) = delete;

    // True when the folders were made; nothing else here may be used otherwise.
    [[nodiscard]] bool isValid() const { return m_valid; }

    // Writes bytes to a package-relative path, making its folders.
    [[nodiscard]] bool write(const QString& relative, const QByteArray& bytes) const {
        return TestFiles::writeFile(app + relative, bytes);
    }

    // The list of game 2, 3 or 4 holding lines (see fixture::listBytes).
    [[nodiscard]] bool writeGameText(int game, const QStringList& lines) const {
        return write(QStringLiteral("data/GameData/game%1.txt").arg(game), fixture::listBytes(lines));
    }

    // The engine movie and a data folder holding one file, as an exported game needs them.
    [[nodiscard]] bool writeEngine(int game) const {
        return write(QStringLiteral("data/game%1/typing0%1.swf").arg(game), "FWS-movie-" + QByteArray::number(game)) &&
               write(QStringLiteral("data/game%1/data/Bg.png").arg(game), "png");
    }

    // tamo.ini naming the dictionary key.
    [[nodiscard]] bool writeKey(const QString& key = fixture::Key) const {
        return write(QStringLiteral("tamo.ini"), "[Dictionary]\nKey=" + key.toUtf8() + "\n");
    }

    // A code dictionary at a package-relative path, sealed with key (that of writeKey() unless given).
    [[nodiscard]] bool writeDictionary(const QString& relative, const QString& table,
                                       const QList<DictionaryFile::Entry>& entries,
                                       const QString& key = fixture::Key) const {
        return fixture::writeDictionary(app + relative, table, entries, key);
    }

    QString root, app, work;

private:
    QTemporaryDir m_dir;
    bool m_valid = false;
};
