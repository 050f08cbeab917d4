#include "editor/editorwindow.h"

#include "content/contentwords.h"
#include "editor/gamekind.h"
#include "editor/lessonspage.h"
#include "editor/listpage.h"
#include "editor/picturespage.h"
#include "editor/poemspage.h"
#include "editor/practicedialog.h"
#include "editor/snapshotcommand.h"
#include "services/detachedstart.h"

#include <QAbstractSpinBox>
#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QDialog>
#include <QDir>
#include <QDockWidget>
#include <QFileDialog>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QLockFile>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QShortcut>
#include <QStatusBar>
#include <QTabWidget>
#include <QTimer>
#include <QUndoStack>
#include <QVBoxLayout>

namespace editor {

EditorWindow::EditorWindow(QWidget* parent) : QMainWindow(parent), m_undo(new QUndoStack(this)) {
    setWindowTitle(tr("中文打字樂園 內容編輯器"));
    // It fits a 1024 × 700 screen: the checker's problems go below the pages, across the whole width.
    resize(1000, 700);
    auto* central = new QWidget(this);
    auto* layout = new QVBoxLayout(central);
    // The read-only notice and its way back to practice.
    m_bannerRow = new QWidget(central);
    m_bannerRow->setStyleSheet(QStringLiteral("background:#fde2e1;color:#8a1c14;"));
    auto* bannerLayout = new QHBoxLayout(m_bannerRow);
    m_banner = new QLabel(m_bannerRow);
    m_banner->setWordWrap(true);
    m_banner->setStyleSheet(QStringLiteral("padding:6px;"));
    m_banner->setAccessibleName(tr("寫入權限提示"));
    m_back = new QPushButton(tr("回到練習") + QStringLiteral("  ") +
                                 QKeySequence(Qt::Key_Escape).toString(QKeySequence::NativeText),
                             m_bannerRow);
    m_back->setAccessibleName(tr("回到練習"));
    m_back->setAutoDefault(false);
    m_back->setStyleSheet(QStringLiteral("font-size:14pt;padding:8px 16px;"));
    connect(m_back, &QPushButton::clicked, this, [this] { backToPractice(); });
    bannerLayout->addWidget(m_banner, 1);
    bannerLayout->addWidget(m_back);
    m_bannerRow->hide();
    layout->addWidget(m_bannerRow);
    m_pages = new QTabWidget(central);
    m_pages->setAccessibleName(tr("遊戲頁面"));
    for (const content::GameInfo& g : content::Games)
        addPage(g);
    m_lessons = new LessonsPage(*this, this);
    m_pages->addTab(m_lessons, tr("課程(&6)"));
    // A page chosen (Alt+1 to Alt+5, or its tab) takes the keyboard focus, so that its keys work at once.
    connect(m_pages, &QTabWidget::currentChanged, this, [this] {
        if (QWidget* page = m_pages->currentWidget())
            page->setFocus(Qt::TabFocusReason);
    });
    layout->addWidget(m_pages);
    setCentralWidget(central);

    auto* dock = new QDockWidget(tr("檢查結果"), this);
    dock->setObjectName(QStringLiteral("problems"));
    dock->setFeatures(QDockWidget::NoDockWidgetFeatures);
    m_problems = new QListWidget(dock);
    m_problems->setAccessibleName(tr("檢查結果：按兩下或 Enter 前往該項目"));
    m_problems->setWordWrap(true);
    m_problems->setResizeMode(QListView::Adjust); // lines wrap to the list's width, none is cut off
    m_problems->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_problems->setMinimumHeight(110);
    dock->setWidget(m_problems);
    addDockWidget(Qt::BottomDockWidgetArea, dock);
    resizeDocks({dock}, {150}, Qt::Vertical); // the page keeps most of the height
    connect(m_problems, &QListWidget::itemActivated, this,
            [this](QListWidgetItem* item) { goToProblem(m_problems->row(item)); });

    buildMenus();
    qApp->installEventFilter(this); // dialogs closing, see eventFilter()
    connect(m_undo, &QUndoStack::cleanChanged, this, [this] { setWindowModified(m_content.isModified()); });
    statusBar();
}

// The sound jobs stop before the scratch folder they write into goes; the lock goes with the window.
EditorWindow::~EditorWindow() {
    for (ListPage* page : m_lists)
        page->discardSounds();
}

void EditorWindow::buildMenus() {
    QMenu* file = menuBar()->addMenu(tr("檔案(&F)"));
    QAction* open = file->addAction(tr("開啟套件資料夾(&O)…"), this, &EditorWindow::chooseFolder);
    open->setShortcut(QKeySequence::Open);
    m_saveAction = file->addAction(tr("儲存(&S)"), this, [this] { save(); });
    m_saveAction->setShortcut(QKeySequence::Save);
    QAction* start = file->addAction(tr("儲存並開始練習(&P)"), this, [this] { saveAndStart(); });
    start->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_F5));
    m_backAction = file->addAction(tr("回到練習(&B)"), this, [this] { backToPractice(); });
    m_backAction->setShortcut(QKeySequence(Qt::Key_Escape));
    m_backAction->setEnabled(false); // only in the read-only view, where Esc has nothing else to do
    file->addSeparator();
    QAction* quit = file->addAction(tr("結束(&X)"), this, &QWidget::close);
    quit->setShortcut(QKeySequence::Quit);

    QMenu* edit = menuBar()->addMenu(tr("編輯(&E)"));
    QAction* undo = m_undo->createUndoAction(this, tr("復原"));
    undo->setShortcut(QKeySequence::Undo);
    QAction* redo = m_undo->createRedoAction(this, tr("重做"));
    redo->setShortcuts({QKeySequence::Redo, QKeySequence(Qt::CTRL | Qt::Key_Y)});
    edit->addAction(undo);
    edit->addAction(redo);

    QMenu* settings = menuBar()->addMenu(tr("設定(&T)"));
    m_timesAction = settings->addAction(tr("練習時間(&T)…"), this, [this] { askPracticeSeconds(); });

    QMenu* view = menuBar()->addMenu(tr("檢視(&V)"));
    QAction* toProblems = view->addAction(tr("檢查結果(&C)"), this, [this] {
        m_problems->setFocus();
        if (m_problems->currentRow() < 0 && m_problems->count() > 0)
            m_problems->setCurrentRow(0);
    });
    toProblems->setShortcut(QKeySequence(Qt::Key_F6));
    QAction* toPages = view->addAction(tr("目前頁面(&G)"), this, [this] { m_pages->currentWidget()->setFocus(); });
    toPages->setShortcut(QKeySequence(Qt::SHIFT | Qt::Key_F6));
}

void EditorWindow::tell(const QString& text, MsgIcon icon) {
    Msg::present({text, icon, windowTitle()}, this);
}

bool EditorWindow::openPackage(const QString& folder) {
    if (!askAboutUnsaved())
        return false;
    for (ListPage* page : m_lists) // sounds being made belong to the package that was open
        page->discardSounds();
    if (const Status opened = m_content.open(folder); !opened) {
        tell(content::describe(opened));
        return false;
    }
    m_undo->clear();
    showTitle();
    lockPackage();
    const Status writable = m_content.writable();
    m_banner->setText(tr("只能檢視：你沒有修改這些內容的權限。按 Esc 或「回到練習」回去練習。") + QLatin1Char('\n') +
                      content::describe(writable));
    setReadOnly(!writable);
    refresh();
    // The page's keys work from the start; read-only, the way back to practice has the keyboard.
    if (m_readOnly)
        m_back->setFocus(Qt::OtherFocusReason);
    else
        m_pages->currentWidget()->setFocus(Qt::OtherFocusReason);
    return true;
}

// The title names the folder the material is read from and saved to: the package folder, or the school's.
void EditorWindow::showTitle() {
    setWindowTitle(tr("中文打字樂園 內容編輯器 – %1[*]").arg(QDir::toNativeSeparators(m_content.folder())));
}

void EditorWindow::lockPackage() {
    m_lock = std::make_unique<QLockFile>(m_content.packagePath(QStringLiteral(".tamo-editor.lock")));
    m_lock->setStaleLockTime(0);
    if (m_lock->tryLock(0) || m_lock->error() != QLockFile::LockFailedError)
        return; // locked, or a folder the editor may not write (said by the banner)
    qint64 pid = 0;
    QString host;
    QString application;
    m_lock->getLockInfo(&pid, &host, &application);
    tell(tr("這個套件已經在另一個編輯器中開啟（電腦 %1，程序 %2）。兩個編輯器都儲存時，後儲存的一方會被問到"
            "是否覆寫對方的修改；最好先關閉另一個編輯器。")
             .arg(host, QString::number(pid)));
}

void EditorWindow::chooseFolder() {
    const QString folder = QFileDialog::getExistingDirectory(this, tr("開啟套件資料夾"), m_content.packageFolder());
    if (!folder.isEmpty())
        openPackage(folder);
}

void EditorWindow::change(const QString& description, const std::function<void(content::Edits&)>& mutate, int mergeId) {
    const content::Edits before = m_content.edits();
    mutate(m_content.edits());
    if (m_content.edits() == before)
        return;
    m_undo->push(new SnapshotCommand(
        description, before, m_content.edits(), [this](const content::Edits& e) { apply(e); }, mergeId));
    showChanges(before);
}

bool EditorWindow::changeLists(const std::function<Status(content::PackageContent&)>& operation) {
    if (m_readOnly)
        return false;
    if (m_content.isModified()) {
        tell(tr("請先儲存修改（Ctrl+S），再換清單。"));
        return false;
    }
    const Status done = operation(m_content);
    // What the files hold now is what the pages show: the undo history ends as at a save.
    m_undo->clear();
    showTitle();
    refresh();
    if (!done) {
        tell(tr("清單沒有改動：%1").arg(content::describe(done)));
        return false;
    }
    return true;
}

void EditorWindow::apply(const content::Edits& edits) {
    const content::Edits before = m_content.edits();
    m_content.setEdits(edits);
    showChanges(before);
}

// The page of game g's material, in the games' order (Alt+1 to Alt+5 choose them).
void EditorWindow::addPage(const content::GameInfo& g) {
    switch (g.material) {
    case content::Material::Pictures:
        m_pictures = new PicturesPage(*this, this);
        m_pages->addTab(m_pictures, tr("遊戲 &%1 %2").arg(QString::number(g.number), materialName(g)));
        break;
    case content::Material::List: {
        auto* page = new ListPage(*this, g.number, this);
        m_lists.insert(g.number, page);
        m_pages->addTab(page, tr("遊戲 &%1 %2").arg(QString::number(g.number), materialName(g)));
        connect(page, &ListPage::allMissingSoundsAsked, this, [this] { generateAllMissingSounds(); });
        break;
    }
    case content::Material::Texts:
        m_poems = new PoemsPage(*this, this);
        m_pages->addTab(m_poems, tr("遊戲 &%1 %2").arg(QString::number(g.number), materialName(g)));
        break;
    }
}

void EditorWindow::showChanges(const content::Edits& before) {
    QList<int> games;
    for (const content::GameInfo& g : content::Games)
        if (!before.sameGame(m_content.edits(), g.number))
            games << g.number;
    // The character game's check also looks at the path as a whole (lessons of games that cannot have one),
    // and the settings' at how many lessons it has (the levels' bands).
    if (before.lessons != m_content.edits().lessons) {
        if (!games.contains(content::characterGame()))
            games << content::characterGame();
        m_problemsByGame[0] = content::checkSettings(m_content);
    }
    refreshGames(games);
}

void EditorWindow::refresh() {
    m_problemsByGame[0] = content::checkSettings(m_content);
    QList<int> games;
    for (const content::GameInfo& g : content::Games)
        games << g.number;
    refreshGames(games);
}

void EditorWindow::refreshGames(const QList<int>& games) {
    // The lessons page offers the entries of the games' lists: it follows their changes too.
    for (int game : games) {
        if (content::hasList(game) && content::hasDictionary(game)) {
            m_lessons->reload();
            break;
        }
    }
    for (int game : games) {
        const content::GameInfo* g = content::gameInfo(game);
        if (!g)
            continue;
        if (g->material == content::Material::Pictures)
            m_pictures->reload();
        else if (g->material == content::Material::Texts)
            m_poems->reload();
        else
            m_lists.value(game)->reload();
        m_problemsByGame[game] = content::checkGame(m_content, game);
    }
    showProblems();
}

// A problem as a teacher reads it: which game and which entry (its number and text) first, then what is
// wrong; the file and line it comes from are the item's tooltip.
QString EditorWindow::problemText(const content::Problem& p) {
    QString head = p.severity == content::Severity::Error ? tr("錯誤：") : tr("警告：");
    if (!content::isGame(p.game)) // the package as a whole
        head += tr("設定");
    else
        head += tr("遊戲 %1").arg(p.game);
    if (p.index >= 0)
        head += tr(" 第 %1 項").arg(p.index + 1);
    if (!p.subject.isEmpty())
        head += tr("「%1」").arg(p.subject);
    return head + QLatin1Char('\n') + p.what;
}

void EditorWindow::showProblems() {
    m_problemList = content::reportOrder(m_problemsByGame);
    m_problems->clear();
    for (const content::Problem& p : std::as_const(m_problemList)) {
        auto* item = new QListWidgetItem(problemText(p), m_problems);
        item->setToolTip(tr("位置：%1").arg(p.where));
        item->setForeground(p.severity == content::Severity::Error ? QColor(0xa0, 0x10, 0x10) : QColor(0x80, 0x60, 0));
    }
    if (m_problemList.isEmpty())
        new QListWidgetItem(tr("沒有發現問題。"), m_problems);
    setWindowModified(m_content.isModified());
    statusBar()->showMessage(content::hasError(m_problemList) ? tr("有錯誤：匯出會失敗，請看下面的檢查結果。")
                                                              : tr("可以匯出。"));
}

bool EditorWindow::save() {
    bool overwrite = false;
    const QStringList changed = m_content.changedOnDisk();
    if (!changed.isEmpty()) {
        QStringList names;
        for (const QString& file : changed)
            names << QDir::toNativeSeparators(file);
        const Msg::Button answer =
            Msg::present({tr("%1 在開啟後被其他程式或另一個編輯器修改了。\n"
                             "按「是」用這裡的內容覆寫那些修改；按「否」重新載入套件，放棄這裡未儲存的修改；"
                             "按「取消」不儲存。")
                              .arg(names.join(QStringLiteral("、"))),
                          MsgIcon::Question, windowTitle(), Msg::Yes | Msg::No | Msg::Cancel, Msg::Cancel},
                         this);
        if (answer == Msg::No) {
            m_content.setEdits(m_content.saved());
            openPackage(m_content.packageFolder());
            return false;
        }
        if (answer != Msg::Yes)
            return false;
        overwrite = true;
    }
    const QString before = m_content.folder();
    if (const Status saved = m_content.save(overwrite); !saved) {
        tell(tr("無法儲存：%1").arg(content::describe(saved)));
        showTitle();
        refresh();
        return false;
    }
    showTitle();
    // Saving ends the undo history: what was saved is what the files hold now, and a change from before it
    // (a removed picture or text) could not be brought back from them.
    m_undo->clear();
    refresh();
    // The first save of an installed package moved the material into the school's folder: say where it is now.
    if (m_content.folder() != before)
        statusBar()->showMessage(tr("已儲存到學校的內容資料夾 %1，以後的修改都存在那裡，套件更新也不會蓋掉。"
                                    "儲存之前的修改不能再復原。")
                                     .arg(QDir::toNativeSeparators(m_content.folder())),
                                 20000);
    else
        statusBar()->showMessage(tr("已儲存。儲存之前的修改不能再復原。"), 10000);
    return true;
}

bool EditorWindow::saveAndStart() {
    if (!QFileInfo(m_content.packagePath(QStringLiteral("tamo"))).isExecutable()) {
        tell(tr("這個套件資料夾沒有啟動程式 tamo，無法開始練習。"));
        return false;
    }
    if (m_content.isModified() && !save())
        return false;
    return startLauncher();
}

bool EditorWindow::backToPractice() {
    if (!askAboutUnsaved())
        return false;
    return startLauncher();
}

bool EditorWindow::startLauncher() {
    const QString launcher = m_content.packagePath(QStringLiteral("tamo"));
    if (!QFileInfo(launcher).isExecutable() || !DetachedStart::start(launcher, {}, m_content.packageFolder())) {
        tell(tr("無法啟動 %1").arg(launcher));
        return false;
    }
    m_undo->clear();
    m_content.setEdits(m_content.saved()); // what was not saved was let go when asked
    close();
    return true;
}

// Read-only: nothing on the pages changes the material (their actions, buttons, cell editors and text
// fields are off), saving is off, and Esc and the banner's button go back to practice.
void EditorWindow::setReadOnly(bool readOnly) {
    m_readOnly = readOnly;
    m_bannerRow->setVisible(readOnly);
    m_backAction->setEnabled(readOnly);
    m_saveAction->setEnabled(!readOnly);
    m_timesAction->setEnabled(!readOnly);
    for (int i = 0; i < m_pages->count(); ++i) {
        QWidget* page = m_pages->widget(i);
        for (QAction* action : page->actions())
            action->setEnabled(!readOnly);
        for (QPushButton* button : page->findChildren<QPushButton*>())
            button->setEnabled(!readOnly);
        for (QAbstractItemView* view : page->findChildren<QAbstractItemView*>()) {
            // The view's own triggers are kept on it while it is read-only, and given back after.
            const QVariant own = view->property("writableEditTriggers");
            if (readOnly) {
                if (!own.isValid())
                    view->setProperty("writableEditTriggers", int(view->editTriggers()));
                view->setEditTriggers(QAbstractItemView::NoEditTriggers);
            } else if (own.isValid()) {
                view->setEditTriggers(QAbstractItemView::EditTriggers(own.toInt()));
            }
        }
        for (QPlainTextEdit* text : page->findChildren<QPlainTextEdit*>())
            text->setReadOnly(readOnly);
        for (QLineEdit* field : page->findChildren<QLineEdit*>())
            field->setReadOnly(readOnly);
        for (QAbstractSpinBox* box : page->findChildren<QAbstractSpinBox*>())
            box->setReadOnly(readOnly);
        // A list page's choice of list only shows another list; the lesson's game changes the lesson.
        if (page == m_lessons)
            for (QComboBox* choice : page->findChildren<QComboBox*>())
                choice->setEnabled(!readOnly);
    }
}

int EditorWindow::generateAllMissingSounds() {
    QList<ListPage*> lists;
    for (const content::GameInfo& g : content::Games)
        if (g.speaks && m_lists.contains(g.number))
            lists << m_lists.value(g.number);
    if (lists.isEmpty())
        return 0;
    for (ListPage* page : std::as_const(lists)) {
        if (page->soundsRunning()) {
            tell(tr("正在產生聲音，請等它做完或按「取消」。"));
            return -1;
        }
    }
    QList<SoundJob::Task> tasks;
    QSet<QString> planned; // entries of one name share their sound
    for (ListPage* page : std::as_const(lists)) {
        QList<int> rows;
        for (int row = 0; row < page->model()->rowCount(); ++row)
            rows << row;
        tasks += page->missingSoundTasks(rows, planned);
    }
    // The job's bar and its Cancel show on the page in view, so the teacher sees them.
    ListPage* shown = lists.first();
    for (ListPage* page : std::as_const(lists))
        if (m_pages->currentWidget() == page)
            shown = page;
    m_pages->setCurrentWidget(shown);
    return shown->generateSounds(tasks, true);
}

void EditorWindow::setPracticeSeconds(const content::GameSeconds& seconds) {
    content::GameSeconds usable = content::defaultSeconds();
    for (auto it = usable.begin(); it != usable.end(); ++it)
        if (content::isUsableSeconds(seconds.value(it.key())))
            *it = seconds.value(it.key());
    change(tr("修改練習時間"), [&](content::Edits& e) { e.seconds = usable; });
}

void EditorWindow::askPracticeSeconds() {
    PracticeDialog dialog(m_content.edits().seconds, this);
    if (dialog.exec() == QDialog::Accepted)
        setPracticeSeconds(dialog.seconds());
}

void EditorWindow::goToProblem(int row) {
    if (row < 0 || row >= m_problemList.size())
        return;
    const content::Problem& p = m_problemList.at(row);
    const content::GameInfo* g = content::gameInfo(p.game);
    if (!g)
        return;
    switch (g->material) {
    case content::Material::Pictures:
        m_pages->setCurrentWidget(m_pictures);
        m_pictures->select(p.index);
        break;
    case content::Material::List:
        m_pages->setCurrentWidget(m_lists.value(p.game));
        m_lists.value(p.game)->select(p.index);
        break;
    case content::Material::Texts:
        m_pages->setCurrentWidget(m_poems);
        m_poems->select(p.index);
        break;
    }
}

bool EditorWindow::askAboutUnsaved() {
    if (m_content.folder().isEmpty() || !m_content.isModified())
        return true;
    const Msg::Button answer = Msg::present({tr("有未儲存的修改。要先儲存嗎？"), MsgIcon::Question, windowTitle(),
                                             Msg::Save | Msg::Discard | Msg::Cancel, Msg::Save},
                                            this);
    if (answer == Msg::Cancel)
        return false;
    return answer == Msg::Discard || save();
}

// When one of the editor's dialogs closes, the keyboard comes back to the window. A window manager does
// that anyway; without one (a kiosk session, a bare X display) the keyboard would go to no window at all.
bool EditorWindow::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::Hide && qobject_cast<QDialog*>(watched)) {
        QTimer::singleShot(0, this, [this] {
            if (isVisible() && !QApplication::activeModalWidget() && !QApplication::activeWindow())
                activateWindow();
        });
    }
    return QMainWindow::eventFilter(watched, event);
}

void EditorWindow::closeEvent(QCloseEvent* event) {
    if (askAboutUnsaved())
        event->accept();
    else
        event->ignore();
}

} // namespace editor
