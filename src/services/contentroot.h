#pragma once
// ContentRoot: where a package's practice material is read from and written to. The one owner of that
// answer: the launcher's export, the content editor and tamo-check all ask it, and pass the folder it gives
// on as the root of everything they read (a link leading out of it counts as missing).
//
// A package folder holds the program and its sample material. An installed package names in its tamo.ini a
// school folder of its own, outside the files the package ships ([Content] Folder, relative to the package
// folder; the Debian package: /var/lib/tamo/), because a reinstall or an upgrade puts the shipped sample back
// and would lose every change a school made there. The content editor's first save copies the material into
// that folder and edits it there from then on; once the folder holds material, it is read in place of the
// sample. A package that names no school folder (the build tree's, a copied folder) is its own content root.
//
// A content root is laid out as a package folder: tamo.ini (the dictionaries' key) and data/ (the package
// format, content/gameformat.h). The games' engine movies are program, not material: they are always read
// from the package folder, so an upgrade's engines reach a school that keeps its own material.
#include <QString>

namespace ContentRoot {

// The school folder the package at packageFolder names (an absolute, clean path ending in '/'), or "" when it
// names none. Only the package folder's own tamo.ini is asked; a content root's tamo.ini names nothing.
QString schoolFolder(const QString& packageFolder);

// Whether folder holds a school's material: its tamo.ini and its data/ folder. The editor's copy writes
// tamo.ini last, so a copy that was cut short does not count.
bool holdsContent(const QString& folder);

// The content root of the package at packageFolder (ending in '/'): its school folder when that holds
// material, otherwise the package folder itself.
QString of(const QString& packageFolder);

} // namespace ContentRoot
