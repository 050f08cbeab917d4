#pragma once
// Memory of processes as Linux counts it, for the benchmarks: the proportional set size (PSS) of a
// process, and of a process with all its descendants (the launcher with the web engine's helpers).
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QList>
#include <QMultiHash>
#include <QString>

namespace ProcessMemory {

// Proportional set size of a process in kB (0 when unreadable).
inline qint64 pssOf(qint64 pid) {
    QFile f(QStringLiteral("/proc/%1/smaps_rollup").arg(pid));
    if (!f.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray& line : f.readAll().split('\n')) {
        if (line.startsWith("Pss:"))
            return line.mid(4).trimmed().split(' ').value(0).toLongLong();
    }
    return 0;
}

// The proportional set size of root and all its descendants, in kB.
inline qint64 treePss(qint64 root = QCoreApplication::applicationPid()) {
    QMultiHash<qint64, qint64> children;
    for (const QString& entry : QDir(QStringLiteral("/proc")).entryList(QDir::Dirs)) {
        bool ok = false;
        const qint64 pid = entry.toLongLong(&ok);
        QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
        if (!ok || !stat.open(QIODevice::ReadOnly))
            continue;
        const QByteArray text = stat.readAll();
        const QList<QByteArray> fields = text.mid(text.lastIndexOf(')') + 2).split(' ');
        if (fields.size() > 1)
            children.insert(fields[1].toLongLong(), pid);
    }
    qint64 total = 0;
    QList<qint64> queue{root};
    while (!queue.isEmpty()) {
        const qint64 pid = queue.takeFirst();
        total += pssOf(pid);
        queue += children.values(pid);
    }
    return total;
}

} // namespace ProcessMemory
