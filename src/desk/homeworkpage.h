#pragma once
// HomeworkPage: the desk's 功課 page. The class's homework (game, list, days, target) with how many pupils
// have not started it, are under way and are done (未開始, 進行中, 完成); under it each pupil's state and
// progress for the homework chosen. With the school's results server the teacher makes homework (a dialog:
// desk/assignmentdialog.h), ends one early or deletes one, with their own login; from a folder of records
// the page shows the homework the pupils' launchers kept, and makes none.
//
// Widgets are named for tests: "homeworkTable", "homeworkPupils", "homeworkState", "addHomework",
// "endHomework", "deleteHomework".
#include "desk/homeworkdata.h"

#include <QWidget>

class QLabel;
class QPushButton;
class QTableWidget;

namespace desk {

class HomeworkPage : public QWidget {
    Q_OBJECT
public:
    explicit HomeworkPage(QWidget* parent = nullptr);

    // Where the homework comes from: the server ("" : the records of the class shown), and the package's
    // content root for the lists ("" : none known).
    void setSource(const QString& conninfo, const QString& contentRoot);
    // Shows the homework of the class: read from the server (its pupils from roster), or from data's records.
    // classes: those the teacher may give homework to.
    void showClass(const ClassData& data, const QList<RosterEntry>& roster, const QStringList& classes);
    const QList<ClassHomework>& homework() const { return m_homework; }
    // The homework chosen in the table, or null.
    const ClassHomework* chosen() const;
    void choose(int row);

    // What the buttons do once the teacher has confirmed; each reads the class again after it.
    Status add(results::Assignment assignment);
    Status endChosen(QDate lastDay);
    Status deleteChosen();

private:
    void reload();
    void fill(qint64 shownId); // the homework of shownId chosen again, else the first
    void fillPupils();
    void askAdd();
    void askEnd();
    void askDelete();

    QString m_conninfo, m_root;
    ClassData m_data;
    QList<RosterEntry> m_roster;
    QStringList m_classes;
    QList<ClassHomework> m_homework;
    QLabel* m_state = nullptr;
    QPushButton* m_add = nullptr;
    QPushButton* m_end = nullptr;
    QPushButton* m_delete = nullptr;
    QTableWidget* m_table = nullptr;
    QLabel* m_pupilsTitle = nullptr;
    QTableWidget* m_pupils = nullptr;
};

} // namespace desk
