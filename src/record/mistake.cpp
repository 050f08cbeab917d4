#include "record/mistake.h"

#include <QRegularExpression>

#include <algorithm>
#include <array>
#include <utility>

namespace record {
namespace {

constexpr std::array<std::pair<MistakeKind, const char*>, 8> KindNames{{
    {MistakeKind::TimeOut, "timeout"},
    {MistakeKind::QuickForCangjie, "quick"},
    {MistakeKind::CangjieForQuick, "cangjie"},
    {MistakeKind::WrongOrder, "order"},
    {MistakeKind::WrongKey, "key"},
    {MistakeKind::TooMany, "extra"},
    {MistakeKind::TooFew, "missing"},
    {MistakeKind::Other, "other"},
}};

// Lower case, the parts one space apart.
QString normalised(const QString& code) {
    static const QRegularExpression spaces(QStringLiteral("\\s+"));
    return code.trimmed().toLower().replace(spaces, QStringLiteral(" "));
}

// Whether every character of part occurs in whole, in order.
bool isSubsequence(const QString& part, const QString& whole) {
    qsizetype at = 0;
    for (const QChar c : whole)
        if (at < part.size() && part[at] == c)
            ++at;
    return at == part.size();
}

// The kind of typed held against one right code (both normalised, in the mode's form), None when equal.
Mistake compare(const QString& typed, const QString& right) {
    if (typed == right)
        return {};
    if (typed.size() == right.size()) {
        QString a = typed, b = right;
        std::sort(a.begin(), a.end());
        std::sort(b.begin(), b.end());
        if (a == b)
            return {MistakeKind::WrongOrder, {}};
        Mistake key{MistakeKind::WrongKey, {}};
        for (qsizetype i = 0; i < typed.size(); ++i)
            if (typed[i] != right[i])
                key.swaps.append({typed[i], right[i]});
        if (key.swaps.size() < right.size() || right.size() == 1)
            return key;
        return {MistakeKind::Other, {}};
    }
    if (typed.size() > right.size() && isSubsequence(right, typed))
        return {MistakeKind::TooMany, {}};
    if (typed.size() < right.size() && isSubsequence(typed, right))
        return {MistakeKind::TooFew, {}};
    return {MistakeKind::Other, {}};
}

// A phrase held part by part: the kind the wrong parts share, else Other.
Mistake compareParts(const QStringList& typed, const QStringList& right) {
    Mistake out;
    for (qsizetype i = 0; i < typed.size(); ++i) {
        const Mistake part = compare(typed[i], right[i]);
        if (part.kind == MistakeKind::None)
            continue;
        if (out.kind != MistakeKind::None && out.kind != part.kind)
            return {MistakeKind::Other, {}};
        out.kind = part.kind;
        out.swaps += part.swaps;
    }
    return out;
}

Mistake compareCode(const QString& typed, const QString& right) {
    const QStringList typedParts = typed.split(QLatin1Char(' '));
    const QStringList rightParts = right.split(QLatin1Char(' '));
    if (rightParts.size() > 1 && typedParts.size() == rightParts.size())
        return compareParts(typedParts, rightParts);
    return compare(typed, right);
}

// Which of two mistakes says more: the earlier kind, then the fewer wrong keys.
bool better(const Mistake& a, const Mistake& b) {
    if (a.kind != b.kind)
        return int(a.kind) < int(b.kind);
    return a.swaps.size() < b.swaps.size();
}

} // namespace

QString quickCode(const QString& code) {
    QStringList parts = normalised(code).split(QLatin1Char(' '));
    for (QString& part : parts)
        if (part.size() > 2)
            part = part.front() + QString(part.back());
    return parts.join(QLatin1Char(' '));
}

Mistake classifyMistake(const QString& typedCode, const QStringList& cangjieCodes, const QString& mode, bool timedOut) {
    const bool quick = mode == QLatin1String("quick");
    const QString typed = normalised(typedCode);
    QStringList right, otherForm;
    for (const QString& code : cangjieCodes) {
        const QString full = normalised(code);
        if (full.isEmpty())
            continue;
        right << (quick ? quickCode(full) : full);
        otherForm << (quick ? full : quickCode(full));
    }
    if (right.contains(typed))
        return {};
    if (typed.isEmpty() || (timedOut && std::any_of(right.cbegin(), right.cend(),
                                                    [&](const QString& code) { return code.startsWith(typed); })))
        return {MistakeKind::TimeOut, {}};
    if (otherForm.contains(typed))
        return {quick ? MistakeKind::CangjieForQuick : MistakeKind::QuickForCangjie, {}};
    Mistake best{MistakeKind::Other, {}};
    for (const QString& code : right) {
        // Out of time part-way: what was typed is held against as much of the code.
        const QString against = timedOut && typed.size() < code.size() ? code.left(typed.size()) : code;
        const Mistake found = compareCode(typed, against);
        if (better(found, best))
            best = found;
    }
    return best;
}

QString kindName(MistakeKind kind) {
    for (const auto& [k, name] : KindNames)
        if (k == kind)
            return QLatin1String(name);
    return {};
}

QString mistakeText(const Mistake& mistake) {
    QString text = kindName(mistake.kind);
    if (mistake.kind != MistakeKind::WrongKey || mistake.swaps.isEmpty())
        return text;
    QStringList pairs;
    for (const KeySwap& swap : mistake.swaps)
        pairs << QString(swap.typed) + swap.right;
    return text + QLatin1Char(':') + pairs.join(QLatin1Char(','));
}

Mistake parseMistake(const QString& text) {
    const qsizetype colon = text.indexOf(QLatin1Char(':'));
    const QString name = text.left(colon);
    Mistake out;
    for (const auto& [k, kindText] : KindNames)
        if (name == QLatin1String(kindText))
            out.kind = k;
    if (out.kind != MistakeKind::WrongKey || colon < 0)
        return out;
    for (const QString& pair : text.mid(colon + 1).split(QLatin1Char(','), Qt::SkipEmptyParts))
        if (pair.size() == 2 && pair[0].isLower() && pair[1].isLower())
            out.swaps.append({pair[0], pair[1]});
    return out;
}

} // namespace record
