#pragma once
// Memory of processes as Linux counts it, for the benchmarks: the proportional set size (PSS) of a
// process, and of a process with all its descendants (the launcher with the web engine's helpers),
// in total or by kind of process (the launcher itself, and each kind of web-engine helper), with
// each kind's private pages, and the pages the tree holds counted once each.
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QList>
#include <QMap>
#include <QMultiHash>
#include <QSet>
#include <QString>
#include <QStringList>
#include <cstring>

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
    // A process forked from a zygote shows a title in place of its arguments ("chromium --type=renderer
    // ..." in one string), the zygote's own arguments after it: the first --type= is its own.
    const QByteArray cmdline = f.readAll();
    const qsizetype at = cmdline.indexOf("--type=");
    if (at >= 0) {
        qsizetype end = at + 7;
        while (end < cmdline.size() && cmdline[end] != ' ' && cmdline[end] != '\0')
            ++end;
        return QString::fromLocal8Bit(cmdline.mid(at + 7, end - at - 7));
    }
    return QFileInfo(QString::fromLocal8Bit(cmdline.split('\0').value(0))).fileName();
}

// The proportional set size of root and its descendants by kind of process (kindOf), in kB.
inline QMap<QString, qint64> treePssByKind(qint64 root = QCoreApplication::applicationPid()) {
    QMap<QString, qint64> kinds;
    for (qint64 pid : processTree(root))
        kinds[kindOf(pid, root)] += pssOf(pid);
    return kinds;
}

// What a process holds: its proportional set size, and its private pages (those no other process
// maps: Private_Clean + Private_Dirty), in kB.
struct Footprint {
    qint64 pssKb = 0;
    qint64 privateKb = 0;
};

inline Footprint footprintOf(qint64 pid) {
    Footprint fp;
    QFile f(QStringLiteral("/proc/%1/smaps_rollup").arg(pid));
    if (!f.open(QIODevice::ReadOnly))
        return fp;
    const auto kb = [](const QByteArray& line, int from) {
        return line.mid(from).trimmed().split(' ').value(0).toLongLong();
    };
    for (const QByteArray& line : f.readAll().split('\n')) {
        if (line.startsWith("Pss:"))
            fp.pssKb = kb(line, 4);
        else if (line.startsWith("Private_Clean:"))
            fp.privateKb += kb(line, 14);
        else if (line.startsWith("Private_Dirty:"))
            fp.privateKb += kb(line, 14);
    }
    return fp;
}

// The physical pages resident in root and its descendants, each counted once however many of them
// map it, in kB: unlike PSS, it does not depend on what else runs on the machine and shares the same
// libraries. -1 when the page frames cannot be read (they are shown to root only).
inline qint64 treeResidentOnce(qint64 root = QCoreApplication::applicationPid()) {
    QSet<quint64> frames;
    bool readable = false;
    for (qint64 pid : processTree(root)) {
        QFile maps(QStringLiteral("/proc/%1/maps").arg(pid));
        QFile pagemap(QStringLiteral("/proc/%1/pagemap").arg(pid));
        if (!maps.open(QIODevice::ReadOnly) || !pagemap.open(QIODevice::ReadOnly))
            continue;
        for (const QByteArray& line : maps.readAll().split('\n')) {
            const QList<QByteArray> fields = line.split(' ');
            // Reservations without access (the engine's multi-gigabyte ones) hold no pages.
            if (fields.size() < 2 || fields[1].startsWith("---"))
                continue;
            const QList<QByteArray> range = fields[0].split('-');
            const quint64 first = range.value(0).toULongLong(nullptr, 16) / 4096;
            const quint64 end = range.value(1).toULongLong(nullptr, 16) / 4096;
            if (end <= first || !pagemap.seek(qint64(first * 8)))
                continue;
            const QByteArray entries = pagemap.read(qint64((end - first) * 8));
            for (qsizetype i = 0; i + 8 <= entries.size(); i += 8) {
                quint64 entry;
                memcpy(&entry, entries.constData() + i, 8);
                const quint64 frame = entry & ((quint64(1) << 55) - 1);
                if ((entry >> 63) && frame) { // present, and its frame shown
                    frames.insert(frame);
                    readable = true;
                }
            }
        }
    }
    return readable ? frames.size() * 4 : -1;
}

// One line for a report: each kind of process of the tree with its PSS and private memory, then the
// tree's pages counted once, e.g. "launcher 160 (private 110), renderer 214 (private 183); tree 403
// counted once (MB)".
inline QString describeTree(qint64 root = QCoreApplication::applicationPid()) {
    QMap<QString, Footprint> kinds;
    for (qint64 pid : processTree(root)) {
        const Footprint fp = footprintOf(pid);
        Footprint& sum = kinds[kindOf(pid, root)];
        sum.pssKb += fp.pssKb;
        sum.privateKb += fp.privateKb;
    }
    QStringList parts;
    for (auto it = kinds.cbegin(); it != kinds.cend(); ++it)
        parts << QStringLiteral("%1 %2 (private %3)").arg(it.key()).arg(it->pssKb / 1024).arg(it->privateKb / 1024);
    const qint64 once = treeResidentOnce(root);
    return parts.join(QStringLiteral(", ")) +
           (once < 0 ? QStringLiteral(" MB PSS") : QStringLiteral(" MB PSS; tree %1 MB counted once").arg(once / 1024));
}

} // namespace ProcessMemory
