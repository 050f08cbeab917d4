#pragma once
// PackageMaterial: a package folder's practice material as read, in the package format
// (content/gameformat.h), and as changed so far (Edits, content/edits.h). What the checker
// (content/packagecheck.h, tamo-check) needs and nothing it does not: reading, the lists and files as read,
// the dictionaries' codes (content/packagedictionaries.h) with the session's new ones, Cangjie proposals
// (content/cangjiecodes.h), the sounds (content/soundfolders.h) and the links that lead out of the package
// (content/packagelinks.h). Writing the changes is PackageContent's (content/packagecontent.h).
//
// The material lives in the package's content root (services/contentroot.h): the package folder itself,
// or the school folder that an installed package names (content/schoolfolder.h). open() may be called
// again to read the package afresh; everything asked before refers to the last reading. Not copyable; one
// thread at a time (the dictionaries' lookups are cached).
#include "content/cangjiecodes.h"
#include "content/edits.h"
#include "content/gameformat.h"
#include "content/packagedictionaries.h"
#include "content/packagelinks.h"
#include "content/practicesettings.h"
#include "content/soundfolders.h"
#include "content/textfile.h"
#include "services/status.h"

#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>

namespace content {

class PackageMaterial {
public:
    PackageMaterial();
    virtual ~PackageMaterial();
    PackageMaterial(const PackageMaterial&) = delete;
    PackageMaterial& operator=(const PackageMaterial&) = delete;

    // Reads the package at folder (a package folder; its material from its content root). Fails (NotFound,
    // naming folder) only when folder is no folder; what is missing or broken inside is left for the checker
    // to report. A file or folder that a link takes out of the content root is read as missing
    // (outsideLinks()). Failures are worded by content::describe (content/contentwords.h).
    Status open(const QString& folder);
    QString folder() const { return m_folder; } // the content root, where the material is; ends in '/'
    QString path(const QString& relative) const { return m_folder + relative; }
    // The package folder that was opened (the launcher, the engine movies); ends in '/'.
    QString packageFolder() const { return m_package; }
    QString packagePath(const QString& relative) const { return m_package + relative; }
    // The school folder the package names ("" when none): the content root once a save has made it.
    QString schoolFolder() const { return m_school; }

    // The list of a game with lists that lines() and listFile() hold (content/namedlists.h): gameN.txt
    // unless PackageContent::openList chose another; package-relative.
    QString editedListPath(int game) const;
    // The material as read and as changed so far (the same until something is changed).
    const TextFile& listFile(int game) const; // an empty TextFile for a game without a list
    const Edits& saved() const { return m_saved; }
    const Edits& edits() const { return m_edits; }
    const QStringList& lines(int game) const; // the list's lines now; empty for a game without a list
    bool isModified() const { return !(m_edits == m_saved); }

    // Codes: the new ones of this session, else the dictionary's (in stored order). Empty when none.
    QStringList codes(int game, const QString& text) const;
    QStringList dictionaryCodes(int game, const QString& text) const { return m_dicts.codes(game, text); }
    bool dictionaryOpen(int game) const { return m_dicts.isOpen(game); }
    QString dictionaryError(int game) const { return m_dicts.error(game); } // why it did not open ("" when it did)
    bool dictionaryEmpty(int game) const { return m_dicts.isEmpty(game); }  // opened, no code (then not open)
    // The texts the dictionary of game (one with a dictionary) holds codes of, as read; empty when it is not open.
    QStringList dictionaryTexts(int game) const { return m_dicts.texts(game); }
    QString keyError() const { return m_dicts.keyError(); }
    // The [Practice] settings as tamo.ini held them when the package was read, with the values it could not
    // use; the times in use are edits().seconds.
    const PracticeSettings& practiceOnDisk() const { return m_practice; }
    // The lesson path file (content/lessonpath.h) as read, and the lines of it that could not be used; the
    // lessons in use are edits().lessons. A file a link takes out of the package is read as missing.
    const TextFile& pathFile() const { return m_pathFile; }
    const QList<PathProblem>& pathProblems() const { return m_pathProblems; }

    // Cangjie proposals (content/cangjiecodes.h) from the character dictionary's codes with the new ones.
    QStringList characterCodes(const QString& character) const { return m_cangjie.characterCodes(character); }
    QStringList proposePhraseCodes(const QString& phrase) const { return m_cangjie.proposePhraseCodes(phrase); }
    bool isPhraseCodeForm(const QString& phrase, const QString& code) const {
        return m_cangjie.isPhraseCodeForm(phrase, code);
    }

    // Sounds: a new one of this session, or a file of the sound folder.
    bool hasSound(int game, Language language, const QString& sound) const;
    QString soundFile(int game, Language language, const QString& sound) const; // "" when none

    // Pictures and poems of the folder as read (file names in the launcher's order).
    QStringList pictureFilesOnDisk() const { return m_pictureFiles; }
    const QList<Poem>& poemsOnDisk() const { return m_poemsOnDisk; }

    // The links met while reading the material of game (1 to 5) that lead out of the package folder
    // (content/packagepath.h): what lies behind them was read as missing, and a save writes and deletes
    // nothing through them. Also the links in the game's data folder, which the launcher's copy refuses.
    QList<OutsideLink> outsideLinks(int game) const { return m_links.outsideLinks(game); }
    // Whether the package-relative path (as gameformat.h names it) was read as missing because a link
    // takes it out of the package.
    bool leadsOutside(const QString& relative) const { return m_links.leadsOutside(relative); }

protected:
    // What PackageContent changes and writes.
    Edits m_edits;
    QMap<int, QString> m_listPaths; // game -> the list edited, when not gameN.txt
    QString m_folder;
    QString m_iniPath;
    PackageDictionaries m_dicts;

private:
    void readLists();
    void readPictures();
    void readPoems();
    void readEngines();
    void readPath();

    QString m_package;
    QString m_school;
    PracticeSettings m_practice;
    TextFile m_pathFile;
    QList<PathProblem> m_pathProblems;
    QMap<int, TextFile> m_lists; // game -> its list as read
    QStringList m_pictureFiles;
    QList<Poem> m_poemsOnDisk;
    PackageLinks m_links;
    SoundFolders m_sounds;
    CangjieCodes m_cangjie;
    Edits m_saved;
};

} // namespace content
