#pragma once
// The dialog of the games' times: one field per game with its seconds per question (game 5: per character
// of a line), from 1 to content::MaxSeconds, and a button that puts the defaults back. Young classes get more
// time here; the export writes the times into each game's question file.
#include "content/games.h"
#include "content/practicesettings.h"

#include <QDialog>
#include <QMap>

class QSpinBox;

namespace editor {

class PracticeDialog : public QDialog {
    Q_OBJECT
public:
    // seconds: each game's, as the dialog starts.
    explicit PracticeDialog(const content::GameSeconds& seconds, QWidget* parent = nullptr);
    content::GameSeconds seconds() const;
    QSpinBox* field(int game) const { return m_fields.value(game); }

private:
    static QString perWhat(const content::GameInfo& game);
    QMap<int, QSpinBox*> m_fields; // game -> its field
};

} // namespace editor
