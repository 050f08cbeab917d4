#pragma once
// Named lists: a package may hold several lists for each game with a list (games 2 to 4: 第一課, 第二課,
// 中秋節 ...) and names its poems (game 5), one of them the default. The one-list layout stays as it is:
//
//   data/GameData/gameN.txt          the game's first list (its name in the index, else "gameN")
//   data/GameData/gameN/NAME.txt     a further list named NAME (games 2 to 4)
//   data/GameData/game5/NAME.txt     the poem named NAME
//   data/GameData/lists.ini          the index: for each game a section [gameN] with
//                                      name=NAME     the name of gameN.txt
//                                      default=NAME  the list the launcher practises without homework
//
// Without an index (or without default=) games 2 to 4 practise gameN.txt and game 5 a poem at random,
// as a package of one list per game always did. A default that names no list counts as none (the checker
// reports it). The index is UTF-8 text; a line that is no "key=value" under a [gameN] is ignored.
#include "services/status.h"

#include <QList>
#include <QMap>
#include <QString>

namespace content {

inline const QString ListIndexPath = QStringLiteral("data/GameData/lists.ini");

// Whether name can name a list: a plain file name (gameformat.h) of at most MaxListName characters,
// without a control character, not starting with '.' and not ending in ".txt".
inline constexpr int MaxListName = 40;
bool isListName(const QString& name);

// The package-relative file of the further list name of game (2 to 4), or of its poem (game 5).
QString namedListPath(int game, const QString& name);

struct ListIndex {
    QMap<int, QString> mainName;    // game -> the name of gameN.txt
    QMap<int, QString> defaultName; // game -> its default list
    bool operator==(const ListIndex&) const = default;
};
ListIndex readListIndex(const QString& root); // root: the content root, ending in '/'
QByteArray listIndexBytes(const ListIndex& index);
// Writes the index into root (through a temporary file and a rename).
Status writeListIndex(const QString& root, const ListIndex& index);

// The name gameN.txt goes by under index.
QString mainListName(const ListIndex& index, int game);

struct NamedList {
    QString name;
    QString path; // package-relative
    bool operator==(const NamedList&) const = default;
};
// The lists of game in root: games 2 to 4 the first list (when its file exists) and then the further lists
// in name order; game 5 its poems in the launcher's order. Files that a link takes out of the package
// are none of them.
QList<NamedList> gameLists(const QString& root, int game);
// The list of game called name in root, or an empty path when it has none of that name.
NamedList findList(const QString& root, int game, const QString& name);
// The list the launcher practises of game without homework: the index's default when it names a list,
// else games 2 to 4 gameN.txt, game 5 none (an empty name: a poem at random).
NamedList defaultList(const QString& root, int game);

} // namespace content
