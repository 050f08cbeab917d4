/*
 * Fills the shared tables in modMain with the raw material of games 1 to 5. LoadGameData picks the
 * source by game number: a folder listing for game 1, a TAB-separated text file for games 2 to 4,
 * a count of text files for game 5. Each source is checked before its table is touched, so a load
 * that returns false leaves the earlier table and count in place. modMain::AppPath has to be set
 * before LoadGameData runs, as its paths start with it.
 */
#include "export/gamedata.h"

#include "export/exportprogress.h"
#include "content/gameformat.h"
#include "services/appcontext.h"
#include "services/message.h"
#include "services/modfso.h"
#include "services/modreadwritefile_ado.h"

#include <QCoreApplication>
#include <QRegularExpression>

namespace GameSources {
QString textFile(int game) {
    return QStringLiteral("data/GameData/game%1.txt").arg(game);
}
} // namespace GameSources

namespace {
constexpr int kGame1MinimumFiles = 20;

void showCritical(const QString& text) {
    Msg::ShowMessage(text, MsgIcon::Critical);
}

// True means that the file exists, not that it gave records; callers learn that from count.
bool loadTextTable(int game, QStringList& table, int& count) {
    const QString path = modMain::AppPath + GameSources::textFile(game);
    if (!modFSO::FileExists_FSO(path)) {
        showCritical(QCoreApplication::translate("GameData", "Cannot find game%1 data.").arg(game));
        return false;
    }
    QString text, errorText;
    // A failed read leaves the text empty: the table then ends up with no record.
    modReadWriteFile_ADO::ReadTextFile(text, path, QStringLiteral("UTF-8"), errorText);

    QStringList records;
    // A line ends at CR LF or at a lone LF (a file saved by a Linux editor); a lone CR stays text.
    static const QRegularExpression lineEnd(QStringLiteral("\r?\n"));
    const QStringList lines = text.split(lineEnd);
    for (const QString& line : lines) {
        // A line end at the close of the file leaves an empty last piece after the split.
        if (line.isEmpty())
            continue;
        const QStringList fields = line.split(QLatin1Char('\t'));
        if (fields.size() < 2)
            continue; // a line without a TAB has no second field: it is no question
        // Fields after the second are dropped: "ma1", "mother" and "x" between TABs become
        // "ma1|mother".
        records << content::trimSpaces(fields.at(0)) + QLatin1Char('|') + content::trimSpaces(fields.at(1));
    }
    // Counted before the filler entry is added, so count is 0 while the table's size is 1.
    count = int(records.size());
    if (records.isEmpty())
        records << QString();
    table = records;
    return true;
}
} // namespace

bool LoadGame1Files(const QStringList& names, ExportProgress* progress) {
    if (names.size() < kGame1MinimumFiles) {
        showCritical(QCoreApplication::translate("GameData", "Error loading game1 data."));
        return false;
    }
    modMain::Game1Files.clear();
    modMain::Game1Files.reserve(names.size());
    // A step lets pending events run, so code they reach can see the table partly filled.
    for (const QString& name : names) {
        modMain::Game1Files << name;
        if (progress)
            StepProgress(*progress);
    }
    return true;
}

bool LoadGameData(int game) {
    switch (game) {
    case 1:
        return LoadGame1Files(modFSO::ListFiles_FSO(modMain::AppPath + GameSources::Game1Content, QString()), nullptr);
    case 2:
        return loadTextTable(2, modMain::Game2Items, modMain::Game2Count);
    case 3:
        return loadTextTable(3, modMain::Game3Items, modMain::Game3Count);
    case 4:
        return loadTextTable(4, modMain::Game4Items, modMain::Game4Count);
    case 5: {
        const QString folder = modMain::AppPath + GameSources::Game5Folder;
        // A missing folder counts as 0 and gets the same message as an empty one.
        const int n = modFSO::FolderExists_FSO(folder) ? modFSO::CountFiles_FSO(folder, QStringLiteral("txt")) : 0;
        if (n == 0) {
            showCritical(QCoreApplication::translate("GameData", "Cannot find game%1 data.").arg(5));
            return false;
        }
        modMain::Game5Numbers.clear();
        modMain::Game5Numbers.reserve(n);
        // The entries are positions, not file names: three files give "1", "2", "3" whatever they
        // are called.
        for (int i = 1; i <= n; ++i)
            modMain::Game5Numbers << QString::number(i);
        modMain::Game5Count = n;
        return true;
    }
    default:
        return false;
    }
}
