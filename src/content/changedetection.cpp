#include "content/changedetection.h"

#include "content/games.h"
#include "content/lessonpath.h"
#include "content/packagematerial.h"
#include "services/regularfile.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QSet>

namespace content {
namespace {
QString tr(const char* text) {
    return QCoreApplication::translate("content::PackageContent", text);
}

// Whether the file at path is no longer what was read into file: other bytes, or there or gone. A file
// linked out of the package (root) is not there, as when it was read.
bool differsFromRead(const QString& root, const QString& path, const TextFile& file) {
    const QFileInfo info(path);
    if (!info.exists() || !isInsidePackage(root, path))
        return file.exists;
    if (!file.exists || !file.readable || info.size() != file.original.size())
        return true;
    QByteArray bytes;
    return !RegularFile::read(path, bytes) || bytes != file.original;
}

bool listChanged(const PackageMaterial& m, int game) {
    return m.lines(game) != m.saved().lines.value(game);
}

bool lessonsChanged(const PackageMaterial& m) {
    return m.edits().lessons != m.saved().lessons;
}
} // namespace

QStringList changedOnDisk(const PackageMaterial& m) {
    QStringList changed;
    for (const GameInfo& g : Games) {
        const int game = g.number;
        const QString file = m.path(m.editedListPath(game));
        if (listChanged(m, game) && differsFromRead(m.folder(), file, m.listFile(game)))
            changed << file;
    }
    if (lessonsChanged(m) && differsFromRead(m.folder(), m.path(PathFile), m.pathFile()))
        changed << m.path(PathFile);
    QHash<QString, const Poem*> kept;
    for (const Poem& poem : std::as_const(m.edits().poems))
        kept.insert(poem.originalName, &poem);
    for (const Poem& old : m.poemsOnDisk()) {
        const Poem* now = kept.value(old.originalName);
        const bool touched = !now || now->fileName != old.fileName || now->text != old.text;
        const QString file = m.path(Game5Folder + old.fileName);
        if (touched && differsFromRead(m.folder(), file, old.file))
            changed << file;
    }
    return changed;
}

QStringList unfaithfulFiles(const PackageMaterial& m) {
    QStringList files;
    const auto check = [&files](const QString& file, const TextFile& read) {
        if (!read.exists)
            return;
        if (!read.readable)
            files << tr("%1（無法讀取：%2）").arg(QDir::toNativeSeparators(file), read.error);
        else if (!read.validUtf8)
            files << tr("%1（不是 UTF-8 編碼）").arg(QDir::toNativeSeparators(file));
    };
    for (const GameInfo& g : Games)
        if (listChanged(m, g.number))
            check(m.path(m.editedListPath(g.number)), m.listFile(g.number));
    for (const Poem& poem : std::as_const(m.edits().poems))
        if (!poem.originalName.isEmpty() && poem.text != poem.file.text)
            check(m.path(Game5Folder + poem.originalName), poem.file);
    if (lessonsChanged(m)) {
        // The path is written from its lessons: a line that could not be read into one would be lost.
        check(m.path(PathFile), m.pathFile());
        if (!m.pathProblems().isEmpty())
            files << tr("%1（第 %2 行無法使用，請先修正這個檔案）")
                         .arg(QDir::toNativeSeparators(m.path(PathFile)))
                         .arg(m.pathProblems().first().line);
    }
    return files;
}

QStringList outsideTargets(const PackageMaterial& m) {
    const Edits& edits = m.edits();
    QStringList targets;
    for (const GameInfo& g : Games)
        if (listChanged(m, g.number))
            targets << m.editedListPath(g.number);
    QSet<QString> poemNames;
    for (const Poem& poem : std::as_const(edits.poems)) {
        poemNames.insert(poem.fileName);
        if (poem.originalName != poem.fileName || poem.text != poem.file.text)
            targets << Game5Folder + poem.fileName;
    }
    for (const Poem& old : m.poemsOnDisk())
        if (!poemNames.contains(old.fileName))
            targets << Game5Folder + old.fileName;
    QSet<QString> pictureNames;
    for (const Picture& picture : std::as_const(edits.pictures)) {
        pictureNames.insert(picture.fileName);
        if (picture.originalName != picture.fileName || !picture.newBytes.isEmpty())
            targets << Game1Folder + picture.fileName;
        if (!picture.originalName.isEmpty() && picture.originalName != picture.fileName)
            targets << Game1Folder + picture.originalName;
    }
    for (const QString& old : m.pictureFilesOnDisk())
        if (!pictureNames.contains(old))
            targets << Game1Folder + old;
    for (auto it = edits.sounds.cbegin(); it != edits.sounds.cend(); ++it)
        targets << it.key();
    if (lessonsChanged(m))
        targets << PathFile;
    for (auto it = edits.codes.cbegin(); it != edits.codes.cend(); ++it)
        if (!it->isEmpty())
            targets << dictionaryPath(it.key());
    targets.removeDuplicates();
    QStringList outside;
    for (const QString& target : std::as_const(targets))
        if (!isInsidePackage(m.folder(), m.path(target)))
            outside << tr("%1（連結到 %2）")
                           .arg(QDir::toNativeSeparators(m.path(target)),
                                QDir::toNativeSeparators(realLocation(m.path(target))));
    return outside;
}

} // namespace content
