#include "content/packagematerial.h"

#include "content/packagepath.h"

#include "content/games.h"
#include "services/contentroot.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace content {
PackageMaterial::PackageMaterial()
    : m_cangjie([this](const QString& character) { return codes(characterGame(), character); }) {}
PackageMaterial::~PackageMaterial() = default;

Status PackageMaterial::open(const QString& folder) {
    QString f = QDir::fromNativeSeparators(folder);
    if (!f.endsWith(QLatin1Char('/')))
        f += QLatin1Char('/');
    if (!QFileInfo(f).isDir())
        return Status::notFound(folder);
    m_package = f;
    m_school = ContentRoot::schoolFolder(f);
    m_folder = ContentRoot::of(f);
    m_iniPath = m_folder + QStringLiteral("tamo.ini");
    m_saved = Edits();
    m_practice = practiceSettings(f);
    m_saved.seconds = m_practice.seconds;
    m_links.reset(m_folder);
    readLists();
    readPictures();
    readPoems();
    readEngines();
    readPath();
    m_sounds.read(m_folder, m_links);
    m_dicts.open(m_folder, m_iniPath, m_links);
    m_edits = m_saved;
    return {};
}

void PackageMaterial::readLists() {
    m_lists.clear();
    for (const GameInfo& g : Games) {
        if (g.material != Material::List)
            continue;
        // A further list chosen before that is gone (renamed or removed elsewhere): the first list again.
        if (m_listPaths.contains(g.number) && !isFileInPackage(m_folder, path(m_listPaths.value(g.number))))
            m_listPaths.remove(g.number);
        const QString list = editedListPath(g.number);
        const bool inside = list == listPath(g.number) ? m_links.inside(g.number, list) : true;
        const TextFile& file = m_lists[g.number] = inside ? readTextFile(path(list)) : TextFile();
        m_saved.lines[g.number] = linesOf(file.text);
    }
}

void PackageMaterial::readPath() {
    const QString file = path(PathFile);
    m_pathFile = QFileInfo::exists(file) && isFileInPackage(m_folder, file) ? readTextFile(file) : TextFile();
    const LessonPath read = parseLessonPath(m_pathFile.original);
    m_saved.lessons = read.lessons;
    m_pathProblems = read.problems;
}

QString PackageMaterial::editedListPath(int game) const {
    return m_listPaths.value(game, listPath(game));
}

const TextFile& PackageMaterial::listFile(int game) const {
    static const TextFile none;
    const auto it = m_lists.constFind(game);
    return it != m_lists.cend() ? *it : none;
}

const QStringList& PackageMaterial::lines(int game) const {
    static const QStringList none;
    const auto it = m_edits.lines.constFind(game);
    return it != m_edits.lines.cend() ? *it : none;
}

void PackageMaterial::readPictures() {
    // A picture a killed save left halfway through a rename gets its name back, so it is not lost.
    if (QFileInfo(path(Game1Folder)).isDir() && isWritableHere(path(Game1Folder)) && m_links.inside(1, Game1Folder))
        for (const QString& name : QDir(path(Game1Folder)).entryList({QStringLiteral("*.renaming")}, QDir::Files))
            if (!QFileInfo::exists(path(Game1Folder + name.chopped(9))) && m_links.inside(1, Game1Folder + name))
                QFile::rename(path(Game1Folder + name), path(Game1Folder + name.chopped(9)));
    m_pictureFiles = m_links.filesInside(1, Game1Folder, QString());
    for (const QString& name : std::as_const(m_pictureFiles))
        m_saved.pictures.append({name, name, {}});
}

void PackageMaterial::readPoems() {
    m_poemsOnDisk.clear();
    for (const QString& name : m_links.filesInside(5, Game5Folder, QStringLiteral("txt"))) {
        Poem poem;
        poem.fileName = poem.originalName = name;
        poem.file = readTextFile(path(Game5Folder + name));
        poem.text = poem.file.text;
        m_poemsOnDisk.append(poem);
    }
    m_saved.poems = m_poemsOnDisk;
}

// The engines and the data folders the launcher copies whole: a link in them that leads out fails the copy.
void PackageMaterial::readEngines() {
    for (const GameInfo& g : Games) {
        const int game = g.number;
        m_links.inside(game, engineMovie(game));
        m_links.inside(game, gameFolder(game) + QStringLiteral("data/"));
        m_links.noteLinksIn(game, gameFolder(game) + QStringLiteral("data"));
    }
}

QStringList PackageMaterial::codes(int game, const QString& text) const {
    const auto pending = m_edits.codes.constFind(game);
    if (pending != m_edits.codes.cend()) {
        const auto it = pending->constFind(text);
        if (it != pending->cend())
            return *it;
    }
    return dictionaryCodes(game, text);
}

bool PackageMaterial::hasSound(int game, Language language, const QString& sound) const {
    if (!speaks(game) || sound.isEmpty())
        return false;
    // The session's new sounds are few: the path is only made when there are some.
    if (!m_edits.sounds.isEmpty() && m_edits.sounds.contains(soundPath(game, language, sound)))
        return true;
    return m_sounds.contains(game, language, sound);
}

QString PackageMaterial::soundFile(int game, Language language, const QString& sound) const {
    const QString relative = soundPath(game, language, sound);
    const auto pending = m_edits.sounds.constFind(relative);
    if (pending != m_edits.sounds.cend())
        return *pending;
    return m_sounds.contains(game, language, sound) ? path(relative) : QString();
}

} // namespace content
