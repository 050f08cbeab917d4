#pragma once
// PackageDictionaries: the code dictionaries of a package's games that have one (content/games.h:
// data/jex_char.db, data/jex_phrase.db), opened read-only with the key of the package's tamo.ini when the package
// is read, and asked for the codes of its texts. A dictionary that is missing, linked out of the package,
// will not open with the key, lacks its table or holds no code is not open; why is kept for the checker.
// Lookups are cached for the object's life. Owned by the package material (content/packagematerial.h);
// one thread at a time.
#include <QHash>
#include <QString>
#include <QStringList>
#include <map>
#include <memory>
#include <optional>

class clsSqlDb;

namespace content {

class PackageLinks;

class PackageDictionaries {
public:
    PackageDictionaries();
    ~PackageDictionaries();
    PackageDictionaries(const PackageDictionaries&) = delete;
    PackageDictionaries& operator=(const PackageDictionaries&) = delete;

    // Closes what was open and opens the dictionaries under root (the content root, ending in '/') with
    // the key of iniPath, noting links out of root in links.
    void open(const QString& root, const QString& iniPath, PackageLinks& links);
    // Closes game's connection (before its file is replaced); it stays closed until the next open().
    void close(int game);

    bool isOpen(int game) const;
    QString error(int game) const; // why it did not open ("" when it did)
    bool isEmpty(int game) const;  // it opened but holds no code (it is then not open)
    // Why tamo.ini gives no key ("" when it does).
    QString keyError() const { return m_keyError; }

    // The codes of text in game's dictionary, in stored order. Empty when none or when it is not open.
    QStringList codes(int game, const QString& text) const;
    // The texts game's dictionary holds codes of, in stored order, each once; empty when it is not open.
    QStringList texts(int game) const;

private:
    // One game's dictionary.
    struct Dictionary {
        std::unique_ptr<clsSqlDb> db;
        QString error;
        bool empty = false;
        mutable QHash<QString, QStringList> codeCache;
        mutable std::optional<QStringList> texts;
    };
    const Dictionary* find(int game) const;

    QString m_keyError;
    std::map<int, Dictionary> m_dicts; // game -> its dictionary
};

} // namespace content
