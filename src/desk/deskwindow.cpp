#include "desk/deskwindow.h"

#include "desk/aside.h"
#include "desk/deskcertificates.h"
#include "desk/deskcli.h"
#include "desk/deskpdf.h"
#include "desk/deskxlsx.h"
#include "desk/homeworkpage.h"
#include "desk/keyspage.h"
#include "desk/labwatch.h"
#include "desk/pathpage.h"
#include "desk/tables.h"
#include "record/recordsummary.h"
#include "report/csvreport.h"
#include "report/progressfigures.h"
#include "report/reportfigures.h"
#include "report/reportoutput.h"
#include "results/pgconnection.h"
#include "results/pgpass.h"

#include <QApplication>
#include <QComboBox>
#include <QDateEdit>
#include <QDateTime>
#include <QEventLoop>
#include <QFileDialog>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QInputDialog>
#include <QLabel>
#include <QMessageBox>
#include <QPainter>
#include <QPrintDialog>
#include <QPrinter>
#include <QPushButton>
#include <QStandardItemModel>
#include <QTabWidget>
#include <QTableView>
#include <QTableWidget>
#include <QThread>
#include <QTimer>
#include <QVBoxLayout>

#include <functional>

namespace desk {

// A pupil's last eight weeks: accuracy as bars, the rounds under each.
class WeekChart : public QWidget {
public:
    explicit WeekChart(QWidget* parent) : QWidget(parent) { setMinimumHeight(180); }
    void setPupil(const record::PupilReport& pupil, QDate today) {
        m_pupil = pupil;
        m_today = today;
        update();
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.fillRect(rect(), Qt::white);
        const QDate last = record::weekOf(m_today);
        const QList<record::Figures> weeks = weeksOf(m_pupil, m_today, progress::ChartWeeks);
        const double slot = width() / double(progress::ChartWeeks);
        const double base = height() - 40;
        p.setPen(QColor(0xbb, 0xbb, 0xbb));
        p.drawLine(QPointF(0, base), QPointF(width(), base));
        for (int i = 0; i < progress::ChartWeeks; ++i) {
            const double a = report::accuracy(weeks[i]);
            p.setPen(Qt::black);
            p.drawText(QRectF(i * slot, base + 2, slot, 18), Qt::AlignCenter,
                       last.addDays(-7 * (progress::ChartWeeks - 1 - i)).toString(u"M/d"));
            p.setPen(QColor(0x66, 0x66, 0x66));
            p.drawText(QRectF(i * slot, base + 20, slot, 18), Qt::AlignCenter,
                       weeks[i].rounds ? DeskWindow::tr("%1 回").arg(weeks[i].rounds) : QString());
            if (a < 0)
                continue;
            const double bar = (base - 24) * a / 100.0;
            p.fillRect(QRectF(i * slot + slot * 0.2, base - bar, slot * 0.6, bar), QColor(0x3a, 0x7c, 0xc4));
            p.setPen(Qt::black);
            p.drawText(QRectF(i * slot, base - bar - 20, slot, 18), Qt::AlignCenter,
                       QStringLiteral("%1%").arg(qRound(a)));
        }
    }

private:
    record::PupilReport m_pupil;
    QDate m_today;
};

namespace {

QTableWidgetItem* cell(const QString& text) {
    return new QTableWidgetItem(text);
}
QTableWidgetItem* cell(qint64 number) {
    auto* item = new QTableWidgetItem;
    item->setData(Qt::DisplayRole, number);
    return item;
}

QStandardItem* item(const QString& text) {
    auto* i = new QStandardItem(text);
    i->setEditable(false);
    return i;
}
// A figure shown as text but sorted as its number.
QStandardItem* item(const QString& text, double sortValue) {
    QStandardItem* i = item(text);
    i->setData(sortValue, Qt::UserRole);
    i->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
    return i;
}

QString clockText(double secondsSinceEpoch) {
    return QDateTime::fromMSecsSinceEpoch(qint64(secondsSinceEpoch * 1000)).toString(u"HH:mm:ss");
}

} // namespace

DeskWindow::DeskWindow(QString conninfo, QString folder, QString classList, QWidget* parent)
    : QMainWindow(parent), m_conninfo(std::move(conninfo)), m_folder(std::move(folder)),
      m_classListPath(std::move(classList)), m_packageFolder(packageFolder()) {
    setWindowTitle(tr("Tamo 老師桌面"));
    auto* central = new QWidget(this);
    new QVBoxLayout(central);
    setCentralWidget(central);
    buildBar();
    buildPages();
    resize(1024, 768);
}

DeskWindow::~DeskWindow() = default;

void DeskWindow::buildBar() {
    auto* bar = new QHBoxLayout;
    static_cast<QVBoxLayout*>(centralWidget()->layout())->addLayout(bar);
    bar->addWidget(new QLabel(tr("班別："), this));
    m_classChoice = new QComboBox(this);
    m_classChoice->setObjectName(QStringLiteral("classChoice"));
    m_classChoice->setMinimumWidth(80);
    bar->addWidget(m_classChoice);
    bar->addWidget(new QLabel(tr("日期："), this));
    const auto dateEdit = [this](QDate shown) {
        auto* edit = new QDateEdit(this);
        edit->setCalendarPopup(true);
        edit->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
        edit->setMinimumDate(QDate(2000, 1, 1));
        edit->setSpecialValueText(tr("不限"));
        edit->setDate(shown);
        return edit;
    };
    m_from = dateEdit(QDate(2000, 1, 1));
    m_to = dateEdit(QDate(2000, 1, 1));
    bar->addWidget(m_from);
    bar->addWidget(new QLabel(tr("至"), this));
    bar->addWidget(m_to);
    auto* refresh = new QPushButton(tr("重新整理"), this);
    bar->addWidget(refresh);
    bar->addStretch();
    auto* printButton = new QPushButton(tr("列印…"), this);
    auto* pdf = new QPushButton(tr("存成 PDF…"), this);
    auto* xlsx = new QPushButton(tr("存成 Excel…"), this);
    auto* csv = new QPushButton(tr("存成 CSV…"), this);
    auto* certificates = new QPushButton(tr("證書…"), this);
    certificates->setObjectName(QStringLiteral("certificates"));
    certificates->setToolTip(tr("這一班達到等級的學生的證書，每人一頁 (PDF)"));
    for (QPushButton* b : {printButton, pdf, xlsx, csv, certificates})
        bar->addWidget(b);
    m_source = new QLabel(this);
    m_source->setObjectName(QStringLiteral("source"));
    static_cast<QVBoxLayout*>(centralWidget()->layout())->addWidget(m_source);
    connect(m_classChoice, &QComboBox::activated, this, [this] { showClass(m_classChoice->currentText()); });
    connect(refresh, &QPushButton::clicked, this, [this] { load(); });
    connect(printButton, &QPushButton::clicked, this, &DeskWindow::print);
    connect(pdf, &QPushButton::clicked, this, [this] { exportTo(QStringLiteral("pdf")); });
    connect(xlsx, &QPushButton::clicked, this, [this] { exportTo(QStringLiteral("xlsx")); });
    connect(csv, &QPushButton::clicked, this, [this] { exportTo(QStringLiteral("csv")); });
    connect(certificates, &QPushButton::clicked, this, [this] {
        const QString path = QFileDialog::getSaveFileName(this, tr("儲存證書"),
                                                          tr("%1 證書.pdf").arg(m_class.className), tr("PDF (*.pdf)"));
        if (path.isEmpty())
            return;
        if (const Status written = writeClassCertificates(path, {m_class}, QDate::currentDate()); !written)
            QMessageBox::warning(this, windowTitle(),
                                 written.is(Status::Code::NotFound) ? written.detail() : report::describe(written));
    });
}

void DeskWindow::buildPages() {
    m_pages = new QTabWidget(this);
    m_pages->setObjectName(QStringLiteral("pages"));
    static_cast<QVBoxLayout*>(centralWidget()->layout())->addWidget(m_pages, 1);

    m_classModel = new QStandardItemModel(this);
    m_classModel->setSortRole(Qt::UserRole);
    m_classTable = new QTableView(this);
    m_classTable->setObjectName(QStringLiteral("classTable"));
    m_classTable->setModel(m_classModel);
    m_classTable->setSortingEnabled(true);
    m_classTable->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_classTable->verticalHeader()->hide();
    connect(m_classTable, &QTableView::doubleClicked, this, [this](const QModelIndex& index) {
        showPupil(m_classModel->item(index.row(), 0)->data(Qt::UserRole + 1).toString());
        m_pages->setCurrentIndex(1);
    });
    m_pages->addTab(m_classTable, tr("班別"));

    auto* pupilPage = new QWidget(this);
    auto* pupilLayout = new QVBoxLayout(pupilPage);
    auto* pupilBar = new QHBoxLayout;
    pupilBar->addWidget(new QLabel(tr("學生："), pupilPage));
    m_pupilChoice = new QComboBox(pupilPage);
    m_pupilChoice->setObjectName(QStringLiteral("pupilChoice"));
    m_pupilChoice->setMinimumWidth(200);
    pupilBar->addWidget(m_pupilChoice);
    pupilBar->addStretch();
    pupilLayout->addLayout(pupilBar);
    m_pupilFigures = new QLabel(pupilPage);
    m_pupilFigures->setObjectName(QStringLiteral("pupilFigures"));
    m_pupilFigures->setWordWrap(true);
    pupilLayout->addWidget(m_pupilFigures);
    pupilLayout->addWidget(new QLabel(tr("最近八個星期的準確度（每個星期答了幾回）"), pupilPage));
    m_chart = new WeekChart(pupilPage);
    pupilLayout->addWidget(m_chart, 1);
    pupilLayout->addWidget(new QLabel(tr("最常錯的字詞"), pupilPage));
    m_pupilMissed =
        makeTable(pupilPage, QStringLiteral("pupilMissed"), {tr("字詞"), tr("遊戲"), tr("錯了幾次"), tr("答了幾次")});
    pupilLayout->addWidget(m_pupilMissed, 1);
    m_pupilKeys = new QLabel(pupilPage);
    m_pupilKeys->setObjectName(QStringLiteral("pupilKeys"));
    m_pupilKeys->setWordWrap(true);
    pupilLayout->addWidget(m_pupilKeys);
    connect(m_pupilChoice, &QComboBox::activated, this, [this] { fillPupil(); });
    m_pages->addTab(pupilPage, tr("學生"));

    m_hardest = makeTable(this, QStringLiteral("hardestTable"),
                          {tr("字詞"), tr("遊戲"), tr("錯了幾次"), tr("幾位學生錯過"), tr("答了幾次")});
    m_hardest->setSortingEnabled(true);
    m_pages->addTab(m_hardest, tr("全班最難的字詞"));

    auto* labPage = new QWidget(this);
    auto* labLayout = new QVBoxLayout(labPage);
    m_labState = new QLabel(labPage);
    m_labState->setObjectName(QStringLiteral("labState"));
    labLayout->addWidget(m_labState);
    m_labTable = makeTable(labPage, QStringLiteral("labTable"),
                           {tr("班別"), tr("學號"), tr("姓名"), tr("遊戲"), tr("今天第幾回"), tr("準確度"),
                            tr("最後答題"), tr("電腦"), tr("狀態")});
    labLayout->addWidget(m_labTable);
    m_pages->addTab(labPage, tr("電腦室現況"));
    m_labClock = new QTimer(this);
    m_labClock->setInterval(1000);
    connect(m_labClock, &QTimer::timeout, this, &DeskWindow::markLab);

    auto* hostPage = new QWidget(this);
    auto* hostLayout = new QVBoxLayout(hostPage);
    m_hostState = new QLabel(hostPage);
    m_hostState->setWordWrap(true);
    hostLayout->addWidget(m_hostState);
    m_hosts = makeTable(hostPage, QStringLiteral("hostTable"),
                        {tr("電腦"), tr("最後收到的答案"), tr("答案總數"), tr("狀態")});
    hostLayout->addWidget(m_hosts);
    m_pages->addTab(hostPage, tr("等待或被拒"));

    m_homework = new HomeworkPage(this);
    m_homework->setObjectName(QStringLiteral("homeworkPage"));
    m_homework->setSource(m_conninfo, {});
    m_pages->addTab(m_homework, tr("功課"));

    m_pathPage = new PathPage(this);
    connect(m_pathPage, &PathPage::moved, this, [this] { showClass(m_class.className); });
    m_pages->addTab(m_pathPage, tr("課程"));
    m_keysPage = new KeysPage(this);
    m_pages->addTab(m_keysPage, tr("全班字根"));
}

void DeskWindow::setContentRoot(const QString& contentRoot) {
    m_homework->setSource(m_conninfo, contentRoot);
}

QDate DeskWindow::fromDay() const {
    return m_from->date() == m_from->minimumDate() ? QDate() : m_from->date();
}
QDate DeskWindow::toDay() const {
    return m_to->date() == m_to->minimumDate() ? QDate() : m_to->date();
}

bool DeskWindow::askPassword(bool refused) {
    bool ok = false;
    const QString password = QInputDialog::getText(this, tr("成績伺服器的密碼"),
                                                   refused ? tr("密碼不對，請再輸入你在學校成績伺服器的密碼：")
                                                           : tr("請輸入你在學校成績伺服器的密碼："),
                                                   QLineEdit::Password, {}, &ok);
    if (!ok || password.isEmpty())
        return false;
    results::PasswordTarget target;
    if (const Status parsed = results::passwordTarget(m_conninfo, &target); !parsed)
        return false;
    if (const Status saved = results::savePassword(target, password); !saved) {
        QMessageBox::warning(this, windowTitle(), saved.message());
        return false;
    }
    return true;
}

bool DeskWindow::load() {
    QApplication::setOverrideCursor(Qt::WaitCursor);
    const auto done = qScopeGuard([] { QApplication::restoreOverrideCursor(); });
    const QString shown = m_classChoice->currentText();
    m_classChoice->clear();
    m_packagePath = readPackagePath(m_packageFolder);
    m_pathPage->setServer(m_conninfo);
    if (!m_conninfo.isEmpty()) {
        // The teacher's own login; a password asked once when the server wants one.
        for (int tries = 0;; ++tries) {
            results::PgConnection probe;
            const Status opened = aside(this, [&] { return probe.open(m_conninfo, std::chrono::seconds(10)); });
            if (opened)
                break;
            if (probe.password() == results::PgConnection::Password::Fine || tries >= 3 ||
                !askPassword(probe.password() == results::PgConnection::Password::Refused)) {
                m_source->setText(tr("無法連接學校的成績伺服器：%1").arg(opened.detail()));
                return false;
            }
        }
        if (const Status read = aside(this, [this] { return readRoster(m_conninfo, &m_roster); }); !read) {
            m_source->setText(tr("無法讀取班級名單：%1").arg(read.detail()));
            return false;
        }
        for (const RosterEntry& e : std::as_const(m_roster))
            if (m_classChoice->findText(e.className) < 0)
                m_classChoice->addItem(e.className);
        m_source->setText(tr("學校的成績伺服器：你任教的 %1 班").arg(m_classChoice->count()));
        if (!m_watcher) {
            m_watcher = std::make_unique<LabWatcher>(m_conninfo);
            connect(m_watcher.get(), &LabWatcher::updated, this, &DeskWindow::showLab);
            connect(m_watcher.get(), &LabWatcher::failed, this,
                    [this](const QString& message) { m_labState->setText(tr("無法讀取：%1").arg(message)); });
            m_watcher->start();
            m_labClock->start();
        }
        fillHosts();
    } else {
        if (m_folder.isEmpty())
            m_folder = QFileDialog::getExistingDirectory(this, tr("選擇學習紀錄的資料夾"));
        if (m_folder.isEmpty())
            return false;
        QList<RosterEntry> listed;
        if (!m_classListPath.isEmpty())
            if (const Status read = readClassList(m_classListPath, &listed); !read) {
                m_source->setText(read.detail());
                return false;
            }
        QStringList problems;
        const QDate from = fromDay(), to = toDay();
        if (const Status read = aside(this,
                                      [&] {
                                          return readRecordClasses(m_folder, listed, from, to, &m_folderClasses,
                                                                   &problems, progress::levelScale(packageFolder()));
                                      });
            !read) {
            m_source->setText(tr("無法讀取 %1：%2").arg(m_folder, read.detail()));
            return false;
        }
        for (const ClassData& c : std::as_const(m_folderClasses))
            m_classChoice->addItem(c.className);
        m_source->setText(
            tr("學習紀錄：%1%2")
                .arg(m_folder, problems.isEmpty() ? QString() : tr("（%1 個紀錄無法讀取）").arg(problems.size())));
        m_labState->setText(tr("沒有成績伺服器：電腦室現況要學校的成績伺服器。"));
        m_hostState->setText(tr("沒有成績伺服器：這一頁要學校的成績伺服器。"));
    }
    if (m_classChoice->count() == 0)
        return false;
    const int again = m_classChoice->findText(shown);
    m_classChoice->setCurrentIndex(again < 0 ? 0 : again);
    showClass(m_classChoice->currentText());
    return true;
}

void DeskWindow::showClass(const QString& className) {
    if (m_conninfo.isEmpty()) {
        for (const ClassData& c : std::as_const(m_folderClasses))
            if (c.className == className)
                m_class = c;
    } else {
        QApplication::setOverrideCursor(Qt::WaitCursor);
        const QDate from = fromDay(), to = toDay();
        ClassData fresh;
        const Status read = aside(this, [&] {
            const Status read = readServerClass(m_conninfo, className, m_roster, from, to, &fresh);
            return read ? readServerPath(m_conninfo, &fresh) : read;
        });
        fresh.scale = progress::levelScale(packageFolder());
        if (read)
            m_class = std::move(fresh);
        QApplication::restoreOverrideCursor();
        if (!read) {
            m_source->setText(tr("無法讀取 %1 班：%2").arg(className, read.detail()));
            return;
        }
    }
    m_classPath = classPathOf(m_packagePath, m_class);
    takeLessonsDone(m_classPath, &m_class);
    fillClass();
    m_pupilChoice->clear();
    for (const PupilRow& r : pupilRows(m_class))
        m_pupilChoice->addItem(tr("%1 號 %2").arg(r.number).arg(r.name.isEmpty() ? r.account : r.name), r.account);
    fillPupil();
    fillHardest();
    QStringList classes;
    for (int i = 0; i < m_classChoice->count(); ++i)
        classes << m_classChoice->itemText(i);
    m_homework->showClass(m_class, m_roster, classes);
    m_pathPage->showClass(m_class, m_classPath);
    m_keysPage->showClass(m_class);
}

void DeskWindow::fillClass() {
    m_classModel->clear();
    m_classModel->setHorizontalHeaderLabels({tr("學號"), tr("姓名"), tr("回合"), tr("準確度"), tr("速度"),
                                             tr("練習時間"), tr("最後練習"), tr("近四星期"), tr("星星"), tr("等級")});
    for (const PupilRow& r : pupilRows(m_class)) {
        QStandardItem* number = item(r.number >= 0 ? QString::number(r.number) : QString(), r.number);
        number->setData(r.account, Qt::UserRole + 1);
        QStandardItem* name = item(r.name.isEmpty() ? r.account : r.name);
        name->setData(r.name + r.account, Qt::UserRole);
        QStandardItem* last = item(r.lastDay.toString(Qt::ISODate));
        last->setData(r.lastDay.isValid() ? r.lastDay.toJulianDay() : 0, Qt::UserRole);
        QStandardItem* trend = item(trendText(r.trend) + QStringLiteral(" ") +
                                        (r.trendChange > 0   ? QStringLiteral("↑")
                                         : r.trendChange < 0 ? QStringLiteral("↓")
                                                             : QString()),
                                    r.trendChange);
        trend->setTextAlignment(Qt::AlignLeft | Qt::AlignVCenter);
        QStandardItem* level = item(r.rounds ? r.level : QString(), double(r.band));
        level->setTextAlignment(Qt::AlignLeft | Qt::AlignVCenter);
        QStandardItem* stars = item(starsText(r.stars), r.stars);
        stars->setForeground(QColor(0xd0, 0x90, 0x00));
        m_classModel->appendRow({number, name, item(QString::number(r.rounds), double(r.rounds)),
                                 item(accuracyText(r.accuracy), r.accuracy),
                                 item(r.rounds ? speedText(r.game, r.speed) : QString(), r.speed),
                                 item(durationText(r.seconds), r.seconds), last, trend, stars, level});
    }
    m_classTable->resizeColumnsToContents();
    m_classTable->sortByColumn(0, Qt::AscendingOrder);
}

void DeskWindow::showPupil(const QString& account) {
    const int at = m_pupilChoice->findData(account);
    if (at >= 0)
        m_pupilChoice->setCurrentIndex(at);
    fillPupil();
}

// The three confusions of Cangjie keys that cost the pupil most, in the teacher's words.
QString DeskWindow::confusionsText(const record::KeyMastery& keys) {
    QStringList lines;
    for (const record::Confusion& c : keys.topConfusions(3))
        lines << tr("把 %1 打成 %2（%3 次）")
                     .arg(record::keyName(c.right), record::keyName(c.typed), QString::number(c.times));
    return tr("最常混淆的倉頡字根：%1").arg(lines.isEmpty() ? tr("沒有") : lines.join(tr("；")));
}

void DeskWindow::fillPupil() {
    const QString account = m_pupilChoice->currentData().toString();
    m_pupilMissed->setRowCount(0);
    for (const record::PupilReport& p : std::as_const(m_class.report.pupils)) {
        if (p.account != account)
            continue;
        const PupilRow r = pupilRow(m_class, p);
        m_pupilFigures->setText(
            tr("%1（%2）：回合 %3，準確度 %4，練習時間 %5，最後練習 %6；最常玩 %7：速度 %8，%9，%10")
                .arg(p.name.isEmpty() ? p.account : p.name, p.account, QString::number(r.rounds),
                     accuracyText(r.accuracy), durationText(r.seconds), r.lastDay.toString(Qt::ISODate),
                     report::gameName(r.game), speedText(r.game, r.speed), starsText(r.stars))
                .arg(r.rounds ? r.level : QString()));
        m_chart->setPupil(p, m_class.today);
        m_pupilKeys->setText(confusionsText(m_class.pupilKeys.value(account)));
        const QList<record::MissedEntry> missed = m_class.pupilMissed.value(account);
        m_pupilMissed->setRowCount(int(missed.size()));
        for (int i = 0; i < missed.size(); ++i) {
            m_pupilMissed->setItem(i, 0, cell(missed[i].entry));
            m_pupilMissed->setItem(i, 1, cell(report::gameName(missed[i].game)));
            m_pupilMissed->setItem(i, 2, cell(missed[i].misses));
            m_pupilMissed->setItem(i, 3, cell(missed[i].rounds));
        }
    }
}

void DeskWindow::fillHardest() {
    m_hardest->setSortingEnabled(false);
    m_hardest->setRowCount(int(m_class.hardest.size()));
    for (int i = 0; i < m_class.hardest.size(); ++i) {
        const HardEntry& h = m_class.hardest[i];
        m_hardest->setItem(i, 0, cell(h.entry));
        m_hardest->setItem(i, 1, cell(report::gameName(h.game)));
        m_hardest->setItem(i, 2, cell(h.misses));
        m_hardest->setItem(i, 3, cell(qint64(h.pupils)));
        m_hardest->setItem(i, 4, cell(h.rounds));
    }
    m_hardest->setSortingEnabled(true);
    m_hardest->resizeColumnsToContents();
}

void DeskWindow::showLab(const LabNow& now) {
    m_lab = now;
    m_labReadAt = QDateTime::currentMSecsSinceEpoch() / 1000.0;
    m_labTable->setRowCount(int(now.pupils.size()));
    for (int i = 0; i < now.pupils.size(); ++i) {
        const LabRow& r = now.pupils[i];
        m_labTable->setItem(i, 0, cell(r.className));
        m_labTable->setItem(i, 1, cell(r.number >= 0 ? QString::number(r.number) : QString()));
        m_labTable->setItem(i, 2, cell(r.name.isEmpty() ? r.account : r.name));
        m_labTable->setItem(i, 3, cell(report::gameName(r.game)));
        m_labTable->setItem(i, 4, cell(r.rounds));
        m_labTable->setItem(i, 5, cell(accuracyText(r.rounds ? 100.0 * r.correct / r.rounds : -1)));
        m_labTable->setItem(i, 6, cell(clockText(r.lastReceived)));
        m_labTable->setItem(i, 7, cell(r.host));
        m_labTable->setItem(i, 8, cell(QString()));
    }
    m_labTable->resizeColumnsToContents();
    markLab();
    emit labShown();
}

void DeskWindow::markLab() {
    // The server's clock now, from its time when read and this computer's time since.
    const double serverNow = m_lab.serverTime + QDateTime::currentMSecsSinceEpoch() / 1000.0 - m_labReadAt;
    int stopped = 0;
    for (int i = 0; i < m_lab.pupils.size() && i < m_labTable->rowCount(); ++i) {
        const bool quiet = serverNow - m_lab.pupils[i].lastReceived > StoppedAfter;
        stopped += quiet;
        QTableWidgetItem* state = m_labTable->item(i, 8);
        state->setText(quiet ? tr("停了 %1 分鐘").arg(int((serverNow - m_lab.pupils[i].lastReceived) / 60))
                             : tr("練習中"));
        for (int c = 0; c < m_labTable->columnCount(); ++c)
            m_labTable->item(i, c)->setBackground(quiet ? QColor(0xff, 0xf0, 0xc0) : QColor(Qt::white));
    }
    m_labState->setText(
        tr("今天有答題的學生 %1 位，其中 %2 位已經 %3 分鐘沒有新的答案（黃色）。新的答案一到伺服器就會顯示。")
            .arg(m_lab.pupils.size())
            .arg(stopped)
            .arg(StoppedAfter / 60));
}

void DeskWindow::fillHosts() {
    QList<HostRow> hosts;
    double serverTime = 0;
    if (const Status read = aside(this, [&] { return readHosts(m_conninfo, &hosts, &serverTime); }); !read) {
        m_hostState->setText(tr("無法讀取：%1").arg(read.detail()));
        return;
    }
    m_hosts->setRowCount(int(hosts.size()));
    int waiting = 0;
    for (int i = 0; i < hosts.size(); ++i) {
        const bool late = serverTime - hosts[i].lastReceived > 86400;
        waiting += late;
        m_hosts->setItem(i, 0, cell(hosts[i].host.isEmpty() ? tr("（沒有名稱）") : hosts[i].host));
        m_hosts->setItem(
            i, 1,
            cell(QDateTime::fromMSecsSinceEpoch(qint64(hosts[i].lastReceived * 1000)).toString(u"yyyy-MM-dd HH:mm")));
        m_hosts->setItem(i, 2, cell(hosts[i].answers));
        m_hosts->setItem(i, 3, cell(late ? tr("超過一天沒有答案到達") : tr("正常")));
        if (late)
            for (int c = 0; c < 4; ++c)
                m_hosts->item(i, c)->setBackground(QColor(0xff, 0xd8, 0xd0));
    }
    m_hosts->resizeColumnsToContents();
    m_hostState->setText(
        tr("你任教的班別用過的電腦 %1 部，其中 %2 部超過一天沒有答案到達：它們的答案可能在電腦裏等待送出"
           "（網絡或伺服器設定有問題）。伺服器拒收的答案留在該電腦的學習紀錄裏，伺服器看不到；"
           "技術人員可在該電腦執行 tamo-check --record 查看。")
            .arg(hosts.size())
            .arg(waiting));
}

void DeskWindow::exportTo(const QString& kind) {
    const QString filter = kind == u"pdf"    ? tr("PDF (*.pdf)")
                           : kind == u"xlsx" ? tr("Excel 試算表 (*.xlsx)")
                                             : tr("CSV (*.csv)");
    QString path =
        QFileDialog::getSaveFileName(this, tr("儲存報告"), m_class.className + QLatin1Char('.') + kind, filter);
    if (path.isEmpty())
        return;
    const QList<ClassData> classes{m_class};
    Status written;
    if (kind == u"pdf")
        written = writePdf(path, classes);
    else if (kind == u"xlsx")
        written = writeXlsx(path, classes);
    else
        written = report::writeOutput(path, report::csvReport(m_class.report));
    if (!written)
        QMessageBox::warning(this, windowTitle(), report::describe(written));
}

void DeskWindow::print() {
    QPrinter printer(QPrinter::HighResolution);
    QPrintDialog dialog(&printer, this);
    if (dialog.exec() != QDialog::Accepted)
        return;
    drawReport(&printer, {m_class});
}

} // namespace desk
