#include "content/cangjiecodes.h"

#include "services/regularfile.h"
#include "sqlite/sqlite.h"

#include <QFile>
#include <QHash>
#include <QRegularExpression>

#include <sqlite3.h>

#include <algorithm>

namespace content {
namespace {
bool isLetterCode(const QString& code) {
    return !code.isEmpty() && std::all_of(code.cbegin(), code.cend(), [](QChar c) { return c >= u'a' && c <= u'z'; });
}

// Debian's Cangjie 5 table, read whole at its first use: it has no index on the characters, and a teacher's
// list asks for many of them.
const QHash<QString, QStringList>& cangjieTable(const QString& path) {
    static QHash<QString, QHash<QString, QStringList>> tables;
    const auto found = tables.constFind(path);
    if (found != tables.cend())
        return *found;
    QHash<QString, QStringList>& table = tables[path];
    if (!RegularFile::kindOf(path).isEmpty()) // SQLite's open of a FIFO would wait for ever
        return table;
    sqlite3* raw = nullptr;
    const int rc = sqlite3_open_v2(QFile::encodeName(path).constData(), &raw, SQLITE_OPEN_READONLY, nullptr);
    Sqlite::Connection db(raw);
    if (rc != SQLITE_OK)
        return table;
    sqlite3_stmt* rawStatement = nullptr;
    if (sqlite3_prepare_v2(db.get(), "SELECT phrase, tabkeys FROM phrases ORDER BY id", -1, &rawStatement, nullptr) !=
        SQLITE_OK)
        return table;
    Sqlite::Statement statement(rawStatement);
    while (sqlite3_step(statement.get()) == SQLITE_ROW) {
        const QString text = Sqlite::columnText(statement.get(), 0);
        const QString code = Sqlite::columnText(statement.get(), 1);
        if (text.toUcs4().size() == 1 && isLetterCode(code) && !table[text].contains(code))
            table[text].append(code);
    }
    return table;
}

QStringList characterList(const QString& text) {
    QStringList characters;
    for (const char32_t c : text.toUcs4()) {
        const QString character = QString::fromUcs4(&c, 1);
        if (!character.trimmed().isEmpty())
            characters << character;
    }
    return characters;
}
} // namespace

QString& CangjieCodes::tablePath() {
    static QString path = QStringLiteral("/usr/share/ibus-table/tables/cangjie5.db");
    return path;
}

QStringList CangjieCodes::characterCodes(const QString& character) const {
    // The package's own codes that are plain Cangjie (lower-case letters only), checked by hand: the checker
    // asks this for every character of every phrase.
    QStringList own = m_ownCodes(character);
    own.removeIf([](const QString& code) {
        return code.isEmpty() || std::any_of(code.cbegin(), code.cend(), [](QChar c) { return c < u'a' || c > u'z'; });
    });
    if (!own.isEmpty())
        return own;
    return cangjieTable(tablePath()).value(character);
}

QStringList CangjieCodes::proposePhraseCodes(const QString& phrase) const {
    QStringList proposals{QString()};
    const QStringList characters = characterList(phrase);
    if (characters.isEmpty())
        return {};
    for (const QString& character : characters) {
        const QStringList own = characterCodes(character);
        if (own.isEmpty())
            return {};
        QStringList longer;
        for (const QString& start : std::as_const(proposals))
            for (const QString& code : own)
                longer << (start.isEmpty() ? code : start + QLatin1Char(' ') + code);
        proposals = longer;
    }
    return proposals;
}

bool CangjieCodes::isPhraseCodeForm(const QString& phrase, const QString& code) const {
    const QStringList characters = characterList(phrase);
    const QStringList parts = code.split(QLatin1Char(' '));
    for (const QString& character : characters)
        if (characterCodes(character).isEmpty())
            return true;
    if (parts.size() != characters.size())
        return false;
    for (qsizetype i = 0; i < parts.size(); ++i)
        if (!characterCodes(characters.at(i)).contains(parts.at(i)))
            return false;
    return true;
}

} // namespace content
