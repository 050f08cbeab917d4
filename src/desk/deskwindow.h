#pragma once
// DeskWindow: the teacher's desk. A bar with the class, the days and the reports (print, PDF, Excel,
// CSV) over its pages: 班別 (the class's pupils, sortable), 學生 (one pupil's weeks and missed entries),
// 全班最難的字詞 (the entries the class misses most), 電腦室現況 (the lab now, live from the server) and
// 等待或被拒 (lab computers whose answers stopped arriving), 功課 (the class's homework:
// desk/homeworkpage.h), 課程 (each pupil's lesson on the path, desk/pathpage.h) and 全班字根 (the
// class's Cangjie keys, desk/keyspage.h). Reads the school's results server with the
// teacher's own login (asking for a password once, kept in the teacher's ~/.pgpass, when the server
// wants one), or the learning records of a folder. Fits 1024 × 768.
//
// Widgets are named (objectName) for tests: "classTable", "pupilChoice", "pupilMissed", "hardestTable",
// "labTable", "hostTable", "pages", "homeworkPage".
#include "desk/deskdata.h"
#include "desk/deskpath.h"

#include <QMainWindow>
#include <memory>

class QComboBox;
class QDateEdit;
class QLabel;
class QStandardItemModel;
class QTableView;
class QTableWidget;
class QTabWidget;
class QTimer;

namespace desk {

class HomeworkPage;
class KeysPage;
class LabWatcher;
class PathPage;
class WeekChart;

class DeskWindow : public QMainWindow {
    Q_OBJECT
public:
    // conninfo: the server ("" : none); folder: the records' folder when there is no server ("" : ask).
    DeskWindow(QString conninfo, QString folder, QString classList = {}, QWidget* parent = nullptr);
    ~DeskWindow() override;

    // The package's content root, where the homework's lists are read ("" : none known).
    void setContentRoot(const QString& contentRoot);
    HomeworkPage* homeworkPage() const { return m_homework; }
    // Reads the roster (or the folder) and shows the first class; false with the problem shown.
    bool load();
    void showClass(const QString& className);
    void showPupil(const QString& account);
    const ClassData& currentClass() const { return m_class; }
    QStandardItemModel* classModel() const { return m_classModel; }
    const LabNow& labNow() const { return m_lab; }
    // The package whose lesson path the 課程 page shows (by default the desk's own, as installed); read at
    // the next load().
    void setPackageFolder(const QString& folder) { m_packageFolder = folder; }
    const ClassPath& classPath() const { return m_classPath; }
    // Seconds without an answer after which a pupil of the lab is marked as stopped.
    static constexpr int StoppedAfter = 180;

signals:
    void labShown();

private:
    void buildBar();
    void buildPages();
    bool askPassword(bool refused);
    void fillClass();
    void fillPupil();
    static QString confusionsText(const record::KeyMastery& keys);
    void fillHardest();
    void showLab(const LabNow& now);
    void markLab();
    void fillHosts();
    void exportTo(const QString& kind);
    void print();
    QDate fromDay() const;
    QDate toDay() const;

    QString m_conninfo, m_folder, m_classListPath, m_packageFolder;
    PackagePath m_packagePath;
    ClassPath m_classPath;
    QList<RosterEntry> m_roster;
    QList<ClassData> m_folderClasses;
    ClassData m_class;
    LabNow m_lab;
    double m_labReadAt = 0; // this computer's clock when m_lab came (seconds since 1970)

    QComboBox* m_classChoice = nullptr;
    QDateEdit* m_from = nullptr;
    QDateEdit* m_to = nullptr;
    QLabel* m_source = nullptr;
    QTabWidget* m_pages = nullptr;
    QStandardItemModel* m_classModel = nullptr;
    QTableView* m_classTable = nullptr;
    QComboBox* m_pupilChoice = nullptr;
    QLabel* m_pupilFigures = nullptr;
    WeekChart* m_chart = nullptr;
    QTableWidget* m_pupilMissed = nullptr;
    QLabel* m_pupilKeys = nullptr; // the Cangjie keys the pupil confuses most
    QTableWidget* m_hardest = nullptr;
    QTableWidget* m_labTable = nullptr;
    QLabel* m_labState = nullptr;
    QTableWidget* m_hosts = nullptr;
    QLabel* m_hostState = nullptr;
    QTimer* m_labClock = nullptr;
    HomeworkPage* m_homework = nullptr;
    std::unique_ptr<LabWatcher> m_watcher;
    PathPage* m_pathPage = nullptr;
    KeysPage* m_keysPage = nullptr;
};

} // namespace desk
