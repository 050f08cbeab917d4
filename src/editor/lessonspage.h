#pragma once
// The 課程 page: the lesson path of games 2 and 3 (content/lessonpath.h) as the editor changes it. On the
// left the lessons in the order they open (add, remove, move up and down); on the right the chosen
// lesson's name, game, code length and targets (accuracy, seconds per character, how many latest answers
// count), its entries, and the entries of the game's list it can take (those already in another lesson
// say which). Every change is one undoable change through Editing, saved with the rest of the package.
#include "content/lessonpath.h"

#include <QWidget>
#include <functional>

class QComboBox;
class QDoubleSpinBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QSpinBox;

namespace editor {

class Editing;

class LessonsPage : public QWidget {
    Q_OBJECT
public:
    explicit LessonsPage(Editing& editing, QWidget* parent = nullptr);

    // Shows the lessons as the content holds them now, keeping the chosen lesson where it still is.
    void reload();
    // The lesson chosen (-1 when there is none) and choosing one.
    int current() const;
    void select(int row);

    // The actions, callable without their widgets; each acts on the chosen lesson and is one change.
    // A new lesson after the chosen one (of its game, game 2 when there is none), named after its place.
    void addLesson();
    void removeLesson();
    void moveLesson(int step);
    // Refused (the user told why) when the name is empty or holds a bracket or a line end.
    bool renameLesson(const QString& name);
    void setGame(int game);
    // Code lengths minCodes to maxCodes (1 to 5); minCodes 0 for any length.
    void setCodes(int minCodes, int maxCodes);
    void setTargets(int accuracy, double seconds, int answers);
    // Adds the texts (of the game's list) not in the lesson yet at its end; removes the entries at rows.
    void addEntries(const QStringList& texts);
    void removeEntries(const QList<int>& rows);

    QListWidget* lessonList() const { return m_lessonList; }
    QListWidget* entryList() const { return m_entries; }
    QListWidget* availableList() const { return m_available; }
    QLineEdit* nameField() const { return m_name; }
    QComboBox* gameChoice() const { return m_game; }
    QLineEdit* filterField() const { return m_filter; }

private:
    QWidget* buildLessonColumn();
    QWidget* buildDetails();
    QWidget* buildEntries();
    void showLesson();
    void showAvailable();
    void changeLesson(const QString& description, const std::function<void(content::Lesson&)>& mutate,
                      int mergeId = -1);
    const content::Lesson* lesson() const;

    Editing& m_editing;
    int m_current = -1;
    bool m_showing = false; // the widgets are being filled: their signals change nothing
    QListWidget* m_lessonList;
    QLineEdit* m_name;
    QComboBox* m_game;
    QSpinBox* m_minCodes;
    QSpinBox* m_maxCodes;
    QSpinBox* m_accuracy;
    QDoubleSpinBox* m_seconds;
    QSpinBox* m_answers;
    QLabel* m_entriesLabel;
    QListWidget* m_entries;
    QListWidget* m_available;
    QLineEdit* m_filter;
    QWidget* m_details;
};

} // namespace editor
