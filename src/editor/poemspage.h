#pragma once
// The page of game 5: its texts, one file each; add, edit and remove.
#include <QWidget>

class QListWidget;
class QPlainTextEdit;

namespace editor {

class EditorWindow;

class PoemsPage : public QWidget {
    Q_OBJECT
public:
    explicit PoemsPage(EditorWindow* window);
    QListWidget* list() const { return m_list; }
    QPlainTextEdit* editor() const { return m_text; }
    void reload();
    void select(int row);

    // The actions, callable without their dialogs. A name without ".txt" gets it.
    bool addPoem(const QString& name, const QString& text);
    void removePoem(int row);

private:
    void askAdd();
    void textEdited();
    void showCurrent();

    EditorWindow* m_window;
    QListWidget* m_list;
    QPlainTextEdit* m_text;
    bool m_loading = false;
};

} // namespace editor
