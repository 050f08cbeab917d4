#include "editor/poemspage.h"

#include "editor/editing.h"
#include "editor/pageaction.h"

#include <QAction>
#include <QHBoxLayout>
#include <QInputDialog>
#include <QLabel>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSignalBlocker>
#include <QVBoxLayout>

namespace editor {
namespace {
constexpr int kPoemTextMergeId = 5000; // typing in one text is one undo step
}

PoemsPage::PoemsPage(Editing& editing, QWidget* parent) : QWidget(parent), m_editing(editing) {
    m_list = new QListWidget(this);
    m_list->setAccessibleName(tr("遊戲 5 的文章"));
    m_text = new QPlainTextEdit(this);
    m_text->setAccessibleName(tr("文章內容"));
    m_text->setTabChangesFocus(true);
    connect(m_list, &QListWidget::currentRowChanged, this, &PoemsPage::showCurrent);
    connect(m_text, &QPlainTextEdit::textChanged, this, &PoemsPage::textEdited);

    auto* buttons = new QHBoxLayout;
    auto makeAction = [&](const QString& text, const QKeySequence& key, const std::function<void()>& slot) {
        addPageAction(this, buttons, text, key, slot);
    };
    makeAction(tr("新增文章…"), QKeySequence(Qt::CTRL | Qt::Key_N), [this] { askAdd(); });
    makeAction(tr("刪除文章"), QKeySequence(Qt::CTRL | Qt::Key_Delete), [this] { removePoem(m_list->currentRow()); });
    buttons->addStretch();
    auto* body = new QHBoxLayout;
    body->addWidget(m_list, 1);
    body->addWidget(m_text, 2);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(buttons);
    layout->addLayout(body);
    setFocusProxy(m_list);
}

void PoemsPage::reload() {
    const auto& poems = m_editing.content().edits().poems;
    QStringList names;
    for (const auto& poem : poems)
        names << poem.fileName;
    QStringList shown;
    for (int i = 0; i < m_list->count(); ++i)
        shown << m_list->item(i)->text();
    if (names != shown) {
        const int current = m_list->currentRow();
        const QSignalBlocker block(m_list);
        m_list->clear();
        m_list->addItems(names);
        if (!names.isEmpty())
            m_list->setCurrentRow(std::clamp(current, 0, int(names.size()) - 1));
    }
    showCurrent();
}

// Shows the current text unless the text box holds it already (so typing keeps its place).
void PoemsPage::showCurrent() {
    const auto& poems = m_editing.content().edits().poems;
    const int row = m_list->currentRow();
    const QString text = row >= 0 && row < poems.size() ? QString(poems.at(row).text).replace("\r\n", "\n") : QString();
    if (m_text->toPlainText() != text) {
        m_loading = true;
        m_text->setPlainText(text);
        m_loading = false;
    }
    m_text->setEnabled(row >= 0);
}

void PoemsPage::select(int row) {
    if (row >= 0 && row < m_list->count())
        m_list->setCurrentRow(row);
    m_list->setFocus();
}

void PoemsPage::textEdited() {
    const int row = m_list->currentRow();
    if (m_loading || row < 0)
        return;
    QString text = m_text->toPlainText();
    text.replace(QStringLiteral("\n"), QStringLiteral("\r\n")); // the package's texts have CR LF lines
    m_editing.change(
        tr("修改文章"), [&](content::Edits& e) { e.poems[row].text = text; }, kPoemTextMergeId + row);
}

bool PoemsPage::addPoem(const QString& name, const QString& text) {
    QString file = name.trimmed();
    if (!file.endsWith(QStringLiteral(".txt"), Qt::CaseInsensitive))
        file += QStringLiteral(".txt");
    if (file == QLatin1String(".txt") || file.contains(QLatin1Char('/')) || file.contains(QLatin1Char('\\')) ||
        file.startsWith(QLatin1Char('.'))) {
        m_editing.tell(tr("「%1」不能當作檔名。").arg(name));
        return false;
    }
    for (const auto& poem : m_editing.content().edits().poems) {
        if (poem.fileName.compare(file, Qt::CaseInsensitive) == 0) {
            m_editing.tell(tr("已經有一篇叫「%1」的文章。").arg(file));
            return false;
        }
    }
    content::Poem poem;
    poem.fileName = file;
    poem.text = QString(text).replace(QStringLiteral("\r\n"), QStringLiteral("\n")).replace('\n', QStringLiteral("\r\n"));
    m_editing.change(tr("新增文章"), [&](content::Edits& e) { e.poems.append(poem); });
    select(m_list->count() - 1);
    return true;
}

void PoemsPage::removePoem(int row) {
    if (row < 0 || row >= m_editing.content().edits().poems.size())
        return;
    m_editing.change(tr("刪除文章"), [&](content::Edits& e) { e.poems.removeAt(row); });
}

void PoemsPage::askAdd() {
    bool ok = false;
    const QString name = QInputDialog::getText(this, tr("新增文章"), tr("檔名（例如 09-poem.txt）："),
                                               QLineEdit::Normal, QString(), &ok);
    if (ok)
        addPoem(name, QString());
}

} // namespace editor
