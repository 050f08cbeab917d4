#pragma once
// What stands in the way of writing a package's changes (PackageMaterial::edits()) over its files: files
// another program changed since they were read, files that could not be read faithfully, and files a save
// would reach through a link out of the package. Each is a list of full paths, empty when nothing stands
// in the way; the content editor's save (content/packagecontent.h) refuses on any of them and the editor
// asks before overwriting what changed. Read the disk; change nothing.
#include <QStringList>

namespace content {

class PackageMaterial;

// The files a save would write or remove that another program (or another editor) changed, created or
// removed since they were read: overwriting them would lose that program's changes. Full paths.
QStringList changedOnDisk(const PackageMaterial& material);
// The files a save would rewrite that could not be read faithfully (not UTF-8, unreadable): writing the
// decoded text would replace what could not be decoded. Full paths, with why.
QStringList unfaithfulFiles(const PackageMaterial& material);
// The files a save would write, rename or delete that lie outside the package, each with where it leads.
QStringList outsideTargets(const PackageMaterial& material);

} // namespace content
