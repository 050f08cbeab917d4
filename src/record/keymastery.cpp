#include "record/keymastery.h"

#include "record/mistake.h"

#include <algorithm>

namespace record {

QString cangjieRadicals(const QString& code) {
    static const QString Radicals = QStringLiteral("日月金木水火土竹戈十大中一弓人心手口尸廿山女田難卜重");
    QString out;
    for (const QChar c : code) {
        const int i = c.toUpper().unicode() - 'A';
        if (i >= 0 && i < 26)
            out += Radicals.at(i);
    }
    return out;
}

QString keyName(QChar key) {
    return cangjieRadicals(QString(key)) + QLatin1Char(' ') + key.toUpper();
}
namespace {

// The index of a letter a to z (either case), or -1.
int indexOf(QChar c) {
    const char16_t lower = c.toLower().unicode();
    return lower >= u'a' && lower <= u'z' ? int(lower - u'a') : -1;
}

} // namespace

qint64 KeyTally::confused() const {
    qint64 sum = 0;
    for (const qint64 times : typedFor)
        sum += times;
    return sum;
}

void KeyMastery::add(bool correct, const QString& typed, const QString& mistake) {
    QString right = typed.toLower();
    if (!correct) {
        const Mistake m = parseMistake(mistake);
        if (m.kind != MistakeKind::WrongKey)
            return;
        for (const KeySwap& swap : m.swaps) {
            const int needed = indexOf(swap.right);
            if (needed < 0 || indexOf(swap.typed) < 0)
                continue;
            ++m_keys[size_t(needed)].typedFor[swap.typed.toLower()];
            if (const qsizetype at = right.indexOf(swap.typed.toLower()); at >= 0)
                right.remove(at, 1);
        }
    }
    for (const QChar c : right)
        if (const int i = indexOf(c); i >= 0)
            ++m_keys[size_t(i)].right;
}

const KeyTally& KeyMastery::key(QChar key) const {
    static const KeyTally none;
    const int i = indexOf(key);
    return i < 0 ? none : m_keys[size_t(i)];
}

double KeyMastery::mastery(QChar k) const {
    const KeyTally& tally = key(k);
    const qint64 all = tally.right + tally.confused();
    return all == 0 ? -1 : double(tally.right) / double(all);
}

QList<Confusion> KeyMastery::topConfusions(int count) const {
    QList<Confusion> all;
    for (size_t i = 0; i < m_keys.size(); ++i)
        for (auto it = m_keys[i].typedFor.cbegin(); it != m_keys[i].typedFor.cend(); ++it)
            all.append({QChar(char16_t(u'a' + i)), it.key(), it.value()});
    std::sort(all.begin(), all.end(), [](const Confusion& a, const Confusion& b) {
        if (a.times != b.times)
            return a.times > b.times;
        return a.right != b.right ? a.right < b.right : a.typed < b.typed;
    });
    if (count >= 0 && all.size() > count)
        all.resize(count);
    return all;
}

bool KeyMastery::isEmpty() const {
    return std::all_of(m_keys.cbegin(), m_keys.cend(),
                       [](const KeyTally& t) { return t.right == 0 && t.typedFor.isEmpty(); });
}

KeyMastery& KeyMastery::operator+=(const KeyMastery& other) {
    for (size_t i = 0; i < m_keys.size(); ++i) {
        m_keys[i].right += other.m_keys[i].right;
        for (auto it = other.m_keys[i].typedFor.cbegin(); it != other.m_keys[i].typedFor.cend(); ++it)
            m_keys[i].typedFor[it.key()] += it.value();
    }
    return *this;
}

} // namespace record
