#include "desk/assignmentdialog.h"

#include "content/gameformat.h"
#include "content/games.h"
#include "content/namedlists.h"

#include <QComboBox>
#include <QDateEdit>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

namespace desk {

AssignmentDialog::AssignmentDialog(const QStringList& classes, const QString& currentClass, const QString& contentRoot,
                                   QWidget* parent)
    : QDialog(parent), m_root(contentRoot) {
    setWindowTitle(tr("新增功課"));
    auto* layout = new QVBoxLayout(this);
    auto* form = new QFormLayout;
    layout->addLayout(form);

    m_class = new QComboBox(this);
    m_class->setObjectName(QStringLiteral("classBox"));
    m_class->addItems(classes);
    m_class->setCurrentIndex(std::max(0, int(classes.indexOf(currentClass))));
    form->addRow(tr("班別："), m_class);

    m_game = new QComboBox(this);
    m_game->setObjectName(QStringLiteral("gameBox"));
    for (const content::GameInfo& g : content::Games)
        if (g.material == content::Material::List || g.material == content::Material::Texts)
            m_game->addItem(tr("%1 %2").arg(g.number).arg(content::gameName(g.number)), g.number);
    form->addRow(tr("遊戲："), m_game);

    m_list = new QComboBox(this);
    m_list->setObjectName(QStringLiteral("listBox"));
    m_list->setMinimumWidth(240);
    form->addRow(tr("清單："), m_list);

    const QDate today = QDate::currentDate();
    const auto dateEdit = [this](QDate day, const QString& name) {
        auto* edit = new QDateEdit(day, this);
        edit->setObjectName(name);
        edit->setCalendarPopup(true);
        edit->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
        return edit;
    };
    m_from = dateEdit(today, QStringLiteral("fromDate"));
    m_to = dateEdit(today.addDays(6), QStringLiteral("toDate"));
    form->addRow(tr("第一天："), m_from);
    form->addRow(tr("最後一天："), m_to);

    m_kind = new QComboBox(this);
    m_kind->setObjectName(QStringLiteral("targetKind"));
    m_kind->addItem(tr("每一項答對幾次"), int(results::AssignmentTarget::EveryEntry));
    m_kind->addItem(tr("練習幾回（每回答對多少）"), int(results::AssignmentTarget::Rounds));
    form->addRow(tr("目標："), m_kind);
    m_count = new QSpinBox(this);
    m_count->setObjectName(QStringLiteral("targetCount"));
    m_count->setRange(1, 100);
    form->addRow(tr("次數或回數："), m_count);
    m_accuracy = new QSpinBox(this);
    m_accuracy->setObjectName(QStringLiteral("targetAccuracy"));
    m_accuracy->setRange(0, 100);
    m_accuracy->setSuffix(QStringLiteral(" %"));
    m_accuracy->setValue(90);
    form->addRow(tr("每回答對："), m_accuracy);

    m_note = new QLabel(this);
    m_note->setObjectName(QStringLiteral("note"));
    m_note->setWordWrap(true);
    layout->addWidget(m_note);
    m_buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    m_buttons->setObjectName(QStringLiteral("buttons"));
    m_buttons->button(QDialogButtonBox::Ok)->setText(tr("指定功課"));
    m_buttons->button(QDialogButtonBox::Cancel)->setText(tr("取消"));
    layout->addWidget(m_buttons);

    connect(m_buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(m_buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    connect(m_game, &QComboBox::currentIndexChanged, this, [this] {
        fillLists();
        updateState();
    });
    connect(m_list, &QComboBox::currentTextChanged, this, &AssignmentDialog::updateState);
    connect(m_from, &QDateEdit::dateChanged, this, &AssignmentDialog::updateState);
    connect(m_to, &QDateEdit::dateChanged, this, &AssignmentDialog::updateState);
    connect(m_kind, &QComboBox::currentIndexChanged, this, &AssignmentDialog::updateState);
    fillLists();
    updateState();
}

void AssignmentDialog::fillLists() {
    const int game = m_game->currentData().toInt();
    m_list->clear();
    if (m_root.isEmpty()) {
        // Without the package its lists are not known: the teacher types the name.
        m_list->setEditable(true);
        return;
    }
    m_list->setEditable(false);
    const QString defaultName = content::defaultList(m_root, game).name;
    for (const content::NamedList& list : content::gameLists(m_root, game))
        m_list->addItem(list.name == defaultName ? tr("%1（預設）").arg(list.name) : list.name, list.name);
    const int shown = m_list->findData(defaultName);
    m_list->setCurrentIndex(shown < 0 ? 0 : shown);
}

void AssignmentDialog::updateState() {
    const bool rounds = m_kind->currentData().toInt() == int(results::AssignmentTarget::Rounds);
    m_accuracy->setEnabled(rounds);
    const results::Assignment a = assignment();
    QString problem;
    if (m_class->count() == 0)
        problem = tr("你沒有任教的班別。");
    else if (a.list.isEmpty())
        problem = m_root.isEmpty() ? tr("找不到 Tamo 的套件：請輸入清單的名稱。") : tr("這個遊戲沒有清單。");
    else if (!content::isListName(a.list))
        problem = tr("「%1」不能當清單的名稱。").arg(a.list);
    else if (a.to < a.from)
        problem = tr("最後一天在第一天之前。");
    m_note->setText(problem.isEmpty() ? tr("學生在這段日子打開 Tamo，首頁「老師的功課」就有這份功課。") : problem);
    m_buttons->button(QDialogButtonBox::Ok)->setEnabled(problem.isEmpty());
}

results::Assignment AssignmentDialog::assignment() const {
    results::Assignment a;
    a.className = m_class->currentText();
    a.game = m_game->currentData().toInt();
    a.list = m_list->isEditable() ? m_list->currentText().trimmed() : m_list->currentData().toString();
    a.from = m_from->date();
    a.to = m_to->date();
    a.target.kind = results::AssignmentTarget::Kind(m_kind->currentData().toInt());
    a.target.count = m_count->value();
    a.target.accuracy = a.target.kind == results::AssignmentTarget::Rounds ? m_accuracy->value() : 0;
    return a;
}

} // namespace desk
