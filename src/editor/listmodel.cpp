#include "editor/listmodel.h"

#include "content/games.h"
#include "editor/editing.h"

#include <QColor>
#include <QRegularExpression>

using content::Language;

namespace editor {

ListModel::ListModel(Editing& editing, int game, QObject* parent)
    : QAbstractTableModel(parent), m_editing(editing), m_game(game) {
    reload();
}

int ListModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : int(m_rows.size());
}

int ListModel::columnCount(const QModelIndex& parent) const {
    // A list without codes or sounds shows only its sound names and texts.
    return parent.isValid() ? 0 : (content::hasDictionary(m_game) || content::speaks(m_game) ? 5 : 2);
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
        switch (content::listText(m_game)) {
        case content::ListText::Character:
            return tr("字");
        case content::ListText::Phrase:
            return tr("詞語");
        case content::ListText::Sentence:
        case content::ListText::None:
            break;
        }
        return tr("句子");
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
    if (!index.isValid() || index.row() >= m_rows.size())
        return {};
    const content::PackageContent& c = m_editing.content();
    const Row& row = m_rows.at(index.row());
    const content::Entry& entry = row.entry;
    const int col = index.column();
    const auto hasSound = [&] {
        return c.hasSound(m_game, col == Cantonese ? Language::Cantonese : Language::Mandarin, entry.sound);
    };
    if (role == Qt::DisplayRole || role == Qt::EditRole || role == Qt::AccessibleTextRole) {
        switch (col) {
        case Sound:
            return entry.hasTab ? entry.sound : QString();
        case Text:
            return entry.hasTab ? entry.text : row.line;
        case Codes: {
            const QStringList codes = c.codes(m_game, entry.text);
            if (role == Qt::EditRole)
                return codes.join(QStringLiteral(" | "));
            return codes.isEmpty() ? tr("（沒有輸入碼）") : codes.join(QStringLiteral(" | "));
        }
        case Cantonese:
        case Mandarin:
            return hasSound() ? tr("有") : tr("缺少");
        }
    }
    if (role == Qt::BackgroundRole) {
        const bool bad = (col == Text && !entry.hasTab) || (col == Codes && c.codes(m_game, entry.text).isEmpty()) ||
                         ((col == Cantonese || col == Mandarin) && !hasSound());
        if (bad)
            return QColor(0xfd, 0xe2, 0xe1);
    }
    if (role == Qt::ToolTipRole && col == Text && !entry.hasTab)
        return tr("這一行沒有 TAB，啟動程式會略過它");
    return {};
}

Qt::ItemFlags ListModel::flags(const QModelIndex& index) const {
    Qt::ItemFlags f = QAbstractTableModel::flags(index);
    if (index.isValid() && index.column() <= Codes)
        f |= Qt::ItemIsEditable;
    return f;
}

bool ListModel::setData(const QModelIndex& index, const QVariant& value, int role) {
    if (role != Qt::EditRole || !index.isValid() || index.row() >= m_rows.size())
        return false;
    const int row = index.row();
    const QString v = value.toString();
    if (index.column() == Codes) {
        setCodes(row, v);
        return true;
    }
    const content::Entry old = m_rows.at(row).entry;
    const QString sound = index.column() == Sound ? v.trimmed() : old.sound;
    QString text = index.column() == Text ? v : old.text;
    text.replace(QLatin1Char('\t'), QLatin1Char(' '))
        .replace(QLatin1Char('\n'), QLatin1Char(' '))
        .remove(QLatin1Char('\r'));
    m_editing.change(tr("修改第 %1 項").arg(row + 1), [&](content::Edits& e) {
        e.lines[m_game][row] = content::makeLine(sound, text.trimmed());
        dropCodesOfRemovedTexts(e, m_game);
    });
    return true;
}

void ListModel::setCodes(int row, const QString& codes) {
    if (!content::hasDictionary(m_game))
        return;
    const QString text = entry(row).text;
    if (text.isEmpty())
        return;
    // Only '|' separates codes: a phrase's code is its characters' codes with a space between them.
    QStringList list;
    for (const QString& code : codes.split(QLatin1Char('|'))) {
        const QString one = code.simplified().toLower();
        if (!one.isEmpty() && !list.contains(one))
            list << one;
    }
    m_editing.change(tr("輸入碼：%1").arg(text), [&](content::Edits& e) {
        auto& pending = e.codes[m_game];
        if (list.isEmpty())
            pending.remove(text);
        else
            pending.insert(text, list);
    });
}

void ListModel::dropCodesOfRemovedTexts(content::Edits& edits, int game) {
    if (!content::hasDictionary(game))
        return;
    QSet<QString> texts;
    for (const QString& line : std::as_const(edits.lines[game]))
        texts.insert(content::parseLine(line).text);
    auto& pending = edits.codes[game];
    for (auto it = pending.begin(); it != pending.end();)
        it = texts.contains(it.key()) ? std::next(it) : pending.erase(it);
}

void ListModel::reload() {
    const QStringList& lines = m_editing.content().lines(m_game);
    const qsizetype oldCount = m_rows.size();
    const qsizetype newCount = lines.size();
    // The unchanged rows at both ends; the part between them changed.
    qsizetype head = 0;
    while (head < oldCount && head < newCount && m_rows.at(head).line == lines.at(head))
        ++head;
    qsizetype tail = 0;
    while (tail < oldCount - head && tail < newCount - head &&
           m_rows.at(oldCount - 1 - tail).line == lines.at(newCount - 1 - tail))
        ++tail;
    const qsizetype oldMiddle = oldCount - head - tail;
    const qsizetype newMiddle = newCount - head - tail;
    const qsizetype inPlace = std::min(oldMiddle, newMiddle);
    for (qsizetype i = head; i < head + inPlace; ++i)
        m_rows[i] = rowOf(lines.at(i));
    if (oldMiddle > inPlace) {
        beginRemoveRows({}, int(head + inPlace), int(head + oldMiddle - 1));
        m_rows.remove(head + inPlace, oldMiddle - inPlace);
        endRemoveRows();
    }
    if (newMiddle > inPlace) {
        beginInsertRows({}, int(head + inPlace), int(head + newMiddle - 1));
        QList<Row> added;
        added.reserve(newMiddle - inPlace);
        for (qsizetype i = head + inPlace; i < head + newMiddle; ++i)
            added.append(rowOf(lines.at(i)));
        m_rows.insert(head + inPlace, added.size(), Row());
        std::move(added.begin(), added.end(), m_rows.begin() + head + inPlace);
        endInsertRows();
    }
    if (!m_rows.isEmpty())
        emit dataChanged(index(0, 0), index(rowCount() - 1, columnCount() - 1));
}

} // namespace editor
