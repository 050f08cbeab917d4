#include "content/packagecontent.h"

#include "content/clssqldb.h"
#include "content/dictionaryfile.h"
#include "content/dictionarykeys.h"
#include "content/sqlitehandle.h"
#include "services/atomicfile.h"
#include "services/contentroot.h"
#include "services/modfso.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

#include <sqlite3.h>

#include <algorithm>
#include <filesystem>
#include <system_error>

namespace content {
namespace {
QString tr(const char* text) {
    return QCoreApplication::translate("content::PackageContent", text);
}

int dictIndex(int game) {
    return game == 2 ? 0 : 1;
}

// A file or folder counts as writable when its owner may write it: root may write anything, but the
// launcher's file services treat a file without the owner's write bit as read-only for everyone.
bool writableHere(const QString& path) {
    const QFileInfo info(path);
    return info.isWritable() && (info.permissions() & QFileDevice::WriteOwner);
}

bool readFile(const QString& path, QByteArray& bytes, QString& error) {
    QFile in(path);
    if (!in.open(QIODevice::ReadOnly)) {
        error = tr("無法讀取 %1：%2").arg(path, in.errorString());
        return false;
    }
    bytes = in.readAll();
    return true;
}
} // namespace

namespace {
// The new sounds of one game, both languages.
QMap<QString, QString> soundsOf(const QMap<QString, QString>& sounds, int game) {
    QMap<QString, QString> of;
    for (Language l : Languages) {
        const QString folder = soundFolder(game, l);
        for (auto it = sounds.lowerBound(folder); it != sounds.cend() && it.key().startsWith(folder); ++it)
            of.insert(it.key(), it.value());
    }
    return of;
}
} // namespace

bool Edits::sameGame(const Edits& other, int game) const {
    switch (game) {
    case 1:
        return pictures == other.pictures;
    case 2:
    case 3:
        return lines[game - 2] == other.lines[game - 2] && codes[game - 2] == other.codes[game - 2] &&
               soundsOf(sounds, game) == soundsOf(other.sounds, game);
    case 4:
        return lines[2] == other.lines[2];
    case 5:
        return poems == other.poems;
    }
    return true;
}

PackageContent::PackageContent() = default;
PackageContent::~PackageContent() = default;

bool PackageContent::open(const QString& folder, QString& error) {
    QString f = QDir::fromNativeSeparators(folder);
    if (!f.endsWith(QLatin1Char('/')))
        f += QLatin1Char('/');
    if (!QFileInfo(f).isDir()) {
        error = tr("找不到資料夾 %1").arg(folder);
        return false;
    }
    m_package = f;
    m_school = ContentRoot::schoolFolder(f);
    m_folder = ContentRoot::of(f);
    m_iniPath = m_folder + QStringLiteral("tamo.ini");
    m_saved = Edits();
    m_practice = practiceSettings(f);
    m_saved.seconds = m_practice.seconds;
    for (QList<OutsideLink>& links : m_outsideLinks)
        links.clear();
    m_outsidePaths.clear();
    for (int game = 2; game <= 4; ++game) {
        m_lists[game - 2] = inside(game, listPath(game)) ? readTextFile(path(listPath(game))) : TextFile();
        m_saved.lines[game - 2] = linesOf(m_lists[game - 2].text);
    }
    // A picture a killed save left halfway through a rename gets its name back, so it is not lost.
    if (QFileInfo(path(Game1Folder)).isDir() && writableHere(path(Game1Folder)) && inside(1, Game1Folder))
        for (const QString& name : QDir(path(Game1Folder)).entryList({QStringLiteral("*.renaming")}, QDir::Files))
            if (!QFileInfo::exists(path(Game1Folder + name.chopped(9))) && inside(1, Game1Folder + name))
                QFile::rename(path(Game1Folder + name), path(Game1Folder + name.chopped(9)));
    m_pictureFiles = filesInside(1, Game1Folder, QString());
    for (const QString& name : std::as_const(m_pictureFiles))
        m_saved.pictures.append({name, name, {}});
    m_poemsOnDisk.clear();
    for (const QString& name : filesInside(5, Game5Folder, QStringLiteral("txt"))) {
        Poem poem;
        poem.fileName = poem.originalName = name;
        poem.file = readTextFile(path(Game5Folder + name));
        poem.text = poem.file.text;
        m_poemsOnDisk.append(poem);
    }
    m_saved.poems = m_poemsOnDisk;
    // The engines and the data folders the launcher copies whole: a link in them that leads out fails the
    // copy.
    for (int game = 1; game <= 5; ++game) {
        inside(game, engineMovie(game));
        inside(game, gameFolder(game) + QStringLiteral("data/"));
        for (const OutsideLink& link : outsideLinksIn(m_folder, gameFolder(game) + QStringLiteral("data")))
            if (!m_outsideLinks[game].contains(link))
                m_outsideLinks[game].append(link);
    }
    readSoundFolders();
    readDictionaries();
    m_edits = m_saved;
    return true;
}

bool PackageContent::inside(int game, const QString& relative) {
    if (isInsidePackage(m_folder, path(relative)))
        return true;
    m_outsidePaths.insert(relative);
    const OutsideLink link = outsideLinkOf(m_folder, relative);
    if (!link.where.isEmpty() && !m_outsideLinks[game].contains(link))
        m_outsideLinks[game].append(link);
    return false;
}

QStringList PackageContent::filesInside(int game, const QString& folder, const QString& suffix) {
    if (!modFSO::FolderExists_FSO(path(folder)) || !inside(game, folder))
        return {};
    QStringList names = modFSO::ListFiles_FSO(path(folder), suffix);
    // Only a link can lead out of a folder that lies inside.
    names.removeIf([&](const QString& name) {
        return QFileInfo(path(folder + name)).isSymLink() && !inside(game, folder + name);
    });
    return names;
}

void PackageContent::readSoundFolders() {
    for (int game = 2; game <= 3; ++game) {
        for (Language l : Languages) {
            QSet<QString>& names = m_soundFiles[game - 2][int(l)];
            names.clear();
            // The folder's names only, the file type from the listing itself: a folder of thousands of sounds
            // is read without a file-information lookup per entry. The ending is matched exactly, as the
            // launcher copies "<name>.mp3" on a file system that tells case apart.
            // A folder or a sound linked out of the package is no sound of it.
            std::error_code error;
            if (!QFileInfo(path(soundFolder(game, l))).isDir() || !inside(game, soundFolder(game, l)))
                continue;
            const std::filesystem::path folder(QFile::encodeName(path(soundFolder(game, l))).toStdString());
            for (const auto& entry : std::filesystem::directory_iterator(folder, error)) {
                std::error_code typeError;
                if (!entry.is_regular_file(typeError))
                    continue;
                const QString name = QFile::decodeName(entry.path().filename().c_str());
                if (name.endsWith(QLatin1String(".mp3")) &&
                    (!entry.is_symlink(typeError) || inside(game, soundFolder(game, l) + name)))
                    names.insert(name.chopped(4));
            }
        }
    }
}

void PackageContent::readDictionaries() {
    QString keyText;
    m_keyError.clear();
    if (!DictionaryKeys::readKeyText(m_iniPath, keyText, m_keyError) && m_keyError.isEmpty())
        m_keyError = tr("tamo.ini 沒有字典的鑰匙");
    for (int game = 2; game <= 3; ++game) {
        const int i = dictIndex(game);
        m_dicts[i].reset();
        m_dictErrors[i].clear();
        m_dictEmpty[i] = false;
        m_codeCache[i].clear();
        m_dictionaryTexts[i].reset();
        const QString file = path(dictionaryPath(game));
        if (!inside(game, dictionaryPath(game)) || !QFileInfo(file).isFile()) {
            m_dictErrors[i] = tr("找不到字典檔");
            continue;
        }
        auto db = std::make_unique<clsSqlDb>(m_iniPath);
        SqlError sqlError;
        if (!db->ConnectDB(file, sqlError)) {
            m_dictErrors[i] = QStringLiteral("Error %1: %2").arg(sqlError.number).arg(sqlError.description);
            continue;
        }
        // The launcher's own test of a dictionary: its game's table, with a code in it.
        QString detail;
        switch (dictionaryFault(*db, game, detail)) {
        case DictionaryFault::NoTable:
            m_dictErrors[i] =
                tr("沒有表格 %1：%2；jex_char.db 和 jex_phrase.db 是不是互換了？").arg(dictionaryTable(game), detail);
            continue;
        case DictionaryFault::Empty:
            m_dictErrors[i] = tr("字典是空的，沒有任何輸入碼");
            m_dictEmpty[i] = true;
            continue;
        case DictionaryFault::None:
            break;
        }
        m_dicts[i] = std::move(db);
    }
}

bool PackageContent::dictionaryOpen(int game) const {
    return m_dicts[dictIndex(game)] != nullptr;
}

bool PackageContent::dictionaryEmpty(int game) const {
    return m_dictEmpty[dictIndex(game)];
}

QString PackageContent::dictionaryError(int game) const {
    return m_dictErrors[dictIndex(game)];
}

QStringList PackageContent::dictionaryCodes(int game, const QString& text) const {
    const int i = dictIndex(game);
    clsSqlDb* db = m_dicts[i].get();
    if (!db || text.isEmpty())
        return {};
    const auto cached = m_codeCache[i].constFind(text);
    if (cached != m_codeCache[i].cend())
        return *cached;
    SqlError error;
    QStringList codes;
    if (!lookupCodes(*db, game, text, codes, error))
        codes.clear();
    m_codeCache[i].insert(text, codes);
    return codes;
}

QStringList PackageContent::codes(int game, const QString& text) const {
    const auto& pending = m_edits.codes[dictIndex(game)];
    const auto it = pending.constFind(text);
    if (it != pending.cend())
        return *it;
    return dictionaryCodes(game, text);
}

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
        const QString text = QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(statement.get(), 0)));
        const QString code = QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(statement.get(), 1)));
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

QString& PackageContent::cangjieTablePath() {
    static QString path = QStringLiteral("/usr/share/ibus-table/tables/cangjie5.db");
    return path;
}

QStringList PackageContent::characterCodes(const QString& character) const {
    QStringList own = codes(2, character).filter(QRegularExpression(QStringLiteral("^[a-z]+$")));
    if (!own.isEmpty())
        return own;
    return cangjieTable(cangjieTablePath()).value(character);
}

QStringList PackageContent::proposePhraseCodes(const QString& phrase) const {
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

bool PackageContent::isPhraseCodeForm(const QString& phrase, const QString& code) const {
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

QStringList PackageContent::dictionaryTexts(int game) const {
    const int i = dictIndex(game);
    if (!m_dicts[i])
        return {};
    if (!m_dictionaryTexts[i]) {
        QList<QStringList> rows;
        SqlError error;
        QStringList texts;
        QSet<QString> seen;
        if (m_dicts[i]->Exec(QStringLiteral("SELECT DECRYPT(Text) FROM %1 ORDER BY rowid").arg(dictionaryTable(game)),
                             {}, rows, error))
            for (const QStringList& row : std::as_const(rows))
                if (!seen.contains(row.value(0))) {
                    seen.insert(row.value(0));
                    texts << row.value(0);
                }
        m_dictionaryTexts[i] = texts;
    }
    return *m_dictionaryTexts[i];
}

bool PackageContent::hasSound(int game, Language language, const QString& sound) const {
    if (game < 2 || game > 3 || sound.isEmpty())
        return false;
    // The session's new sounds are few: the path is only made when there are some.
    if (!m_edits.sounds.isEmpty() && m_edits.sounds.contains(soundPath(game, language, sound)))
        return true;
    return m_soundFiles[game - 2][int(language)].contains(sound);
}

QString PackageContent::soundFile(int game, Language language, const QString& sound) const {
    const QString relative = soundPath(game, language, sound);
    const auto pending = m_edits.sounds.constFind(relative);
    if (pending != m_edits.sounds.cend())
        return *pending;
    return m_soundFiles[game - 2][int(language)].contains(sound) ? path(relative) : QString();
}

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
    if (!m_school.isEmpty() && m_folder != m_school) {
        // The school folder is made at the first save, in the nearest folder of its path that exists.
        QFileInfo existing(m_school);
        while (!existing.exists() && !existing.isRoot() && existing.absoluteFilePath() != existing.absolutePath())
            existing = QFileInfo(existing.absolutePath());
        if (!existing.isDir() || !writableHere(existing.absoluteFilePath())) {
            why = tr("無法建立學校的內容資料夾 %1（不能寫入 %2）。請以系統管理員的身分開啟內容編輯器。")
                      .arg(QDir::toNativeSeparators(m_school), QDir::toNativeSeparators(existing.absoluteFilePath()));
            return false;
        }
        return true;
    }
    QStringList places = {m_folder + QStringLiteral("data"), path(QStringLiteral("data/GameData")), path(Game1Folder),
                          path(Game5Folder)};
    for (int game = 2; game <= 4; ++game)
        places << path(listPath(game));
    for (int game = 2; game <= 3; ++game) {
        places << path(dictionaryPath(game));
        for (Language l : Languages)
            places << path(soundFolder(game, l));
    }
    for (const QString& place : std::as_const(places)) {
        if (QFileInfo::exists(place) && !writableHere(place)) {
            if (m_folder == m_school) {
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

namespace {
// Whether the file at path is no longer what was read into file: other bytes, or there or gone. A file
// linked out of the package (root) is not there, as when it was read.
bool differsFromRead(const QString& root, const QString& path, const TextFile& file) {
    const QFileInfo info(path);
    if (!info.exists() || !isInsidePackage(root, path))
        return file.exists;
    if (!file.exists || !file.readable || info.size() != file.original.size())
        return true;
    QFile in(path);
    return !in.open(QIODevice::ReadOnly) || in.readAll() != file.original;
}

QString nativeList(const QStringList& paths) {
    QStringList native;
    for (const QString& p : paths)
        native << QDir::toNativeSeparators(p);
    return native.join(QStringLiteral("、"));
}
} // namespace

QStringList PackageContent::changedOnDisk() const {
    QStringList changed;
    for (int game = 2; game <= 4; ++game) {
        const QString file = path(listPath(game));
        if (lines(game) != m_saved.lines[game - 2] && differsFromRead(m_folder, file, m_lists[game - 2]))
            changed << file;
    }
    QHash<QString, const Poem*> kept;
    for (const Poem& poem : std::as_const(m_edits.poems))
        kept.insert(poem.originalName, &poem);
    for (const Poem& old : std::as_const(m_poemsOnDisk)) {
        const Poem* now = kept.value(old.originalName);
        const bool touched = !now || now->fileName != old.fileName || now->text != old.text;
        const QString file = path(Game5Folder + old.fileName);
        if (touched && differsFromRead(m_folder, file, old.file))
            changed << file;
    }
    return changed;
}

QStringList PackageContent::unfaithfulFiles() const {
    QStringList files;
    const auto check = [&files](const QString& file, const TextFile& read) {
        if (!read.exists)
            return;
        if (!read.readable)
            files << tr("%1（無法讀取：%2）").arg(QDir::toNativeSeparators(file), read.error);
        else if (!read.validUtf8)
            files << tr("%1（不是 UTF-8 編碼）").arg(QDir::toNativeSeparators(file));
    };
    for (int game = 2; game <= 4; ++game)
        if (lines(game) != m_saved.lines[game - 2])
            check(path(listPath(game)), m_lists[game - 2]);
    for (const Poem& poem : std::as_const(m_edits.poems))
        if (!poem.originalName.isEmpty() && poem.text != poem.file.text)
            check(path(Game5Folder + poem.originalName), poem.file);
    return files;
}

bool PackageContent::save(QString& error, bool overwriteChanged) {
    QString why;
    if (!isWritable(why)) {
        error = why;
        return false;
    }
    const QStringList outside = outsideTargets();
    if (!outside.isEmpty()) {
        error = tr("沒有儲存：%1 連結到套件資料夾以外的地方，編輯器不會寫入或刪除套件以外的檔案。請把連結換成套件裡的"
                   "檔案或資料夾，再重新開啟套件。")
                    .arg(outside.join(QStringLiteral("、")));
        return false;
    }
    const QStringList unfaithful = unfaithfulFiles();
    if (!unfaithful.isEmpty()) {
        error = tr("沒有儲存：編輯器無法如實讀出 %1，儲存會毀掉其中讀不出的文字。請先用文字編輯器把它另存為 "
                   "UTF-8 編碼，再重新開啟套件。")
                    .arg(unfaithful.join(QStringLiteral("、")));
        return false;
    }
    const QStringList changed = changedOnDisk();
    if (!changed.isEmpty() && !overwriteChanged) {
        error =
            tr("沒有儲存：%1 在開啟後被其他程式或另一個編輯器修改了，儲存會蓋掉那些修改。").arg(nativeList(changed));
        return false;
    }
    // The first save of a package with a school folder copies the material there and goes on writing into
    // the copy: the package's shipped files stay the sample.
    if (!m_school.isEmpty() && m_folder != m_school && isModified()) {
        if (!makeSchoolFolder(error))
            return false;
        m_folder = m_school;
        m_iniPath = m_folder + QStringLiteral("tamo.ini");
    }
    const bool saved = saveSettings(error) && saveLists(error) && savePoems(error) && savePictures(error) &&
                       saveSounds(error) && saveDictionaries(error);
    if (m_folder == m_school)
        shareWithEveryone(m_school);
    if (!saved)
        return false;
    removeLeftovers();
    QString reopenError;
    return open(m_package, reopenError) || (error = reopenError, false);
}

namespace {
// Copies the folder from into to (made when missing), file by file: the files' bytes, not their modes.
// Left out: the files named in skip (paths relative to the package folder, as relative names from), what a
// killed save left (AtomicFile::isLeftover), and links that lead to a folder or out of within.
bool copyTree(const QString& from, const QString& to, const QString& relative, const QStringList& skip,
              const QString& within, QString& error) {
    if (!QDir().mkpath(to)) {
        error = QCoreApplication::translate("content::PackageContent", "無法建立資料夾 %1")
                    .arg(QDir::toNativeSeparators(to));
        return false;
    }
    const QFileInfoList entries =
        QDir(from).entryInfoList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
    for (const QFileInfo& entry : entries) {
        const QString name = entry.fileName();
        if (entry.isSymLink() && (entry.isDir() || !entry.canonicalFilePath().startsWith(within)))
            continue;
        if (entry.isDir()) {
            if (!copyTree(entry.filePath() + QLatin1Char('/'), to + name + QLatin1Char('/'),
                          relative + name + QLatin1Char('/'), skip, within, error))
                return false;
        } else if (entry.isFile() && !skip.contains(relative + name) && !AtomicFile::isLeftover(name)) {
            QFile::remove(to + name);
            QFile in(entry.filePath());
            if (!in.copy(to + name)) {
                error = QCoreApplication::translate("content::PackageContent", "無法把 %1 複製到 %2：%3")
                            .arg(QDir::toNativeSeparators(entry.filePath()), QDir::toNativeSeparators(to + name),
                                 in.errorString());
                return false;
            }
        }
    }
    return true;
}

// The package's settings without their [Content] group: a content root names no school folder of its own.
QByteArray settingsForSchool(const QByteArray& ini) {
    QByteArray kept;
    bool inContent = false;
    for (const QByteArray& line : ini.split('\n')) {
        const QByteArray trimmed = line.trimmed();
        if (trimmed.startsWith('['))
            inContent = trimmed.compare("[Content]", Qt::CaseInsensitive) == 0;
        if (!inContent)
            kept += line + '\n';
    }
    kept.chop(1);
    return kept;
}
} // namespace

// Folders rwxr-xr-x and files rw-r--r--: the launcher of every pupil reads the school's material, only the
// owner (root, for the installed package) changes it. Links are left as they are.
void PackageContent::shareWithEveryone(const QString& folder) {
    namespace fs = std::filesystem;
    using fs::perms;
    std::error_code ec;
    const fs::path root(QFile::encodeName(folder).toStdString());
    fs::permissions(
        root, perms::owner_all | perms::group_read | perms::group_exec | perms::others_read | perms::others_exec, ec);
    for (auto it = fs::recursive_directory_iterator(root, ec); !ec && it != fs::recursive_directory_iterator();
         it.increment(ec)) {
        std::error_code entryError;
        if (it->is_symlink(entryError))
            continue;
        if (it->is_directory(entryError))
            fs::permissions(it->path(),
                            perms::owner_all | perms::group_read | perms::group_exec | perms::others_read |
                                perms::others_exec,
                            entryError);
        else if (it->is_regular_file(entryError))
            fs::permissions(it->path(), perms::owner_read | perms::owner_write | perms::group_read | perms::others_read,
                            entryError);
    }
}

bool PackageContent::makeSchoolFolder(QString& error) const {
    if (!QDir().mkpath(m_school)) {
        error = tr("無法建立學校的內容資料夾 %1").arg(QDir::toNativeSeparators(m_school));
        return false;
    }
    // What a copy cut short left goes first: without tamo.ini the folder holds no material yet.
    const QString copy = m_school + QStringLiteral("data.copying/");
    QDir(copy).removeRecursively();
    QDir(m_school + QStringLiteral("data")).removeRecursively();
    QStringList engines;
    for (int game = 1; game <= 5; ++game)
        engines << engineMovie(game);
    const QString within = QFileInfo(m_package).canonicalFilePath() + QLatin1Char('/');
    if (!copyTree(m_package + QStringLiteral("data/"), copy, QStringLiteral("data/"), engines, within, error))
        return false;
    if (!QDir().rename(copy, m_school + QStringLiteral("data"))) {
        error = tr("無法把 %1 改名為 %2")
                    .arg(QDir::toNativeSeparators(copy), QDir::toNativeSeparators(m_school + QStringLiteral("data")));
        return false;
    }
    QByteArray ini;
    QFile settings(m_package + QStringLiteral("tamo.ini"));
    if (settings.open(QIODevice::ReadOnly))
        ini = settings.readAll();
    shareWithEveryone(m_school);
    return writeAtomically(m_school + QStringLiteral("tamo.ini"), settingsForSchool(ini), error);
}

QStringList PackageContent::outsideTargets() const {
    QStringList targets;
    for (int game = 2; game <= 4; ++game)
        if (lines(game) != m_saved.lines[game - 2])
            targets << listPath(game);
    QSet<QString> poemNames;
    for (const Poem& poem : std::as_const(m_edits.poems)) {
        poemNames.insert(poem.fileName);
        if (poem.originalName != poem.fileName || poem.text != poem.file.text)
            targets << Game5Folder + poem.fileName;
    }
    for (const Poem& old : std::as_const(m_poemsOnDisk))
        if (!poemNames.contains(old.fileName))
            targets << Game5Folder + old.fileName;
    QSet<QString> pictureNames;
    for (const Picture& picture : std::as_const(m_edits.pictures)) {
        pictureNames.insert(picture.fileName);
        if (picture.originalName != picture.fileName || !picture.newBytes.isEmpty())
            targets << Game1Folder + picture.fileName;
        if (!picture.originalName.isEmpty() && picture.originalName != picture.fileName)
            targets << Game1Folder + picture.originalName;
    }
    for (const QString& old : std::as_const(m_pictureFiles))
        if (!pictureNames.contains(old))
            targets << Game1Folder + old;
    for (auto it = m_edits.sounds.cbegin(); it != m_edits.sounds.cend(); ++it)
        targets << it.key();
    for (int game = 2; game <= 3; ++game)
        if (!m_edits.codes[dictIndex(game)].isEmpty())
            targets << dictionaryPath(game);
    targets.removeDuplicates();
    QStringList outside;
    for (const QString& target : std::as_const(targets))
        if (!isInsidePackage(m_folder, path(target)))
            outside << tr("%1（連結到 %2）")
                           .arg(QDir::toNativeSeparators(path(target)),
                                QDir::toNativeSeparators(realLocation(path(target))));
    return outside;
}

// What a killed save left beside the files this class writes: temporary files and pictures halfway
// through a rename.
void PackageContent::removeLeftovers() const {
    QStringList folders = {path(QStringLiteral("data")),
                           path(QStringLiteral("data/GameData")),
                           path(Game1Folder),
                           path(Game5Folder),
                           QFileInfo(path(dictionaryPath(2))).absolutePath(),
                           QFileInfo(path(dictionaryPath(3))).absolutePath()};
    for (int game = 2; game <= 3; ++game)
        for (Language l : Languages)
            folders << path(soundFolder(game, l));
    folders.removeDuplicates();
    // A folder linked out of the package is not the package's: nothing in it is removed.
    for (const QString& folder : std::as_const(folders))
        if (isInsidePackage(m_folder, folder))
            AtomicFile::removeLeftovers(folder);
}

// The games' times: tamo.ini is written only when one changed, and then only its [Practice] keys change.
bool PackageContent::saveSettings(QString& error) const {
    if (m_edits.seconds == m_saved.seconds)
        return true;
    return writePracticeSeconds(m_folder, m_edits.seconds, error);
}

// Games 2 to 4: only a list whose bytes change is written.
bool PackageContent::saveLists(QString& error) const {
    for (int game = 2; game <= 4; ++game) {
        const TextFile& file = m_lists[game - 2];
        if (lines(game) == m_saved.lines[game - 2] && file.exists)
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
    for (const Poem& old : std::as_const(m_poemsOnDisk)) {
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
    for (const QString& old : std::as_const(m_pictureFiles)) {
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
    for (int game = 2; game <= 3; ++game) {
        const auto& pending = m_edits.codes[dictIndex(game)];
        if (pending.isEmpty())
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
        m_dicts[dictIndex(game)].reset(); // the connection closes before the file is replaced
        const DictionaryKeys keys(keyText);
        if (!DictionaryFile::build(keys, dictionaryTable(game), rebuilt, db, error))
            return false;
    }
    return true;
}

} // namespace content
