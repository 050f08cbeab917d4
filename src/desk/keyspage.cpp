#include "desk/keyspage.h"

#include "desk/classkeys.h"
#include "desk/deskdata.h"
#include "desk/tables.h"
#include "pictures/keymasterypicture.h"

#include <QLabel>
#include <QPainter>
#include <QTableWidget>
#include <QVBoxLayout>

namespace desk {

// The keyboard coloured by the class's mastery.
class KeyboardPicture : public QWidget {
public:
    explicit KeyboardPicture(QWidget* parent) : QWidget(parent) { setFixedSize(320, 140); }
    void setKeys(const record::KeyMastery& keys) {
        m_keys = keys;
        update();
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        progress::paintMasteryKeyboard(p, QRectF(8, 4, width() - 8, height() - 4), m_keys);
    }

private:
    record::KeyMastery m_keys;
};

KeysPage::KeysPage(QWidget* parent) : QWidget(parent) {
    auto* layout = new QVBoxLayout(this);
    m_state = new QLabel(this);
    m_state->setObjectName(QStringLiteral("classKeysState"));
    m_state->setWordWrap(true);
    layout->addWidget(m_state);
    m_keyboard = new KeyboardPicture(this);
    m_keyboard->setObjectName(QStringLiteral("classKeyboard"));
    layout->addWidget(m_keyboard);
    layout->addWidget(new QLabel(tr("全班最常混淆的倉頡字根（需要的字根打成了另一個）"), this));
    m_confusions =
        makeTable(this, QStringLiteral("classConfusions"), {tr("需要的字根"), tr("打成"), tr("次數"), tr("幾位學生")});
    layout->addWidget(m_confusions, 1);
}

void KeysPage::showClass(const ClassData& data) {
    const record::KeyMastery keys = classKeys(data);
    m_keyboard->setKeys(keys);
    // Each key's share, for the words under the picture: the keys the class knows least.
    QStringList weak;
    for (char16_t k = u'a'; k <= u'y'; ++k)
        if (progress::keyLevel(keys, QChar(k)) == progress::KeyLevel::Weak)
            weak << record::keyName(QChar(k));
    int pupils = 0;
    for (const record::KeyMastery& k : data.pupilKeys)
        pupils += !k.isEmpty();
    m_state->setText(keys.isEmpty() ? tr("這一班還沒有遊戲二、三打過的倉頡碼。")
                                    : tr("%1 位學生在遊戲二、三打過的倉頡碼，每個字根打對的比例。常打錯（紅色）：%2")
                                          .arg(pupils)
                                          .arg(weak.isEmpty() ? tr("沒有") : weak.join(tr("、"))));
    const QList<ClassConfusion> confusions = classConfusions(data, 20);
    m_confusions->setRowCount(int(confusions.size()));
    for (int i = 0; i < confusions.size(); ++i) {
        const ClassConfusion& c = confusions[i];
        const auto number = [](qint64 n) {
            auto* item = new QTableWidgetItem;
            item->setData(Qt::DisplayRole, n);
            return item;
        };
        m_confusions->setItem(i, 0, new QTableWidgetItem(record::keyName(c.confusion.right)));
        m_confusions->setItem(i, 1, new QTableWidgetItem(record::keyName(c.confusion.typed)));
        m_confusions->setItem(i, 2, number(c.confusion.times));
        m_confusions->setItem(i, 3, number(c.pupils));
    }
    m_confusions->resizeColumnsToContents();
}

} // namespace desk
