#pragma once
// Edits: everything a user can change in a package's material, as one plain value. An editor keeps earlier
// values to undo to and compares them whole; the package (content/packagecontent.h) holds the value as
// read and the value as changed, and writes the difference when it saves. Nothing here touches a file.
#include "content/lessonpath.h"
#include "content/practicesettings.h"
#include "content/textfile.h"

#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>

namespace content {

struct Poem {
    QString fileName;     // in the game-5 folder
    QString originalName; // the file it was read from; empty for a new one
    QString text;
    TextFile file; // as read (form, bytes); a new poem gets the form of the package's others
    bool operator==(const Poem& o) const {
        return fileName == o.fileName && originalName == o.originalName && text == o.text;
    }
};

struct Picture {
    QString fileName;     // in the game-1 content folder
    QString originalName; // the file it was read from; empty for a new one
    QByteArray newBytes;  // the PNG of a new picture
    bool operator==(const Picture&) const = default;
};

// Everything the user can change; a value, compared and copied whole.
struct Edits {
    // The games' material, keyed by game number; every game with a list (a dictionary) has its entry.
    using Codes = QMap<QString, QStringList>;    // text -> its new codes
    QMap<int, QStringList> lines = emptyLists(); // the non-empty lines of each game's list
    QList<Poem> poems;                           // the texts of the game with texts
    QList<Picture> pictures;                     // the pictures of the game with pictures
    QMap<int, Codes> codes = emptyCodes();       // new codes of the texts of each game with a dictionary
    QMap<QString, QString> sounds;               // package-relative sound path -> a file to copy there
    GameSeconds seconds = defaultSeconds();      // each game's time per question ([Practice] of tamo.ini)
    QList<Lesson> lessons;                       // the lesson path of games 2 and 3, in its order
    bool operator==(const Edits&) const = default;
    // Whether other holds the same material of game (1 to 5) as this: its pictures, its list with its new
    // codes and sounds and its lessons, or its texts. A change for which this holds leaves that game as it was. The
    // games' times are settings of the package, not material: they are not compared here.
    bool sameGame(const Edits& other, int game) const;

    static QMap<int, QStringList> emptyLists();
    static QMap<int, Codes> emptyCodes();
};

} // namespace content
