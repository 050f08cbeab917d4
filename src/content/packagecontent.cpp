#include "content/packagecontent.h"

#include "content/dictionaryfile.h"
#include "content/dictionarykeys.h"
#include "content/games.h"
#include "content/lessonpath.h"
#include "content/namedlists.h"
#include "content/packagepath.h"
#include "content/schoolfolder.h"
#include "services/atomicfile.h"
#include "services/regularfile.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QRegularExpression>

#include <algorithm>

namespace content {
namespace {
Status removeFile(const QString& path) {
    QFile file(path);
    return file.remove() ? Status() : Status::ioError(path, file.errorString());
}

Status renameFile(const QString& from, const QString& to) {
    QFile file(from);
    return file.rename(to) ? Status() : Status::ioError(from, file.errorString());
}

QString nativeList(const QStringList& paths) {
    QStringList native;
    for (const QString& p : paths)
        native << QDir::toNativeSeparators(p);
    return native.join(QStringLiteral("、"));
}
} // namespace

void PackageContent::addSound(int game, Language language, const QString& sound, const QString& sourceFile) {
    m_edits.sounds.insert(soundPath(game, language, sound), sourceFile);
}

QString PackageContent::newSoundName(int game, const QSet<QString>& alsoTaken) const {
    static const QRegularExpression numbered(QStringLiteral("^([A-Za-z_-]*)(\\d+)$"));
    QSet<QString> taken = alsoTaken;
    QString prefix = QStringLiteral("g%1_").arg(game);
    int width = 3;
    int highest = 0;
    QHash<QString, int> highestOf;
    for (const QString& line : lines(game)) {
        const QString sound = parseLine(line).sound;
        taken.insert(sound);
        const QRegularExpressionMatch m = numbered.match(sound);
        if (m.hasMatch()) {
            prefix = m.captured(1);
            width = int(m.capturedLength(2));
            highestOf[prefix] = std::max(highestOf.value(prefix), m.captured(2).toInt());
        }
    }
    highest = highestOf.value(prefix);
    for (int n = highest + 1;; ++n) {
        const QString name = prefix + QStringLiteral("%1").arg(n, width, 10, QLatin1Char('0'));
        if (!taken.contains(name))
            return name;
    }
}

Status PackageContent::writable() const {
    const QString school = schoolFolder();
    if (!school.isEmpty() && m_folder != school)
        return canMakeSchoolFolder(school);
    QStringList places = {m_folder + QStringLiteral("data"), path(QStringLiteral("data/GameData")), path(Game1Folder),
                          path(Game5Folder)};
    for (const GameInfo& g : Games)
        if (g.listFile)
            places << path(editedListPath(g.number));
    for (const GameInfo& g : Games) {
        if (g.dictionary)
            places << path(dictionaryPath(g.number));
        for (Language l : Languages)
            if (g.speaks)
                places << path(soundFolder(g.number, l));
    }
    for (const QString& place : std::as_const(places)) {
        if (QFileInfo::exists(place) && !isWritableHere(place)) {
            if (m_folder == school)
                return Status::error(Status::Code::Refused, school, place);
            return Status::error(Status::Code::Refused, place);
        }
    }
    return {};
}

Status PackageContent::refusal(bool overwriteChanged) const {
    TAMO_RETURN_IF_ERROR(writable());
    const QStringList outside = outsideTargets(*this);
    if (!outside.isEmpty())
        return Status::error(Status::Code::OutsideRoot, outside.join(QStringLiteral("、")));
    const QStringList unfaithful = unfaithfulFiles();
    if (!unfaithful.isEmpty())
        return Status::error(Status::Code::Unsupported, unfaithful.join(QStringLiteral("、")));
    const QStringList changed = changedOnDisk();
    if (!changed.isEmpty() && !overwriteChanged)
        return Status::busy(nativeList(changed));
    return {};
}

Status PackageContent::save(bool overwriteChanged) {
    TAMO_RETURN_IF_ERROR(refusal(overwriteChanged));
    // The first save of a package with a school folder copies the material there and goes on writing into
    // the copy: the package's shipped files stay the sample.
    const QString school = schoolFolder();
    if (!school.isEmpty() && m_folder != school && isModified()) {
        TAMO_RETURN_IF_ERROR(makeSchoolFolder(packageFolder(), school));
        m_folder = school;
        m_iniPath = m_folder + QStringLiteral("tamo.ini");
    }
    const Status written = writeChanges();
    if (m_folder == school)
        shareWithEveryone(school);
    TAMO_RETURN_IF_ERROR(written);
    removeLeftovers();
    return open(packageFolder());
}

QString PackageContent::editedListName(int game) const {
    for (const NamedList& list : gameLists(m_folder, game))
        if (list.path == editedListPath(game))
            return list.name;
    return mainListName(readListIndex(m_folder), game);
}

Status PackageContent::prepareListChange() {
    if (isModified())
        return Status::busy(QCoreApplication::translate("content::PackageContent", "清單"),
                            QCoreApplication::translate("content::PackageContent", "請先儲存修改"));
    TAMO_RETURN_IF_ERROR(writable());
    const QString school = schoolFolder();
    if (!school.isEmpty() && m_folder != school) {
        TAMO_RETURN_IF_ERROR(makeSchoolFolder(packageFolder(), school));
        m_folder = school;
        m_iniPath = m_folder + QStringLiteral("tamo.ini");
        shareWithEveryone(school);
    }
    return {};
}

Status PackageContent::openList(int game, const QString& name) {
    if (isModified())
        return Status::busy(name, QCoreApplication::translate("content::PackageContent", "請先儲存修改"));
    const NamedList list = findList(m_folder, game, name);
    if (list.path.isEmpty())
        return Status::notFound(name);
    if (list.path == listPath(game))
        m_listPaths.remove(game);
    else
        m_listPaths.insert(game, list.path);
    return open(packageFolder());
}

Status PackageContent::addList(int game, const QString& name) {
    if (!hasList(game) || !isListName(name))
        return Status::invalid(name, QCoreApplication::translate("content::PackageContent", "不能當清單的名稱"));
    TAMO_RETURN_IF_ERROR(prepareListChange());
    if (!findList(m_folder, game, name).path.isEmpty())
        return Status::invalid(name, QCoreApplication::translate("content::PackageContent", "已經有這個清單"));
    const QString relative = namedListPath(game, name);
    if (!isInsidePackage(m_folder, path(relative)))
        return Status::error(Status::Code::OutsideRoot, relative);
    TAMO_RETURN_IF_ERROR(writeAtomically(path(relative), linesBytes({}, newFileForm())));
    m_listPaths.insert(game, relative);
    return open(packageFolder());
}

Status PackageContent::renameList(int game, const QString& name) {
    if (!hasList(game) || !isListName(name))
        return Status::invalid(name, QCoreApplication::translate("content::PackageContent", "不能當清單的名稱"));
    TAMO_RETURN_IF_ERROR(prepareListChange());
    const QString old = editedListName(game);
    if (old == name)
        return {};
    if (!findList(m_folder, game, name).path.isEmpty())
        return Status::invalid(name, QCoreApplication::translate("content::PackageContent", "已經有這個清單"));
    ListIndex index = readListIndex(m_folder);
    if (editedListPath(game) == listPath(game)) {
        index.mainName[game] = name;
    } else {
        const QString to = namedListPath(game, name);
        if (!isInsidePackage(m_folder, path(to)) || !isInsidePackage(m_folder, path(editedListPath(game))))
            return Status::error(Status::Code::OutsideRoot, to);
        TAMO_RETURN_IF_ERROR(renameFile(path(editedListPath(game)), path(to)));
        m_listPaths.insert(game, to);
    }
    if (index.defaultName.value(game) == old)
        index.defaultName[game] = name;
    TAMO_RETURN_IF_ERROR(writeListIndex(m_folder, index));
    return open(packageFolder());
}

Status PackageContent::setDefaultList(int game, const QString& name) {
    TAMO_RETURN_IF_ERROR(prepareListChange());
    if (findList(m_folder, game, name).path.isEmpty())
        return Status::notFound(name);
    ListIndex index = readListIndex(m_folder);
    index.defaultName[game] = name;
    TAMO_RETURN_IF_ERROR(writeListIndex(m_folder, index));
    return open(packageFolder());
}

// What a killed save left beside the files this class writes: temporary files and pictures halfway
// through a rename.
void PackageContent::removeLeftovers() const {
    QStringList folders = {path(QStringLiteral("data")), path(QStringLiteral("data/GameData")), path(Game1Folder),
                           path(Game5Folder)};
    for (const GameInfo& g : Games)
        if (g.dictionary)
            folders << QFileInfo(path(dictionaryPath(g.number))).absolutePath();
    for (const GameInfo& g : Games)
        for (Language l : Languages)
            if (g.speaks)
                folders << path(soundFolder(g.number, l));
    folders.removeDuplicates();
    // A folder linked out of the package is not the package's: nothing in it is removed.
    for (const QString& folder : std::as_const(folders))
        if (isInsidePackage(m_folder, folder))
            AtomicFile::removeLeftovers(folder);
}

// The games' times: tamo.ini is written only when one changed, and then only its [Practice] keys change.
Status PackageContent::writeChanges() {
    TAMO_RETURN_IF_ERROR(saveSettings());
    TAMO_RETURN_IF_ERROR(saveLists());
    TAMO_RETURN_IF_ERROR(saveLessons());
    TAMO_RETURN_IF_ERROR(savePoems());
    TAMO_RETURN_IF_ERROR(savePictures());
    TAMO_RETURN_IF_ERROR(saveSounds());
    return saveDictionaries();
}

Status PackageContent::saveSettings() const {
    if (m_edits.seconds == saved().seconds)
        return {};
    return writePracticeSeconds(m_folder, m_edits.seconds);
}

// The games' lists: only a list whose bytes change is written.
Status PackageContent::saveLists() const {
    for (const GameInfo& g : Games) {
        const int game = g.number;
        if (!g.listFile)
            continue;
        const TextFile& file = listFile(game);
        if (lines(game) == saved().lines.value(game) && file.exists)
            continue; // what the user did not change is not rewritten, whatever its form
        if (!file.exists && lines(game).isEmpty())
            continue;
        const TextForm form = file.readable ? file.form : newFileForm();
        const QByteArray bytes = linesBytes(lines(game), form);
        if (file.readable && bytes == file.original)
            continue;
        TAMO_RETURN_IF_ERROR(writeAtomically(path(editedListPath(game)), bytes));
    }
    return {};
}

// The lesson path: rewritten whole when a lesson changed, and left as it is (comments and all) otherwise.
Status PackageContent::saveLessons() const {
    if (m_edits.lessons == saved().lessons)
        return {};
    return writeLessonPath(m_folder, m_edits.lessons);
}

// Game 5: changed and new texts; then the files no text keeps.
Status PackageContent::savePoems() const {
    QSet<QString> poemNames;
    for (const Poem& poem : std::as_const(m_edits.poems)) {
        poemNames.insert(poem.fileName);
        const TextForm form = poem.file.readable ? poem.file.form : TextForm{true, true, false};
        const bool sameText = poem.file.readable && poem.text == poem.file.text;
        const QByteArray bytes = sameText ? poem.file.original : textBytes(poem.text, form);
        const bool unchanged = poem.originalName == poem.fileName && poem.text == poem.file.text;
        if (unchanged || (poem.originalName == poem.fileName && poem.file.readable && bytes == poem.file.original))
            continue;
        TAMO_RETURN_IF_ERROR(writeAtomically(path(Game5Folder + poem.fileName), bytes));
    }
    for (const Poem& old : poemsOnDisk())
        if (!poemNames.contains(old.fileName))
            TAMO_RETURN_IF_ERROR(removeFile(path(Game5Folder + old.fileName)));
    return {};
}

// Game 1: renames go through a temporary name first, so two pictures may swap names; then the removed
// pictures go and the new ones are written.
Status PackageContent::savePictures() const {
    QSet<QString> pictureNames;
    QList<QPair<QString, QString>> renames;
    for (const Picture& picture : std::as_const(m_edits.pictures)) {
        pictureNames.insert(picture.fileName);
        if (!picture.originalName.isEmpty() && picture.originalName != picture.fileName)
            renames.append({picture.originalName, picture.fileName});
    }
    QSet<QString> moved;
    for (const auto& [from, to] : std::as_const(renames)) {
        TAMO_RETURN_IF_ERROR(
            renameFile(path(Game1Folder + from), path(Game1Folder + from + QStringLiteral(".renaming"))));
        moved.insert(from);
    }
    for (const QString& old : pictureFilesOnDisk())
        if (!moved.contains(old) && !pictureNames.contains(old))
            TAMO_RETURN_IF_ERROR(removeFile(path(Game1Folder + old)));
    for (const auto& [from, to] : std::as_const(renames)) {
        QFile::remove(path(Game1Folder + to));
        TAMO_RETURN_IF_ERROR(
            renameFile(path(Game1Folder + from + QStringLiteral(".renaming")), path(Game1Folder + to)));
    }
    for (const Picture& picture : std::as_const(m_edits.pictures))
        if (!picture.newBytes.isEmpty())
            TAMO_RETURN_IF_ERROR(writeAtomically(path(Game1Folder + picture.fileName), picture.newBytes));
    return {};
}

// Sounds: each new one copied to its place in the package.
Status PackageContent::saveSounds() const {
    for (auto it = m_edits.sounds.cbegin(); it != m_edits.sounds.cend(); ++it) {
        QByteArray bytes;
        TAMO_RETURN_IF_ERROR(RegularFile::read(it.value(), bytes));
        TAMO_RETURN_IF_ERROR(writeAtomically(path(it.key()), bytes));
    }
    return {};
}

// Dictionaries: every row kept in order, the rows of a text with new codes replaced by them.
Status PackageContent::saveDictionaries() {
    for (auto byGame = m_edits.codes.cbegin(); byGame != m_edits.codes.cend(); ++byGame) {
        const int game = byGame.key();
        const Edits::Codes& pending = byGame.value();
        if (pending.isEmpty() || !hasDictionary(game))
            continue;
        QString keyText;
        if (!DictionaryKeys::initSodium())
            return Status::error(Status::Code::Unsupported, QStringLiteral("libsodium"));
        TAMO_RETURN_IF_ERROR(DictionaryKeys::readKeyText(m_iniPath, keyText));
        QList<DictionaryFile::Entry> entries;
        const QString db = path(dictionaryPath(game));
        if (QFileInfo(db).isFile())
            TAMO_RETURN_IF_ERROR(DictionaryFile::dump(m_iniPath, dictionaryTable(game), db, entries));
        QList<DictionaryFile::Entry> rebuilt;
        rebuilt.reserve(entries.size() + pending.size());
        for (const auto& entry : std::as_const(entries))
            if (!pending.contains(entry.first))
                rebuilt.append(entry);
        for (auto it = pending.cbegin(); it != pending.cend(); ++it)
            for (const QString& code : it.value())
                rebuilt.append({it.key(), code});
        m_dicts.close(game); // the connection closes before the file is replaced
        const DictionaryKeys keys(keyText);
        TAMO_RETURN_IF_ERROR(DictionaryFile::build(keys, dictionaryTable(game), rebuilt, db));
    }
    return {};
}

} // namespace content
