#pragma once
// The school folder: where an installed package's material goes once a school changes it, so that the
// package's reinstalls and upgrades leave the school's material alone (services/contentroot.h names it).
// The first save of such a package makes it: the package's tamo.ini and data/ (all but the engine movies)
// are copied there, tamo.ini last, so that a copy cut short is not taken for material and is made afresh at
// the next save. Everything in a school folder is left readable by everyone (the pupils' launcher reads
// it) and writable by its owner only, whatever the umask. Functions of the content editor's save.
#include <QString>

namespace content {

// Whether the school folder school (ending in '/') can be made: the nearest folder of its path that exists
// may be written. Else why, in a sentence for the user.
bool canMakeSchoolFolder(const QString& school, QString& why);

// Makes school (ending in '/') from the package folder package: a copy cut short earlier is removed first.
// False with error at the first failure.
bool makeSchoolFolder(const QString& package, const QString& school, QString& error);

// Folders rwxr-xr-x and files rw-r--r-- under folder and folder itself; links are left as they are.
void shareWithEveryone(const QString& folder);

} // namespace content
