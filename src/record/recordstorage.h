#pragma once
// Where a pupil's record lives decides how SQLite may keep it. Schools that keep home folders on a server
// (NFS, as Debian Edu does; SMB/CIFS on Windows networks) put the record there, and a pupil may be signed
// in at two computers at once. SQLite's write-ahead log needs shared memory between the processes using a
// file, which a network file system does not give across computers: two launchers of one pupil on two
// computers could each miss the other's answers, or damage the file. There the record uses SQLite's
// rollback journal instead, whose locks the network file system's own locking carries (NFS's lock
// manager, SMB's byte-range locks), with every commit flushed to the server.
#include <QByteArray>
#include <QString>

namespace record {

// Whether the folder holding path is on a network file system: NFS, SMB/CIFS, AFS, Ceph, 9P, or a FUSE file
// system (sshfs, GlusterFS and the like, whose sharing Tamo cannot know).
bool onNetworkFileSystem(const QString& path);

// The pragmas the record at path is opened with: "PRAGMA journal_mode=WAL; PRAGMA synchronous=NORMAL" on
// a local disk, "PRAGMA journal_mode=DELETE; PRAGMA synchronous=FULL" on a network file system. The
// environment variable TAMO_RECORD_JOURNAL ("wal" or "delete") chooses for a file system this check does
// not know.
QByteArray journalPragmas(const QString& path);

} // namespace record
