#pragma once
// PackageContent: a package's material (content/packagematerial.h) as the content editor changes and
// writes it. What the user changes is held in Edits (content/edits.h), a plain value (so an editor can
// keep earlier ones to undo to), until save() writes it: only the files whose bytes change, each through a
// temporary file and a rename. The first save of a package whose school folder holds nothing yet makes
// that folder (content/schoolfolder.h) and writes the changes into the copy; the package's own files are
// never written then, and from that save on the school folder is what everyone reads.
// Not copyable; the editor's GUI thread.
#include "content/changedetection.h"
#include "content/packagematerial.h"

#include <QSet>
#include <QString>
#include <QStringList>

namespace content {

class PackageContent : public PackageMaterial {
public:
    using PackageMaterial::edits;
    using PackageMaterial::lines;
    Edits& edits() { return m_edits; }
    void setEdits(const Edits& edits) { m_edits = edits; }
    QStringList& lines(int game) { return m_edits.lines[game]; } // a game with a list

    // A new sound of this session: sourceFile is copied to the game's sound folder at the next save.
    void addSound(int game, Language language, const QString& sound, const QString& sourceFile);
    // A sound name no line of the game uses yet, in the style of the list's names ("c097" after "c096").
    QString newSoundName(int game, const QSet<QString>& alsoTaken = {}) const;
    // The form of a file the editor makes anew.
    static TextForm newFileForm() { return TextForm{true, true, true}; }

    // Whether the package's material may be written (a school folder still to be made: whether it can be
    // made); else Refused, naming the place (content/contentwords.h says how to fix it).
    Status writable() const;
    // What stands in the way of a save (content/changedetection.h).
    QStringList changedOnDisk() const { return content::changedOnDisk(*this); }
    QStringList unfaithfulFiles() const { return content::unfaithfulFiles(*this); }

    // Writes every change: the times of the games into tamo.ini (its other lines kept), list files and poems
    // whose bytes change, the lesson path when a lesson changed (written whole by content::writeLessonPath), new and
    // renamed pictures, removed pictures and poems, new sounds, and each dictionary with new codes (rebuilt whole
    // beside the old one and renamed over it). Before writing anything it refuses (a Status naming the files, worded by
    // content::describe) when the material may not be written, or a file it would write, rename or delete
    // lies outside the package folder (through a link: the outside file is left as it is), could not be read
    // faithfully, or was changed on disk since it was read, unless overwriteChanged. Then the first
    // failure; what was written stays written, and every file written is replaced whole or not at all. A
    // successful save removes what killed saves left beside the package's files (AtomicFile::isLeftover),
    // then reads the package afresh.
    Status save(bool overwriteChanged = false);

    // Named lists (content/namedlists.h) of a game with lists. Each is done on the files at once (no
    // undoable change) and then reads the package afresh; each is refused (Busy) while anything is
    // unsaved, and as a save is when the material may not be written. The first of them on an installed
    // package makes its school folder, as a first save does. Failures name the list or file.
    // The list the pages edit from now on (lines(), listFile(), save()).
    Status openList(int game, const QString& name);
    // A new, empty list called name, which is then the one edited.
    Status addList(int game, const QString& name);
    // Renames the list edited now (the first list: its name in the index; a further list: its file).
    Status renameList(int game, const QString& name);
    // Makes the list called name the one the launcher practises without homework.
    Status setDefaultList(int game, const QString& name);
    // The name of the list edited now.
    QString editedListName(int game) const;

private:
    // What every list operation checks and does first (see openList).
    Status prepareListChange();
    // Why nothing may be saved now; OK when a save may go ahead.
    Status refusal(bool overwriteChanged) const;
    void removeLeftovers() const;
    // The steps of save(), in its order; each stops at its first failure.
    Status writeChanges();
    Status saveSettings() const;
    Status saveLists() const;
    Status saveLessons() const;
    Status savePoems() const;
    Status savePictures() const;
    Status saveSounds() const;
    Status saveDictionaries(); // closes a dictionary's connection before replacing its file
};

} // namespace content
