/*
 * Edits the texts of game 5, with a list on one side and the title, author and body of the current
 * text on the other. Typing runs in a circle: edited() joins the three fields into the file's text
 * and hands it to Editing::change(), the change reloads the page, and showCurrent() splits the
 * text again and touches only fields that differ. m_loading breaks that circle while fields are
 * filled by code. List rows are indexes into edits().poems, so both must keep the same order.
 */
#include "editor/poemspage.h"

#include "content/poemtext.h"
#include "editor/editing.h"
#include "editor/pageaction.h"

#include <QAction>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QInputDialog>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSignalBlocker>
#include <QVBoxLayout>

namespace editor {
namespace {
constexpr int kPoemTextMergeId = 5000; // typing in one text is one undo step

// What the list shows of a poem: its title, else its file's name.
QString shownName(const content::Poem& poem) {
    const QString title = content::splitPoem(poem.text).title;
    return title.isEmpty() ? poem.fileName : title;
}

// The package's texts end lines with CR LF.
QString withCrLf(const QString& text) {
    // Existing CR LF pairs are reduced to LF first; otherwise the second step would turn them into
    // CR CR LF. Text with mixed endings comes out uniform: "a\r\nb\nc" becomes "a\r\nb\r\nc".
    return QString(text).replace(QStringLiteral("\r\n"), QStringLiteral("\n")).replace('\n', QStringLiteral("\r\n"));
}
} // namespace

PoemsPage::PoemsPage(Editing& editing, QWidget* parent) : QWidget(parent), m_editing(editing) {
    m_list = new QListWidget(this);
    m_list->setAccessibleName(tr("遊戲 5 的文章"));
    m_title = new QLineEdit(this);
    m_title->setAccessibleName(tr("題目"));
    m_author = new QLineEdit(this);
    m_author->setAccessibleName(tr("作者"));
    m_text = new QPlainTextEdit(this);
    m_text->setAccessibleName(tr("文章內容"));
    m_text->setTabChangesFocus(true);
    connect(m_list, &QListWidget::currentRowChanged, this, &PoemsPage::showCurrent);
    // textEdited is sent only for the user's typing, while textChanged of the text box is also
    // sent for setPlainText(), which is why edited() has to check m_loading.
    connect(m_title, &QLineEdit::textEdited, this, &PoemsPage::edited);
    connect(m_author, &QLineEdit::textEdited, this, &PoemsPage::edited);
    connect(m_text, &QPlainTextEdit::textChanged, this, &PoemsPage::edited);

    auto* buttons = new QHBoxLayout;
    auto makeAction = [&](const QString& text, const QKeySequence& key, const std::function<void()>& slot) {
        addPageAction(this, buttons, text, key, slot);
    };
    makeAction(tr("新增文章…"), QKeySequence(Qt::CTRL | Qt::Key_N), [this] { askAdd(); });
    makeAction(tr("刪除文章"), QKeySequence(Qt::CTRL | Qt::Key_Delete), [this] { removePoem(m_list->currentRow()); });
    buttons->addStretch();
    auto* fields = new QFormLayout;
    fields->addRow(tr("題目："), m_title);
    fields->addRow(tr("作者："), m_author);
    auto* right = new QVBoxLayout;
    right->addLayout(fields);
    right->addWidget(m_text);
    auto* body = new QHBoxLayout;
    body->addWidget(m_list, 1);
    body->addLayout(right, 2);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(buttons);
    layout->addLayout(body);
    setFocusProxy(m_list);
}

// Runs after each keystroke's change too, so the list is rebuilt only if a shown name differs.
// Typing in the body normally leaves the names alone, and the list keeps its items and scroll
// position.
void PoemsPage::reload() {
    const auto& poems = m_editing.content().edits().poems;
    QStringList names;
    for (const auto& poem : poems)
        names << shownName(poem);
    QStringList shown;
    for (int i = 0; i < m_list->count(); ++i)
        shown << m_list->item(i)->text();
    if (names != shown) {
        const int current = m_list->currentRow();
        // Clearing and refilling would otherwise call showCurrent() for passing rows. The signals
        // stay blocked until the end of this block, so the explicit call below it does the update
        // once.
        const QSignalBlocker block(m_list);
        m_list->clear();
        m_list->addItems(names);
        // With no current row, -1 is clamped to 0 and the first text is chosen. After removing the
        // last of three texts, row 2 becomes row 1.
        if (!names.isEmpty())
            m_list->setCurrentRow(std::clamp(current, 0, int(names.size()) - 1));
    }
    showCurrent();
}

// Shows the current text's parts unless the fields hold them already (so typing keeps its place).
void PoemsPage::showCurrent() {
    const auto& poems = m_editing.content().edits().poems;
    const int row = m_list->currentRow();
    // With no valid row an empty poem is shown, which clears all three fields.
    const content::PoemText poem =
        row >= 0 && row < poems.size() ? content::splitPoem(poems.at(row).text) : content::PoemText();
    // toPlainText() separates lines with LF alone. Compared with CR LF, a text of several lines
    // would look different every time, and setPlainText() would throw the cursor back to the start
    // at each keystroke.
    const QString body = QString(poem.body).replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    m_loading = true;
    if (m_title->text() != poem.title)
        m_title->setText(poem.title);
    if (m_author->text() != poem.author)
        m_author->setText(poem.author);
    if (m_text->toPlainText() != body)
        m_text->setPlainText(body);
    m_loading = false;
    // Without a current text there is nothing edited() could write to, so the fields are disabled.
    for (QWidget* field :
         {static_cast<QWidget*>(m_title), static_cast<QWidget*>(m_author), static_cast<QWidget*>(m_text)})
        field->setEnabled(row >= 0);
}

void PoemsPage::select(int row) {
    if (row >= 0 && row < m_list->count())
        m_list->setCurrentRow(row);
    m_list->setFocus();
}

// The title, the author and the text make the file's text again (the list shows a new title when the change
// reloads the page); a poem without a title keeps its lines only, as a file written before titles existed.
void PoemsPage::edited() {
    // The row is fixed before the change, as the change reloads the page while this function is
    // still running.
    const int row = m_list->currentRow();
    if (m_loading || row < 0)
        return;
    const QString text = content::joinPoem({m_title->text(), m_author->text(), withCrLf(m_text->toPlainText())});
    // The row is part of the merge id, so typing in row 3 (5003) does not merge with typing in row
    // 4 (5004). Title, author and body of one text share an id and therefore an undo step.
    m_editing.change(
        tr("修改文章"), [&](content::Edits& e) { e.poems[row].text = text; }, kPoemTextMergeId + row);
}

// The suffix is added before the checks, so an empty name arrives as ".txt" and is refused there.
// "POEM.TXT" keeps its own ending because the test ignores case.
bool PoemsPage::addPoem(const QString& name, const QString& text) {
    QString file = name.trimmed();
    if (!file.endsWith(QStringLiteral(".txt"), Qt::CaseInsensitive))
        file += QStringLiteral(".txt");
    if (file == QLatin1String(".txt") || file.contains(QLatin1Char('/')) || file.contains(QLatin1Char('\\')) ||
        file.startsWith(QLatin1Char('.'))) {
        m_editing.tell(tr("「%1」不能當作檔名。").arg(name));
        return false;
    }
    // File names that differ only by case count as the same one.
    for (const auto& poem : m_editing.content().edits().poems) {
        if (poem.fileName.compare(file, Qt::CaseInsensitive) == 0) {
            m_editing.tell(tr("已經有一篇叫「%1」的文章。").arg(file));
            return false;
        }
    }
    content::Poem poem;
    poem.fileName = file;
    poem.text = withCrLf(text);
    m_editing.change(tr("新增文章"), [&](content::Edits& e) { e.poems.append(poem); });
    // The poem was appended and the change has reloaded the list, so the last row is the new one;
    // selecting it fills the fields.
    select(m_list->count() - 1);
    return true;
}

bool PoemsPage::addTitledPoem(const QString& title, const QString& author) {
    if (title.trimmed().isEmpty()) {
        m_editing.tell(tr("請輸入文章的題目。"));
        return false;
    }
    const QString base = content::poemFileName(title);
    QString file = base;
    auto taken = [this](const QString& name) {
        for (const auto& poem : m_editing.content().edits().poems)
            if (poem.fileName.compare(name, Qt::CaseInsensitive) == 0)
                return true;
        return false;
    };
    // chopped(4) takes off ".txt" before the number goes in: when "靜夜思.txt" exists, the next poem
    // of that title is "靜夜思-2.txt". Each try starts from base, so numbers do not pile up.
    for (int n = 2; taken(file); ++n)
        file = base.chopped(4) + QStringLiteral("-%1.txt").arg(n);
    // addPoem() still applies its own checks to the name, and has told the user why when it
    // returns false.
    if (!addPoem(file, content::joinPoem({title, author, QString()})))
        return false;
    // Has to follow addPoem(), whose select() gives the focus to the list; the user can then type
    // the lines at once.
    m_text->setFocus();
    return true;
}

void PoemsPage::removePoem(int row) {
    // Row -1, when the shortcut is used with no current text, ends here without a change.
    if (row < 0 || row >= m_editing.content().edits().poems.size())
        return;
    m_editing.change(tr("刪除文章"), [&](content::Edits& e) { e.poems.removeAt(row); });
}

void PoemsPage::askAdd() {
    bool ok = false;
    const QString title = QInputDialog::getText(this, tr("新增文章"), tr("文章的題目（例如 靜夜思）："),
                                                QLineEdit::Normal, QString(), &ok);
    // Only the title is asked for; the author stays empty and can be filled in on the page.
    if (ok)
        addTitledPoem(title);
}

} // namespace editor
