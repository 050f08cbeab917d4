#include "content/packagedictionaries.h"

#include "content/clssqldb.h"
#include "content/dictionarykeys.h"
#include "content/gameformat.h"
#include "content/games.h"
#include "content/packagelinks.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QSet>

namespace content {
namespace {
QString tr(const char* text) {
    return QCoreApplication::translate("content::PackageContent", text);
}
} // namespace

PackageDictionaries::PackageDictionaries() = default;
PackageDictionaries::~PackageDictionaries() = default;

void PackageDictionaries::open(const QString& root, const QString& iniPath, PackageLinks& links) {
    QString keyText;
    const Status key = DictionaryKeys::readKeyText(iniPath, keyText);
    m_keyError = key ? QString() : key.toString();
    m_dicts.clear();
    for (const GameInfo& g : Games) {
        if (!g.dictionary)
            continue;
        const int game = g.number;
        Dictionary& d = m_dicts[game];
        const QString file = root + dictionaryPath(game);
        if (!links.inside(game, dictionaryPath(game)) || !QFileInfo(file).isFile()) {
            d.error = tr("找不到字典檔");
            continue;
        }
        auto db = std::make_unique<clsSqlDb>(iniPath);
        SqlError sqlError;
        if (!db->ConnectDB(file, sqlError)) {
            d.error = QStringLiteral("Error %1: %2").arg(sqlError.number).arg(sqlError.description);
            continue;
        }
        // The launcher's own test of a dictionary: its game's table, with a code in it.
        QString detail;
        switch (dictionaryFault(*db, game, detail)) {
        case DictionaryFault::NoTable:
            d.error =
                tr("沒有表格 %1：%2；jex_char.db 和 jex_phrase.db 是不是互換了？").arg(dictionaryTable(game), detail);
            continue;
        case DictionaryFault::Empty:
            d.error = tr("字典是空的，沒有任何輸入碼");
            d.empty = true;
            continue;
        case DictionaryFault::None:
            break;
        }
        d.db = std::move(db);
    }
}

void PackageDictionaries::close(int game) {
    const auto it = m_dicts.find(game);
    if (it != m_dicts.end())
        it->second.db.reset();
}

const PackageDictionaries::Dictionary* PackageDictionaries::find(int game) const {
    const auto it = m_dicts.find(game);
    return it == m_dicts.cend() ? nullptr : &it->second;
}

bool PackageDictionaries::isOpen(int game) const {
    const Dictionary* d = find(game);
    return d && d->db;
}

bool PackageDictionaries::isEmpty(int game) const {
    const Dictionary* d = find(game);
    return d && d->empty;
}

QString PackageDictionaries::error(int game) const {
    const Dictionary* d = find(game);
    return d ? d->error : QString();
}

QStringList PackageDictionaries::codes(int game, const QString& text) const {
    const Dictionary* d = find(game);
    if (!d || !d->db || text.isEmpty())
        return {};
    const auto cached = d->codeCache.constFind(text);
    if (cached != d->codeCache.cend())
        return *cached;
    SqlError error;
    QStringList codes;
    if (!lookupCodes(*d->db, game, text, codes, error))
        codes.clear();
    d->codeCache.insert(text, codes);
    return codes;
}

QStringList PackageDictionaries::texts(int game) const {
    const Dictionary* d = find(game);
    if (!d || !d->db)
        return {};
    if (!d->texts) {
        QList<QStringList> rows;
        SqlError error;
        QStringList texts;
        QSet<QString> seen;
        if (d->db->Exec(QStringLiteral("SELECT DECRYPT(Text) FROM %1 ORDER BY rowid").arg(dictionaryTable(game)), {},
                        rows, error))
            for (const QStringList& row : std::as_const(rows))
                if (!seen.contains(row.value(0))) {
                    seen.insert(row.value(0));
                    texts << row.value(0);
                }
        d->texts = texts;
    }
    return *d->texts;
}

} // namespace content
