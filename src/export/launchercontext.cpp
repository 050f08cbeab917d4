#include "export/launchercontext.h"

#include "content/clssqldb.h"
#include "content/games.h"
#include "content/namedlists.h"
#include "content/packagepath.h"
#include "content/textfile.h"
#include "export/exportprogress.h"
#include "services/message.h"

#include <QCoreApplication>
#include <QDir>

namespace {
void showCritical(const QString& text) {
    Msg::ShowMessage(text, MsgIcon::Critical);
}

QString translated(const char* text) {
    return QCoreApplication::translate("GameData", text);
}
} // namespace

struct LauncherContext::Dictionary {
    std::unique_ptr<clsSqlDb> db;
    bool lookupErrorShown = false;
};

LauncherContext::LauncherContext() = default;
LauncherContext::LauncherContext(const modMain::AppContext& folders) : modMain::AppContext(folders) {}
LauncherContext::~LauncherContext() = default;

bool LauncherContext::LoadGame1Files(const QStringList& names, ExportProgress* progress) {
    // Only the pictures the game can show and answer are questions: the rest is skipped and does not count.
    const QStringList usable = content::usablePictures(names);
    if (usable.size() < content::QuestionsPerExport) {
        showCritical(translated("Error loading game1 data: %1 holds %2 usable pictures (PNG files whose second "
                                "character is a letter A to Z), %3 needed.")
                         .arg(QDir::toNativeSeparators(contentRoot() + content::Game1Folder),
                              QString::number(usable.size()), QString::number(content::QuestionsPerExport)));
        return false;
    }
    Game1Files = usable;
    if (progress)
        for (qsizetype i = 0; i < names.size(); ++i)
            StepProgress(*progress);
    return true;
}

bool LauncherContext::refusesFile(const QString& path, const content::TextFile& file) {
    const QString native = QDir::toNativeSeparators(path);
    if (!file.readable)
        showCritical(translated("無法讀取 %1：%2").arg(native, file.error));
    else if (file.utf16)
        showCritical(
            translated("%1 是 UTF-16 編碼的文字，遊戲讀不出來。請用文字編輯器把它另存為 UTF-8 編碼。").arg(native));
    else if (!file.validUtf8)
        showCritical(
            translated("%1 第 %2 行不是有效的 UTF-8 文字，遊戲會顯示亂碼。請用文字編輯器把它另存為 UTF-8 編碼。")
                .arg(native, QString::number(file.invalidLine)));
    else
        return false;
    return true;
}

bool LauncherContext::LoadGameData(int game) {
    const content::GameInfo* g = content::gameInfo(game);
    if (!g)
        return false;
    switch (g->material) {
    case content::Material::Pictures:
        return LoadGame1Files(content::packageFiles(contentRoot(), content::Game1Folder, QString()), nullptr);
    case content::Material::List: {
        // A list linked out of the package is missing (content/packagepath.h).
        const QString chosen = m_lists.value(game);
        const QString relative = chosen.isEmpty() ? content::defaultList(contentRoot(), game).path
                                                  : content::findList(contentRoot(), game, chosen).path;
        const QString path = contentRoot() + (relative.isEmpty() ? content::namedListPath(game, chosen) : relative);
        const content::TextFile file =
            content::isInsidePackage(contentRoot(), path) ? content::readTextFile(path) : content::TextFile();
        if (!file.exists) {
            showCritical(
                translated("Cannot find game%1 data: %2 not found.").arg(game).arg(QDir::toNativeSeparators(path)));
            return false;
        }
        // A list the launcher cannot read as UTF-8 would give questions of garbage: the export is refused.
        if (refusesFile(path, file))
            return false;
        QList<content::Entry> entries = content::questionEntries(content::linesOf(file.text));
        QList<content::Entry>* items = itemsOf(game);
        if (items)
            *items = std::move(entries);
        return items != nullptr;
    }
    case content::Material::Texts: {
        // A text linked out of the package is none of the game's (content/packagepath.h).
        const QString folder = contentRoot() + content::Game5Folder;
        const QStringList names = content::packageFiles(contentRoot(), content::Game5Folder, QStringLiteral("txt"));
        if (names.isEmpty()) {
            showCritical(translated("Cannot find game%1 data: %2 holds no text file (.txt).")
                             .arg(game)
                             .arg(QDir::toNativeSeparators(folder)));
            return false;
        }
        // Every text is read: one the launcher cannot read refuses the export, an empty or overlong one is
        // never chosen.
        // A poem chosen by name (homework, or the package's default) is the only one drawn from.
        const QString chosen = m_lists.value(game);
        const QString poem = chosen.isEmpty() ? content::defaultList(contentRoot(), game).path
                                              : content::findList(contentRoot(), game, chosen).path;
        if (!chosen.isEmpty() && poem.isEmpty()) {
            showCritical(translated("Cannot find game%1 data: %2 not found.")
                             .arg(game)
                             .arg(QDir::toNativeSeparators(contentRoot() + content::namedListPath(game, chosen))));
            return false;
        }
        QStringList numbers;
        for (int i = 0; i < names.size(); ++i) {
            if (!poem.isEmpty() && content::Game5Folder + names.at(i) != poem)
                continue;
            const content::TextFile file = content::readTextFile(folder + names.at(i));
            if (refusesFile(folder + names.at(i), file))
                return false;
            if (content::textFault(file.text) == content::TextFault::None)
                numbers << QString::number(i + 1);
        }
        if (numbers.isEmpty()) {
            showCritical(translated("%1 沒有可用的文章：每一篇都是空的，或超過 %2 個字。")
                             .arg(QDir::toNativeSeparators(folder), QString::number(content::MaxTextLength)));
            return false;
        }
        Game5Numbers = numbers;
        return true;
    }
    }
    return false;
}

void LauncherContext::setPractisedList(int game, const QString& name) {
    if (name.isEmpty())
        m_lists.remove(game);
    else
        m_lists.insert(game, name);
}

QList<content::Entry>* LauncherContext::itemsOf(int game) {
    switch (game) {
    case 2:
        return &Game2Items;
    case 3:
        return &Game3Items;
    case 4:
        return &Game4Items;
    }
    return nullptr;
}

const QList<content::Entry>& LauncherContext::items(int game) const {
    static const QList<content::Entry> none;
    const QList<content::Entry>* found = const_cast<LauncherContext*>(this)->itemsOf(game);
    return found ? *found : none;
}

LauncherContext::DictionaryMode LauncherContext::dictionaryOf(int game) {
    const content::GameInfo* g = content::gameInfo(game);
    return g && g->dictMode == CharDictionary     ? CharDictionary
           : g && g->dictMode == PhraseDictionary ? PhraseDictionary
                                                  : NoDictionary;
}

bool LauncherContext::OpenDictionary(DictionaryMode mode) {
    if (mode == NoDictionary)
        return false;
    const int game = content::gameOfDictMode(mode);
    const QString file = content::dictionaryPath(game);
    const QString root = contentRoot();
    if (!content::isFileInPackage(root, file)) {
        // "jex_phrease" is misspelt on purpose: it is the message text that packages and users know.
        const QString named = mode == CharDictionary ? file : QStringLiteral("data/jex_phrease.db");
        showCritical(QCoreApplication::translate("GameExporter", "File %1 not found.").arg(root + named));
        return false;
    }
    auto& slot = m_dictionaries[mode - 1];
    slot.reset(); // the previous connection closes before the new one opens
    slot = std::make_unique<Dictionary>();
    slot->db = std::make_unique<clsSqlDb>(contentRoot() + QStringLiteral("tamo.ini"));
    if (!slot->db->ConnectDB(contentRoot() + file))
        return false;
    // A dictionary that opens with the key but lacks the game's table (the two files swapped, or one
    // damaged) or holds no code would give every question an empty answer: the game is refused.
    QString detail;
    const content::DictionaryFault fault = content::dictionaryFault(*slot->db, game, detail);
    if (fault == content::DictionaryFault::None)
        return true;
    const QString native = QDir::toNativeSeparators(contentRoot() + file);
    if (fault == content::DictionaryFault::NoTable)
        showCritical(
            translated(
                "字典 %1 不能用：%2。遊戲 %3 要用有表格 %4 的字典（jex_char.db 和 jex_phrase.db 是不是互換了？）。")
                .arg(native, detail, QString::number(game), content::dictionaryTable(game)));
    else
        showCritical(
            translated("字典 %1 是空的，沒有任何輸入碼，遊戲 %2 的題目都答不了。").arg(native, QString::number(game)));
    slot->db->CloseDB();
    return false;
}

bool LauncherContext::LookupCodes(DictionaryMode mode, const QString& text, QString& codes) {
    codes.clear();
    // A dictionary that failed to open has said so already.
    if (mode == NoDictionary || !m_dictionaries[mode - 1] || !m_dictionaries[mode - 1]->db->isConnected())
        return true;
    Dictionary& dictionary = *m_dictionaries[mode - 1];
    QStringList found;
    SqlError error;
    const int game = content::gameOfDictMode(mode);
    if (!content::lookupCodes(*dictionary.db, game, text, found, error)) {
        // One message per connection: a broken dictionary would otherwise raise one per question.
        if (!dictionary.lookupErrorShown) {
            dictionary.lookupErrorShown = true;
            error.description +=
                QStringLiteral(" (%1)").arg(QDir::toNativeSeparators(contentRoot() + content::dictionaryPath(game)));
            clsSqlDb::showError(error);
        }
        return false;
    }
    codes = found.join(QLatin1Char('|'));
    return true;
}

QString LauncherContext::LookupCode(DictionaryMode mode, const QString& text) {
    QString codes;
    LookupCodes(mode, text, codes);
    return codes;
}

const clsSqlDb* LauncherContext::dictionary(DictionaryMode mode) const {
    if (mode == NoDictionary || !m_dictionaries[mode - 1])
        return nullptr;
    return m_dictionaries[mode - 1]->db.get();
}
