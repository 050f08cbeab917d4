#pragma once
// What kind of mistake a wrong code of the code games (2 and 3) is, decided from the code the pupil typed,
// the entry's right Cangjie codes and the game's mode (Cangjie or Quick), so that the games and the
// reports can tell a pupil more than "wrong". Pure functions: no record, no dictionary.
//
// The kinds, in the order they are tried (the first that fits any of the right codes wins):
//   timeout   nothing typed but the start of a right code when the time ran out (or nothing at all)
//   quick     the Quick code (first and last key of each character) typed in Cangjie mode
//   cangjie   the full Cangjie code typed in Quick mode
//   order     the right keys in the wrong order
//   key       as many keys as the code, some of them the wrong key: each such key is a pair (the key typed
//             for the key that was right); at least one key right, or a code of one key
//   extra     too many keys: the right code with keys typed in between or after (a part typed whole where
//             only some of its keys count)
//   missing   too few keys: some of the right code's keys, in order, and not all
//   other     anything else
// A phrase's code has one part per character, a space apart. When the typed code has as many parts, each
// part is held against its character's part and the phrase takes the kind its wrong parts share ("other"
// when they differ); otherwise the whole code is compared as one.
//
// Stored form (the record's "mistake" column): the kind's name, for "key" followed by ':' and each pair as
// two lower-case letters, the typed key then the right one, comma-separated ("key:ps" typed P 心 where S 尸
// was right; "key:ps,ab"). Right answers have the empty form.
#include <QList>
#include <QString>
#include <QStringList>

namespace record {

enum class MistakeKind {
    None,
    TimeOut,
    QuickForCangjie,
    CangjieForQuick,
    WrongOrder,
    WrongKey,
    TooMany,
    TooFew,
    Other
};

// A wrong radical key: typed where right was needed (lower-case letters).
struct KeySwap {
    QChar typed;
    QChar right;
    bool operator==(const KeySwap&) const = default;
};

struct Mistake {
    MistakeKind kind = MistakeKind::None;
    QList<KeySwap> swaps; // kind WrongKey: the pairs, in the code's order
    bool operator==(const Mistake&) const = default;
};

// The kind of the wrong code typed. cangjieCodes: the entry's full Cangjie codes (a phrase's with a space
// between its characters' codes; any case); mode "quick" holds typed against their Quick forms, anything
// else against the full codes; timedOut: the round ended because the time ran out. A typed code equal to a
// right one is None.
Mistake classifyMistake(const QString& typed, const QStringList& cangjieCodes, const QString& mode, bool timedOut);

// The Quick form of a code: each part (character) keeps its first and last key.
QString quickCode(const QString& code);

// The stored form of a mistake, and back (nothing known: None).
QString mistakeText(const Mistake& mistake);
Mistake parseMistake(const QString& text);

// The kind's name in the stored form ("key", "extra", ...; "" for None).
QString kindName(MistakeKind kind);

} // namespace record
