// AtomicFile: the disk's failures at each step (made up with a WriteFault, so as any user) leave the old file
// whole and nothing beside it; only a regular file is ever replaced: a folder, a FIFO, a socket or a device
// node (all made by the test in its own folder) is refused before anything is written, a link is followed.
#include "services/atomicfile.h"
#include "services/writefault.h"
#include "support/testfiles.h"

#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>

#include <cerrno>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/un.h>
#include <unistd.h>

Q_DECLARE_METATYPE(WriteFault::Step)
Q_DECLARE_METATYPE(Status::Code)

namespace {
const QByteArray OldBytes("the old file, whole");
const QByteArray NewBytes("the new content, a little longer than the old one");

// What lies at path: "file:<bytes>", "link", "folder", "fifo", "socket", "device", "none".
QString kindAt(const QString& path) {
    struct stat st {};
    if (::lstat(QFile::encodeName(path).constData(), &st) != 0)
        return QStringLiteral("none");
    if (S_ISLNK(st.st_mode))
        return QStringLiteral("link");
    if (S_ISDIR(st.st_mode))
        return QStringLiteral("folder");
    if (S_ISFIFO(st.st_mode))
        return QStringLiteral("fifo");
    if (S_ISSOCK(st.st_mode))
        return QStringLiteral("socket");
    if (S_ISCHR(st.st_mode) || S_ISBLK(st.st_mode))
        return QStringLiteral("device");
    return QStringLiteral("file:") + QString::fromUtf8(TestFiles::readFile(path));
}

bool makeSocket(const QString& path) {
    const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    const QByteArray name = QFile::encodeName(path);
    if (fd < 0 || size_t(name.size()) >= sizeof address.sun_path)
        return false;
    qstrncpy(address.sun_path, name.constData(), sizeof address.sun_path);
    const bool made = ::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
    ::close(fd);
    return made;
}
} // namespace

class TestAtomicFile : public QObject {
    Q_OBJECT
private slots:
    void init();
    void diskFaults_data();
    void diskFaults();
    void onlyRegularFilesReplaced_data();
    void onlyRegularFilesReplaced();

private:
    std::unique_ptr<QTemporaryDir> m_dir;
    QString m_root;
};

void TestAtomicFile::init() {
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
    m_root = m_dir->path() + "/";
}

void TestAtomicFile::diskFaults_data() {
    QTest::addColumn<WriteFault::Step>("step");
    QTest::addColumn<int>("error");
    QTest::addColumn<qint64>("after"); // bytes that reach the disk before a write fails
    QTest::addColumn<Status::Code>("code");
    using S = WriteFault::Step;
    using C = Status::Code;
    QTest::newRow("the disk fills halfway through") << S::Write << ENOSPC << qint64(10) << C::NoSpace;
    QTest::newRow("the quota is used up at the first byte") << S::Write << EDQUOT << qint64(0) << C::NoSpace;
    QTest::newRow("a failing disk at the write") << S::Write << EIO << qint64(3) << C::IoError;
    QTest::newRow("a read-only file system: no new file") << S::Open << EROFS << qint64(0) << C::IoError;
    QTest::newRow("the folder is full: no new file") << S::Open << ENOSPC << qint64(0) << C::NoSpace;
    QTest::newRow("the data does not reach the disk") << S::Sync << EIO << qint64(0) << C::IoError;
    QTest::newRow("a delayed write error at the close") << S::Close << EDQUOT << qint64(0) << C::NoSpace;
    QTest::newRow("the rename is refused") << S::Rename << EACCES << qint64(0) << C::IoError;
    QTest::newRow("a write that fits before the fault (control)") << S::Write << ENOSPC << qint64(1000) << C::Ok;
}

void TestAtomicFile::diskFaults() {
    QFETCH(WriteFault::Step, step);
    QFETCH(int, error);
    QFETCH(qint64, after);
    QFETCH(Status::Code, code);
    const QString path = m_root + "list.txt";
    QVERIFY(TestFiles::writeFile(path, OldBytes));
    QVERIFY(QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadGroup));
    Status status;
    {
        const WriteFault fault(step, error, after);
        status = AtomicFile::write(path, NewBytes);
        QCOMPARE(fault.struck(), code == Status::Code::Ok ? 0 : 1);
    }
    QCOMPARE(status.code(), code);
    QStringList left = QDir(m_root).entryList(QDir::Files | QDir::Hidden);
    QCOMPARE(left, QStringList{"list.txt"}); // no temporary file beside it
    if (code == Status::Code::Ok) {
        QCOMPARE(TestFiles::readFile(path), NewBytes);
        struct stat st {};
        QCOMPARE(::stat(QFile::encodeName(path).constData(), &st), 0);
        QCOMPARE(st.st_mode & 0777, mode_t(0640)); // the replaced file's mode kept
        return;
    }
    QCOMPARE(TestFiles::readFile(path), OldBytes);
    QCOMPARE(status.context(), path);
    QVERIFY2(!status.detail().isEmpty(), qPrintable(status.toString()));
    QVERIFY2(status.message().contains(path), qPrintable(status.message()));
    // The fault is gone with its object: the next write goes through.
    QVERIFY(AtomicFile::write(path, NewBytes).isOk());
    QCOMPARE(TestFiles::readFile(path), NewBytes);
}

void TestAtomicFile::onlyRegularFilesReplaced_data() {
    QTest::addColumn<QString>("kind");
    QTest::addColumn<Status::Code>("code");
    QTest::addColumn<QString>("after"); // what is at the path afterwards; the link's target for "link"
    using C = Status::Code;
    const QString written = "file:" + QString::fromUtf8(NewBytes);
    QTest::newRow("no file yet (control)") << "none" << C::Ok << written;
    QTest::newRow("a regular file (control)") << "file" << C::Ok << written;
    QTest::newRow("a link to a file: the file is replaced, the link kept") << "link" << C::Ok << written;
    QTest::newRow("a folder") << "folder" << C::NotAFile << "folder";
    QTest::newRow("a FIFO") << "fifo" << C::NotAFile << "fifo";
    QTest::newRow("a socket") << "socket" << C::NotAFile << "socket";
    QTest::newRow("a device node") << "device" << C::NotAFile << "device";
    QTest::newRow("a link to a FIFO") << "link-fifo" << C::NotAFile << "fifo";
    QTest::newRow("a link to nothing") << "dangling" << C::NotFound << "none";
}

void TestAtomicFile::onlyRegularFilesReplaced() {
    QFETCH(QString, kind);
    QFETCH(Status::Code, code);
    QFETCH(QString, after);
    const QString path = m_root + "out";
    const QString target = m_root + "target";
    const QByteArray name = QFile::encodeName(path);
    if (kind == "file")
        QVERIFY(TestFiles::writeFile(path, OldBytes));
    else if (kind == "folder")
        QVERIFY(QDir().mkdir(path));
    else if (kind == "fifo")
        QCOMPARE(::mkfifo(name.constData(), 0600), 0);
    else if (kind == "socket")
        QVERIFY(makeSocket(path));
    else if (kind == "device" && ::mknod(name.constData(), S_IFCHR | 0600, ::makedev(1, 3)) != 0)
        QSKIP("a device node cannot be made here (mknod needs root)");
    if (kind == "link")
        QVERIFY(TestFiles::writeFile(target, OldBytes));
    if (kind == "link-fifo")
        QCOMPARE(::mkfifo(QFile::encodeName(target).constData(), 0600), 0);
    if (kind.startsWith("link") || kind == "dangling")
        QVERIFY(QFile::link(target, path));

    for (const bool replacing : {false, true}) {
        Status status;
        if (replacing) {
            // A file made elsewhere (a dictionary) put in place by replace(): the same rule.
            QVERIFY(TestFiles::writeFile(m_root + "made.part", NewBytes));
            status = AtomicFile::replace(m_root + "made.part", path);
            QVERIFY(!QFileInfo::exists(m_root + "made.part"));
        } else {
            status = AtomicFile::write(path, NewBytes);
        }
        QCOMPARE(status.code(), code);
        const bool viaLink = kind.startsWith("link") || kind == "dangling";
        if (viaLink)
            QCOMPARE(kindAt(path), QString("link"));
        QCOMPARE(kindAt(viaLink ? target : path), after);
        if (!status.isOk())
            QVERIFY2(status.message().contains(path), qPrintable(status.message()));
        QStringList expected{"out"};
        if (viaLink && kind != "dangling")
            expected << "target";
        QStringList present =
            QDir(m_root).entryList(QDir::AllEntries | QDir::System | QDir::Hidden | QDir::NoDotAndDotDot);
        present.sort();
        QCOMPARE(present, expected); // nothing left beside it
    }
}

QTEST_GUILESS_MAIN(TestAtomicFile)
#include "tst_atomicfile.moc"
