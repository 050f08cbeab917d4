#include "export/launchercontext.h"

#include "content/clssqldb.h"
#include "content/textfile.h"
#include "export/exportprogress.h"
#include "services/message.h"
#include "services/modfso.h"

#include <QCoreApplication>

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
    if (names.size() < content::QuestionsPerExport) {
        showCritical(translated("Error loading game1 data."));
        return false;
    }
    Game1Files.clear();
    Game1Files.reserve(names.size());
    for (const QString& name : names) {
        Game1Files << name;
        if (progress)
            StepProgress(*progress);
    }
    return true;
}

bool LauncherContext::LoadGameData(int game) {
    switch (game) {
    case 1:
        return LoadGame1Files(modFSO::ListFiles_FSO(contentRoot() + content::Game1Folder, QString()), nullptr);
    case 2:
    case 3:
    case 4: {
        const content::TextFile file = content::readTextFile(contentRoot() + content::listPath(game));
        if (!file.exists) {
            showCritical(translated("Cannot find game%1 data.").arg(game));
            return false;
        }
        // A file that cannot be read gives no question; the export then says the list is too short.
        QList<content::Entry> entries = content::questionEntries(content::linesOf(file.text));
        (game == 2 ? Game2Items : game == 3 ? Game3Items : Game4Items) = std::move(entries);
        return true;
    }
    case 5: {
        const QString folder = contentRoot() + content::Game5Folder;
        const int n = modFSO::FolderExists_FSO(folder) ? modFSO::CountFiles_FSO(folder, QStringLiteral("txt")) : 0;
        if (n == 0) {
            showCritical(translated("Cannot find game%1 data.").arg(5));
            return false;
        }
        Game5Numbers.clear();
        Game5Numbers.reserve(n);
        for (int i = 1; i <= n; ++i)
            Game5Numbers << QString::number(i);
        return true;
    }
    default:
        return false;
    }
}

LauncherContext::DictionaryMode LauncherContext::dictionaryOf(int game) {
    return game == 2 ? CharDictionary : game == 3 ? PhraseDictionary : NoDictionary;
}

bool LauncherContext::OpenDictionary(DictionaryMode mode) {
    if (mode == NoDictionary)
        return false;
    const int game = mode == CharDictionary ? 2 : 3;
    const QString file = content::dictionaryPath(game);
    const QString root = contentRoot();
    if (!modFSO::FileExists_FSO(root + file)) {
        // "jex_phrease" is misspelt on purpose: it is the message text that packages and users know.
        const QString named = mode == CharDictionary ? file : QStringLiteral("data/jex_phrease.db");
        showCritical(QCoreApplication::translate("GameExporter", "File %1 not found.").arg(root + named));
        return false;
    }
    auto& slot = m_dictionaries[mode - 1];
    slot.reset(); // the previous connection closes before the new one opens
    slot = std::make_unique<Dictionary>();
    slot->db = std::make_unique<clsSqlDb>(root + QStringLiteral("tamo.ini"));
    return slot->db->ConnectDB(root + file);
}

QString LauncherContext::LookupCode(DictionaryMode mode, const QString& text) {
    if (mode == NoDictionary || !m_dictionaries[mode - 1])
        return QString();
    Dictionary& dictionary = *m_dictionaries[mode - 1];
    QStringList codes;
    SqlError error;
    if (!content::lookupCodes(*dictionary.db, mode == CharDictionary ? 2 : 3, text, codes, error)) {
        // One message per connection: a broken dictionary would otherwise raise one per question.
        if (!dictionary.lookupErrorShown) {
            dictionary.lookupErrorShown = true;
            clsSqlDb::showError(error);
        }
        return QString();
    }
    return codes.join(QLatin1Char('|'));
}

const clsSqlDb* LauncherContext::dictionary(DictionaryMode mode) const {
    if (mode == NoDictionary || !m_dictionaries[mode - 1])
        return nullptr;
    return m_dictionaries[mode - 1]->db.get();
}
