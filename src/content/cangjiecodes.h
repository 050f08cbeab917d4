#pragma once
// Cangjie codes proposed for a package's texts: a character's full Cangjie codes and the codes a pupil
// types for a phrase in a Cangjie input method, built from the codes the package itself gives a character
// (its character dictionary with the session's new codes) and, where it gives none, Debian's Cangjie 5
// table of ibus-table. The table is read whole at its first use and kept for the program's life.
// Functions of the GUI thread (the table's cache is not locked).
#include <QString>
#include <QStringList>
#include <functional>

namespace content {

class CangjieCodes {
public:
    // ownCodes gives the codes the package holds for a character (any form; only letter codes count).
    using CodesOf = std::function<QStringList(const QString& character)>;
    explicit CangjieCodes(CodesOf ownCodes) : m_ownCodes(std::move(ownCodes)) {}

    // A character's full Cangjie codes (letters only): the package's, or when it has none, those of the
    // Cangjie 5 table (tablePath()). Empty when neither knows the character.
    QStringList characterCodes(const QString& character) const;
    // A phrase's codes as a pupil types it in a Cangjie input method: each character's full code in turn,
    // separated by a space ("hbnd dyck" for 學校), one code per combination of the characters' codes, the
    // first character's varying slowest. Empty when a character has no code.
    QStringList proposePhraseCodes(const QString& phrase) const;
    // Whether code is a phrase's code in that form: one of each character's codes, in order, one space apart.
    // True when a character's codes are not known (nothing to hold the code against).
    bool isPhraseCodeForm(const QString& phrase, const QString& code) const;

    // Where Debian's Cangjie 5 table is read from; tests may point it elsewhere.
    static QString& tablePath();

private:
    CodesOf m_ownCodes;
};

} // namespace content
