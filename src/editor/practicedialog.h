#pragma once
// The dialog of the games' times: one field per game with its seconds per question (game 5: per character
// of a line), from 1 to content::MaxSeconds, and a button that puts the defaults back. Young classes get more
// time here; the export writes the times into each game's question file.
#include <QDialog>
#include <array>

class QSpinBox;

namespace editor {

class PracticeDialog : public QDialog {
    Q_OBJECT
public:
    // seconds: index = game (1 to 5), as the dialog starts.
    explicit PracticeDialog(const std::array<int, 6>& seconds, QWidget* parent = nullptr);
    std::array<int, 6> seconds() const;
    QSpinBox* field(int game) const { return m_fields[game - 1]; }

private:
    QSpinBox* m_fields[5];
};

} // namespace editor
