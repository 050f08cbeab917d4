#pragma once
// Fixture files: every test writes the files it needs whole, through here.
#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QString>
#include <QtGlobal>

namespace TestFiles {
// Writes bytes to path, replacing the file and making its folders first; true when every byte
// was written.
inline bool writeFile(const QString& path, const QByteArray& bytes) {
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

// The same for helpers that cannot fail a test themselves: a file that cannot be written ends the
// test program with its path.
inline void mustWrite(const QString& path, const QByteArray& bytes) {
    if (!writeFile(path, bytes))
        qFatal("cannot write %s", qPrintable(path));
}
} // namespace TestFiles
