/*
 * Generates the package from a few shared tables, so that its parts agree. Characters and Codes
 * are paired by index; the game-2 and game-3 lists take their texts from Characters, and
 * makePackage builds the dictionary entries from the same tables, which is why each of those texts
 * has a code. The plain files are written first and the two dictionaries last.
 */
#pragma once
// A small package folder that the checker finds nothing wrong with: the five engine movies and data
// folders (placeholder bytes), 20 game-1 pictures, 20 entries in each of games 2 to 4 with both languages'
// sounds, a dictionary holding a code for every game-2 and game-3 text, one game-5 text and tamo.ini.
// Tests change one thing in it and look at what follows.
#include "content/dictionaryfile.h"
#include "content/dictionarykeys.h"
#include "support/testfiles.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QString>
#include <QStringList>

namespace fixture {

// Written into tamo.ini and also used to build the dictionaries; the two uses have to stay the
// same value.
inline const QString Key = QStringLiteral("fixture-key-0123456789");
// The UTF-8 byte order mark and an empty first line, five bytes in all; a list's entries start on
// the second line.
inline const QByteArray Bom("\xEF\xBB\xBF\r\n");

inline bool write(const QString& path, const QByteArray& bytes) {
    return TestFiles::writeFile(path, bytes);
}

// A file that cannot be opened gives the same result as an empty one.
inline QByteArray read(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Characters with one-letter-or-more codes; the phrases are made of them.
inline const QStringList Characters = {QStringLiteral("日"), QStringLiteral("月"), QStringLiteral("金"),
                                       QStringLiteral("木"), QStringLiteral("水"), QStringLiteral("火"),
                                       QStringLiteral("土"), QStringLiteral("竹"), QStringLiteral("戈"),
                                       QStringLiteral("十"), QStringLiteral("大"), QStringLiteral("中"),
                                       QStringLiteral("一"), QStringLiteral("弓"), QStringLiteral("人"),
                                       QStringLiteral("心"), QStringLiteral("手"), QStringLiteral("口"),
                                       QStringLiteral("山"), QStringLiteral("女"), QStringLiteral("田"),
                                       QStringLiteral("明"), QStringLiteral("林"), QStringLiteral("好")};
// Runs parallel to Characters, 24 of each, so an entry added to or moved in one needs the same
// change in the other.
inline const QStringList Codes = {"a", "b", "c", "d", "e", "f", "g", "h", "i", "j", "k", "l",
                                  "m", "n", "o", "p", "q", "r", "u", "v", "w", "ab", "dd", "vnd"};

// An unknown character has index -1, for which value() returns an empty string. 明 is at index 21
// and gives "ab".
inline QString characterCode(const QString& character) {
    return Codes.value(Characters.indexOf(character));
}

// Takes i from 0 to 19 and wraps within the first 20 characters: phrase(0) is 日月 and phrase(19) is
// 女日.
inline QString phrase(int i) {
    return Characters.at(i) + Characters.at((i + 1) % 20);
}

inline QByteArray listBytes(const QStringList& lines) {
    QByteArray bytes = Bom;
    for (const QString& line : lines)
        bytes += line.toUtf8() + "\r\n";
    return bytes;
}

inline QStringList game2Lines() {
    QStringList lines;
    // The first field must match the sound files of makePackage: c001 here goes with c001.mp3
    // there.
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
    // One arg() fills both places of %1, so the first line holds s1 and 第1句; these numbers are not
    // padded.
    for (int i = 0; i < 20; ++i)
        lines << QStringLiteral("s%1\t第%1句：今天天氣很好。").arg(i + 1);
    return lines;
}

inline bool buildDictionary(const QString& folder, const QString& table, const QList<DictionaryFile::Entry>& entries) {
    // Sodium has to be initialised before DictionaryKeys is constructed.
    if (!DictionaryKeys::initSodium())
        return false;
    const DictionaryKeys keys(Key);
    QString error;
    // Any table but Char goes to jex_phrase.db. The error text is dropped; the caller sees only
    // false.
    return DictionaryFile::build(keys, table, entries,
                                 folder + (table == QLatin1String("Char") ? "data/jex_char.db" : "data/jex_phrase.db"),
                                 error);
}

// Writes the clean package into folder (ending in '/'); false when something could not be written.
inline bool makePackage(const QString& folder) {
    bool ok = write(folder + "tamo.ini", ("[Dictionary]\r\nKey=" + Key + "\r\n").toUtf8());
    for (int game = 1; game <= 5; ++game) {
        // Once ok is false, && skips the remaining writes, so a failed package is left incomplete.
        ok = ok && write(folder + QStringLiteral("data/game%1/typing0%1.swf").arg(game), "FWS movie");
        ok = ok && QDir().mkpath(folder + QStringLiteral("data/game%1/data").arg(game));
    }
    for (int i = 0; i < 20; ++i)
        ok = ok && write(folder + QStringLiteral("data/game1/data/content/k%1-card.png").arg(QChar('A' + i)), "png");
    ok = ok && write(folder + "data/GameData/game2.txt", listBytes(game2Lines()));
    ok = ok && write(folder + "data/GameData/game3.txt", listBytes(game3Lines()));
    ok = ok && write(folder + "data/GameData/game4.txt", listBytes(game4Lines()));
    // Counts from 1 to match the i + 1 of the lists; two languages, two games and 20 entries make
    // 80 files.
    for (const QString lang : {"cant", "mand"}) {
        for (int i = 1; i <= 20; ++i) {
            ok = ok && write(folder + QStringLiteral("data/GameData/game2_%1/c%2.mp3").arg(lang).arg(i, 3, 10, QLatin1Char('0')), "ID3");
            ok = ok && write(folder + QStringLiteral("data/GameData/game3_%1/p%2.mp3").arg(lang).arg(i, 3, 10, QLatin1Char('0')), "ID3");
        }
    }
    ok = ok && write(folder + "data/GameData/game5/01-poem.txt", Bom + QStringLiteral("床前明月光\r\n疑是地上霜").toUtf8());
    QList<DictionaryFile::Entry> chars, phrases;
    // All 24 characters get a code, although game 2 lists only the first 20.
    for (int i = 0; i < Characters.size(); ++i)
        chars.append({Characters.at(i), Codes.at(i)});
    // Joins the codes of both characters with the same wrap as phrase(): 日月 gets "ab" and 女日 gets
    // "va".
    for (int i = 0; i < 20; ++i)
        phrases.append({phrase(i), Codes.at(i) + Codes.at((i + 1) % 20)});
    return ok && buildDictionary(folder, "Char", chars) && buildDictionary(folder, "Phrase", phrases);
}

} // namespace fixture
