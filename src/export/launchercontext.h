#pragma once
// LauncherContext: what the launcher knows while it runs, in one object that main() owns and hands to
// whatever needs it: the folders of the application context (AppPath, TempPath, WorkPath, ContentPath),
// the package's game tables, and the open code dictionaries.
//
// The game tables and the dictionaries are read from the content root (contentRoot(): the school's
// folder once the content editor has made it, else the package folder). The game tables are read by
// LoadGameData, one game at a time; a table keeps its content until the next load of the same game
// replaces it, and nothing else changes it (the question choice takes a copy). The dictionaries are
// opened by OpenDictionary, each export of a speaking game opening its dictionary anew so that a
// dictionary changed by the content editor is read as it is now.
// GUI thread only. Failures are reported by the results and by messages through Msg::ShowMessage.
#include "content/gameformat.h"
#include "services/appcontext.h"

#include <QList>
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

    // Fills the table of game (1 to 5) from the content root; shows the game's critical message
    // and returns false (the table keeps its content) when its material is missing. Any other game
    // number returns false without a message.
    bool LoadGameData(int game);
    // Game 1's load from a listing already taken (names in ascending order), one progress step per
    // entry when progress is given. Shows the game-1 message and returns false for too few names.
    bool LoadGame1Files(const QStringList& names, ExportProgress* progress);

    // The code dictionaries: the characters of game 2 or the phrases of game 3.
    enum DictionaryMode { NoDictionary = 0, CharDictionary = 1, PhraseDictionary = 2 };
    static DictionaryMode dictionaryOf(int game); // game 2 or 3; NoDictionary for any other
    // Opens the dictionary of mode from the content root, with the key of its tamo.ini (replacing its previous
    // connection); shows why when it cannot. NoDictionary opens nothing and returns false.
    bool OpenDictionary(DictionaryMode mode);
    // The codes of text in the open dictionary of mode joined by "|", or the empty text. A failed
    // lookup shows its error once per connection.
    QString LookupCode(DictionaryMode mode, const QString& text);
    // The dictionary connection of mode as last opened, or null.
    const clsSqlDb* dictionary(DictionaryMode mode) const;

private:
    struct Dictionary;
    std::unique_ptr<Dictionary> m_dictionaries[2];
};
