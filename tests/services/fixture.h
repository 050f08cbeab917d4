#pragma once
// Small helpers for building file trees in a temporary folder.
#include "support/testfiles.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QString>
#include <QStringList>

namespace Fixture {
// Creates each entry under root: names ending in '/' are folders, others files holding their own name.
inline void make(const QString& root, const QStringList& entries) {
    for (const QString& entry : entries) {
        const QString path = root + QLatin1Char('/') + entry;
        if (entry.endsWith(QLatin1Char('/'))) {
            QDir().mkpath(path);
            continue;
        }
        TestFiles::mustWrite(path, entry.toUtf8());
    }
}

inline QByteArray contents(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

inline void makeReadOnly(const QString& path) {
    QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::ReadGroup | QFileDevice::ReadOther);
}

// Marks a file or folder immutable (nobody, root included, may change or delete it) for its
// lifetime. Declare it after the QTemporaryDir holding the path, so it is lifted before cleanup.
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
} // namespace Fixture

#define REQUIRE_IMMUTABLE(guard)                                                                                       \
    if (!(guard).ok())                                                                                                 \
        QSKIP("this file system cannot mark files immutable (chattr +i), so access denied cannot be shown");
