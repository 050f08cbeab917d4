#pragma once
// A package's identity in the learning record: what ties a pupil's answers to the package they were given
// in. `Id=` of the [Package] group of the package's tamo.ini when it is set (a school that copies its
// package to several folders or computers gives them one Id, so the answers stay together), else the
// package folder's canonical path (links resolved), which stays the same across upgrades of an installed
// package.
#include <QString>

namespace record {

// packageRoot is the package folder (AppPath, ending in '/').
QString packageIdentity(const QString& packageRoot);

} // namespace record
