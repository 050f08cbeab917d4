#pragma once
// The entries of one of games 2 to 4 as a table (sound name, text and, for games 2 and 3, the codes and
// whether each language's sound exists). The model holds each line as the content has it together with
// its parsed entry, so a cell is read without parsing; reload() brings it up to date with the content
// after a change of its game, inserting and removing only the rows that changed. Edits made in the view
// become undoable changes through Editing.
#include "content/gameformat.h"
#include "content/packagecontent.h"

#include <QAbstractTableModel>
#include <QList>

namespace editor {

class Editing;

class ListModel : public QAbstractTableModel {
    Q_OBJECT
public:
    enum Column { Sound, Text, Codes, Cantonese, Mandarin };
    ListModel(Editing& editing, int game, QObject* parent = nullptr);
    int game() const { return m_game; }

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role) override;

    // The entry at row as the launcher reads it (an empty one outside the list).
    content::Entry entry(int row) const {
        return row >= 0 && row < m_rows.size() ? m_rows.at(row).entry : content::Entry();
    }
    // Codes of the entry at row, separated by '|' (a space belongs to a phrase's code: "hbnd dyck"); empty
    // removes the session's codes of its text.
    void setCodes(int row, const QString& codes);
    // Drops the session's new codes of game's texts that no entry of its list has any more, so that a
    // removed or renamed entry's codes are not written into the dictionary.
    static void dropCodesOfRemovedTexts(content::Edits& edits, int game);
    // Shows the list as the content holds it now. Rows before and after the changed part stay as they are
    // (a view keeps its current entry and an open cell editor); every cell is refreshed, as new codes or
    // sounds change cells of unchanged lines.
    void reload();

private:
    struct Row {
        QString line; // as the content holds it: an untouched line keeps its text as read
        content::Entry entry;
    };
    static Row rowOf(const QString& line) { return {line, content::parseLine(line)}; }

    Editing& m_editing;
    int m_game;
    QList<Row> m_rows;
};

} // namespace editor
