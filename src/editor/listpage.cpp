#include "editor/listpage.h"

#include "editor/editorwindow.h"
#include "editor/pageaction.h"
#include "content/soundmaker.h"
#include "services/message.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QFileDialog>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QInputDialog>
#include <QItemSelectionModel>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTableView>
#include <QVBoxLayout>

using content::Language;

namespace editor {

ListModel::ListModel(EditorWindow* window, int game, QObject* parent)
    : QAbstractTableModel(parent), m_window(window), m_game(game) {}

int ListModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : int(m_window->content().lines(m_game).size());
}

int ListModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : (m_game == 4 ? 2 : 5);
}

QVariant ListModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (role != Qt::DisplayRole)
        return {};
    if (orientation == Qt::Vertical)
        return section + 1;
    switch (section) {
    case Sound:
        return tr("聲音名稱");
    case Text:
        return m_game == 2 ? tr("字") : m_game == 3 ? tr("詞語") : tr("句子");
    case Codes:
        return tr("輸入碼");
    case Cantonese:
        return tr("粵語聲音");
    case Mandarin:
        return tr("普通話聲音");
    }
    return {};
}

QVariant ListModel::data(const QModelIndex& index, int role) const {
    const content::PackageContent& c = m_window->content();
    const QString line = c.lines(m_game).value(index.row());
    const content::Entry entry = content::parseLine(line);
    const int col = index.column();
    if (role == Qt::DisplayRole || role == Qt::EditRole || role == Qt::AccessibleTextRole) {
        switch (col) {
        case Sound:
            return entry.hasTab ? entry.sound : QString();
        case Text:
            return entry.hasTab ? entry.text : line;
        case Codes: {
            const QStringList codes = c.codes(m_game, entry.text);
            if (role == Qt::EditRole)
                return codes.join(QLatin1Char(' '));
            return codes.isEmpty() ? tr("（沒有輸入碼）") : codes.join(QStringLiteral(" | "));
        }
        case Cantonese:
        case Mandarin:
            return c.hasSound(m_game, col == Cantonese ? Language::Cantonese : Language::Mandarin, entry.sound)
                       ? tr("有")
                       : tr("缺少");
        }
    }
    if (role == Qt::BackgroundRole) {
        const bool bad = (col == Text && !entry.hasTab) ||
                         (col == Codes && c.codes(m_game, entry.text).isEmpty()) ||
                         ((col == Cantonese || col == Mandarin) &&
                          !c.hasSound(m_game, col == Cantonese ? Language::Cantonese : Language::Mandarin, entry.sound));
        if (bad)
            return QColor(0xfd, 0xe2, 0xe1);
    }
    if (role == Qt::ToolTipRole && col == Text && !entry.hasTab)
        return tr("這一行沒有 TAB，啟動程式會略過它");
    return {};
}

Qt::ItemFlags ListModel::flags(const QModelIndex& index) const {
    Qt::ItemFlags f = QAbstractTableModel::flags(index);
    if (index.column() <= Codes)
        f |= Qt::ItemIsEditable;
    return f;
}

bool ListModel::setData(const QModelIndex& index, const QVariant& value, int role) {
    if (role != Qt::EditRole)
        return false;
    const int row = index.row();
    const QString v = value.toString();
    const content::Entry entry = content::parseLine(m_window->content().lines(m_game).value(row));
    if (index.column() == Codes) {
        static_cast<ListPage*>(parent())->setCodes(row, v);
        return true;
    }
    const QString sound = index.column() == Sound ? v.trimmed() : entry.sound;
    QString text = index.column() == Text ? v : entry.text;
    text.replace(QLatin1Char('\t'), QLatin1Char(' ')).replace(QLatin1Char('\n'), QLatin1Char(' ')).remove(QLatin1Char('\r'));
    m_window->change(tr("修改第 %1 項").arg(row + 1), [&](content::Edits& e) {
        e.lines[m_game - 2][row] = content::makeLine(sound, text.trimmed());
    });
    return true;
}

void ListModel::reload() {
    // Same number of rows: the cells change in place, so an editor being closed keeps its view.
    if (m_shownRows == rowCount()) {
        if (m_shownRows > 0)
            emit dataChanged(index(0, 0), index(m_shownRows - 1, columnCount() - 1));
        return;
    }
    beginResetModel();
    m_shownRows = rowCount();
    endResetModel();
}

ListPage::ListPage(EditorWindow* window, int game) : QWidget(window), m_window(window), m_game(game) {
    m_model = new ListModel(window, game, this);
    m_model->setParent(this);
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
    auto* first = new QHBoxLayout;
    makeAction(first, tr("新增"), QKeySequence(Qt::Key_Insert), [this] { addEntry(); });
    makeAction(first, tr("刪除"), QKeySequence(Qt::Key_Delete), [this] { removeSelected(); });
    makeAction(first, tr("上移"), QKeySequence(Qt::CTRL | Qt::Key_Up), [this] { moveSelected(-1); });
    makeAction(first, tr("下移"), QKeySequence(Qt::CTRL | Qt::Key_Down), [this] { moveSelected(1); });
    makeAction(first, tr("貼上多行"), QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_V), [this] { pasteClipboard(); });
    makeAction(first, tr("匯入文字檔…"), QKeySequence(Qt::CTRL | Qt::Key_I), [this] { askImport(); });
    first->addStretch();
    layout->addLayout(first);
    if (game != 4) {
        auto* second = new QHBoxLayout;
        makeAction(second, tr("輸入碼…"), QKeySequence(Qt::CTRL | Qt::Key_K), [this] { askCodes(); });
        makeAction(second, tr("播放粵語"), QKeySequence(Qt::CTRL | Qt::Key_1),
                   [this] { play(m_table->currentIndex().row(), Language::Cantonese); });
        makeAction(second, tr("播放普通話"), QKeySequence(Qt::CTRL | Qt::Key_2),
                   [this] { play(m_table->currentIndex().row(), Language::Mandarin); });
        makeAction(second, tr("匯入粵語錄音…"), QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_1),
                   [this] { askRecording(Language::Cantonese); });
        makeAction(second, tr("匯入普通話錄音…"), QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_2),
                   [this] { askRecording(Language::Mandarin); });
        makeAction(second, tr("產生缺少的聲音"), QKeySequence(Qt::CTRL | Qt::Key_G), [this] {
            QList<int> rows; // every entry of the list that lacks a sound
            for (int i = 0; i < m_window->content().lines(m_game).size(); ++i)
                rows << i;
            const int made = generateMissingSounds(rows);
            if (made >= 0)
                m_window->tell(tr("已產生 %1 個聲音檔（儲存時寫入套件）。").arg(made), MsgIcon::Information);
        });
        second->addStretch();
        layout->addLayout(second);
    }
    layout->addWidget(m_table);
    setFocusProxy(m_table);
}

void ListPage::reload() {
    const QModelIndex current = m_table->currentIndex();
    m_model->reload();
    if (current.isValid())
        m_table->setCurrentIndex(m_model->index(std::min(current.row(), m_model->rowCount() - 1), current.column()));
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
    const int at = m_table->currentIndex().isValid() ? m_table->currentIndex().row() + 1
                                                     : int(m_window->content().lines(m_game).size());
    const QString sound = m_window->content().newSoundName(m_game);
    m_window->change(tr("新增項目"), [&](content::Edits& e) {
        e.lines[m_game - 2].insert(at, content::makeLine(sound, QString()));
    });
    select(at);
    m_table->edit(m_model->index(at, ListModel::Text));
}

void ListPage::removeSelected() {
    const QList<int> rows = selectedRows();
    if (rows.isEmpty())
        return;
    m_window->change(tr("刪除 %1 項").arg(rows.size()), [&](content::Edits& e) {
        for (auto it = rows.crbegin(); it != rows.crend(); ++it)
            e.lines[m_game - 2].removeAt(*it);
    });
    select(std::min(rows.first(), m_model->rowCount() - 1));
}

void ListPage::moveSelected(int step) {
    const QList<int> rows = selectedRows();
    const int count = m_model->rowCount();
    if (rows.isEmpty() || rows.first() + step < 0 || rows.last() + step >= count)
        return;
    m_window->change(tr("移動項目"), [&](content::Edits& e) {
        QStringList& lines = e.lines[m_game - 2];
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
    content::PackageContent& c = m_window->content();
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
    const int at = replace ? 0
                           : (m_table->currentIndex().isValid() ? m_table->currentIndex().row() + 1
                                                                : int(c.lines(m_game).size()));
    m_window->change(replace ? tr("取代全部項目") : tr("加入 %1 項").arg(added.size()), [&](content::Edits& e) {
        QStringList& lines = e.lines[m_game - 2];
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
    });
    select(at);
}

bool ListPage::importTextFile(const QString& path, bool replace) {
    const content::TextFile file = content::readTextFile(path);
    if (!file.readable) {
        m_window->tell(tr("無法讀取 %1：%2").arg(path, file.error));
        return false;
    }
    if (!file.validUtf8) {
        m_window->tell(tr("%1 不是 UTF-8 文字檔，請先另存為 UTF-8。").arg(path));
        return false;
    }
    addLines(file.text, replace);
    return true;
}

void ListPage::setCodes(int row, const QString& codes) {
    if (m_game == 4)
        return;
    const QString text = content::parseLine(m_window->content().lines(m_game).value(row)).text;
    if (text.isEmpty())
        return;
    QStringList list = codes.split(QRegularExpression(QStringLiteral("[\\s|]+")), Qt::SkipEmptyParts);
    for (QString& code : list)
        code = code.toLower();
    m_window->change(tr("輸入碼：%1").arg(text), [&](content::Edits& e) {
        auto& pending = e.codes[m_game - 2];
        if (list.isEmpty())
            pending.remove(text);
        else
            pending.insert(text, list);
    });
}

QString ListPage::proposedCodes(int row) const {
    const content::PackageContent& c = m_window->content();
    const QString text = content::parseLine(c.lines(m_game).value(row)).text;
    const QStringList now = c.codes(m_game, text);
    if (!now.isEmpty())
        return now.join(QLatin1Char(' '));
    return m_game == 3 ? c.proposePhraseCode(text) : QString();
}

void ListPage::askCodes() {
    const int row = m_table->currentIndex().row();
    if (row < 0)
        return;
    const QString text = content::parseLine(m_window->content().lines(m_game).value(row)).text;
    bool ok = false;
    const QString codes = QInputDialog::getText(this, tr("輸入碼"),
                                                tr("「%1」的輸入碼（幾個碼用空格分開）：").arg(text),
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

int ListPage::generateMissingSounds(const QList<int>& rows) {
    const QStringList missing = content::sound::missingSpeechTools();
    if (!missing.isEmpty()) {
        m_window->tell(tr("無法產生聲音：這部電腦沒有安裝 %1。請安裝（Debian：sudo apt-get install espeak-ng lame），"
                          "或匯入錄音檔。")
                           .arg(missing.join(QStringLiteral("、"))));
        return -1;
    }
    struct Made {
        Language language;
        QString sound, file;
    };
    QList<Made> made;
    content::PackageContent& c = m_window->content();
    QApplication::setOverrideCursor(Qt::WaitCursor);
    for (int row : rows) {
        const content::Entry entry = content::parseLine(c.lines(m_game).value(row));
        if (!entry.hasTab || entry.text.isEmpty() || !content::isPlainFileName(entry.sound))
            continue;
        for (Language l : content::Languages) {
            if (c.hasSound(m_game, l, entry.sound))
                continue;
            const QString file = QDir(m_window->scratchFolder())
                                     .filePath(QStringLiteral("game%1_%2_%3.mp3")
                                                   .arg(m_game)
                                                   .arg(content::languageSuffix(l), entry.sound));
            QString error;
            if (!content::sound::speak(l, entry.text, file, error)) {
                QApplication::restoreOverrideCursor();
                m_window->tell(error);
                return -1;
            }
            made.append({l, entry.sound, file});
        }
    }
    QApplication::restoreOverrideCursor();
    m_window->change(tr("產生聲音"), [&](content::Edits& e) {
        for (const Made& m : std::as_const(made))
            e.sounds.insert(content::soundFolder(m_game, m.language) + m.sound + QStringLiteral(".mp3"),
                            m.file);
    });
    return int(made.size());
}

bool ListPage::importRecording(int row, Language language, const QString& source) {
    const content::Entry entry = content::parseLine(m_window->content().lines(m_game).value(row));
    if (!content::isPlainFileName(entry.sound)) {
        m_window->tell(tr("聲音名稱「%1」不能當作檔名，請先改名。").arg(entry.sound));
        return false;
    }
    static int serial = 0;
    const QString file = QDir(m_window->scratchFolder()).filePath(QStringLiteral("recording%1.mp3").arg(++serial));
    QString error;
    if (!content::sound::importRecording(source, file, error)) {
        m_window->tell(error);
        return false;
    }
    m_window->change(tr("匯入錄音"), [&](content::Edits& e) {
        e.sounds.insert(content::soundFolder(m_game, language) + entry.sound + QStringLiteral(".mp3"),
                        file);
    });
    return true;
}

void ListPage::askRecording(Language language) {
    const int row = m_table->currentIndex().row();
    if (row < 0)
        return;
    const QString path = QFileDialog::getOpenFileName(this, tr("匯入錄音"), QDir::homePath(),
                                                      tr("聲音檔 (*.mp3 *.wav *.ogg *.m4a *.aiff *.flac);;所有檔案 (*)"));
    if (!path.isEmpty())
        importRecording(row, language, path);
}

void ListPage::play(int row, Language language) {
    const content::Entry entry = content::parseLine(m_window->content().lines(m_game).value(row));
    const QString file = m_window->content().soundFile(m_game, language, entry.sound);
    if (file.isEmpty()) {
        m_window->tell(tr("這一項沒有這種語言的聲音。"));
        return;
    }
    if (!QStandardPaths::findExecutable(QStringLiteral("mpg123")).isEmpty())
        QProcess::startDetached(QStringLiteral("mpg123"), {QStringLiteral("-q"), file});
    else if (!QStandardPaths::findExecutable(QStringLiteral("ffplay")).isEmpty())
        QProcess::startDetached(QStringLiteral("ffplay"),
                                {QStringLiteral("-nodisp"), QStringLiteral("-autoexit"), QStringLiteral("-loglevel"),
                                 QStringLiteral("quiet"), file});
    else
        m_window->tell(tr("這部電腦沒有可播放 mp3 的程式。請安裝 mpg123（Debian：sudo apt-get install mpg123）。"));
}

} // namespace editor
