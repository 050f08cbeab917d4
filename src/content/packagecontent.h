#pragma once
// PackageContent: a package folder's practice material, read and written in the package format
// (content/gameformat.h), with the dictionaries' key from tamo.ini.
// The material lives in the package's content root (services/contentroot.h): the package folder itself, or
// the school folder that an installed package names, which keeps a school's material safe from the
// package's reinstalls and upgrades. The first save of a package whose school folder holds nothing yet
// copies the package's material there and writes the changes into the copy; the package's own files are
// never written then, and from that save on the school folder is what everyone reads.
// What the user changes is held in Edits, a plain value (so an editor can keep earlier ones to undo to),
// until save() writes it: only the files whose bytes change, each through a temporary file and a rename.
#include "content/gameformat.h"
#include "content/packagepath.h"
#include "content/practicesettings.h"
#include "content/textfile.h"

#include <QHash>
#include <QMap>
#include <QSet>
#include <QString>
#include <QStringList>
#include <memory>
#include <optional>

class clsSqlDb;

namespace content {

struct Poem {
    QString fileName;     // in the game-5 folder
    QString originalName; // the file it was read from; empty for a new one
    QString text;
    TextFile file; // as read (form, bytes); a new poem gets the form of the package's others
    bool operator==(const Poem& o) const {
        return fileName == o.fileName && originalName == o.originalName && text == o.text;
    }
};

struct Picture {
    QString fileName;     // in the game-1 content folder
    QString originalName; // the file it was read from; empty for a new one
    QByteArray newBytes;  // the PNG of a new picture
    bool operator==(const Picture&) const = default;
};

// Everything the user can change; a value, compared and copied whole.
struct Edits {
    QStringList lines[3];                        // games 2, 3, 4: the non-empty lines of each list
    QList<Poem> poems;                           // game 5
    QList<Picture> pictures;                     // game 1
    QMap<QString, QStringList> codes[2];         // new codes of texts of game 2 (Char) and game 3 (Phrase)
    QMap<QString, QString> sounds;               // package-relative sound path -> a file to copy there
    std::array<int, 6> seconds = DefaultSeconds; // each game's time per question ([Practice] of tamo.ini)
    bool operator==(const Edits&) const = default;
    // Whether other holds the same material of game (1 to 5) as this: its pictures, its list with its new
    // codes and sounds, or its texts. A change for which this holds leaves that game as it was. The games'
    // times are settings of the package, not material: they are not compared here.
    bool sameGame(const Edits& other, int game) const;
};

class PackageContent {
public:
    PackageContent();
    ~PackageContent();
    PackageContent(const PackageContent&) = delete;
    PackageContent& operator=(const PackageContent&) = delete;

    // Reads the package at folder (a package folder; its material from its content root). False (with
    // error) only when folder is no folder; what is missing or broken inside is left for the checker to
    // report. A file or folder that a link takes out of the content root is read as missing (outsideLinks()).
    bool open(const QString& folder, QString& error);
    QString folder() const { return m_folder; } // the content root, where the material is; ends in '/'
    QString path(const QString& relative) const { return m_folder + relative; }
    // The package folder that was opened (the launcher, the engine movies); ends in '/'.
    QString packageFolder() const { return m_package; }
    QString packagePath(const QString& relative) const { return m_package + relative; }
    // The school folder the package names ("" when none): the content root once a save has made it.
    QString schoolFolder() const { return m_school; }

    const TextFile& listFile(int game) const { return m_lists[game - 2]; }
    const Edits& saved() const { return m_saved; }
    const Edits& edits() const { return m_edits; }
    Edits& edits() { return m_edits; }
    void setEdits(const Edits& edits) { m_edits = edits; }
    QStringList& lines(int game) { return m_edits.lines[game - 2]; }
    const QStringList& lines(int game) const { return m_edits.lines[game - 2]; }
    bool isModified() const { return !(m_edits == m_saved); }

    // Codes: the new ones of this session, else the dictionary's (in stored order). Empty when none.
    QStringList codes(int game, const QString& text) const;
    QStringList dictionaryCodes(int game, const QString& text) const;
    bool dictionaryOpen(int game) const;
    QString dictionaryError(int game) const; // why it did not open ("" when it did)
    bool dictionaryEmpty(int game) const;    // it opened but holds no code (it is then not open)
    QString keyError() const { return m_keyError; }
    // The [Practice] settings as tamo.ini held them when the package was read, with the values it could not
    // use; the times in use are edits().seconds.
    const PracticeSettings& practiceOnDisk() const { return m_practice; }
    // A character's full Cangjie codes (letters only): the character dictionary's, or when it has none, those
    // of Debian's Cangjie 5 table (cangjieTablePath()). Empty when neither knows the character.
    QStringList characterCodes(const QString& character) const;
    // A phrase's codes as a pupil types it in a Cangjie input method: each character's full code in turn,
    // separated by a space ("hbnd dyck" for 學校), one code per combination of the characters' codes, the
    // first character's varying slowest. Empty when a character has no code.
    QStringList proposePhraseCodes(const QString& phrase) const;
    // Whether code is a phrase's code in that form: one of each character's codes, in order, one space apart.
    // True when a character's codes are not known (nothing to hold the code against).
    bool isPhraseCodeForm(const QString& phrase, const QString& code) const;
    // The texts the dictionary of game (2 or 3) holds codes of, as read; empty when it is not open.
    QStringList dictionaryTexts(int game) const;
    // Where Debian's Cangjie 5 table is read from; tests may point it elsewhere.
    static QString& cangjieTablePath();

    // Sounds: a new one of this session, or a file of the sound folder.
    bool hasSound(int game, Language language, const QString& sound) const;
    QString soundFile(int game, Language language, const QString& sound) const; // "" when none
    void addSound(int game, Language language, const QString& sound, const QString& sourceFile);
    // A sound name no line of the game uses yet, in the style of the list's names ("c097" after "c096").
    QString newSoundName(int game, const QSet<QString>& alsoTaken = {}) const;

    // Pictures and poems of the folder as read (file names in the launcher's order).
    QStringList pictureFilesOnDisk() const { return m_pictureFiles; }
    const QList<Poem>& poemsOnDisk() const { return m_poemsOnDisk; }
    static TextForm newFileForm() { return TextForm{true, true, true}; }

    // The links met while reading the material of game (1 to 5) that lead out of the package folder
    // (content/packagepath.h): what lies behind them was read as missing, and save() writes and deletes
    // nothing through them. Also the links in the game's data folder, which the launcher's copy refuses.
    QList<OutsideLink> outsideLinks(int game) const { return m_outsideLinks[game]; }
    // Whether the package-relative path (as gameformat.h names it) was read as missing because a link
    // takes it out of the package.
    bool leadsOutside(const QString& relative) const { return m_outsidePaths.contains(relative); }

    // Whether the package's material may be written (a school folder still to be made: whether it can be
    // made); else why and how to fix it.
    bool isWritable(QString& why) const;

    // The files save() would write or remove that another program (or another editor) changed, created
    // or removed since they were read: overwriting them would lose that program's changes. Full paths.
    QStringList changedOnDisk() const;
    // The files save() would rewrite that could not be read faithfully (not UTF-8, unreadable): writing
    // the decoded text would replace what could not be decoded. Full paths, with why.
    QStringList unfaithfulFiles() const;

    // Writes every change: the times of the games into tamo.ini (its other lines kept), list files and poems
    // whose bytes change, new and renamed pictures, removed
    // pictures and poems, new sounds, and each dictionary with new codes (rebuilt whole beside the old one
    // and renamed over it). Before writing anything it refuses (false, error naming the files) when a file
    // it would write, rename or delete lies outside the package folder (through a link: the outside file is
    // left as it is), could not be read faithfully, or was changed on disk since it was read, unless
    // overwriteChanged. False with error at the first failure; what was written stays written, and every
    // file written is replaced whole or not at all. A successful save removes what killed saves left
    // beside the package's files (AtomicFile::isLeftover).
    // A school folder that holds nothing yet is made first: the package's tamo.ini and data/ (all but the
    // engine movies) are copied there, tamo.ini last, so that a copy cut short is not taken for material
    // and is made afresh at the next save. Everything in a school folder is left readable by everyone (the
    // pupils' launcher reads it) and writable by its owner only, whatever the umask.
    bool save(QString& error, bool overwriteChanged = false);

private:
    void readDictionaries();
    void readSoundFolders();
    // Whether relative lies inside the package; when not, the link that leads out is noted for game.
    bool inside(int game, const QString& relative);
    // The files of a folder of game's material that lie inside the package, as modFSO lists them.
    QStringList filesInside(int game, const QString& folder, const QString& suffix);
    // The full paths that save() would write, rename or delete and that lie outside the package, each
    // with where it leads.
    QStringList outsideTargets() const;
    void removeLeftovers() const;
    bool makeSchoolFolder(QString& error) const;
    static void shareWithEveryone(const QString& folder);
    // The steps of save(), in its order; each false with error at its first failure.
    bool saveSettings(QString& error) const;
    bool saveLists(QString& error) const;
    bool savePoems(QString& error) const;
    bool savePictures(QString& error) const;
    bool saveSounds(QString& error) const;
    bool saveDictionaries(QString& error); // closes a dictionary's connection before replacing its file

    QString m_folder;
    QString m_package;
    QString m_school;
    QString m_iniPath;
    QString m_keyError;
    PracticeSettings m_practice;
    TextFile m_lists[3];
    QStringList m_pictureFiles;
    QList<Poem> m_poemsOnDisk;
    QSet<QString> m_soundFiles[2][2]; // [game 2/3][language]: names of the files in the folder
    std::unique_ptr<clsSqlDb> m_dicts[2];
    QString m_dictErrors[2];
    bool m_dictEmpty[2] = {false, false};
    mutable QHash<QString, QStringList> m_codeCache[2];
    mutable std::optional<QStringList> m_dictionaryTexts[2];
    QList<OutsideLink> m_outsideLinks[6]; // [game]
    QSet<QString> m_outsidePaths;
    Edits m_saved;
    Edits m_edits;
};

} // namespace content
