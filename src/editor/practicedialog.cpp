#include "editor/practicedialog.h"

#include "content/games.h"
#include "content/practicesettings.h"
#include "editor/gamekind.h"

#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLabel>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

namespace editor {

PracticeDialog::PracticeDialog(const content::GameSeconds& seconds, QWidget* parent) : QDialog(parent) {
    setWindowTitle(tr("練習時間"));
    auto* layout = new QVBoxLayout(this);
    auto* note =
        new QLabel(tr("每題有多少秒。年紀小的學生可以給多一點時間；儲存後，下一次開始的遊戲就用新的時間。"), this);
    note->setWordWrap(true);
    layout->addWidget(note);
    auto* form = new QFormLayout;
    for (const content::GameInfo& g : content::Games) {
        const int game = g.number;
        const QString label = tr("遊戲 &%1 %2，%3：").arg(QString::number(game), materialName(g), perWhat(g));
        auto* field = new QSpinBox(this);
        field->setRange(1, content::MaxSeconds);
        field->setSuffix(tr(" 秒"));
        const int value = seconds.value(game);
        field->setValue(content::isUsableSeconds(value) ? value : content::defaultSeconds(game));
        field->setToolTip(tr("預設 %1 秒").arg(content::defaultSeconds(game)));
        field->setAccessibleName(QString(label).remove(QLatin1Char('&')).remove(QStringLiteral("：")));
        form->addRow(label, field);
        m_fields.insert(game, field);
    }
    layout->addLayout(form);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    QPushButton* defaults = buttons->addButton(tr("還原預設(&D)"), QDialogButtonBox::ResetRole);
    connect(defaults, &QPushButton::clicked, this, [this] {
        for (auto it = m_fields.cbegin(); it != m_fields.cend(); ++it)
            it.value()->setValue(content::defaultSeconds(it.key()));
    });
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(buttons);
}

content::GameSeconds PracticeDialog::seconds() const {
    content::GameSeconds out = content::defaultSeconds();
    for (auto it = m_fields.cbegin(); it != m_fields.cend(); ++it)
        out[it.key()] = it.value()->value();
    return out;
}

// What a game's time is counted per: a question, a sentence, or a character of a text's line.
QString PracticeDialog::perWhat(const content::GameInfo& game) {
    if (game.material == content::Material::Texts)
        return tr("每個字");
    return game.listText == content::ListText::Sentence ? tr("每句") : tr("每題");
}

} // namespace editor
