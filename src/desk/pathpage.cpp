#include "desk/pathpage.h"

#include "desk/aside.h"
#include "desk/deskdata.h"
#include "desk/tables.h"
#include "results/placement.h"

#include <QComboBox>
#include <QDateTime>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

#include <algorithm>

namespace desk {

// The class's spread over the lessons: a bar per lesson, as high as the pupils at it.
class SpreadChart : public QWidget {
public:
    explicit SpreadChart(QWidget* parent) : QWidget(parent) { setMinimumHeight(150); }
    void setSpread(const QList<int>& counts, const QStringList& names) {
        m_counts = counts;
        m_names = names;
        update();
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.fillRect(rect(), Qt::white);
        if (m_counts.isEmpty())
            return;
        const int most = std::max(1, *std::max_element(m_counts.cbegin(), m_counts.cend()));
        const double slot = width() / double(m_counts.size());
        const double base = height() - 22;
        p.setPen(QColor(0xbb, 0xbb, 0xbb));
        p.drawLine(QPointF(0, base), QPointF(width(), base));
        for (int i = 0; i < m_counts.size(); ++i) {
            const double bar = (base - 22) * m_counts[i] / most;
            const bool done = i == m_counts.size() - 1;
            p.fillRect(QRectF(i * slot + slot * 0.15, base - bar, slot * 0.7, bar),
                       done ? QColor(0x5a, 0xb0, 0x5a) : QColor(0x3a, 0x7c, 0xc4));
            p.setPen(Qt::black);
            if (m_counts[i] > 0)
                p.drawText(QRectF(i * slot, base - bar - 18, slot, 16), Qt::AlignCenter, QString::number(m_counts[i]));
            p.drawText(QRectF(i * slot, base + 2, slot, 18), Qt::AlignCenter,
                       done ? PathPage::tr("完成") : QString::number(i + 1));
        }
    }

private:
    QList<int> m_counts;
    QStringList m_names;
};

PathPage::PathPage(QWidget* parent) : QWidget(parent) {
    auto* layout = new QVBoxLayout(this);
    auto* bar = new QHBoxLayout;
    bar->addWidget(new QLabel(tr("遊戲："), this));
    m_game = new QComboBox(this);
    m_game->setObjectName(QStringLiteral("pathGame"));
    m_game->addItem(tr("遊戲二 倉頡字"), 2);
    m_game->addItem(tr("遊戲三 倉頡詞"), 3);
    bar->addWidget(m_game);
    bar->addStretch();
    layout->addLayout(bar);
    m_state = new QLabel(this);
    m_state->setObjectName(QStringLiteral("pathState"));
    m_state->setWordWrap(true);
    layout->addWidget(m_state);
    layout->addWidget(new QLabel(tr("全班在每一課的人數"), this));
    m_spread = new SpreadChart(this);
    m_spread->setObjectName(QStringLiteral("pathSpread"));
    layout->addWidget(m_spread);
    m_table = makeTable(this, QStringLiteral("pathTable"), {tr("學號"), tr("姓名"), tr("現在的課程"), tr("老師指定")});
    m_table->setSelectionMode(QAbstractItemView::ExtendedSelection);
    layout->addWidget(m_table, 1);
    auto* moves = new QHBoxLayout;
    moves->addWidget(new QLabel(tr("把選了的學生移到："), this));
    m_lesson = new QComboBox(this);
    m_lesson->setObjectName(QStringLiteral("lessonChoice"));
    m_lesson->setMinimumWidth(260);
    moves->addWidget(m_lesson);
    m_move = new QPushButton(tr("移到這一課"), this);
    m_move->setObjectName(QStringLiteral("moveButton"));
    moves->addWidget(m_move);
    m_unmove = new QPushButton(tr("取消指定"), this);
    m_unmove->setObjectName(QStringLiteral("unmoveButton"));
    m_unmove->setToolTip(tr("從伺服器刪去老師指定的課程。學生的程式已經照做的不會改回：要改，請把學生移到另一課。"));
    moves->addWidget(m_unmove);
    moves->addStretch();
    layout->addLayout(moves);
    connect(m_game, &QComboBox::activated, this, [this] { fill(); });
    connect(m_move, &QPushButton::clicked, this, [this] { movePupils(chosenAccounts(), m_lesson->currentIndex()); });
    connect(m_unmove, &QPushButton::clicked, this, [this] { movePupils(chosenAccounts(), -1); });
    setServer({});
}

void PathPage::setServer(const QString& conninfo) {
    m_conninfo = conninfo;
    for (QWidget* w : {static_cast<QWidget*>(m_lesson), static_cast<QWidget*>(m_move), static_cast<QWidget*>(m_unmove)})
        w->setEnabled(!conninfo.isEmpty());
}

int PathPage::game() const {
    return m_game->currentData().toInt();
}

void PathPage::showClass(const ClassData& data, const ClassPath& path) {
    m_path = path;
    m_pupils.clear();
    m_numbers = data.numbers;
    for (const record::PupilReport& p : data.report.pupils)
        m_pupils.append({p.account, p.name.isEmpty() ? p.account : p.name});
    fill();
}

void PathPage::fill() {
    const int g = game();
    const QList<content::Lesson> lessons = m_path.path.lessons.value(g);
    m_lesson->clear();
    for (int i = 0; i < lessons.size(); ++i)
        m_lesson->addItem(tr("%1（%2 項）").arg(lessons[i].name).arg(lessons[i].entries.size()));
    QStringList names;
    for (const content::Lesson& l : lessons)
        names << l.name;
    m_spread->setSpread(lessonSpread(m_path, g), names);
    m_table->setRowCount(0);
    if (lessons.isEmpty()) {
        m_state->setText(tr("這個套件的遊戲%1沒有課程（data/GameData/path.txt）：題目從整個清單選出。")
                             .arg(g == 2 ? tr("二") : tr("三")));
        return;
    }
    m_table->setRowCount(int(m_pupils.size()));
    int moved = 0;
    for (int i = 0; i < m_pupils.size(); ++i) {
        const QString& account = m_pupils[i].first;
        const PupilLesson where = m_path.pupils.value(account).value(g);
        moved += where.moved;
        const int number = m_numbers.value(account, -1);
        auto* numberItem = new QTableWidgetItem(number >= 0 ? QString::number(number) : QString());
        numberItem->setData(Qt::UserRole, account);
        m_table->setItem(i, 0, numberItem);
        m_table->setItem(i, 1, new QTableWidgetItem(m_pupils[i].second));
        m_table->setItem(
            i, 2,
            new QTableWidgetItem(
                where.lesson < lessons.size()
                    ? tr("%1/%2 %3").arg(where.lesson + 1).arg(lessons.size()).arg(lessonName(lessons, where.lesson))
                    : lessonName(lessons, where.lesson)));
        m_table->setItem(
            i, 3,
            new QTableWidgetItem(
                where.moved ? tr("移到 %1（%2）")
                                  .arg(lessonName(lessons, record::moveIndex(lessons, where.move)),
                                       QDateTime::fromMSecsSinceEpoch(where.move.since).toString(u"yyyy-MM-dd HH:mm"))
                            : QString()));
    }
    m_table->resizeColumnsToContents();
    m_state->setText(
        tr("%1 "
           "課。每位學生現在練習的課程：答題達到一課的目標就進入下一課；老師移到後面的課，前面的課就算完成，移回前面的"
           "課，學生就練那一課。%2")
            .arg(lessons.size())
            .arg(m_conninfo.isEmpty()
                     ? tr("移動學生的課程要學校的成績伺服器。")
                     : tr("老師指定了 %1 位學生的課程；學生的程式下次取資料時（幾分鐘內）就會照做。").arg(moved)));
}

QStringList PathPage::chosenAccounts() const {
    QStringList accounts;
    for (const QModelIndex& row : m_table->selectionModel()->selectedRows())
        accounts << m_table->item(row.row(), 0)->data(Qt::UserRole).toString();
    return accounts;
}

bool PathPage::movePupils(const QStringList& accounts, int lesson) {
    const int g = game();
    const QList<content::Lesson> lessons = m_path.path.lessons.value(g);
    if (m_conninfo.isEmpty() || accounts.isEmpty() || lesson >= lessons.size()) {
        m_state->setText(m_conninfo.isEmpty() ? tr("移動學生的課程要學校的成績伺服器。")
                                              : tr("請先在表中選學生（可以選多位），再選課程。"));
        return false;
    }
    const QString conninfo = m_conninfo;
    const Status written = aside(this, [&] {
        for (const QString& account : accounts) {
            const Status one = lesson < 0
                                   ? results::unplacePupil(conninfo, account, g)
                                   : results::placePupil(conninfo, account, g, lessons.at(lesson).name, lesson + 1);
            if (!one)
                return one;
        }
        return Status::ok();
    });
    if (!written) {
        m_state->setText(tr("無法移動學生的課程：%1").arg(written.message()));
        return false;
    }
    emit moved();
    return true;
}

} // namespace desk
