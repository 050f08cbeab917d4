#pragma once
// How well a pupil knows each Cangjie key's radical, from the answers of the code games (2 and 3): for
// each key A to Z, how often it was typed where it was needed and, where another key was typed in its
// place, which. A right answer counts each key of its typed code as right; a wrong answer of the kind
// "key" (record/mistake.h) counts its pairs as confusions and its other keys as right. Answers of the other
// kinds (a part typed whole, keys left out or in the wrong order, the other way of typing, the time) say
// nothing about a radical, and answers recorded before the typed code was kept have none: neither counts.
#include <QChar>
#include <QList>
#include <QMap>
#include <QString>

#include <array>

namespace record {

// One key's answers.
struct KeyTally {
    qint64 right = 0;             // typed where it was needed
    QMap<QChar, qint64> typedFor; // the key typed in its place instead (lower case), and how often
    qint64 confused() const;
    bool operator==(const KeyTally&) const = default;
};

// A key the pupil typed in another's place.
struct Confusion {
    QChar right; // the key that was needed (lower case)
    QChar typed; // the key typed instead
    qint64 times = 0;
    bool operator==(const Confusion&) const = default;
};

// The radicals of a code's letters A to Z (either case), 日月金木水火土竹戈十大中一弓人心手口尸廿山女田難卜重;
// anything else is left out.
QString cangjieRadicals(const QString& code);
// A key as a pupil or a teacher reads it: its radical and its letter, "尸 S".
QString keyName(QChar key);

class KeyMastery {
public:
    // Counts one answer of a code game: right or not, its typed code and its mistake's stored form.
    void add(bool correct, const QString& typed, const QString& mistake);
    // The tally of key (a letter A to Z, either case); an empty one for anything else.
    const KeyTally& key(QChar key) const;
    // The share of key's answers that typed it right, 0 to 1; -1 when it was never needed.
    double mastery(QChar key) const;
    // The confusions that cost most: most often first (then the needed key, then the typed one), at most
    // count.
    QList<Confusion> topConfusions(int count) const;
    bool isEmpty() const;
    KeyMastery& operator+=(const KeyMastery& other);
    bool operator==(const KeyMastery&) const = default;

private:
    std::array<KeyTally, 26> m_keys{};
};

} // namespace record
