#include "editor/lessonspage.h"

#include "content/gameformat.h"
#include "editor/editing.h"
#include "editor/pageaction.h"

#include <QComboBox>
#include <QDoubleSpinBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QHash>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QSet>
#include <QSpinBox>
#include <QSplitter>
#include <QVBoxLayout>

#include <algorithm>

namespace editor {
namespace {
// Merge ids of changes typed or stepped in one field, so that each run of them is one undo step.
constexpr int NameMerge = 0x1e550;
constexpr int TargetsMerge = 0x1e551;

// The texts of a game's list, each once, in the list's order.
QStringList listTexts(const QStringList& lines) {
    QStringList texts;
    QSet<QString> seen;
    for (const QString& line : lines) {
        const QString text = content::parseLine(line).text;
        if (!text.isEmpty() && !seen.contains(text)) {
            seen.insert(text);
            texts << text;
        }
    }
    return texts;
}

QListWidget* makeList(const QString& name, QWidget* parent) {
    auto* list = new QListWidget(parent);
    list->setAccessibleName(name);
    list->setSelectionMode(QAbstractItemView::ExtendedSelection);
    return list;
}
} // namespace

LessonsPage::LessonsPage(Editing& editing, QWidget* parent) : QWidget(parent), m_editing(editing) {
    auto* layout = new QHBoxLayout(this);
    auto* splitter = new QSplitter(this);
    splitter->addWidget(buildLessonColumn());
    m_details = new QWidget(splitter);
    auto* details = new QVBoxLayout(m_details);
    details->setContentsMargins(0, 0, 0, 0);
    details->addWidget(buildDetails());
    details->addWidget(buildEntries(), 1);
    splitter->addWidget(m_details);
    splitter->setStretchFactor(0, 2);
    splitter->setStretchFactor(1, 3);
    layout->addWidget(splitter);
    setFocusProxy(m_lessonList);
}

QWidget* LessonsPage::buildLessonColumn() {
    auto* column = new QWidget(this);
    auto* layout = new QVBoxLayout(column);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* label = new QLabel(tr("課程（依開放的順序）："), column);
    m_lessonList = new QListWidget(column);
    m_lessonList->setAccessibleName(tr("課程"));
    label->setBuddy(m_lessonList);
    connect(m_lessonList, &QListWidget::currentRowChanged, this, [this](int row) {
        if (m_showing)
            return;
        m_current = row;
        showLesson();
    });
    layout->addWidget(label);
    layout->addWidget(m_lessonList, 1);
    auto* buttons = new QHBoxLayout;
    addPageAction(this, buttons, tr("新增課程"), QKeySequence(Qt::Key_Insert), [this] { addLesson(); });
    addPageAction(this, buttons, tr("刪除課程"), QKeySequence(Qt::CTRL | Qt::Key_Delete), [this] { removeLesson(); });
    layout->addLayout(buttons);
    auto* moves = new QHBoxLayout;
    addPageAction(this, moves, tr("上移"), QKeySequence(Qt::CTRL | Qt::Key_Up), [this] { moveLesson(-1); });
    addPageAction(this, moves, tr("下移"), QKeySequence(Qt::CTRL | Qt::Key_Down), [this] { moveLesson(1); });
    layout->addLayout(moves);
    return column;
}

QWidget* LessonsPage::buildDetails() {
    auto* box = new QWidget(this);
    auto* form = new QFormLayout(box);
    form->setContentsMargins(0, 0, 0, 0);
    m_name = new QLineEdit(box);
    m_name->setAccessibleName(tr("課程名稱"));
    connect(m_name, &QLineEdit::textEdited, this, [this](const QString& text) {
        if (!text.trimmed().isEmpty())
            renameLesson(text);
    });
    // An emptied name is not kept: leaving the field shows the lesson's name again.
    connect(m_name, &QLineEdit::editingFinished, this, [this] {
        if (const content::Lesson* l = lesson(); l && m_name->text().trimmed().isEmpty())
            m_name->setText(l->name);
    });
    form->addRow(tr("名稱(&N)："), m_name);

    m_game = new QComboBox(box);
    m_game->setAccessibleName(tr("課程的遊戲"));
    m_game->addItem(tr("遊戲 2 中文字"), 2);
    m_game->addItem(tr("遊戲 3 詞語"), 3);
    connect(m_game, &QComboBox::activated, this, [this](int index) { setGame(m_game->itemData(index).toInt()); });
    form->addRow(tr("遊戲(&G)："), m_game);

    auto* codes = new QHBoxLayout;
    m_minCodes = new QSpinBox(box);
    m_minCodes->setRange(0, 5);
    m_minCodes->setSpecialValueText(tr("不限"));
    m_minCodes->setAccessibleName(tr("最少碼數"));
    m_maxCodes = new QSpinBox(box);
    m_maxCodes->setRange(1, 5);
    m_maxCodes->setAccessibleName(tr("最多碼數"));
    codes->addWidget(m_minCodes);
    codes->addWidget(new QLabel(tr("至"), box));
    codes->addWidget(m_maxCodes);
    codes->addWidget(new QLabel(tr("碼（詞語不限）"), box));
    codes->addStretch();
    auto codesChanged = [this] {
        if (m_showing)
            return;
        const int low = m_minCodes->value();
        setCodes(low, low == 0 ? 0 : std::max(low, m_maxCodes->value()));
    };
    connect(m_minCodes, &QSpinBox::valueChanged, this, codesChanged);
    connect(m_maxCodes, &QSpinBox::valueChanged, this, codesChanged);
    auto* codesLabel = new QLabel(tr("碼長(&C)："), box);
    codesLabel->setBuddy(m_minCodes);
    form->addRow(codesLabel, codes);

    auto* targets = new QHBoxLayout;
    m_accuracy = new QSpinBox(box);
    m_accuracy->setRange(0, 100);
    m_accuracy->setSuffix(tr(" %"));
    m_accuracy->setAccessibleName(tr("目標：答對的百分比"));
    m_seconds = new QDoubleSpinBox(box);
    m_seconds->setRange(0.5, 60);
    m_seconds->setDecimals(1);
    m_seconds->setSingleStep(0.5);
    m_seconds->setSuffix(tr(" 秒"));
    m_seconds->setAccessibleName(tr("目標：每字最多秒數"));
    m_answers = new QSpinBox(box);
    m_answers->setRange(1, 500);
    m_answers->setSuffix(tr(" 題"));
    m_answers->setAccessibleName(tr("目標看最近幾題"));
    targets->addWidget(new QLabel(tr("答對"), box));
    targets->addWidget(m_accuracy);
    targets->addWidget(new QLabel(tr("每字"), box));
    targets->addWidget(m_seconds);
    targets->addWidget(new QLabel(tr("以內，看最近"), box));
    targets->addWidget(m_answers);
    targets->addStretch();
    auto targetsChanged = [this] {
        if (!m_showing)
            setTargets(m_accuracy->value(), m_seconds->value(), m_answers->value());
    };
    connect(m_accuracy, &QSpinBox::valueChanged, this, targetsChanged);
    connect(m_seconds, &QDoubleSpinBox::valueChanged, this, targetsChanged);
    connect(m_answers, &QSpinBox::valueChanged, this, targetsChanged);
    auto* targetsLabel = new QLabel(tr("目標(&T)："), box);
    targetsLabel->setBuddy(m_accuracy);
    form->addRow(targetsLabel, targets);
    return box;
}

QWidget* LessonsPage::buildEntries() {
    auto* box = new QWidget(this);
    auto* layout = new QHBoxLayout(box);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* own = new QVBoxLayout;
    m_entriesLabel = new QLabel(box);
    m_entries = makeList(tr("課程的題目"), box);
    m_entriesLabel->setBuddy(m_entries);
    own->addWidget(m_entriesLabel);
    own->addWidget(m_entries, 1);
    auto* ownButtons = new QHBoxLayout;
    addPageAction(this, ownButtons, tr("移除題目"), QKeySequence(Qt::CTRL | Qt::Key_R), [this] {
        QList<int> rows;
        for (const QListWidgetItem* item : m_entries->selectedItems())
            rows << m_entries->row(item);
        removeEntries(rows);
    });
    own->addLayout(ownButtons);
    layout->addLayout(own, 1);

    auto* other = new QVBoxLayout;
    auto* label = new QLabel(tr("遊戲清單裡的題目(&E)："), box);
    m_filter = new QLineEdit(box);
    m_filter->setPlaceholderText(tr("篩選"));
    m_filter->setAccessibleName(tr("篩選遊戲清單的題目"));
    m_filter->setClearButtonEnabled(true);
    connect(m_filter, &QLineEdit::textChanged, this, [this] { showAvailable(); });
    m_available = makeList(tr("遊戲清單裡的題目"), box);
    label->setBuddy(m_available);

    other->addWidget(label);
    other->addWidget(m_filter);
    other->addWidget(m_available, 1);
    auto* otherButtons = new QHBoxLayout;
    QAction* add = addPageAction(this, otherButtons, tr("加入題目"), QKeySequence(Qt::CTRL | Qt::Key_E), [this] {
        QStringList texts;
        for (const QListWidgetItem* item : m_available->selectedItems())
            texts << item->data(Qt::UserRole).toString();
        addEntries(texts);
    });
    // Enter or a double click on an entry adds it, as the action does (and not when the action is off).
    connect(m_available, &QListWidget::itemActivated, this, [this, add](QListWidgetItem* item) {
        if (add->isEnabled())
            addEntries({item->data(Qt::UserRole).toString()});
    });
    other->addLayout(otherButtons);
    layout->addLayout(other, 1);
    return box;
}

const content::Lesson* LessonsPage::lesson() const {
    const QList<content::Lesson>& lessons = m_editing.content().edits().lessons;
    return m_current >= 0 && m_current < lessons.size() ? &lessons.at(m_current) : nullptr;
}

int LessonsPage::current() const {
    return m_current;
}

void LessonsPage::select(int row) {
    m_lessonList->setCurrentRow(row);
}

void LessonsPage::reload() {
    const QList<content::Lesson>& lessons = m_editing.content().edits().lessons;
    m_showing = true;
    m_lessonList->clear();
    for (const content::Lesson& l : lessons)
        m_lessonList->addItem(tr("%1　遊戲 %2，%3 題").arg(l.name).arg(l.game).arg(l.entries.size()));
    if (m_current >= lessons.size())
        m_current = int(lessons.size()) - 1;
    if (m_current < 0 && !lessons.isEmpty())
        m_current = 0;
    m_lessonList->setCurrentRow(m_current);
    m_showing = false;
    showLesson();
}

void LessonsPage::showLesson() {
    const content::Lesson* l = lesson();
    m_details->setEnabled(l != nullptr);
    m_showing = true;
    if (l) {
        // While the name is typed, the field keeps what the user typed (spaces around it and all).
        if (m_name->text().trimmed() != l->name)
            m_name->setText(l->name);
        m_game->setCurrentIndex(m_game->findData(l->game));
        m_minCodes->setValue(l->minCodes);
        m_maxCodes->setValue(std::max(1, l->maxCodes));
        m_maxCodes->setEnabled(l->minCodes > 0);
        m_accuracy->setValue(l->accuracy);
        m_seconds->setValue(l->seconds);
        m_answers->setValue(l->answers);
    } else {
        m_name->clear();
    }
    const QStringList texts = l ? listTexts(m_editing.content().lines(l->game)) : QStringList();
    m_entries->clear();
    if (l) {
        for (const QString& e : l->entries) {
            auto* item = new QListWidgetItem(e, m_entries);
            if (!texts.contains(e)) {
                item->setText(tr("%1（不在遊戲清單裡，不會出題）").arg(e));
                item->setForeground(QColor(0xa0, 0x10, 0x10));
            }
        }
    }
    m_entriesLabel->setText(tr("這一課的題目（%1 個）：").arg(l ? l->entries.size() : 0));
    m_showing = false;
    showAvailable();
}

// The texts of the lesson's game that it does not have yet; those in another lesson say which.
void LessonsPage::showAvailable() {
    m_available->clear();
    const content::Lesson* l = lesson();
    if (!l)
        return;
    QHash<QString, QString> lessonOf;
    const QList<content::Lesson>& lessons = m_editing.content().edits().lessons;
    for (const content::Lesson& other : lessons)
        if (other.game == l->game && &other != l)
            for (const QString& e : other.entries)
                lessonOf.insert(e, other.name);
    // Those in no lesson yet come first (a new entry of the list the path does not ask yet), in the list's order.
    const QString filter = m_filter->text().trimmed();
    QStringList free, taken;
    for (const QString& text : listTexts(m_editing.content().lines(l->game)))
        if (!l->entries.contains(text) && (filter.isEmpty() || text.contains(filter)))
            (lessonOf.contains(text) ? taken : free) << text;
    for (const QString& text : std::as_const(free))
        new QListWidgetItem(text, m_available);
    for (const QString& text : std::as_const(taken)) {
        auto* item = new QListWidgetItem(tr("%1（已在「%2」）").arg(text, lessonOf.value(text)), m_available);
        item->setForeground(Qt::gray);
    }
    for (int row = 0; row < m_available->count(); ++row)
        m_available->item(row)->setData(Qt::UserRole, row < free.size() ? free.at(row) : taken.at(row - free.size()));
}

void LessonsPage::changeLesson(const QString& description, const std::function<void(content::Lesson&)>& mutate,
                               int mergeId) {
    if (!lesson())
        return;
    const int row = m_current;
    m_editing.change(
        description, [&](content::Edits& e) { mutate(e.lessons[row]); }, mergeId);
}

void LessonsPage::addLesson() {
    const QList<content::Lesson>& lessons = m_editing.content().edits().lessons;
    content::Lesson added;
    added.game = lesson() ? lesson()->game : 2;
    const int at = m_current < 0 ? int(lessons.size()) : m_current + 1;
    added.name = tr("第%1課").arg(at + 1);
    m_current = at;
    m_editing.change(tr("新增課程"), [&](content::Edits& e) { e.lessons.insert(at, added); });
    m_name->setFocus(Qt::OtherFocusReason);
    m_name->selectAll();
}

void LessonsPage::removeLesson() {
    if (!lesson())
        return;
    const int row = m_current;
    m_editing.change(tr("刪除課程"), [row](content::Edits& e) { e.lessons.removeAt(row); });
}

void LessonsPage::moveLesson(int step) {
    const int to = m_current + step;
    if (!lesson() || to < 0 || to >= m_editing.content().edits().lessons.size())
        return;
    const int from = m_current;
    m_current = to;
    m_editing.change(tr("移動課程"), [&](content::Edits& e) { e.lessons.move(from, to); });
}

bool LessonsPage::renameLesson(const QString& name) {
    const QString trimmed = name.trimmed();
    // The name is the line "[name]" of the path file: one line, and no bracket that would end it early.
    if (trimmed.isEmpty() || trimmed.contains(QLatin1Char('[')) || trimmed.contains(QLatin1Char(']')) ||
        trimmed.contains(QLatin1Char('\n')) || trimmed.contains(QLatin1Char('\r'))) {
        m_editing.tell(tr("課程名稱不能是空的，也不能有 [ ] 或換行。"));
        if (const content::Lesson* l = lesson())
            m_name->setText(l->name);
        return false;
    }
    changeLesson(
        tr("課程改名"), [&](content::Lesson& l) { l.name = trimmed; }, NameMerge);
    return true;
}

void LessonsPage::setGame(int game) {
    if (game != 2 && game != 3)
        return;
    // The entries belong to the game's list: a lesson of the other game starts without them.
    changeLesson(tr("修改課程的遊戲"), [game](content::Lesson& l) {
        if (l.game == game)
            return;
        l.game = game;
        l.entries.clear();
        if (game == 3)
            l.minCodes = l.maxCodes = 0;
    });
}

void LessonsPage::setCodes(int minCodes, int maxCodes) {
    const int low = std::clamp(minCodes, 0, 5);
    const int high = low == 0 ? 0 : std::clamp(maxCodes, low, 5);
    changeLesson(tr("修改課程的碼長"), [&](content::Lesson& l) {
        l.minCodes = low;
        l.maxCodes = high;
    });
}

void LessonsPage::setTargets(int accuracy, double seconds, int answers) {
    changeLesson(
        tr("修改課程的目標"),
        [&](content::Lesson& l) {
            l.accuracy = std::clamp(accuracy, 0, 100);
            l.seconds = seconds > 0 ? seconds : l.seconds;
            l.answers = std::max(1, answers);
        },
        TargetsMerge);
}

void LessonsPage::addEntries(const QStringList& texts) {
    // An entry is a word of the Entries= line: one without spaces.
    changeLesson(tr("加入課程的題目"), [&](content::Lesson& l) {
        for (const QString& text : texts)
            if (!text.isEmpty() && !text.contains(QLatin1Char(' ')) && !l.entries.contains(text))
                l.entries << text;
    });
}

void LessonsPage::removeEntries(const QList<int>& rows) {
    changeLesson(tr("移除課程的題目"), [&](content::Lesson& l) {
        QList<int> sorted = rows;
        std::sort(sorted.begin(), sorted.end(), std::greater<int>());
        for (int row : sorted)
            if (row >= 0 && row < l.entries.size())
                l.entries.removeAt(row);
    });
}

} // namespace editor
