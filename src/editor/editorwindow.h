#pragma once
// The content editor's main window: one page per game, the checker's problems beside them, undo and redo of
// every change since the package was opened or last saved (saving ends the undo history, and says so),
// saving through the content library, and "儲存並開始練習" (save and start the launcher). It opens the
// package folder it is given; a folder the user may not write (a pupil's account) is shown read-only, with
// one key (Esc) and one button that go back to practice.
// It is the pages' Editing: a change redraws only the pages of the games it touched and checks only those
// games again, keeping the other games' problems.
#include "content/games.h"
#include "content/packagecheck.h"
#include "content/packagecontent.h"
#include "editor/editing.h"
#include "services/message.h"

#include <QMainWindow>
#include <QMap>
#include <QTemporaryDir>
#include <array>
#include <functional>
#include <memory>

class QLabel;
class QLockFile;
class QPushButton;
class QListWidget;
class QTabWidget;
class QUndoStack;
class QAction;

namespace editor {

class LessonsPage;
class ListPage;
class PicturesPage;
class PoemsPage;

class EditorWindow : public QMainWindow, public Editing {
    Q_OBJECT
public:
    explicit EditorWindow(QWidget* parent = nullptr);
    ~EditorWindow() override;

    // Opens the package at folder; says why when it cannot. Asks about unsaved changes first.
    bool openPackage(const QString& folder);
    content::PackageContent& content() { return m_content; }
    const content::PackageContent& content() const override { return m_content; }
    QUndoStack* undoStack() const { return m_undo; }
    QString scratchFolder() const override { return m_scratch.path(); }

    void change(const QString& description, const std::function<void(content::Edits&)>& mutate,
                int mergeId = -1) override;
    bool changeLists(const std::function<Status(content::PackageContent&)>& operation) override;
    // Shows the material as it is now on every page and checks the whole package again.
    void refresh();
    // Saves; shows why when it cannot. A file changed on disk since it was read (another program, another
    // editor) is not overwritten silently: the user chooses to overwrite it, to reload the package (the
    // session's changes go) or to cancel. True when everything was written.
    bool save();
    // Saves what changed (nothing to save is no failure), then starts the launcher of the package and closes
    // the editor.
    bool saveAndStart();
    // Starts the launcher of the package and closes the editor, leaving what is unsaved unsaved only after
    // asking. False after saying why it cannot.
    bool backToPractice();
    // Whether the package is shown read-only: the user may not change it.
    bool isReadOnly() const { return m_readOnly; }
    // Makes the missing sounds of every list page of a game that speaks in one job, on the bar of the page
    // shown (the first such game's when another page is): how many, or -1 after saying why it cannot (Ctrl+G on either
    // page).
    int generateAllMissingSounds();
    // Sets each game's seconds per question (keyed by game) as one undoable change; saving writes
    // them into the [Practice] group of tamo.ini. Values out of range become the game's default.
    void setPracticeSeconds(const content::GameSeconds& seconds);
    // The dialog of the games' times (設定 → 練習時間…); it changes them when accepted.
    void askPracticeSeconds();
    QPushButton* backButton() const { return m_back; }
    void goToProblem(int row);

    QTabWidget* pages() const { return m_pages; }
    ListPage* listPage(int game) const { return m_lists.value(game); } // a game with a list
    PicturesPage* picturesPage() const { return m_pictures; }
    PoemsPage* poemsPage() const { return m_poems; }
    LessonsPage* lessonsPage() const { return m_lessons; }
    QListWidget* problemsList() const { return m_problems; }
    QLabel* banner() const { return m_banner; }
    const QList<content::Problem>& problems() const { return m_problemList; }
    // A problem's line in the list: the game, the entry's number and text, then what is wrong.
    static QString problemText(const content::Problem& problem);

    // Shows text to the user in a modal message with this window's title as caption: a warning unless
    // another icon is given.
    void tell(const QString& text, MsgIcon icon = MsgIcon::Exclamation) override;

protected:
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void buildMenus();
    void addPage(const content::GameInfo& game);
    void chooseFolder();
    void showTitle();
    void lockPackage();
    void apply(const content::Edits& edits);
    // Shows and checks again the games whose material differs from before.
    void showChanges(const content::Edits& before);
    void refreshGames(const QList<int>& games);
    void showProblems();
    bool askAboutUnsaved();
    void setReadOnly(bool readOnly);
    bool startLauncher();

    content::PackageContent m_content;
    QUndoStack* m_undo;
    QTemporaryDir m_scratch;
    QTabWidget* m_pages;
    LessonsPage* m_lessons = nullptr; // the lesson path of games 2 and 3
    QMap<int, ListPage*> m_lists;     // game -> its list's page
    PicturesPage* m_pictures = nullptr;
    PoemsPage* m_poems = nullptr;
    QListWidget* m_problems;
    QLabel* m_banner;
    QWidget* m_bannerRow;
    QPushButton* m_back;
    QAction* m_backAction = nullptr;
    QAction* m_saveAction = nullptr;
    QAction* m_timesAction = nullptr;
    bool m_readOnly = false;
    QMap<int, QList<content::Problem>> m_problemsByGame; // 0: the package's settings, then each game's
    QList<content::Problem> m_problemList;               // all of them in report order, as the list shows them
    // Held while a package is open, so that a second editor on it is told at its start. A lock whose
    // process has ended on this computer is stale and taken over; age alone never makes it stale.
    std::unique_ptr<QLockFile> m_lock;
};

} // namespace editor
