#pragma once
// The page of one of games 2 to 4: the list of "sound name<TAB>text" entries in a table (sound name, text and,
// for games 2 and 3, the codes from the dictionary and whether each language's sound exists). Add, edit,
// remove, move, paste many lines, import a text file; for games 2 and 3 enter codes, play, import and
// generate sounds. Every action has a key and every change goes through the window's undo stack.
#include "content/packagecontent.h"

#include <QAbstractTableModel>
#include <QWidget>

class QTableView;

namespace editor {

class EditorWindow;

class ListModel : public QAbstractTableModel {
    Q_OBJECT
public:
    enum Column { Sound, Text, Codes, Cantonese, Mandarin };
    ListModel(EditorWindow* window, int game, QObject* parent);
    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role) override;
    void reload();

private:
    EditorWindow* m_window;
    int m_game;
    int m_shownRows = -1;
};

class ListPage : public QWidget {
    Q_OBJECT
public:
    ListPage(EditorWindow* window, int game);
    int game() const { return m_game; }
    QTableView* table() const { return m_table; }
    void reload();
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
    // Codes of the entry at row, separated by spaces or '|'; empty removes the session's codes of it.
    void setCodes(int row, const QString& codes);
    // The codes proposed for row: for a phrase, from its characters' codes.
    QString proposedCodes(int row) const;
    // Makes the missing sounds of the rows with speech synthesis; says so when it cannot.
    int generateMissingSounds(const QList<int>& rows);
    bool importRecording(int row, content::Language language, const QString& file);
    void play(int row, content::Language language);

private:
    void askCodes();
    void askImport();
    void askRecording(content::Language language);
    void pasteClipboard();

    EditorWindow* m_window;
    int m_game;
    ListModel* m_model;
    QTableView* m_table;
};

} // namespace editor
