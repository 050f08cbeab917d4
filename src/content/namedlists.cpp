#include "content/namedlists.h"

#include "content/gameformat.h"
#include "content/games.h"
#include "content/packagepath.h"
#include "content/textfile.h"

#include <QFile>
#include <QStringList>

namespace content {

namespace {
const QString kTxt = QStringLiteral(".txt");

// The name a poem's file goes by: its file name without the ".txt" (or "txt") it ends in.
QString poemName(const QString& fileName) {
    if (fileName.endsWith(kTxt, Qt::CaseInsensitive))
        return fileName.chopped(kTxt.size());
    return fileName.chopped(3);
}

QString furtherFolder(int game) {
    return QStringLiteral("data/GameData/game%1/").arg(game);
}
} // namespace

bool isListName(const QString& name) {
    if (!isPlainFileName(name) || name.size() > MaxListName || name.startsWith(QLatin1Char('.')))
        return false;
    if (name.endsWith(kTxt, Qt::CaseInsensitive) || name.trimmed() != name)
        return false;
    for (const QChar c : name)
        if (c.category() == QChar::Other_Control)
            return false;
    return true;
}

QString namedListPath(int game, const QString& name) {
    return furtherFolder(game) + name + kTxt;
}

ListIndex readListIndex(const QString& root) {
    ListIndex index;
    const QString path = root + ListIndexPath;
    if (!isFileInPackage(root, path))
        return index;
    const TextFile file = readTextFile(path);
    int game = 0;
    for (const QString& raw : linesOf(file.text)) {
        const QString line = raw.trimmed();
        if (line.startsWith(QLatin1Char('[')) && line.endsWith(QLatin1Char(']'))) {
            const QString section = line.mid(1, line.size() - 2).trimmed();
            bool ok = false;
            game = section.startsWith(QLatin1String("game")) ? section.mid(4).toInt(&ok) : 0;
            if (!ok || !isGame(game))
                game = 0;
            continue;
        }
        const qsizetype eq = line.indexOf(QLatin1Char('='));
        if (!isGame(game) || eq < 0) // outside a game's section
            continue;
        const QString key = line.left(eq).trimmed();
        const QString value = line.mid(eq + 1).trimmed();
        if (key == QLatin1String("name") && hasList(game))
            index.mainName[game] = value;
        else if (key == QLatin1String("default"))
            index.defaultName[game] = value;
    }
    return index;
}

QByteArray listIndexBytes(const ListIndex& index) {
    QStringList lines;
    for (const GameInfo& g : Games) {
        const QString name = index.mainName.value(g.number);
        const QString def = index.defaultName.value(g.number);
        if (name.isEmpty() && def.isEmpty())
            continue;
        lines << QStringLiteral("[game%1]").arg(g.number);
        if (!name.isEmpty())
            lines << QStringLiteral("name=") + name;
        if (!def.isEmpty())
            lines << QStringLiteral("default=") + def;
    }
    return linesBytes(lines, TextForm{true, true, true});
}

Status writeListIndex(const QString& root, const ListIndex& index) {
    return writeAtomically(root + ListIndexPath, listIndexBytes(index));
}

QString mainListName(const ListIndex& index, int game) {
    const QString name = index.mainName.value(game);
    return isListName(name) ? name : QStringLiteral("game%1").arg(game);
}

QList<NamedList> gameLists(const QString& root, int game) {
    QList<NamedList> lists;
    const GameInfo* g = gameInfo(game);
    if (!g)
        return lists;
    if (g->material == Material::Texts) {
        for (const QString& file : packageFiles(root, Game5Folder, QStringLiteral("txt")))
            lists << NamedList{poemName(file), Game5Folder + file};
        return lists;
    }
    if (g->material != Material::List)
        return lists;
    const ListIndex index = readListIndex(root);
    if (isFileInPackage(root, root + listPath(game)))
        lists << NamedList{mainListName(index, game), listPath(game)};
    QStringList further = packageFiles(root, furtherFolder(game), QStringLiteral("txt"));
    further.sort();
    for (const QString& file : std::as_const(further)) {
        if (!file.endsWith(kTxt, Qt::CaseSensitive))
            continue;
        const QString name = file.chopped(kTxt.size());
        if (isListName(name) && (lists.isEmpty() || lists.front().name != name))
            lists << NamedList{name, furtherFolder(game) + file};
    }
    return lists;
}

NamedList findList(const QString& root, int game, const QString& name) {
    for (const NamedList& list : gameLists(root, game))
        if (list.name == name)
            return list;
    return {};
}

NamedList defaultList(const QString& root, int game) {
    const QString name = readListIndex(root).defaultName.value(game);
    if (!name.isEmpty()) {
        const NamedList found = findList(root, game, name);
        if (!found.path.isEmpty())
            return found;
    }
    if (hasList(game))
        return NamedList{mainListName(readListIndex(root), game), listPath(game)};
    return {};
}

} // namespace content
