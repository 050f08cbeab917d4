#pragma once
// LauncherContext: what the launcher knows while it runs, in one object that main() owns and hands to
// whatever needs it: the folders of the application context (AppPath, TempPath, WorkPath, ContentPath),
// the package's game tables, and the open code dictionaries.
//
// The game tables and the dictionaries are read from the content root (contentRoot(): the school's folder
// once the content editor has made it, else the package folder). The game tables are read by LoadGameData, one game at
// a time; a table keeps its content until the next load of the same game replaces it, and nothing else changes it (the
// question choice takes a copy). The dictionaries are opened by OpenDictionary, each export of a speaking game opening
// its dictionary anew so that a dictionary changed by the content editor is read as it is now. A list, text, picture
// folder or dictionary that a link takes out of the package counts as missing (content/packagepath.h), with the message
// a missing one gets. GUI thread only. Failures are reported by the results and by messages through Msg::ShowMessage.
#include "content/gameformat.h"
#include "content/textfile.h"
#include "services/appcontext.h"

#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>
#include <memory>

class ExportProgress;
class clsSqlDb;

class LauncherContext : public modMain::AppContext {
public:
    LauncherContext();
    explicit LauncherContext(const modMain::AppContext& folders);
    ~LauncherContext();
    LauncherContext(const LauncherContext&) = delete;
    LauncherContext& operator=(const LauncherContext&) = delete;

    // The game tables.
    QStringList Game1Files;           // names of the game-1 content files, ascending
    QList<content::Entry> Game2Items; // sound name, character
    QList<content::Entry> Game3Items; // sound name, phrase
    QList<content::Entry> Game4Items; // unused field, question text
    QStringList Game5Numbers;         // "1" .. "n", one per text file of the game-5 folder
    // The table of a game with a list (Game2Items to Game4Items); empty (null) for any other game.
    const QList<content::Entry>& items(int game) const;

    // Fills the table of game (1 to 5) from the content root (contentRoot()) by the package format's rules
    // (content/gameformat.h): game 1 takes the usable pictures, games 2 to 4 the lines that make a
    // question, game 5 the numbers of the texts that are neither empty nor too long. Shows a critical
    // message naming the file or folder and returns false (the table keeps its content) when the
    // material is missing, when a list or text cannot be read or is not UTF-8 (naming the line), or when
    // game 5 has no usable text. Any other game number returns false without a message.
    // Games 2 to 5 read the list (the poem) that setPractisedList chose, else the package's default list
    // (content/namedlists.h): a chosen list the package lacks is missing, with the missing-list message.
    bool LoadGameData(int game);
    // The named list of game that its loads read from now on ("" for the package's default).
    void setPractisedList(int game, const QString& name);
    QString practisedList(int game) const { return m_lists.value(game); }
    // Game 1's load from a listing already taken (names in ascending order), one progress step per
    // entry when progress is given. Shows the game-1 message, naming the folder, and returns false for
    // fewer than twenty usable pictures.
    bool LoadGame1Files(const QStringList& names, ExportProgress* progress);

    // The code dictionaries: the characters of game 2 or the phrases of game 3.
    enum DictionaryMode { NoDictionary = 0, CharDictionary = 1, PhraseDictionary = 2 };
    static DictionaryMode dictionaryOf(int game); // the games table's; NoDictionary for a game without one
    // Opens the dictionary of mode from the content root, with the key of its tamo.ini (replacing its previous
    // connection); shows why when it cannot, naming the file: also when it opens but has no table of its game (the two
    // dictionaries swapped). NoDictionary opens nothing and returns false.
    bool OpenDictionary(DictionaryMode mode);
    // The codes of text in the open dictionary of mode joined by "|" (empty when it has none, or without
    // an open dictionary). False when the lookup failed (a damaged dictionary): its error is shown once
    // per connection, with the dictionary's file.
    bool LookupCodes(DictionaryMode mode, const QString& text, QString& codes);
    // The same, giving the empty text on a failed lookup.
    QString LookupCode(DictionaryMode mode, const QString& text);
    // The dictionary connection of mode as last opened, or null.
    const clsSqlDb* dictionary(DictionaryMode mode) const;

private:
    QList<content::Entry>* itemsOf(int game);
    // Shows why the launcher cannot take the list or text file read from path (unreadable, UTF-16, a line
    // that is not UTF-8) and returns true; false when it can.
    static bool refusesFile(const QString& path, const content::TextFile& file);
    struct Dictionary;
    std::unique_ptr<Dictionary> m_dictionaries[2];
    QMap<int, QString> m_lists; // game -> the list chosen by name
};
