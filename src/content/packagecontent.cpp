#include "content/packagecontent.h"

#include "content/dictionaryfile.h"
#include "content/dictionarykeys.h"
#include "content/games.h"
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
QString tr(const char* text) {
    return QCoreApplication::translate("content::PackageContent", text);
}

bool readFile(const QString& path, QByteArray& bytes, QString& error) {
    if (const Status read = RegularFile::read(path, bytes); !read) {
        error = tr("無法讀取 %1：%2").arg(path, read.detail());
        return false;
    }
    return true;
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

bool PackageContent::isWritable(QString& why) const {
    const QString school = schoolFolder();
    if (!school.isEmpty() && m_folder != school)
        return canMakeSchoolFolder(school, why);
    QStringList places = {m_folder + QStringLiteral("data"), path(QStringLiteral("data/GameData")), path(Game1Folder),
                          path(Game5Folder)};
    for (const GameInfo& g : Games)
        if (g.listFile)
            places << path(listPath(g.number));
    for (const GameInfo& g : Games) {
        if (g.dictionary)
            places << path(dictionaryPath(g.number));
        for (Language l : Languages)
            if (g.speaks)
                places << path(soundFolder(g.number, l));
    }
    for (const QString& place : std::as_const(places)) {
        if (QFileInfo::exists(place) && !isWritableHere(place)) {
            if (m_folder == school) {
                why = tr("無法寫入 %1（學校的內容資料夾）。請以系統管理員的身分開啟內容編輯器。")
                          .arg(QDir::toNativeSeparators(place));
                return false;
            }
            why = tr("無法寫入 %1。請用檔案管理員或 chmod u+w 給予寫入權限，或把整個套件資料夾複製到可寫入的地方，"
                     "再在編輯器中開啟那個資料夾。")
                      .arg(QDir::toNativeSeparators(place));
            return false;
        }
    }
    return true;
}

QString PackageContent::refusal(bool overwriteChanged) const {
    QString why;
    if (!isWritable(why))
        return why;
    const QStringList outside = outsideTargets(*this);
    if (!outside.isEmpty())
        return tr("沒有儲存：%1 連結到套件資料夾以外的地方，編輯器不會寫入或刪除套件以外的檔案。請把連結換成套件裡的"
                  "檔案或資料夾，再重新開啟套件。")
            .arg(outside.join(QStringLiteral("、")));
    const QStringList unfaithful = unfaithfulFiles();
    if (!unfaithful.isEmpty())
        return tr("沒有儲存：編輯器無法如實讀出 %1，儲存會毀掉其中讀不出的文字。請先用文字編輯器把它另存為 "
                  "UTF-8 編碼，再重新開啟套件。")
            .arg(unfaithful.join(QStringLiteral("、")));
    const QStringList changed = changedOnDisk();
    if (!changed.isEmpty() && !overwriteChanged)
        return tr("沒有儲存：%1 在開啟後被其他程式或另一個編輯器修改了，儲存會蓋掉那些修改。").arg(nativeList(changed));
    return {};
}

bool PackageContent::save(QString& error, bool overwriteChanged) {
    if (const QString why = refusal(overwriteChanged); !why.isEmpty()) {
        error = why;
        return false;
    }
    // The first save of a package with a school folder copies the material there and goes on writing into
    // the copy: the package's shipped files stay the sample.
    const QString school = schoolFolder();
    if (!school.isEmpty() && m_folder != school && isModified()) {
        if (!makeSchoolFolder(packageFolder(), school, error))
            return false;
        m_folder = school;
        m_iniPath = m_folder + QStringLiteral("tamo.ini");
    }
    const bool written = saveSettings(error) && saveLists(error) && savePoems(error) && savePictures(error) &&
                         saveSounds(error) && saveDictionaries(error);
    if (m_folder == school)
        shareWithEveryone(school);
    if (!written)
        return false;
    removeLeftovers();
    QString reopenError;
    return open(packageFolder(), reopenError) || (error = reopenError, false);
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
bool PackageContent::saveSettings(QString& error) const {
    if (m_edits.seconds == saved().seconds)
        return true;
    return writePracticeSeconds(m_folder, m_edits.seconds, error);
}

// The games' lists: only a list whose bytes change is written.
bool PackageContent::saveLists(QString& error) const {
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
        if (!writeAtomically(path(listPath(game)), bytes, error))
            return false;
    }
    return true;
}

// Game 5: changed and new texts; then the files no text keeps.
bool PackageContent::savePoems(QString& error) const {
    QSet<QString> poemNames;
    for (const Poem& poem : std::as_const(m_edits.poems)) {
        poemNames.insert(poem.fileName);
        const TextForm form = poem.file.readable ? poem.file.form : TextForm{true, true, false};
        const bool sameText = poem.file.readable && poem.text == poem.file.text;
        const QByteArray bytes = sameText ? poem.file.original : textBytes(poem.text, form);
        const bool unchanged = poem.originalName == poem.fileName && poem.text == poem.file.text;
        if (unchanged || (poem.originalName == poem.fileName && poem.file.readable && bytes == poem.file.original))
            continue;
        if (!writeAtomically(path(Game5Folder + poem.fileName), bytes, error))
            return false;
    }
    for (const Poem& old : poemsOnDisk()) {
        if (!poemNames.contains(old.fileName) && !QFile::remove(path(Game5Folder + old.fileName))) {
            error = tr("無法刪除 %1").arg(path(Game5Folder + old.fileName));
            return false;
        }
    }
    return true;
}

// Game 1: renames go through a temporary name first, so two pictures may swap names; then the removed
// pictures go and the new ones are written.
bool PackageContent::savePictures(QString& error) const {
    QSet<QString> pictureNames;
    QList<QPair<QString, QString>> renames;
    for (const Picture& picture : std::as_const(m_edits.pictures)) {
        pictureNames.insert(picture.fileName);
        if (!picture.originalName.isEmpty() && picture.originalName != picture.fileName)
            renames.append({picture.originalName, picture.fileName});
    }
    QSet<QString> moved;
    for (const auto& [from, to] : std::as_const(renames)) {
        if (!QFile::rename(path(Game1Folder + from), path(Game1Folder + from + QStringLiteral(".renaming")))) {
            error = tr("無法重新命名 %1").arg(path(Game1Folder + from));
            return false;
        }
        moved.insert(from);
    }
    for (const QString& old : pictureFilesOnDisk()) {
        if (!moved.contains(old) && !pictureNames.contains(old) && !QFile::remove(path(Game1Folder + old))) {
            error = tr("無法刪除 %1").arg(path(Game1Folder + old));
            return false;
        }
    }
    for (const auto& [from, to] : std::as_const(renames)) {
        QFile::remove(path(Game1Folder + to));
        if (!QFile::rename(path(Game1Folder + from + QStringLiteral(".renaming")), path(Game1Folder + to))) {
            error = tr("無法重新命名 %1").arg(path(Game1Folder + from));
            return false;
        }
    }
    for (const Picture& picture : std::as_const(m_edits.pictures)) {
        if (!picture.newBytes.isEmpty() &&
            !writeAtomically(path(Game1Folder + picture.fileName), picture.newBytes, error))
            return false;
    }
    return true;
}

// Sounds: each new one copied to its place in the package.
bool PackageContent::saveSounds(QString& error) const {
    for (auto it = m_edits.sounds.cbegin(); it != m_edits.sounds.cend(); ++it) {
        QByteArray bytes;
        if (!readFile(it.value(), bytes, error) || !writeAtomically(path(it.key()), bytes, error))
            return false;
    }
    return true;
}

// Dictionaries: every row kept in order, the rows of a text with new codes replaced by them.
bool PackageContent::saveDictionaries(QString& error) {
    for (auto byGame = m_edits.codes.cbegin(); byGame != m_edits.codes.cend(); ++byGame) {
        const int game = byGame.key();
        const Edits::Codes& pending = byGame.value();
        if (pending.isEmpty() || !hasDictionary(game))
            continue;
        QString keyText;
        if (!DictionaryKeys::initSodium() || !DictionaryKeys::readKeyText(m_iniPath, keyText, error))
            return false;
        QList<DictionaryFile::Entry> entries;
        const QString db = path(dictionaryPath(game));
        if (QFileInfo(db).isFile() && !DictionaryFile::dump(m_iniPath, dictionaryTable(game), db, entries, error))
            return false;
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
        if (!DictionaryFile::build(keys, dictionaryTable(game), rebuilt, db, error))
            return false;
    }
    return true;
}

} // namespace content
