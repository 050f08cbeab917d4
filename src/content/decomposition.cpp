#include "content/decomposition.h"

#include <QFile>
#include <QRegularExpression>

#include <algorithm>

namespace content {

namespace {

bool isLetters(const QString& code) {
    return !code.isEmpty() && std::all_of(code.cbegin(), code.cend(), [](QChar c) { return c >= u'a' && c <= u'z'; });
}

// The forms a part's full code may take inside a character, the most usual first: the whole code, the
// head's first and last letter, the body's first, second and last, the first letter alone, the first two,
// the first three, the last letter alone.
QStringList shortenings(const QString& code) {
    const qsizetype n = code.size();
    QStringList forms{code};
    auto add = [&forms](const QString& form) {
        if (!forms.contains(form))
            forms << form;
    };
    if (n >= 2)
        add(code.left(1) + code.back());
    if (n >= 3)
        add(code.left(2) + code.back());
    add(code.left(1));
    if (n >= 3)
        add(code.left(2));
    if (n >= 4)
        add(code.left(3));
    // The end of a long body: only its last letter is left after the body's first and second (得 = 彳 ho +
    // 旦 am + 寸 i).
    if (n >= 2)
        add(code.right(1));
    return forms;
}

// How many times a repeating split ("ra(丰)": twice across, "r3tr(歹)": three in a triangle) has its part.
int repeats(const QString& type) {
    if (type.startsWith(QLatin1String("r3")))
        return 3;
    if (type.startsWith(QLatin1String("r4")))
        return 4;
    if (type == QLatin1String("ra") || type == QLatin1String("rd"))
        return 2;
    return 0;
}

} // namespace

QString formatBreakdown(const Breakdown& parts) {
    QStringList out;
    for (const CodePart& part : parts)
        out << part.shape + part.code;
    return out.join(QLatin1Char(' '));
}

Breakdown parseBreakdown(const QString& text) {
    Breakdown parts;
    static const QRegularExpression kPart(QStringLiteral("^(.*[^a-z])([a-z]+)$"));
    for (const QString& item : text.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
        const QRegularExpressionMatch m = kPart.match(item);
        if (!m.hasMatch())
            return {};
        parts.append({m.captured(1), m.captured(2)});
    }
    return parts;
}

QString displayBreakdown(const Breakdown& parts) {
    QStringList out;
    for (const CodePart& part : parts)
        out << part.shape + part.code.toUpper();
    return out.join(QLatin1Char('+'));
}

QString questionParts(const DecompositionFile& file, const QString& text, const QString& code) {
    const QList<uint> characters = text.toUcs4();
    const QStringList codes = code.split(QLatin1Char(' '), Qt::SkipEmptyParts);
    if (characters.size() != codes.size())
        return {};
    QStringList items;
    bool any = false;
    for (qsizetype i = 0; i < characters.size(); ++i) {
        const QString character = QString::fromUcs4(reinterpret_cast<const char32_t*>(&characters.at(i)), 1);
        const Breakdown parts = file.find(character, codes.at(i));
        any = any || !parts.isEmpty();
        items << (parts.isEmpty() ? QStringLiteral("-") : displayBreakdown(parts));
    }
    return any ? items.join(QLatin1Char(' ')) : QString();
}

Decomposition::Decomposition(Splits splits, CodesOf codesOf, CanShow canShow)
    : m_splits(std::move(splits)), m_codesOf(std::move(codesOf)), m_canShow(std::move(canShow)) {}

Decomposition::Splits Decomposition::parseCjkDecomp(const QString& text) {
    Splits splits;
    static const QRegularExpression kLine(QStringLiteral("^([^:]+):([a-z0-9/]+)\\(([^)]*)\\)$"));
    for (QStringView line : QStringView(text).split(QLatin1Char('\n'))) {
        const QRegularExpressionMatch m = kLine.match(line.trimmed());
        if (!m.hasMatch())
            continue;
        QStringList parts = m.captured(3).split(QLatin1Char(','), Qt::SkipEmptyParts);
        if (parts.size() == 1) {
            const int times = repeats(m.captured(2));
            if (times == 0)
                continue; // a variant, a reflection, a component of its own: no split
            parts = QStringList(times, parts.front());
        }
        if (parts.size() < 2)
            continue;
        splits[m.captured(1)].append(parts);
    }
    return splits;
}

const QHash<QString, QStringList>& Decomposition::auxiliaryShapes() {
    // The shapes Cangjie codes as a part differently from the character they come from.
    static const QHash<QString, QStringList> kShapes = [] {
        // Each key's shapes besides its radical, as Cangjie teaches them, with the letters they give. The hooks of
        // 弓 (亅 in 小, 乛 in 今) and the brush of 中 (肀 in 書) are the shapes Microsoft Cangjie offers for X
        // followed by 弓 or 中 (hkcards.com, "cj-when-auxiliary-shape-itself-is-word"); 儿 as 金, the legs in 西,
        // is 金's third shape, a left stroke and a bent vertical (xn--0vqu8au0tro7d.com/news, "金的輔助字形").
        const char* const shapes[][2] = {
            {"曰", "a"},  {"⺼", "b"},  {"冖", "b"},  {"爫", "b"},  {"冂", "b"},  {"丷", "c"},  {"八", "c"},
            {"氵", "e"},  {"又", "e"},  {"灬", "f"},  {"⺌", "f"},  {"⺍", "f"},  {"小", "f"},  {"士", "g"},
            {"⺮", "h"},  {"丿", "h"},  {"厶", "i"},  {"丶", "i"},  {"广", "i"},  {"宀", "j"},  {"𠂇", "k"},
            {"乂", "k"},  {"丨", "l"},  {"衤", "l"},  {"厂", "m"},  {"乚", "n"},  {"亻", "o"},  {"𠂉", "o"},
            {"忄", "p"},  {"勹", "p"},  {"扌", "q"},  {"艹", "t"},  {"龷", "t"},  {"凵", "u"},  {"囗", "w"},
            {"辶", "y"},  {"亠", "y"},  {"⺊", "y"},  {"⺀", "y"},  {"⻗", "mb"}, {"雨", "mb"}, {"攵", "ok"},
            {"罒", "wl"}, {"覀", "mw"}, {"龶", "qm"}, {"耂", "jk"}, {"⻊", "rm"}, {"𧾷", "rm"}, {"飠", "oi"},
            {"𤣩", "mg"}, {"夂", "he"}, {"龵", "hq"}, {"𡗗", "qk"}, {"匕", "p"},  {"𦥯", "hb"}, {"龰", "yo"},
            {"儿", "hu"}, {"⺙", "ok"}, {"疒", "k"},  {"匚", "s"},  {"⺈", "n"},  {"䒑", "t"},  {"乚", "u"},
            {"亅", "n"},  {"乛", "n"},  {"肀", "l"},  {"儿", "c"},
        };
        QHash<QString, QStringList> out;
        for (const auto& shape : shapes)
            out[QString::fromUtf8(shape[0])] << QString::fromUtf8(shape[1]);
        return out;
    }();
    return kShapes;
}

QStringList Decomposition::shapeCodes(const QString& shape) const {
    QStringList codes = auxiliaryShapes().value(shape);
    for (const QString& code : m_codesOf(shape)) {
        // Codes starting with X are the table's stand-ins for shapes hard to decompose, not a part's code.
        if (!isLetters(code) || code.startsWith(QLatin1Char('x')))
            continue;
        for (const QString& form : shortenings(code)) {
            if (!codes.contains(form))
                codes << form;
        }
    }
    return codes;
}

bool Decomposition::match(QStringList pending, const QString& code, qsizetype at, int splitsLeft,
                          Breakdown& out) const {
    if (pending.isEmpty())
        return at == code.size();
    if (code.size() - at < pending.size()) // every part gives at least one letter
        return false;
    const QString shape = pending.takeFirst();
    const bool shown = !m_canShow || m_canShow(shape);
    for (const QString& form : shown ? shapeCodes(shape) : QStringList()) {
        if (QStringView(code).mid(at).startsWith(form)) {
            out.append({shape, form});
            if (match(pending, code, at + form.size(), splitsLeft, out))
                return true;
            out.removeLast();
        }
    }
    if (splitsLeft > 0) {
        for (const QStringList& parts : m_splits.value(shape)) {
            if (match(parts + pending, code, at, splitsLeft - 1, out))
                return true;
        }
    }
    return false;
}

Breakdown Decomposition::explain(const QString& character, const QString& code) const {
    const QString wanted = code.toLower();
    if (!isLetters(wanted))
        return {};
    // A character typed with one key is that key's shape itself: 日 is 日 a.
    if (wanted.size() == 1)
        return {{character, wanted}};
    // The breakdown with the fewest further splits wins: 謝 is 言 + 射 before 言 + 身 + 寸.
    for (int depth = 0; depth <= 3; ++depth) {
        for (const QStringList& parts : m_splits.value(character)) {
            Breakdown out;
            if (match(parts, wanted, 0, depth, out))
                return out;
        }
    }
    return {};
}

Status DecompositionFile::load(const QString& path) {
    m_lines.clear();
    QFile file(path);
    if (!file.exists())
        return Status::notFound(path);
    if (!file.open(QIODevice::ReadOnly))
        return Status::ioError(path, file.errorString());
    const QStringList lines = QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    for (qsizetype i = 0; i < lines.size(); ++i) {
        const QStringList fields = lines.at(i).trimmed().split(QLatin1Char('\t'));
        if (fields.size() != 3 || !isLetters(fields.at(1)) || parseBreakdown(fields.at(2)).isEmpty()) {
            m_lines.clear();
            return Status::corrupt(path, QStringLiteral("line %1 is not a breakdown").arg(i + 1));
        }
        m_lines.insert(fields.at(0) + QLatin1Char('\t') + fields.at(1), fields.at(2));
    }
    return Status::ok();
}

Breakdown DecompositionFile::find(const QString& character, const QString& code) const {
    return parseBreakdown(m_lines.value(character + QLatin1Char('\t') + code.toLower()));
}

} // namespace content
