#pragma once
// The application context: five texts every part of the launcher reads.
// AppTitle and WorkName are constants; start-up fills AppPath, TempPath and WorkPath once
// (each a folder path with '/' separators that ends in '/'), and nothing changes them afterwards.
#include <QString>

namespace modMain {
inline const QString AppTitle = QStringLiteral("Tamo");
inline const QString WorkName = QStringLiteral("jextemp");
inline QString AppPath;
inline QString TempPath;
inline QString WorkPath;
} // namespace modMain
