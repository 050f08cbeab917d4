#include "editor/practicedialog.h"

#include "content/practicesettings.h"

#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLabel>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

namespace editor {

PracticeDialog::PracticeDialog(const std::array<int, 6>& seconds, QWidget* parent) : QDialog(parent) {
    setWindowTitle(tr("練習時間"));
    auto* layout = new QVBoxLayout(this);
    auto* note =
        new QLabel(tr("每題有多少秒。年紀小的學生可以給多一點時間；儲存後，下一次開始的遊戲就用新的時間。"), this);
    note->setWordWrap(true);
    layout->addWidget(note);
    auto* form = new QFormLayout;
    const QString labels[5] = {tr("遊戲 &1 圖片，每題："), tr("遊戲 &2 單字，每題："), tr("遊戲 &3 詞語，每題："),
                               tr("遊戲 &4 句子，每句："), tr("遊戲 &5 文章，每個字：")};
    for (int game = 1; game <= 5; ++game) {
        auto* field = new QSpinBox(this);
        field->setRange(1, content::MaxSeconds);
        field->setSuffix(tr(" 秒"));
        field->setValue(content::isUsableSeconds(seconds[game]) ? seconds[game] : content::DefaultSeconds[game]);
        field->setToolTip(tr("預設 %1 秒").arg(content::DefaultSeconds[game]));
        field->setAccessibleName(QString(labels[game - 1]).remove(QLatin1Char('&')).remove(QStringLiteral("：")));
        form->addRow(labels[game - 1], field);
        m_fields[game - 1] = field;
    }
    layout->addLayout(form);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    QPushButton* defaults = buttons->addButton(tr("還原預設(&D)"), QDialogButtonBox::ResetRole);
    connect(defaults, &QPushButton::clicked, this, [this] {
        for (int game = 1; game <= 5; ++game)
            m_fields[game - 1]->setValue(content::DefaultSeconds[game]);
    });
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(buttons);
}

std::array<int, 6> PracticeDialog::seconds() const {
    std::array<int, 6> out = content::DefaultSeconds;
    for (int game = 1; game <= 5; ++game)
        out[game] = m_fields[game - 1]->value();
    return out;
}

} // namespace editor
