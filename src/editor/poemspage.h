#pragma once
// The page of game 5: its texts, one file each; add, edit and remove.
#include <QWidget>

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
    // Shows the material as the content holds it now (after a change of this game).
    void reload();
    void select(int row);

    // The actions, callable without their dialogs. A name without ".txt" gets it.
    bool addPoem(const QString& name, const QString& text);
    void removePoem(int row);

private:
    void askAdd();
    void textEdited();
    void showCurrent();

    Editing& m_editing;
    QListWidget* m_list;
    QPlainTextEdit* m_text;
    bool m_loading = false;
};

} // namespace editor
