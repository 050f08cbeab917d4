#pragma once
// PathPage: the desk's page of the lesson path (課程) of games 2 and 3. For the game chosen, each pupil's
// lesson (the one their launcher asks now; marked when the teacher moved them there) and the class's
// spread over the lessons as bars. With the school's results server, the teacher moves the chosen pupils
// to a lesson (they go on from it at their launcher's next fetch) or takes a move away on the server;
// from a records folder the page only shows. Widgets named for tests: "pathGame", "pathTable",
// "pathSpread", "lessonChoice", "moveButton", "unmoveButton", "pathState".
#include "desk/deskpath.h"

#include <QWidget>

class QComboBox;
class QLabel;
class QPushButton;
class QTableWidget;

namespace desk {

struct ClassData;
class SpreadChart;

class PathPage : public QWidget {
    Q_OBJECT
public:
    explicit PathPage(QWidget* parent = nullptr);
    // The server the moves are written to ("": none, moves are off).
    void setServer(const QString& conninfo);
    void showClass(const ClassData& data, const ClassPath& path);
    int game() const;
    // The accounts of the pupils chosen in the table.
    QStringList chosenAccounts() const;
    // Moves accounts to lesson (an index into the shown game's lessons), or takes their moves away (-1);
    // false with the problem shown on the page.
    bool movePupils(const QStringList& accounts, int lesson);

signals:
    // A move was written to the server: the class is read again.
    void moved();

private:
    void fill();

    QString m_conninfo;
    QList<QPair<QString, QString>> m_pupils; // account, name as shown, in class-number order
    QHash<QString, int> m_numbers;
    ClassPath m_path;
    QComboBox* m_game = nullptr;
    QLabel* m_state = nullptr;
    QTableWidget* m_table = nullptr;
    SpreadChart* m_spread = nullptr;
    QComboBox* m_lesson = nullptr;
    QPushButton* m_move = nullptr;
    QPushButton* m_unmove = nullptr;
};

} // namespace desk
