#pragma once
// GameExporter: turns a game number (1 to 5) and, for the two speaking games, a language code into a
// playable game folder in the workspace, and hands its movie to the player.
//
// One object lives as long as the export window (it keeps the open code dictionary, DictMode and
// DictDb, from one export to the next). The export window sets the progress bar and the hand-off before
// each export and seeds the random source once when it loads. Everything runs on the GUI thread;
// StepProgress lets pending events run between steps. Failures are reported by the bool results and by
// messages through Msg::ShowMessage; nothing here opens a window.
#include "content/clssqldb.h"
#include "export/exportprogress.h"
#include "export/moviehandoff.h"

#include <QRandomGenerator>
#include <QString>
#include <memory>

class GameExporter {
public:
    GameExporter();
    ~GameExporter();
    GameExporter(const GameExporter&) = delete;
    GameExporter& operator=(const GameExporter&) = delete;

    // The export window's bar; not owned. Without one, progress goes nowhere.
    void setProgress(ExportProgress* progress);
    // Where a finished game is handed; not owned. Without one, nothing is handed over.
    void setHandoff(MovieHandoff* handoff);
    // Restarts the random source that chooses the questions.
    void seedRandom(quint64 seed);

    // Exports game (1 to 5) into the next free folder of modMain::WorkPath and, on success, hands
    // F + "start.swf" with the caption "Game" + number to the hand-off. lang ("CANT", "MAND" or "")
    // chooses the sound files of games 2 and 3. False when nothing could be exported.
    bool ExportGame(int game, const QString& lang);

    // The package assembly of each game into the folder F (ends in '/', does not exist yet).
    // Games 2 to 5 expect their table loaded (LoadGameData); game 1 loads its own.
    bool ExportGame1(const QString& F);
    bool ExportGame23(const QString& F, const QString& lang);
    bool ExportGame4(const QString& F);
    bool ExportGame5(const QString& F);

    // The question file writers; dir is the game's data folder, ending in '/'.
    bool WriteGame1Xml(const QString& dir);
    bool WriteGame2Xml(const QString& dir, const QString& lang);
    bool WriteGame3Xml(const QString& dir, const QString& lang);
    bool WriteGame4Xml(const QString& dir);
    bool WriteGame5Xml(const QString& dir);

    // Which code dictionary OpenDictionary opens: the characters of game 2 or the phrases of game 3.
    enum DictionaryMode { NoDictionary = 0, CharDictionary = 1, PhraseDictionary = 2 };
    // ExportGame sets it for games 2 and 3.
    DictionaryMode DictMode = NoDictionary;
    // Opens the dictionary of DictMode into DictDb (replacing the previous connection).
    bool OpenDictionary();
    // The codes of text in the open dictionary joined by "|", or the empty text.
    QString LookupCode(const QString& text);
    // The open dictionary connection, or null.
    const clsSqlDb* dictionary() const { return DictDb.get(); }

private:
    bool writeGame23Xml(int game, const QString& dir, const QString& lang);
    bool writeQuestionList(const QString& dir, const QStringList& questionLines);
    bool copyDataAndMovie(int game, const QString& F);
    ExportProgress& progress();
    void step();
    void startPlan(double max);
    void finishPlan();

    ExportProgress* m_progress = nullptr;
    MovieHandoff* m_handoff = nullptr;
    QRandomGenerator m_random;
    std::unique_ptr<clsSqlDb> DictDb;
    bool m_lookupErrorShown = false;
};
