#pragma once
// The package format: where a package folder keeps each game's material and how the launcher reads it.
// Every reader of a package goes through these rules (the launcher's export, the content editor,
// tamo-check), so what the checker reports is what the launcher meets.
//
//   games 2 to 4   data/GameData/gameN.txt: UTF-8 lines "sound name<TAB>text" (CR LF or a lone LF)
//   game 5         data/GameData/game5/*.txt, one text per file
//   game 1         data/game1/data/content/, one picture per file; the name's second character is the key
//   sounds         data/GameData/gameN_cant/ and gameN_mand/ (games 2 and 3), "<sound name>.mp3"
//   codes          data/jex_char.db (game 2, table Char) and data/jex_phrase.db (game 3, table Phrase)
//   engines        data/gameN/typing0N.swf with the game's data folder data/gameN/data/
#include <QList>
#include <QString>
#include <QStringList>

class clsSqlDb;
struct SqlError;

namespace content {

// The entries an export draws for games 1 to 4; also the fewest a game of them can be exported with.
inline constexpr int QuestionsPerExport = 20;

enum class Language { Cantonese, Mandarin };
inline constexpr Language Languages[] = {Language::Cantonese, Language::Mandarin};
QString languageSuffix(Language language); // "cant" or "mand"

// A game's name as the user reads it (translated; games.h holds the source text); "" for no game.
QString gameName(int game);

// Package-relative paths of a game's material (what the games table gives it; "" when it has none).
inline const QString Game1Folder = QStringLiteral("data/game1/data/content/");
inline const QString Game5Folder = QStringLiteral("data/GameData/game5/");
QString listPath(int game);                                           // "data/GameData/gameN.txt" (a list)
QString soundFolder(int game, Language language);                     // "data/GameData/gameN_cant/" (speaks)
QString soundPath(int game, Language language, const QString& sound); // soundFolder + sound + ".mp3"
QString dictionaryPath(int game);                                     // "data/jex_char.db", "data/jex_phrase.db"
QString dictionaryTable(int game);                                    // "Char", "Phrase"
QString gameFolder(int game);                                         // "data/gameN/"
QString engineMovie(int game);                                        // "data/gameN/typing0N.swf"

// Trimming of a field: only U+0020 is removed from both ends; tabs and other white space stay.
QString trimSpaces(const QString& field);

// A sound name becomes part of a source and a destination path: it must name a file in the sound folder
// and nothing else. What could leave the folder is refused: a whole ".." component, a separator, a root or
// a drive ("C:" alone), a wildcard, a NUL; so is the empty name, which names no file of its own. Anything else ("a..b",
// "x:1") is an ordinary name. A name this refuses gets no sound in the game.
bool isPlainFileName(const QString& name);

// The text split into lines as the launcher splits it (at CR LF or a lone LF, a lone CR stays text),
// without empty lines.
QStringList linesOf(const QString& text);

// One line of games 2 to 4: split at TABs, the first two fields trimmed of spaces. A line without a TAB is
// no question: the launcher skips it.
struct Entry {
    QString sound;
    QString text;
    bool hasTab = false;
    bool operator==(const Entry&) const = default;
};
Entry parseLine(const QString& line);
QString makeLine(const QString& sound, const QString& text);

// The longest question text a list line may give and the longest game-5 text, in characters (code
// points). A question fills one line of the game's screen and a text one page; a longer one (a 20 MB line
// pasted by mistake) makes a question file the game never finishes loading.
inline constexpr int MaxQuestionLength = 200;
inline constexpr int MaxTextLength = 5000;

// Why a list line gives no question. The launcher skips such a line and it counts against the twenty a
// game needs; the checker names it.
enum class LineFault {
    None,
    NoTab,     // no TAB: no sound name and text
    EmptyText, // the text is empty or only white space (spaces, TABs, U+3000)
    TooLong,   // the text is longer than MaxQuestionLength
};
LineFault lineFault(const Entry& entry);

// The questions of a list's lines, in file order: the entries of the lines without a LineFault.
QList<Entry> questionEntries(const QStringList& lines);

// Why a game-5 text is not taken: the launcher chooses among the other texts; the checker names it.
enum class TextFault {
    None,
    Empty,   // nothing but white space
    TooLong, // longer than MaxTextLength
};
TextFault textFault(const QString& text);

// The codes of text in a game's open dictionary (game 2: Char, game 3: Phrase), in stored order. The
// text's keyed hash finds its rows through the table's index, so only their codes are ever decrypted,
// and the text reaches the query as a bound value. False with error when the query failed.
bool lookupCodes(clsSqlDb& dictionary, int game, const QString& text, QStringList& codes, SqlError& error);

// Whether the open dictionary of game holds that game's table with at least one row. A dictionary that
// opens with the key but lacks the table (the two dictionaries swapped) or holds no code at all gives
// every question an empty answer: the launcher refuses the export, the checker calls it an error. detail
// is SQLite's error for a failed query.
enum class DictionaryFault { None, NoTable, Empty };
DictionaryFault dictionaryFault(clsSqlDb& dictionary, int game, QString& detail);

// A game-1 picture's key: the second character of its name (a whole code point), or "" when it has none.
QString pictureKey(const QString& fileName);
// Whether that key can be typed on the player's keyboard (a letter A to Z).
bool isTypableKey(const QString& fileName);

// Why a game-1 picture's name makes no question. The game loads the picture by its name as a web address
// and takes the second character as the answer, so the launcher skips such a file (it counts against the
// twenty), the editor refuses it as a new name and the checker names it.
enum class PictureFault {
    None,
    NotPicture, // not a ".png" file, or a hidden one (desktop.ini, .DS_Store, ._kA-x.png)
    UnsafeName, // '#', '?' or '%' (they end or change a web address), a control character (CR, LF),
                // a '\' or a name that is not valid text in the file system's encoding
    NoKey,      // the second character is not a letter A to Z (a one-character name, an emoji)
};
PictureFault pictureFault(const QString& fileName);
// The names of fileNames without a PictureFault, in their order.
QStringList usablePictures(const QStringList& fileNames);
// Whether the file at path starts as a PNG image does. Reads its first eight bytes; false when it cannot
// be read.
bool isPngFile(const QString& path);

// The largest game-1 picture: the game's picture box is a few hundred pixels wide, and a picture of
// 20000 x 20000 pixels takes the web engine's renderer to gigabytes and never shows. A picture beyond
// either limit is skipped by the export (another stands in; it counts against the twenty) and named by
// the checker.
inline constexpr qint64 MaxPicturePixels = 4096 * 4096;
inline constexpr qint64 MaxPictureBytes = 16 * 1024 * 1024;

// What the file at path holds for game 1, from its PNG header alone (the first 24 bytes: the signature
// and the IHDR chunk's width and height); the pixels are never decoded.
struct PictureFile {
    enum Fault {
        None,
        Unreadable, // missing, not a regular file, or cannot be read: error says why
        NotPng,     // does not start as a PNG image does
        TooLarge,   // more than MaxPicturePixels pixels or MaxPictureBytes bytes
    };
    Fault fault = Unreadable;
    qint64 bytes = 0;
    quint32 width = 0; // from the header; 0 when it has none
    quint32 height = 0;
    QString error;
};
PictureFile inspectPicture(const QString& path);

// Whether the file at path starts as a Flash movie does: "FWS" (plain), "CWS" (zlib) or "ZWS" (LZMA).
// False when it cannot be read.
bool isSwfFile(const QString& path);

// Whether the file at path starts as an MP3 sound does: an ID3v2 tag ("ID3") or an MPEG audio frame's
// sync (eleven bits set). False for an empty file, a text, or one that cannot be read.
bool isMp3File(const QString& path);

} // namespace content
