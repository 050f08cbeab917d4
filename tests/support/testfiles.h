#pragma once
// Files and folders for tests: the one writer of fixture files, and what tests read back and look at.
// Every helper that can fail says so by its result, [[nodiscard]], for the test to check with QVERIFY:
// a fixture that could not be made stops the test before it runs on a wrong folder.
#include <QByteArray>
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <QtGlobal>

namespace TestFiles {

// Writes bytes to path, replacing the file and making its folders first; true when every byte
// was written.
[[nodiscard]] inline bool writeFile(const QString& path, const QByteArray& bytes) {
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

// The same for code that cannot check a result (a lambda run by the code under test, a fixture
// object's constructor): a file that cannot be written ends the test program with its path.
inline void mustWrite(const QString& path, const QByteArray& bytes) {
    if (!writeFile(path, bytes))
        qFatal("cannot write %s", qPrintable(path));
}

// Makes each entry under root: names ending in '/' are folders, others files holding their own
// name; true when all were made.
[[nodiscard]] inline bool makeTree(const QString& root, const QStringList& entries) {
    for (const QString& entry : entries) {
        const QString path = root + QLatin1Char('/') + entry;
        const bool made = entry.endsWith(QLatin1Char('/')) ? QDir().mkpath(path) : writeFile(path, entry.toUtf8());
        if (!made)
            return false;
    }
    return true;
}

// The bytes of the file at path; "<missing>" when it cannot be read, so that a missing file never
// equals an empty one.
inline QByteArray readFile(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

// Every file and folder under path, relative to it (folders ending in '/'), sorted.
inline QStringList tree(const QString& path) {
    QStringList out;
    const QDir base(path);
    QList<QFileInfo> pending = base.entryInfoList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden);
    while (!pending.isEmpty()) {
        const QFileInfo info = pending.takeFirst();
        out << base.relativeFilePath(info.filePath()) + (info.isDir() ? QStringLiteral("/") : QString());
        if (info.isDir())
            pending += QDir(info.filePath()).entryInfoList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden);
    }
    out.sort();
    return out;
}

// Every file under path (relative to it) with the SHA-1 of its bytes, and its mode (the permission bits in
// octal): what "the same folder" means when a folder must come through something whole.
inline QStringList contents(const QString& path) {
    QStringList out;
    const QDir base(path);
    for (const QString& entry : tree(path)) {
        const QString full = base.filePath(entry);
        const QFileInfo info(full);
        const int p = int(info.permissions());
        const QString mode = QStringLiteral("%1%2%3").arg((p >> 12) & 7).arg((p >> 4) & 7).arg(p & 7);
        if (info.isDir() && !info.isSymLink())
            out << entry + QStringLiteral(" ") + mode;
        else
            out << entry + QStringLiteral(" ") + mode + QStringLiteral(" ") +
                       QString::fromLatin1(QCryptographicHash::hash(readFile(full), QCryptographicHash::Sha1).toHex());
    }
    return out;
}

[[nodiscard]] inline bool makeReadOnly(const QString& path) {
    return QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::ReadGroup | QFileDevice::ReadOther);
}

// Marks a file or folder immutable (nobody, root included, may change or delete it) for its
// lifetime. Declare it after the QTemporaryDir holding the path, so it is lifted before cleanup;
// check it with REQUIRE_IMMUTABLE.
class Immutable {
public:
    explicit Immutable(const QString& path) : m_path(path) {
        m_ok = QProcess::execute(QStringLiteral("chattr"), {QStringLiteral("+i"), m_path}) == 0;
    }
    ~Immutable() {
        if (m_ok)
            QProcess::execute(QStringLiteral("chattr"), {QStringLiteral("-i"), m_path});
    }
    Immutable(const Immutable&) = delete;
    Immutable& operator=(const Immutable&) = delete;
    bool ok() const { return m_ok; }

private:
    QString m_path;
    bool m_ok = false;
};

} // namespace TestFiles

// Skips the test when the file system cannot mark files immutable; returns from the test function.
#define REQUIRE_IMMUTABLE(guard)                                                                                       \
    if (!(guard).ok())                                                                                                 \
        QSKIP("this file system cannot mark files immutable (chattr +i), so access denied cannot be shown");
