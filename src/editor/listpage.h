#pragma once
// The page of one of games 2 to 4: the list of "sound name<TAB>text" entries in a table (ListModel). Add,
// edit, remove, move, paste many lines, import a text file; for games 2 and 3 enter codes, play, import and
// generate sounds. Every action has a key and every change is one undoable change through Editing.
// Sounds are made and imported on a worker thread (SoundJob) with a progress bar and a Cancel on the
// page; the window stays usable meanwhile, and the sounds made become one change when the job ends.
#include "content/gameformat.h"
#include "editor/listmodel.h"
#include "editor/soundjob.h"

#include <QWidget>

class QComboBox;
class QLabel;
class QProgressBar;
class QPushButton;
class QTableView;

namespace editor {

class Editing;

class ListPage : public QWidget {
    Q_OBJECT
public:
    ListPage(Editing& editing, int game, QWidget* parent = nullptr);
    ~ListPage() override;
    int game() const { return m_game; }
    QTableView* table() const { return m_table; }
    ListModel* model() const { return m_model; }
    // Shows the list as the content holds it now (after a change of this game), and the game's lists.
    void reload();
    // The game's named lists (content/namedlists.h): the one shown, and making, renaming and choosing
    // the default one. Each goes through Editing::changeLists (save first). False when it did not happen.
    QComboBox* listChoice() const { return m_listChoice; }
    bool showList(const QString& name);
    bool addList(const QString& name);
    bool renameList(const QString& name);
    bool makeDefault();
    void select(int row);
    QList<int> selectedRows() const;

    // The actions, callable without their dialogs.
    void addEntry();
    void removeSelected();
    void moveSelected(int step);
    // Adds one entry per non-empty line of text after the current row (or replaces every entry). A line
    // "name<TAB>text" with a plain sound name keeps its name; any other line is a text, given a new name.
    void addLines(const QString& text, bool replace);
    bool importTextFile(const QString& path, bool replace);
    // Codes of the entry at row, separated by '|'; empty removes the session's codes of it.
    void setCodes(int row, const QString& codes);
    // The codes proposed for row, separated by " | ": its codes now, else a character's codes or a phrase's
    // codes made of its characters' full codes separated by spaces ("hbnd dyck").
    QString proposedCodes(int row) const;
    // Starts making the missing sounds of the rows with speech synthesis, for the entries whose sound name
    // can name a file and whose text is not empty. Returns how many sounds it makes (0: none is missing), or
    // -1 after saying why it cannot (no speech tools, sounds already being made). When the job ends, the
    // sounds made become one change; with announce, how many is said.
    int generateMissingSounds(const QList<int>& rows, bool announce = false);
    // The sounds the rows lack that speech synthesis can make (as generateMissingSounds() would make them),
    // each once; planned holds the package-relative sound paths already planned, and gets these added.
    QList<SoundJob::Task> missingSoundTasks(const QList<int>& rows, QSet<QString>& planned) const;
    // Makes the sounds of tasks (of this game or another) in one job on this page's bar, as
    // generateMissingSounds() does: how many, or -1 after saying why it cannot.
    int generateSounds(const QList<SoundJob::Task>& tasks, bool announce);
    // Starts importing a recording as the sound of row in language; false after saying why it cannot.
    bool importRecording(int row, content::Language language, const QString& file);
    void play(int row, content::Language language);

    // The sound job in progress: its bar, its Cancel, and whether one runs.
    bool soundsRunning() const { return m_job != nullptr; }
    QProgressBar* soundProgress() const { return m_progress; }
    QPushButton* cancelSoundsButton() const { return m_cancel; }
    // Stops the sound job and drops what it made (the package it was made for is going away).
    void discardSounds();

signals:
    // A sound job ended and what it made was applied.
    void soundsFinished();
    // The page's 產生缺少的聲音 (Ctrl+G) was chosen: the window makes the missing sounds of every list
    // page (games 2 and 3) in one job.
    void allMissingSoundsAsked();

private:
    void showLists();
    void askNewList();
    void askRenameList();
    void askCodes();
    void askImport();
    void askRecording(content::Language language);
    void pasteClipboard();
    void runJob(SoundJob* job, const QString& description, bool announce);
    void jobEnded(const QString& description, bool announce);

    Editing& m_editing;
    int m_game;
    ListModel* m_model;
    QTableView* m_table;
    QWidget* m_progressRow;
    QComboBox* m_listChoice = nullptr;
    QLabel* m_progressLabel;
    QProgressBar* m_progress;
    QPushButton* m_cancel;
    SoundJob* m_job = nullptr;
    int m_recordings = 0; // recordings imported on this page, numbering their files
};

} // namespace editor
