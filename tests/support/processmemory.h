#pragma once
// Memory of processes as Linux counts it, for the benchmarks: the proportional set size (PSS) of a
// process, and of a process with all its descendants (the launcher with the web engine's helpers),
// in total or by kind of process (the launcher itself, and each kind of web-engine helper).
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QList>
#include <QMap>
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

// root and all its descendants, root first.
inline QList<qint64> processTree(qint64 root = QCoreApplication::applicationPid()) {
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
    QList<qint64> tree;
    QList<qint64> queue{root};
    while (!queue.isEmpty()) {
        const qint64 pid = queue.takeFirst();
        tree << pid;
        queue += children.values(pid);
    }
    return tree;
}

// The proportional set size of root and all its descendants, in kB.
inline qint64 treePss(qint64 root = QCoreApplication::applicationPid()) {
    qint64 total = 0;
    for (qint64 pid : processTree(root))
        total += pssOf(pid);
    return total;
}

// What a process of the tree is: "launcher" for root, else the web engine's --type= of the helper
// (renderer, gpu-process, utility, zygote ...), or its program name.
inline QString kindOf(qint64 pid, qint64 root) {
    if (pid == root)
        return QStringLiteral("launcher");
    QFile f(QStringLiteral("/proc/%1/cmdline").arg(pid));
    if (!f.open(QIODevice::ReadOnly))
        return QStringLiteral("?");
    const QList<QByteArray> args = f.readAll().split('\0');
    for (const QByteArray& arg : args) {
        if (arg.startsWith("--type="))
            return QString::fromLocal8Bit(arg.mid(7));
    }
    return QFileInfo(QString::fromLocal8Bit(args.value(0))).fileName();
}

// The proportional set size of root and its descendants by kind of process (kindOf), in kB.
inline QMap<QString, qint64> treePssByKind(qint64 root = QCoreApplication::applicationPid()) {
    QMap<QString, qint64> kinds;
    for (qint64 pid : processTree(root))
        kinds[kindOf(pid, root)] += pssOf(pid);
    return kinds;
}

} // namespace ProcessMemory
