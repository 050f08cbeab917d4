#pragma once
// The school folder: where an installed package's material goes once a school changes it, so that the
// package's reinstalls and upgrades leave the school's material alone (services/contentroot.h names it).
// The first save of such a package makes it: the package's tamo.ini and data/ (all but the engine movies)
// are copied there, tamo.ini last, so that a copy cut short is not taken for material and is made afresh at
// the next save. Everything in a school folder is left readable by everyone (the pupils' launcher reads
// it) and writable by its owner only, whatever the umask. Functions of the content editor's save.
#include "services/status.h"

#include <QString>

namespace content {

// Whether the school folder school (ending in '/') can be made: the nearest folder of its path that exists
// may be written. Else Refused, naming school, with that folder as the detail (content/contentwords.h).
Status canMakeSchoolFolder(const QString& school);

// Makes school (ending in '/') from the package folder package: a copy cut short earlier is removed first.
// The first failure, naming the file or folder.
Status makeSchoolFolder(const QString& package, const QString& school);

// Folders rwxr-xr-x and files rw-r--r-- under folder and folder itself; links are left as they are.
void shareWithEveryone(const QString& folder);

} // namespace content
