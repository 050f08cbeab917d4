#pragma once
// WriteFault: a failure the disk is made to show to AtomicFile, and so to every writer that goes through it
// (the question files, the editor's files, the settings, the reports, the dictionaries), so that their
// failure paths are tested as any user, without root or a small file system. The model is KeePassXC's
// FailDevice, a device that fails after N bytes: while a WriteFault lives, each AtomicFile write meets it
// at its step. At Write the first `after` bytes reach the disk and the rest fail with the errno given
// (ENOSPC: a full disk, EDQUOT: a quota, EIO: a failing disk); at Open, Sync, Close or Rename that call
// fails with it. Writers see exactly what a real disk would give them.
//
// One fault at a time in a process (a newer one hides an older one until it ends); for tests only. The
// steps are asked from any thread.
#include <QtGlobal>

class WriteFault {
public:
    enum class Step { Open, Write, Sync, Close, Rename };

    WriteFault(Step step, int errnoValue, qint64 after = 0);
    ~WriteFault();
    WriteFault(const WriteFault&) = delete;
    WriteFault& operator=(const WriteFault&) = delete;

    // How many times the fault has struck.
    int struck() const;

    // AtomicFile's question before a step: the errno it fails with (0: it goes through). At Write,
    // *allowed (the bytes to be written) is lowered to what reaches the disk before the failure.
    static int at(Step step, qint64* allowed = nullptr);

private:
    Step m_step;
    int m_errno;
    qint64 m_after;
    int m_struck = 0;
    WriteFault* m_hidden = nullptr;
};
