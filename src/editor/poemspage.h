#pragma once
// The page of game 5: its texts, one file each, listed by the poem's title (the file name for a text
// without one); add, edit and remove. A text's title and author are fields of their own, kept in the file's
// first line as 《title》author (content/poemtext.h); the text box holds the lines to type.
#include <QWidget>

class QLineEdit;
class QListWidget;
class QPlainTextEdit;

namespace editor {

class Editing;

class PoemsPage : public QWidget {
    Q_OBJECT
public:
    explicit PoemsPage(Editing& editing, QWidget* parent = nullptr);
    QListWidget* list() const { return m_list; }
    QPlainTextEdit* editor() const { return m_text; }
    QLineEdit* titleField() const { return m_title; }
    QLineEdit* authorField() const { return m_author; }
    // Shows the material as the content holds it now (after a change of this game).
    void reload();
    void select(int row);

    // The actions, callable without their dialogs. A name without ".txt" gets it.
    bool addPoem(const QString& name, const QString& text);
    // A new poem of title (and author), in a file named from the title (content::poemFileName; "-2", "-3" …
    // before ".txt" when that name is taken). False after saying why when the title is empty.
    bool addTitledPoem(const QString& title, const QString& author = QString());
    void removePoem(int row);

private:
    void askAdd();
    void edited();
    void showCurrent();

    Editing& m_editing;
    QListWidget* m_list;
    QLineEdit* m_title;
    QLineEdit* m_author;
    QPlainTextEdit* m_text;
    bool m_loading = false;
};

} // namespace editor
