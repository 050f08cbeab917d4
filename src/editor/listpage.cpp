#include "editor/listpage.h"

#include "content/games.h"
#include "content/namedlists.h"
#include "content/soundmaker.h"
#include "editor/editing.h"
#include "editor/pageaction.h"
#include "editor/soundjob.h"
#include "services/message.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QDir>
#include <QFileDialog>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QInputDialog>
#include <QItemSelectionModel>
#include <QLabel>
#include <QProcess>
#include <QProgressBar>
#include <QPushButton>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTableView>
#include <QVBoxLayout>

using content::Language;

namespace editor {

ListPage::ListPage(Editing& editing, int game, QWidget* parent) : QWidget(parent), m_editing(editing), m_game(game) {
    m_model = new ListModel(editing, game, this);
    m_table = new QTableView(this);
    m_table->setModel(m_model);
    m_table->setAccessibleName(tr("遊戲 %1 的項目").arg(game));
    m_table->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_table->setEditTriggers(QAbstractItemView::EditKeyPressed | QAbstractItemView::DoubleClicked |
                             QAbstractItemView::AnyKeyPressed);
    m_table->horizontalHeader()->setStretchLastSection(false);
    m_table->horizontalHeader()->setSectionResizeMode(ListModel::Text, QHeaderView::Stretch);
    m_table->setTabKeyNavigation(false);

    auto* layout = new QVBoxLayout(this);
    auto makeAction = [this](QHBoxLayout* row, const QString& text, const QKeySequence& key,
                             const std::function<void()>& slot) { addPageAction(this, row, text, key, slot); };
    // The game's named lists: which one the table shows, a new one, its name, the default.
    auto* lists = new QHBoxLayout;
    auto* listLabel = new QLabel(tr("清單(&L)："), this);
    m_listChoice = new QComboBox(this);
    m_listChoice->setAccessibleName(tr("遊戲 %1 的清單").arg(game));
    m_listChoice->setMinimumContentsLength(16);
    m_listChoice->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    listLabel->setBuddy(m_listChoice);
    lists->addWidget(listLabel);
    lists->addWidget(m_listChoice);
    connect(m_listChoice, &QComboBox::activated, this, [this](int index) {
        if (!showList(m_listChoice->itemData(index).toString()))
            showLists();
    });
    makeAction(lists, tr("新增清單…"), QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_N), [this] { askNewList(); });
    makeAction(lists, tr("清單改名…"), QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_R), [this] { askRenameList(); });
    makeAction(lists, tr("設為預設清單"), QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_D), [this] { makeDefault(); });
    lists->addStretch();
    layout->addLayout(lists);
    auto* first = new QHBoxLayout;
    makeAction(first, tr("新增"), QKeySequence(Qt::Key_Insert), [this] { addEntry(); });
    makeAction(first, tr("刪除"), QKeySequence(Qt::Key_Delete), [this] { removeSelected(); });
    makeAction(first, tr("上移"), QKeySequence(Qt::CTRL | Qt::Key_Up), [this] { moveSelected(-1); });
    makeAction(first, tr("下移"), QKeySequence(Qt::CTRL | Qt::Key_Down), [this] { moveSelected(1); });
    makeAction(first, tr("貼上多行"), QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_V), [this] { pasteClipboard(); });
    makeAction(first, tr("匯入文字檔…"), QKeySequence(Qt::CTRL | Qt::Key_I), [this] { askImport(); });
    first->addStretch();
    layout->addLayout(first);
    if (content::hasDictionary(game) || content::speaks(game)) {
        auto* second = new QHBoxLayout;
        if (content::hasDictionary(game))
            makeAction(second, tr("輸入碼…"), QKeySequence(Qt::CTRL | Qt::Key_K), [this] { askCodes(); });
        makeAction(second, tr("播放粵語"), QKeySequence(Qt::CTRL | Qt::Key_1),
                   [this] { play(m_table->currentIndex().row(), Language::Cantonese); });
        makeAction(second, tr("播放普通話"), QKeySequence(Qt::CTRL | Qt::Key_2),
                   [this] { play(m_table->currentIndex().row(), Language::Mandarin); });
        makeAction(second, tr("匯入粵語錄音…"), QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_1),
                   [this] { askRecording(Language::Cantonese); });
        makeAction(second, tr("匯入普通話錄音…"), QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_2),
                   [this] { askRecording(Language::Mandarin); });
        // Every list's missing sounds, not only this page's: the window makes them in one job.
        makeAction(second, tr("產生缺少的聲音"), QKeySequence(Qt::CTRL | Qt::Key_G),
                   [this] { emit allMissingSoundsAsked(); });
        second->addStretch();
        layout->addLayout(second);
    }
    // The sound job's progress, shown while one runs; the rest of the page and window stay usable.
    m_progressRow = new QWidget(this);
    auto* progressLayout = new QHBoxLayout(m_progressRow);
    progressLayout->setContentsMargins(0, 0, 0, 0);
    m_progressLabel = new QLabel(m_progressRow);
    m_progress = new QProgressBar(m_progressRow);
    m_progress->setAccessibleName(tr("聲音進度"));
    m_progress->setFormat(tr("%v / %m"));
    m_cancel = new QPushButton(tr("取消") + QStringLiteral("  Esc"), m_progressRow);
    m_cancel->setShortcut(QKeySequence(Qt::Key_Escape)); // only while the bar shows, on this page
    m_cancel->setAccessibleName(tr("取消產生聲音"));
    m_cancel->setAutoDefault(false);
    connect(m_cancel, &QPushButton::clicked, this, [this] {
        if (m_job) {
            m_job->cancel();
            m_progressLabel->setText(tr("正在停止（等目前這個聲音做完）…"));
        }
    });
    progressLayout->addWidget(m_progressLabel);
    progressLayout->addWidget(m_progress, 1);
    progressLayout->addWidget(m_cancel);
    m_progressRow->hide();
    layout->addWidget(m_progressRow);
    layout->addWidget(m_table);
    setFocusProxy(m_table);
}

ListPage::~ListPage() = default;

void ListPage::reload() {
    m_model->reload();
    showLists();
}

void ListPage::showLists() {
    const content::PackageContent& c = m_editing.content();
    const QString shown = c.editedListName(m_game);
    const QString def = content::defaultList(c.folder(), m_game).name;
    m_listChoice->clear();
    for (const content::NamedList& list : content::gameLists(c.folder(), m_game)) {
        m_listChoice->addItem(list.name == def ? tr("%1（預設）").arg(list.name) : list.name, list.name);
        if (list.name == shown)
            m_listChoice->setCurrentIndex(m_listChoice->count() - 1);
    }
    if (m_listChoice->findData(shown) < 0) { // a first list not made yet
        m_listChoice->addItem(shown, shown);
        m_listChoice->setCurrentIndex(m_listChoice->count() - 1);
    }
}

bool ListPage::showList(const QString& name) {
    if (name == m_editing.content().editedListName(m_game))
        return true;
    return m_editing.changeLists([&](content::PackageContent& c) { return c.openList(m_game, name); });
}

bool ListPage::addList(const QString& name) {
    return m_editing.changeLists([&](content::PackageContent& c) { return c.addList(m_game, name); });
}

bool ListPage::renameList(const QString& name) {
    return m_editing.changeLists([&](content::PackageContent& c) { return c.renameList(m_game, name); });
}

bool ListPage::makeDefault() {
    const QString name = m_editing.content().editedListName(m_game);
    return m_editing.changeLists([&](content::PackageContent& c) { return c.setDefaultList(m_game, name); });
}

void ListPage::askNewList() {
    bool ok = false;
    const QString name = QInputDialog::getText(this, tr("新增清單"), tr("新清單的名稱（例如「第三課」、「中秋節」）："),
                                               QLineEdit::Normal, QString(), &ok)
                             .trimmed();
    if (ok && !name.isEmpty())
        addList(name);
}

void ListPage::askRenameList() {
    bool ok = false;
    const QString name = QInputDialog::getText(this, tr("清單改名"), tr("清單的新名稱："), QLineEdit::Normal,
                                               m_editing.content().editedListName(m_game), &ok)
                             .trimmed();
    if (ok && !name.isEmpty())
        renameList(name);
}

void ListPage::select(int row) {
    if (row < 0 || row >= m_model->rowCount())
        return;
    m_table->setCurrentIndex(m_model->index(row, ListModel::Text));
    m_table->selectRow(row);
    m_table->setFocus();
}

QList<int> ListPage::selectedRows() const {
    QList<int> rows;
    for (const QModelIndex& index : m_table->selectionModel()->selectedRows())
        rows << index.row();
    if (rows.isEmpty() && m_table->currentIndex().isValid())
        rows << m_table->currentIndex().row();
    std::sort(rows.begin(), rows.end());
    return rows;
}

void ListPage::addEntry() {
    const int at = m_table->currentIndex().isValid() ? m_table->currentIndex().row() + 1 : m_model->rowCount();
    const QString sound = m_editing.content().newSoundName(m_game);
    m_editing.change(tr("新增項目"),
                     [&](content::Edits& e) { e.lines[m_game].insert(at, content::makeLine(sound, QString())); });
    select(at);
    m_table->edit(m_model->index(at, ListModel::Text));
}

void ListPage::removeSelected() {
    const QList<int> rows = selectedRows();
    if (rows.isEmpty())
        return;
    m_editing.change(tr("刪除 %1 項").arg(rows.size()), [&](content::Edits& e) {
        for (auto it = rows.crbegin(); it != rows.crend(); ++it)
            e.lines[m_game].removeAt(*it);
        ListModel::dropCodesOfRemovedTexts(e, m_game);
    });
    select(std::min(rows.first(), m_model->rowCount() - 1));
}

void ListPage::moveSelected(int step) {
    const QList<int> rows = selectedRows();
    const int count = m_model->rowCount();
    if (rows.isEmpty() || rows.first() + step < 0 || rows.last() + step >= count)
        return;
    m_editing.change(tr("移動項目"), [&](content::Edits& e) {
        QStringList& lines = e.lines[m_game];
        if (step < 0)
            for (int r : rows)
                lines.swapItemsAt(r, r - 1);
        else
            for (auto it = rows.crbegin(); it != rows.crend(); ++it)
                lines.swapItemsAt(*it, *it + 1);
    });
    m_table->clearSelection();
    for (int r : rows)
        m_table->selectionModel()->select(m_model->index(r + step, 0),
                                          QItemSelectionModel::Select | QItemSelectionModel::Rows);
    m_table->selectionModel()->setCurrentIndex(m_model->index(rows.last() + step, ListModel::Text),
                                               QItemSelectionModel::NoUpdate);
}

void ListPage::addLines(const QString& text, bool replace) {
    QStringList added;
    QSet<QString> taken;
    const content::PackageContent& c = m_editing.content();
    for (QString line : text.split(QRegularExpression(QStringLiteral("\r\n|\n|\r")))) {
        line = line.trimmed();
        if (line.startsWith(QChar(0xFEFF)))
            line.remove(0, 1);
        if (line.isEmpty())
            continue;
        const qsizetype tab = line.indexOf(QLatin1Char('\t'));
        if (tab > 0 && content::isPlainFileName(line.left(tab).trimmed())) {
            added << content::makeLine(line.left(tab).trimmed(), line.mid(tab + 1).trimmed());
            taken.insert(line.left(tab).trimmed());
            continue;
        }
        line.replace(QLatin1Char('\t'), QLatin1Char(' '));
        QString sound = c.newSoundName(m_game, taken);
        taken.insert(sound);
        if (replace) // the old names go away: start again from the first free one of an empty list
            sound = QString();
        added << content::makeLine(sound, line);
    }
    if (added.isEmpty())
        return;
    const int at =
        replace ? 0 : (m_table->currentIndex().isValid() ? m_table->currentIndex().row() + 1 : m_model->rowCount());
    m_editing.change(replace ? tr("取代全部項目") : tr("加入 %1 項").arg(added.size()), [&](content::Edits& e) {
        QStringList& lines = e.lines[m_game];
        if (replace) {
            lines.clear();
            // Names for texts are made against the new list only, so they start afresh.
            QSet<QString> names;
            for (const QString& l : std::as_const(added))
                names.insert(content::parseLine(l).sound);
            int n = 0;
            for (QString& l : added) {
                if (content::parseLine(l).sound.isEmpty()) {
                    QString name;
                    do
                        name = QStringLiteral("g%1_%2").arg(m_game).arg(++n, 3, 10, QLatin1Char('0'));
                    while (names.contains(name));
                    names.insert(name);
                    l = name + l;
                }
            }
        }
        for (int i = 0; i < added.size(); ++i)
            lines.insert(at + i, added.at(i));
        ListModel::dropCodesOfRemovedTexts(e, m_game);
    });
    select(at);
}

bool ListPage::importTextFile(const QString& path, bool replace) {
    const content::TextFile file = content::readTextFile(path);
    if (!file.readable) {
        m_editing.tell(tr("無法讀取 %1：%2").arg(path, file.error));
        return false;
    }
    if (!file.validUtf8) {
        m_editing.tell(tr("%1 不是 UTF-8 文字檔，請先另存為 UTF-8。").arg(path));
        return false;
    }
    addLines(file.text, replace);
    return true;
}

void ListPage::setCodes(int row, const QString& codes) {
    m_model->setCodes(row, codes);
}

QString ListPage::proposedCodes(int row) const {
    const content::PackageContent& c = m_editing.content();
    const QString text = m_model->entry(row).text;
    const QString separator = QStringLiteral(" | ");
    const QStringList now = c.codes(m_game, text);
    if (!now.isEmpty())
        return now.join(separator);
    const bool phrase = content::listText(m_game) == content::ListText::Phrase;
    return (phrase ? c.proposePhraseCodes(text) : c.characterCodes(text)).join(separator);
}

void ListPage::askCodes() {
    const int row = m_table->currentIndex().row();
    if (row < 0)
        return;
    const QString text = m_model->entry(row).text;
    bool ok = false;
    const QString codes =
        QInputDialog::getText(this, tr("輸入碼"),
                              content::listText(m_game) == content::ListText::Phrase
                                  ? tr("「%1」的輸入碼：每個字的倉頡碼用空格分開，例如「學校」是 hbnd dyck；"
                                       "幾個可用的碼用 | 分開：")
                                        .arg(text)
                                  : tr("「%1」的倉頡碼（幾個可用的碼用 | 分開）：").arg(text),
                              QLineEdit::Normal, proposedCodes(row), &ok);
    if (ok)
        setCodes(row, codes);
}

void ListPage::askImport() {
    const QString path = QFileDialog::getOpenFileName(this, tr("匯入文字檔（UTF-8，一行一項）"), QDir::homePath(),
                                                      tr("文字檔 (*.txt);;所有檔案 (*)"));
    if (path.isEmpty())
        return;
    bool replace = false;
    if (m_model->rowCount() > 0) {
        const Msg::Button answer =
            Msg::present({tr("要把新項目加在後面，還是取代現有的全部項目？"), MsgIcon::Question, tr("匯入文字檔"),
                          Msg::Append | Msg::ReplaceAll | Msg::Cancel, Msg::Append},
                         this);
        if (answer != Msg::Append && answer != Msg::ReplaceAll)
            return;
        replace = answer == Msg::ReplaceAll;
    }
    importTextFile(path, replace);
}

void ListPage::pasteClipboard() {
    addLines(QApplication::clipboard()->text(), false);
}

int ListPage::generateMissingSounds(const QList<int>& rows, bool announce) {
    QSet<QString> planned;
    return generateSounds(missingSoundTasks(rows, planned), announce);
}

int ListPage::generateSounds(const QList<SoundJob::Task>& tasks, bool announce) {
    if (m_job) {
        m_editing.tell(tr("正在產生聲音，請等它做完或按「取消」。"));
        return -1;
    }
    const QStringList missing = content::sound::missingSpeechTools();
    if (!missing.isEmpty()) {
        m_editing.tell(tr("無法產生聲音：這部電腦沒有安裝 %1。請安裝（Debian：sudo apt-get install espeak-ng lame），"
                          "或匯入錄音檔。")
                           .arg(missing.join(QStringLiteral("、"))));
        return -1;
    }
    if (tasks.isEmpty()) {
        if (announce)
            m_editing.tell(tr("已產生 %1 個聲音檔（儲存時寫入套件）。").arg(0), MsgIcon::Information);
        return 0;
    }
    runJob(new SoundJob(tasks, this), tr("產生聲音"), announce);
    return int(tasks.size());
}

QList<SoundJob::Task> ListPage::missingSoundTasks(const QList<int>& rows, QSet<QString>& planned) const {
    // What each sound needs is taken here, on this thread: the worker never reads the content.
    const content::PackageContent& c = m_editing.content();
    QList<SoundJob::Task> tasks;
    for (int row : rows) {
        const content::Entry entry = m_model->entry(row);
        // Only a line the launcher takes as a question gets sounds (content::lineFault).
        if (content::lineFault(entry) != content::LineFault::None || !content::isPlainFileName(entry.sound))
            continue;
        for (Language l : content::Languages) {
            const QString path = content::soundPath(m_game, l, entry.sound);
            if (c.hasSound(m_game, l, entry.sound) || planned.contains(path))
                continue;
            planned.insert(path);
            SoundJob::Task task;
            task.game = m_game;
            task.language = l;
            task.sound = entry.sound;
            task.text = entry.text;
            task.file =
                QDir(m_editing.scratchFolder())
                    .filePath(
                        QStringLiteral("game%1_%2_%3.mp3").arg(m_game).arg(content::languageSuffix(l), entry.sound));
            tasks.append(task);
        }
    }
    return tasks;
}

bool ListPage::importRecording(int row, Language language, const QString& source) {
    if (m_job) {
        m_editing.tell(tr("正在產生聲音，請等它做完或按「取消」。"));
        return false;
    }
    const content::Entry entry = m_model->entry(row);
    if (!content::isPlainFileName(entry.sound)) {
        m_editing.tell(tr("聲音名稱「%1」不能當作檔名，請先改名。").arg(entry.sound));
        return false;
    }
    SoundJob::Task task;
    task.game = m_game;
    task.language = language;
    task.sound = entry.sound;
    task.recording = source;
    // Each import gets a file of its own: an earlier one may still be held by a step of the undo history.
    task.file = QDir(m_editing.scratchFolder())
                    .filePath(QStringLiteral("game%1_recording%2.mp3").arg(m_game).arg(++m_recordings));
    runJob(new SoundJob({task}, this), tr("匯入錄音"), false);
    return true;
}

void ListPage::runJob(SoundJob* job, const QString& description, bool announce) {
    m_job = job;
    m_progress->setRange(0, job->total());
    m_progress->setValue(0);
    m_progressLabel->setText(description + QStringLiteral("…"));
    m_progressRow->show();
    connect(job, &SoundJob::progressed, m_progress, &QProgressBar::setValue);
    connect(job, &SoundJob::finished, this, [this, description, announce] { jobEnded(description, announce); });
    job->start();
}

// The sounds made become one change, for the entries that still have their name (the list may have been
// edited meanwhile); an error that stopped the job is said after them.
void ListPage::jobEnded(const QString& description, bool announce) {
    SoundJob* job = m_job;
    m_job = nullptr;
    m_progressRow->hide();
    job->deleteLater();
    QMap<int, QSet<QString>> names; // each game that speaks: the sound names its entries have now
    for (const content::GameInfo& g : content::Games)
        if (g.speaks)
            for (const content::Entry& entry : content::questionEntries(m_editing.content().lines(g.number)))
                names[g.number].insert(entry.sound);
    int applied = 0;
    m_editing.change(description, [&](content::Edits& e) {
        for (const SoundJob::Task& task : job->made()) {
            if (!names.value(task.game).contains(task.sound))
                continue;
            e.sounds.insert(content::soundPath(task.game, task.language, task.sound), task.file);
            ++applied;
        }
    });
    if (!job->error().isEmpty())
        m_editing.tell(job->error());
    else if (announce)
        m_editing.tell(tr("已產生 %1 個聲音檔（儲存時寫入套件）。").arg(applied), MsgIcon::Information);
    emit soundsFinished();
}

void ListPage::discardSounds() {
    delete m_job; // cancels, waits for the sound in flight, and drops its outcome
    m_job = nullptr;
    m_progressRow->hide();
}

void ListPage::askRecording(Language language) {
    const int row = m_table->currentIndex().row();
    if (row < 0)
        return;
    const QString path = QFileDialog::getOpenFileName(
        this, tr("匯入錄音"), QDir::homePath(), tr("聲音檔 (*.mp3 *.wav *.ogg *.m4a *.aiff *.flac);;所有檔案 (*)"));
    if (!path.isEmpty())
        importRecording(row, language, path);
}

void ListPage::play(int row, Language language) {
    const content::Entry entry = m_model->entry(row);
    const QString file = m_editing.content().soundFile(m_game, language, entry.sound);
    if (file.isEmpty()) {
        m_editing.tell(tr("這一項沒有這種語言的聲音。"));
        return;
    }
    if (!QStandardPaths::findExecutable(QStringLiteral("mpg123")).isEmpty())
        QProcess::startDetached(QStringLiteral("mpg123"), {QStringLiteral("-q"), file});
    else if (!QStandardPaths::findExecutable(QStringLiteral("ffplay")).isEmpty())
        QProcess::startDetached(QStringLiteral("ffplay"), {QStringLiteral("-nodisp"), QStringLiteral("-autoexit"),
                                                           QStringLiteral("-loglevel"), QStringLiteral("quiet"), file});
    else
        m_editing.tell(tr("這部電腦沒有可播放 mp3 的程式。請安裝 mpg123（Debian：sudo apt-get install mpg123）。"));
}

} // namespace editor
