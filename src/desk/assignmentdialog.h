#pragma once
// AssignmentDialog: the teacher makes a piece of homework: the class (of those the teacher teaches), the
// game, the list (the package's named lists of that game, its default marked; the poems of game 5), the
// first and last day, and the target (every entry right N times, or N rounds at P %). Its OK button is
// held until the homework can be made (a list chosen, the last day not before the first).
//
// Widgets are named for tests: "classBox", "gameBox", "listBox", "fromDate", "toDate", "targetKind",
// "targetCount", "targetAccuracy", "buttons".
#include "results/assignment.h"

#include <QDialog>

class QComboBox;
class QDateEdit;
class QDialogButtonBox;
class QLabel;
class QSpinBox;

namespace desk {

class AssignmentDialog : public QDialog {
    Q_OBJECT
public:
    // contentRoot: the package's material ("" : none known; the list's name is then typed).
    AssignmentDialog(const QStringList& classes, const QString& currentClass, const QString& contentRoot,
                     QWidget* parent = nullptr);
    // The homework as chosen (its id 0).
    results::Assignment assignment() const;

private:
    void fillLists();
    void updateState();

    QString m_root;
    QComboBox* m_class = nullptr;
    QComboBox* m_game = nullptr;
    QComboBox* m_list = nullptr;
    QDateEdit* m_from = nullptr;
    QDateEdit* m_to = nullptr;
    QComboBox* m_kind = nullptr;
    QSpinBox* m_count = nullptr;
    QSpinBox* m_accuracy = nullptr;
    QLabel* m_note = nullptr;
    QDialogButtonBox* m_buttons = nullptr;
};

} // namespace desk
