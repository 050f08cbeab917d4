#include "desk/homeworkpage.h"

#include "content/gameformat.h"
#include "desk/aside.h"
#include "desk/assignmentdialog.h"
#include "desk/tables.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

namespace desk {
namespace {

// A table whose columns are as wide as what they show: the numbers stay beside their names.
QTableWidget* fittedTable(QWidget* parent, const QString& name, const QStringList& headings) {
    QTableWidget* table = makeTable(parent, name, headings);
    table->setSelectionMode(QAbstractItemView::SingleSelection);
    table->horizontalHeader()->setStretchLastSection(false);
    table->horizontalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
    table->horizontalHeader()->setMinimumSectionSize(80);
    return table;
}

QTableWidgetItem* cell(const QString& text) {
    return new QTableWidgetItem(text);
}
QTableWidgetItem* cell(int number) {
    auto* item = new QTableWidgetItem;
    item->setData(Qt::DisplayRole, number);
    item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
    return item;
}

QColor stateColour(results::HomeworkState state) {
    switch (state) {
    case results::HomeworkState::Done:
        return QColor(0xd4, 0xef, 0xcc);
    case results::HomeworkState::UnderWay:
        return QColor(0xff, 0xf0, 0xb8);
    case results::HomeworkState::NotStarted:
        break;
    }
    return QColor(Qt::white);
}

} // namespace

HomeworkPage::HomeworkPage(QWidget* parent) : QWidget(parent) {
    auto* layout = new QVBoxLayout(this);
    auto* bar = new QHBoxLayout;
    m_state = new QLabel(this);
    m_state->setObjectName(QStringLiteral("homeworkState"));
    m_state->setWordWrap(true);
    bar->addWidget(m_state, 1);
    m_add = new QPushButton(tr("新增功課…"), this);
    m_add->setObjectName(QStringLiteral("addHomework"));
    m_end = new QPushButton(tr("提早結束"), this);
    m_end->setObjectName(QStringLiteral("endHomework"));
    m_delete = new QPushButton(tr("刪除"), this);
    m_delete->setObjectName(QStringLiteral("deleteHomework"));
    for (QPushButton* b : {m_add, m_end, m_delete})
        bar->addWidget(b);
    layout->addLayout(bar);
    m_table = fittedTable(
        this, QStringLiteral("homeworkTable"),
        {tr("遊戲"), tr("清單"), tr("第一天"), tr("最後一天"), tr("目標"), tr("未開始"), tr("進行中"), tr("完成")});
    layout->addWidget(m_table, 2);
    m_pupilsTitle = new QLabel(this);
    layout->addWidget(m_pupilsTitle);
    m_pupils = fittedTable(this, QStringLiteral("homeworkPupils"),
                           {tr("學號"), tr("姓名"), tr("狀態"), tr("進度"), tr("答了幾題")});
    m_pupils->setSortingEnabled(true);
    layout->addWidget(m_pupils, 3);
    connect(m_table, &QTableWidget::itemSelectionChanged, this, &HomeworkPage::fillPupils);
    connect(m_add, &QPushButton::clicked, this, &HomeworkPage::askAdd);
    connect(m_end, &QPushButton::clicked, this, &HomeworkPage::askEnd);
    connect(m_delete, &QPushButton::clicked, this, &HomeworkPage::askDelete);
    fill(0);
}

void HomeworkPage::setSource(const QString& conninfo, const QString& contentRoot) {
    m_conninfo = conninfo;
    m_root = contentRoot;
}

void HomeworkPage::showClass(const ClassData& data, const QList<RosterEntry>& roster, const QStringList& classes) {
    m_data = data;
    m_roster = roster;
    m_classes = classes;
    reload();
}

void HomeworkPage::reload() {
    QList<ClassHomework> fresh;
    QStringList problems;
    const QString className = m_data.className;
    const Status read = aside(this, [&] {
        return m_conninfo.isEmpty() ? readRecordHomework(m_data, m_root, &fresh, &problems)
                                    : readServerHomework(m_conninfo, className, m_roster, m_root, &fresh);
    });
    const qint64 shownId = chosen() ? chosen()->assignment.id : 0;
    m_homework = read ? fresh : QList<ClassHomework>();
    QString state;
    if (!read)
        state = tr("無法讀取 %1 班的功課：%2").arg(className, read.detail());
    else if (m_homework.isEmpty())
        state = m_conninfo.isEmpty() ? tr("學習紀錄裏沒有 %1 班的功課。功課要在學校的成績伺服器上指定。").arg(className)
                                     : tr("%1 班還沒有功課。按「新增功課…」指定一份。").arg(className);
    else
        state = tr("%1 班的功課：%2 份").arg(className).arg(m_homework.size());
    if (read && m_conninfo.isEmpty() && !m_homework.isEmpty())
        state += tr("（從學生的學習紀錄；沒有成績伺服器，不能新增或改動功課）");
    if (!problems.isEmpty())
        state += tr("（%1 個紀錄無法讀取）").arg(problems.size());
    m_state->setText(state);
    fill(shownId);
}

void HomeworkPage::fill(qint64 shownId) {
    m_table->blockSignals(true);
    m_table->clearContents();
    m_table->setRowCount(int(m_homework.size()));
    const QDate today = QDate::currentDate();
    int again = m_homework.isEmpty() ? -1 : 0;
    for (int r = 0; r < m_homework.size(); ++r) {
        const ClassHomework& h = m_homework[r];
        const results::Assignment& a = h.assignment;
        m_table->setItem(r, 0, cell(content::gameName(a.game)));
        QTableWidgetItem* list = cell(h.listKnown ? a.list : tr("%1（套件裏沒有這個清單）").arg(a.list));
        m_table->setItem(r, 1, list);
        m_table->setItem(r, 2, cell(a.from.toString(Qt::ISODate)));
        QTableWidgetItem* last = cell(a.to.toString(Qt::ISODate) + (a.to < today     ? tr("（已結束）")
                                                                    : a.from > today ? tr("（未開始）")
                                                                                     : QString()));
        m_table->setItem(r, 3, last);
        m_table->setItem(r, 4, cell(results::describeTarget(a.target)));
        m_table->setItem(r, 5, cell(h.count(results::HomeworkState::NotStarted)));
        m_table->setItem(r, 6, cell(h.count(results::HomeworkState::UnderWay)));
        m_table->setItem(r, 7, cell(h.count(results::HomeworkState::Done)));
        if (a.id == shownId)
            again = r;
    }
    m_table->blockSignals(false);
    const bool server = !m_conninfo.isEmpty();
    m_add->setEnabled(server && !m_classes.isEmpty());
    m_add->setToolTip(server ? QString() : tr("功課要學校的成績伺服器"));
    if (again >= 0)
        m_table->selectRow(again);
    fillPupils();
}

const ClassHomework* HomeworkPage::chosen() const {
    const QList<QTableWidgetSelectionRange> ranges = m_table->selectedRanges();
    const int row = ranges.isEmpty() ? -1 : ranges.first().topRow();
    return row >= 0 && row < m_homework.size() ? &m_homework[row] : nullptr;
}

void HomeworkPage::choose(int row) {
    m_table->selectRow(row);
}

void HomeworkPage::fillPupils() {
    const ClassHomework* h = chosen();
    const bool server = !m_conninfo.isEmpty();
    m_end->setEnabled(server && h && h->assignment.to > QDate::currentDate() &&
                      h->assignment.from <= QDate::currentDate());
    m_delete->setEnabled(server && h);
    m_pupils->setSortingEnabled(false);
    m_pupils->clearContents();
    m_pupils->setRowCount(h ? int(h->pupils.size()) : 0);
    m_pupilsTitle->setText(
        h ? tr("「%1」每位學生的進度（%2）").arg(h->assignment.list, results::describeTarget(h->assignment.target))
          : QString());
    if (!h)
        return;
    for (int r = 0; r < h->pupils.size(); ++r) {
        const PupilHomework& p = h->pupils[r];
        QTableWidgetItem* number = cell(p.number);
        if (p.number < 0)
            number->setData(Qt::DisplayRole, QString());
        m_pupils->setItem(r, 0, number);
        m_pupils->setItem(r, 1, cell(p.name.isEmpty() ? p.account : p.name));
        QTableWidgetItem* state = cell(results::stateName(p.progress.state));
        state->setBackground(stateColour(p.progress.state));
        m_pupils->setItem(r, 2, state);
        m_pupils->setItem(r, 3, cell(h->listKnown ? results::progressText(h->assignment, p.progress) : QString()));
        m_pupils->setItem(r, 4, cell(p.progress.answers));
    }
    m_pupils->setSortingEnabled(true);
}

Status HomeworkPage::add(results::Assignment assignment) {
    Status made = aside(this, [&] { return results::addAssignment(m_conninfo, &assignment); });
    if (made)
        reload();
    return made;
}

Status HomeworkPage::endChosen(QDate lastDay) {
    const ClassHomework* h = chosen();
    if (!h)
        return Status::notFound(tr("功課"), tr("沒有選擇功課"));
    const qint64 id = h->assignment.id;
    const Status ended = aside(this, [&] { return results::endAssignment(m_conninfo, id, lastDay); });
    reload();
    return ended;
}

Status HomeworkPage::deleteChosen() {
    const ClassHomework* h = chosen();
    if (!h)
        return Status::notFound(tr("功課"), tr("沒有選擇功課"));
    const qint64 id = h->assignment.id;
    const Status deleted = aside(this, [&] { return results::deleteAssignment(m_conninfo, id); });
    reload();
    return deleted;
}

void HomeworkPage::askAdd() {
    AssignmentDialog dialog(m_classes, m_data.className, m_root, this);
    if (dialog.exec() != QDialog::Accepted)
        return;
    if (const Status made = add(dialog.assignment()); !made)
        QMessageBox::warning(this, tr("新增功課"), tr("不能指定這份功課：%1").arg(made.message()));
}

void HomeworkPage::askEnd() {
    const ClassHomework* h = chosen();
    if (!h)
        return;
    if (QMessageBox::question(
            this, tr("提早結束"),
            tr("「%1」今天是最後一天？學生今天以後就看不到這份功課，已經做的都會保留。").arg(h->assignment.list)) !=
        QMessageBox::Yes)
        return;
    if (const Status ended = endChosen(QDate::currentDate()); !ended)
        QMessageBox::warning(this, tr("提早結束"), ended.message());
}

void HomeworkPage::askDelete() {
    const ClassHomework* h = chosen();
    if (!h)
        return;
    if (QMessageBox::question(this, tr("刪除"),
                              tr("刪除「%1」（%2 至 %3）？學生就看不到這份功課了；他們的答題紀錄會保留。")
                                  .arg(h->assignment.list, h->assignment.from.toString(Qt::ISODate),
                                       h->assignment.to.toString(Qt::ISODate))) != QMessageBox::Yes)
        return;
    if (const Status deleted = deleteChosen(); !deleted)
        QMessageBox::warning(this, tr("刪除"), deleted.message());
}

} // namespace desk
