#pragma once
// How a character breaks into its Cangjie codes: the parts of the character, in the order Cangjie takes
// them, and the code each part gives (明 = 日 a + 月 b; 晴 = 日 a + 青 qmb; 謝 = 言 yr + 射 hhi).
//
// Decomposition matches a shape data set (which parts a character is made of, such as CJK Decomposition
// Data's "晴:a(日,青)") against a code table (the full codes of the characters that parts can be), so that a
// breakdown it gives always yields the code it was asked for: the parts' codes joined are that code. A part
// gives its own full code or a shortened form that keeps its first letter (the head's first and last, the
// body's first, second and last...), or the code of a Cangjie auxiliary shape (亻 o, 氵 e, 艹 t...); a part
// that gives nothing it can match is split into its own parts in turn. No breakdown is an empty list: the
// caller then spells the code with its keys' radicals.
//
// DecompositionFile is the package's compact form (DecompositionPath) of the breakdowns of a code table's characters,
// one line per character and code ("晴<TAB>amqb<TAB>日a 青qmb"), read by the launcher's export.
#include "services/status.h"

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>
#include <functional>

namespace content {

// Where the package keeps its breakdowns, relative to the package folder.
inline const QString DecompositionPath = QStringLiteral("data/GameData/decomp.txt");

struct CodePart {
    QString shape; // the part: a character (or an auxiliary shape such as 亻)
    QString code;  // the letters it gives, lower case
    bool operator==(const CodePart& other) const { return shape == other.shape && code == other.code; }
};
using Breakdown = QList<CodePart>;

// "日a 青qmb": each part's shape and code, a space between parts.
QString formatBreakdown(const Breakdown& parts);
// The reverse of formatBreakdown; an empty list for text that is not one (a part without a shape or code).
Breakdown parseBreakdown(const QString& text);
// "日A+青QMB", the form a game shows and the question file carries.
QString displayBreakdown(const Breakdown& parts);

class DecompositionFile;
// The question file's parts of text whose code is code (one character's code, or a phrase's with a space
// between its characters' codes): each character's breakdown in displayBreakdown's form, a space between
// characters, "-" for a character without one; empty when no character has one.
QString questionParts(const DecompositionFile& file, const QString& text, const QString& code);

class Decomposition {
public:
    // Each shape's splits: the lists of parts it is made of (a part is a character or a component's name).
    using Splits = QHash<QString, QList<QStringList>>;
    // A character's full codes (letters, lower case), the codes of ordinary use first.
    using CodesOf = std::function<QStringList(const QString& character)>;

    // Whether a shape can be shown (the font has its glyph); a shape that cannot is split further or not used.
    using CanShow = std::function<bool(const QString& shape)>;

    Decomposition(Splits splits, CodesOf codesOf, CanShow canShow = {});

    // The splits of CJK Decomposition Data ("char:type(part,part...)" lines; a component without a character
    // of its own is a number; lines that are no split, such as atomic "c" shapes, are skipped).
    static Splits parseCjkDecomp(const QString& text);

    // The breakdown of character into parts whose codes joined are code (lower case), or empty. A one-key
    // code is the character itself (日 = 日 a).
    Breakdown explain(const QString& character, const QString& code) const;

    // Cangjie's auxiliary shapes: parts whose code as a part differs from their own as a character.
    static const QHash<QString, QStringList>& auxiliaryShapes();

private:
    bool match(QStringList pending, const QString& code, qsizetype at, int splitsLeft, Breakdown& out) const;
    QStringList shapeCodes(const QString& shape) const;

    Splits m_splits;
    CodesOf m_codesOf;
    CanShow m_canShow;
};

// The breakdowns of a package (DecompositionPath): read whole, looked up by character and code.
class DecompositionFile {
public:
    // Reads path; a missing file is NotFound, a line that is not "char<TAB>code<TAB>breakdown" Corrupt.
    Status load(const QString& path);
    // The breakdown of character for code (either case), or empty when the file has none.
    Breakdown find(const QString& character, const QString& code) const;
    qsizetype size() const { return m_lines.size(); }

private:
    QHash<QString, QString> m_lines; // character + '\t' + code -> breakdown text
};

} // namespace content
