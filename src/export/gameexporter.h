#pragma once
// GameExporter: turns a game number (1 to 5) and, for the two speaking games, a language code into a
// playable game folder in the workspace, and hands its movie to the player.
//
// It works on a launcher context (the package's folders, game tables and dictionaries), which it does
// not own. The export window sets the progress bar and the hand-off before each export and seeds the
// random source once when it loads. With a learning record set (setRecorder) and `[Practice] Choice=adaptive`
// (the default) in the package's tamo.ini, the questions of games 1 to 4 come from the pupil's record and
// game 5 takes the text practised least (record/practicechoice.h); without a record of the game, or with
// Choice=random, they are chosen at random exactly as ChooseQuestions does. Games 2 and 3 get the mode
// and hints the pupil chose last (the record's meta "pref.gameN.mode"/"pref.gameN.hints") as attributes
// of the question file's <game> element; along a lesson path also the lessons, their stars and the
// round's lesson (lessons="a|b" stars="3|1" lesson="2" reached="2", from 1), or placement="1" for the
// placement round, which asks as many questions as it has. Each export keeps which question stands for which package
// entry (exported()), so the answers the game reports can be recorded against the entries. Everything runs on the GUI
// thread; StepProgress lets pending events run between steps. Failures are reported by the bool results and by messages
// through Msg::ShowMessage; nothing here opens a window.
#include "content/lessonpath.h"
#include "export/exportprogress.h"
#include "export/launchercontext.h"
#include "export/moviehandoff.h"
#include "record/pathplacement.h"

#include <QHash>
#include <QRandomGenerator>
#include <QString>
#include <functional>
#include <memory>

namespace record {
class Recorder;
}

class GameExporter {
public:
    explicit GameExporter(LauncherContext& context);
    ~GameExporter();
    GameExporter(const GameExporter&) = delete;
    GameExporter& operator=(const GameExporter&) = delete;

    // The export window's bar; not owned. Without one, progress goes nowhere.
    void setProgress(ExportProgress* progress);
    // Where a finished game is handed; not owned. Without one, nothing is handed over.
    void setHandoff(MovieHandoff* handoff);
    // Restarts the random source that chooses the questions.
    void seedRandom(quint64 seed);

    // The pupil's learning record, for the choice and the remembered mode; not owned. Without one the
    // questions are chosen at random.
    void setRecorder(record::Recorder* recorder);

    LauncherContext& context() const { return m_context; }

    // While on, the exports of games 2 and 3 are 重溫錯字 rounds (record/reviewchoice.h): the entries of the
    // game's list the pupil missed most and entries that need the keys the pupil confuses, from the record.
    // Without a record they are chosen as usual.
    void setReviewRound(bool on) { m_review = on; }
    bool reviewRound() const { return m_review; }
    // Whether the pupil's record holds anything for a 重溫錯字 round of game (2 or 3) in this package: a
    // wrong answer of the game, or a key confused with another in the code games.
    bool hasReview(int game);
    // The lesson path of game as an export follows it now, and where the pupil stands on it (with a
    // record set): lessons is empty when game's questions do not follow a path (not a code game,
    // Choice=random or Path=off, homework or another default list, no lessons, no record).
    struct PathView {
        QList<content::Lesson> lessons;
        record::PathProgress progress;
        record::PathPlacement placement;
    };
    PathView pathView(int game);
    // The pupil picks lesson index of pathView(game) (record::pupilChoice): an earlier open lesson is
    // practised from the next export on; the lesson reached goes back to the path's own choice.
    void choosePathLesson(int game, int index);
    // Whether the placement round is to be offered before game: a code game on its path, a pupil whose
    // record has no answer of the game (none here, none fetched), and the round not offered before.
    bool offersPlacement(int game);
    // Keeps that the placement round of game was offered, taken or not.
    void placementOffered(int game);
    // The next export of game 2 or 3 is the placement round (a few entries of each lesson, easiest first,
    // record/pathplacement.h) when the game is on its path; every export clears it.
    void askPlacementRound() { m_placementNext = true; }
    // How many entries of each lesson the placement round asks.
    static constexpr int PlacementPerLesson = 2;

    // What an export put into a game folder: the game, the package's identity, and for each question as
    // the movie reads it (its qn value; game 5 any line) the package entry it stands for (game 1 the
    // picture's file name, games 2 to 4 the entry's text, game 5 the text's file name).
    struct ExportedGame {
        int game = 0;
        QString package;
        QHash<QString, QString> entryOf;         // question as read -> entry
        QString onlyEntry;                       // game 5: the text's file name, whatever the line
        QHash<QString, QStringList> codesOf;     // games 2 and 3: question as read -> its codes, as the file gives them
        QList<content::Lesson> placementLessons; // the placement round's lessons; empty for any other round
        QString entry(const QString& question) const { return entryOf.value(question, onlyEntry); }
    };
    // The export into folder F (as ExportGame made it, ending in '/'), or null; the latest exports are kept.
    const ExportedGame* exported(const QString& F) const;

    // Exports game (1 to 5) into the next free folder of the context's WorkPath and, on success, hands
    // F + "start.swf" with the caption "Game" + number to the hand-off. lang ("CANT", "MAND" or "")
    // chooses the sound files of games 2 and 3. False when nothing could be exported.
    bool ExportGame(int game, const QString& lang);

    // The package assembly of each game into the folder F (ends in '/', does not exist yet). Each loads
    // its game's table (and games 2 and 3 open their dictionary) first.
    bool ExportGame1(const QString& F);
    bool ExportGame23(int game, const QString& F, const QString& lang);
    bool ExportGame4(const QString& F);
    bool ExportGame5(const QString& F);

    // The question file writers, from the context's tables as they are (and for games 2 and 3 its open
    // dictionary); dir is the game's data folder, ending in '/'.
    bool WriteGame1Xml(const QString& dir);
    bool WriteGame2Xml(const QString& dir, const QString& lang);
    bool WriteGame3Xml(const QString& dir, const QString& lang);
    bool WriteGame4Xml(const QString& dir);
    bool WriteGame5Xml(const QString& dir);

private:
    // Indices into keys (the entries of game by their record key) for a question file of count questions.
    QList<qsizetype> chooseEntries(int game, const QStringList& keys, qsizetype count);
    // The 重溫錯字 round of game from keys, with the game's dictionary open.
    QList<qsizetype> chooseReviewEntries(int game, const QStringList& keys, qsizetype count);
    // The lessons of game along which its questions are chosen now, with only the entries among keys (the
    // game's list); empty when its questions follow no path (see PathView).
    QList<content::Lesson> pathLessons(int game, const QStringList& keys) const;
    PathView pathViewOf(int game, const QList<content::Lesson>& lessons);
    // Indices into keys of the placement round of m_written.placementLessons.
    QList<qsizetype> choosePlacement(const QStringList& keys);
    bool writeGame23Xml(int game, const QString& dir, const QString& lang);
    // The <game> attributes that tell a code game's start screen the lessons, their stars and the lesson
    // of this round; none when the game is not on a path.
    QString lessonAttributes(const PathView& view) const;
    bool writeQuestionList(const QString& dir, const QStringList& questionLines, const QString& gameAttributes = {});
    bool copyDataAndMovie(int game, const QString& F);
    // Whether game's engine movie is a Flash movie inside the package; else says why, naming it.
    bool engineUsable(int game) const;
    // The steps every assembly shares, after its plan has started: the game folder, the dictionary of a
    // speaking game, the game's data and movie, then the question file that writeQuestions makes.
    bool assemble(int game, const QString& F, const std::function<bool(const QString& dataDir)>& writeQuestions);
    ExportProgress& progress();
    void step();
    void startPlan(double max);
    void finishPlan();

    ExportProgress* m_progress = nullptr;
    std::unique_ptr<ExportProgress> m_noProgress; // where progress goes without a bar
    MovieHandoff* m_handoff = nullptr;
    LauncherContext& m_context;
    QRandomGenerator m_random;
    record::Recorder* m_recorder = nullptr;
    bool m_review = false;
    bool m_placementNext = false;
    PathView m_view;                                // the path the last choice of a code game followed
    ExportedGame m_written;                         // what the last question file holds
    QList<QPair<QString, ExportedGame>> m_exported; // the latest exports by folder, oldest first
};
