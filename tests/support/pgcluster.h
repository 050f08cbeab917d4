#pragma once
// A throw-away PostgreSQL cluster for the results-server tests and benchmarks: initdb in a temporary
// folder (Debian's postgresql 15 server programs), listening on 127.0.0.1 only, on a port free when it was
// made and kept across stop() and start() so that a client sees "the same server" go and come back.
// As root the server programs run as the unprivileged user nobody (PostgreSQL refuses root); the folder
// is given to that user. Passwords are checked (scram-sha-256) so a wrong password is refused as on a
// school's server. The destructor stops the server at once and removes the folder.
//
// init() makes the database "tamo" with the schema from dist/server/init.sql (run by psql as the tests'
// documented set-up) and two login roles: Pupil, the shared lab role (in tamo_lab), and Teacher, who reads
// every class (in tamo_head).
//
// enableTls() gives the server TLS as the README tells a school's technician: a certificate authority of
// the cluster's own (made with openssl), a server certificate it signed for localhost and 127.0.0.1, and
// ssl=on; a client then checks the server with sslmode=verify-full sslrootcert=caFile().
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStringList>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QThread>
#include <QtGlobal>

#include <csignal>
#include <sys/stat.h>
#include <sys/types.h>
#include <unistd.h>

class PgCluster {
public:
    static inline const QString Bin = QStringLiteral("/usr/lib/postgresql/15/bin/");
    static inline const QString SuperPassword = QStringLiteral("super-secret");
    static inline const QString Pupil = QStringLiteral("lab");
    static inline const QString PupilPassword = QStringLiteral("lab-password");
    static inline const QString Teacher = QStringLiteral("teacher");
    static inline const QString TeacherPassword = QStringLiteral("teacher-password");

    // Whether this machine has the server programs (Debian's postgresql).
    static bool available() { return QFile::exists(Bin + QStringLiteral("initdb")); }

    PgCluster() {
        QTcpServer probe;
        if (probe.listen(QHostAddress::LocalHost, 0))
            m_port = probe.serverPort();
    }
    ~PgCluster() {
        if (m_ready)
            run(Bin + QStringLiteral("pg_ctl"), {QStringLiteral("-D"), dataDir(), QStringLiteral("-m"),
                                                 QStringLiteral("immediate"), QStringLiteral("stop")});
        resume();
    }
    PgCluster(const PgCluster&) = delete;
    PgCluster& operator=(const PgCluster&) = delete;

    quint16 port() const { return m_port; }
    // What the server wrote to its log, for a failure's message.
    QByteArray serverLog() const {
        QFile log(m_dir.filePath(QStringLiteral("log")));
        return log.open(QIODevice::ReadOnly) ? log.readAll() : QByteArray();
    }
    QString lastError() const { return m_error; }

    // initdb and start; false with lastError() on failure.
    [[nodiscard]] bool create() {
        if (!m_dir.isValid() || m_port == 0)
            return fail(QStringLiteral("no temporary folder or free port"));
        if (asRoot() && ::chown(QFile::encodeName(m_dir.path()).constData(), 65534, 65534) != 0)
            return fail(QStringLiteral("cannot give the folder to nobody"));
        const QString passwordFile = m_dir.filePath(QStringLiteral("pw"));
        QFile file(passwordFile);
        if (!file.open(QIODevice::WriteOnly) || file.write(SuperPassword.toUtf8()) <= 0)
            return fail(QStringLiteral("cannot write the password file"));
        file.close();
        if (asRoot() && ::chown(QFile::encodeName(passwordFile).constData(), 65534, 65534) != 0)
            return fail(QStringLiteral("cannot give the password file to nobody"));
        if (!run(Bin + QStringLiteral("initdb"),
                 {QStringLiteral("-D"), dataDir(), QStringLiteral("-U"), QStringLiteral("postgres"),
                  QStringLiteral("-A"), QStringLiteral("scram-sha-256"), QStringLiteral("--pwfile=") + passwordFile,
                  QStringLiteral("-E"), QStringLiteral("UTF8"), QStringLiteral("--no-locale"),
                  QStringLiteral("--no-sync")}))
            return false;
        m_ready = true;
        if (!start())
            return false;
        watch();
        return true;
    }

    // Starts the server (again) on the same port and waits until it takes connections.
    [[nodiscard]] bool start() {
        // No syncs to the disk (a test's machine does not crash), but each commit is handed to the system
        // before the server says it is done, as on a school's server, so that stop() loses no committed
        // answer: a client that was told "done" must find its rows after a restart.
        QString options = QStringLiteral("-p %1 -k %2 -c listen_addresses=127.0.0.1 -c fsync=off "
                                         "-c full_page_writes=off "
                                         "-c max_connections=120 -c shared_buffers=256MB -c max_wal_size=4GB")
                              .arg(m_port)
                              .arg(m_dir.path());
        if (m_tls)
            options +=
                QStringLiteral(" -c ssl=on -c ssl_cert_file=%1 -c ssl_key_file=%2")
                    .arg(m_dir.filePath(QStringLiteral("server.crt")), m_dir.filePath(QStringLiteral("server.key")));
        return run(Bin + QStringLiteral("pg_ctl"),
                   {QStringLiteral("-D"), dataDir(), QStringLiteral("-l"), m_dir.filePath(QStringLiteral("log")),
                    QStringLiteral("-o"), options, QStringLiteral("-w"), QStringLiteral("-t"), QStringLiteral("60"),
                    QStringLiteral("start")});
    }

    // Stops the server at once (as a server that is switched off or loses its network), dropping every
    // connection.
    [[nodiscard]] bool stop() {
        return run(Bin + QStringLiteral("pg_ctl"),
                   {QStringLiteral("-D"), dataDir(), QStringLiteral("-m"), QStringLiteral("immediate"),
                    QStringLiteral("-w"), QStringLiteral("stop")});
    }

    // Makes the authorities and the server's certificate, and starts the server again with TLS on (its port
    // as before). False with lastError() on failure (no openssl, the server refusing the files).
    [[nodiscard]] bool enableTls() {
        const auto key = [this](const QString& name) { return m_dir.filePath(name + QStringLiteral(".key")); };
        const auto crt = [this](const QString& name) { return m_dir.filePath(name + QStringLiteral(".crt")); };
        // Elliptic-curve keys: made at once, where RSA keys take a noticeable while.
        const QStringList newKey{QStringLiteral("-newkey"),  QStringLiteral("ec"),
                                 QStringLiteral("-pkeyopt"), QStringLiteral("ec_paramgen_curve:prime256v1"),
                                 QStringLiteral("-nodes"),   QStringLiteral("-days"),
                                 QStringLiteral("2")};
        for (const QString& authority : {QStringLiteral("ca"), QStringLiteral("other-ca")})
            if (!openssl(QStringList{QStringLiteral("req"), QStringLiteral("-x509"), QStringLiteral("-subj"),
                                     QStringLiteral("/CN=Tamo test ") + authority, QStringLiteral("-keyout"),
                                     key(authority), QStringLiteral("-out"), crt(authority)} +
                         newKey))
                return false;
        if (!openssl(QStringList{QStringLiteral("req"), QStringLiteral("-x509"), QStringLiteral("-CA"),
                                 crt(QStringLiteral("ca")), QStringLiteral("-CAkey"), key(QStringLiteral("ca")),
                                 QStringLiteral("-subj"), QStringLiteral("/CN=localhost"), QStringLiteral("-addext"),
                                 QStringLiteral("subjectAltName=DNS:localhost,IP:127.0.0.1"), QStringLiteral("-addext"),
                                 QStringLiteral("basicConstraints=CA:FALSE"), QStringLiteral("-keyout"),
                                 key(QStringLiteral("server")), QStringLiteral("-out"), crt(QStringLiteral("server"))} +
                     newKey))
            return false;
        // The server takes a key only when nobody else may read it, and only its own.
        const QByteArray serverKey = QFile::encodeName(key(QStringLiteral("server")));
        if (::chmod(serverKey.constData(), 0600) != 0 ||
            (asRoot() && (::chown(serverKey.constData(), 65534, 65534) != 0 ||
                          ::chown(QFile::encodeName(crt(QStringLiteral("server"))).constData(), 65534, 65534) != 0)))
            return fail(QStringLiteral("cannot give the server its key"));
        if (!stop())
            return false;
        m_tls = true;
        return start();
    }
    // The certificate of the authority that signed the server's certificate, and of another one.
    QString caFile() const { return m_dir.filePath(QStringLiteral("ca.crt")); }
    QString otherCaFile() const { return m_dir.filePath(QStringLiteral("other-ca.crt")); }

    // Puts hbaFirst in front of the server's pg_hba.conf (so its lines are matched first) and settings
    // (lines "name = value") at the end of postgresql.conf, then starts the server again. Files it names
    // (a keytab) must be readable by the server's user: giveToServer() them first.
    [[nodiscard]] bool configure(const QByteArray& hbaFirst, const QByteArray& settings) {
        QFile hba(dataDir() + QStringLiteral("/pg_hba.conf"));
        if (!hba.open(QIODevice::ReadOnly))
            return fail(QStringLiteral("cannot read pg_hba.conf"));
        const QByteArray rules = hbaFirst + '\n' + hba.readAll();
        hba.close();
        QFile conf(dataDir() + QStringLiteral("/postgresql.conf"));
        if (!hba.open(QIODevice::WriteOnly | QIODevice::Truncate) || hba.write(rules) != rules.size() ||
            !conf.open(QIODevice::Append) || conf.write('\n' + settings + '\n') != settings.size() + 2)
            return fail(QStringLiteral("cannot write the server's configuration"));
        hba.close();
        conf.close();
        return stop() && start();
    }
    // Makes a file the server must read its own (as root the server runs as nobody).
    [[nodiscard]] bool giveToServer(const QString& file) const {
        return !asRoot() || ::chown(QFile::encodeName(file).constData(), 65534, 65534) == 0;
    }

    // Freezes every process of the server (SIGSTOP): connections stay open and the port takes new ones,
    // but nothing answers, as a server that hangs. resume() lets them go on.
    void pause() { signalAll(SIGSTOP); }
    void resume() { signalAll(SIGCONT); }

    // Makes the database, runs the schema's set-up as the documented psql call does, and the login roles.
    [[nodiscard]] bool init() {
        if (!psql(QStringLiteral("CREATE DATABASE tamo"), QStringLiteral("postgres")))
            return false;
        const QString source = qEnvironmentVariable("TAMO_SOURCE_DIR");
        if (!runPsql({QStringLiteral("-f"), source + QStringLiteral("/dist/server/init.sql")}, QStringLiteral("tamo")))
            return false;
        return psql(QStringLiteral("CREATE ROLE %1 LOGIN PASSWORD '%2' IN ROLE tamo_pupil, tamo_lab;"
                                   "CREATE ROLE %3 LOGIN PASSWORD '%4' IN ROLE tamo_teacher, tamo_head;")
                        .arg(Pupil, PupilPassword, Teacher, TeacherPassword));
    }

    // A libpq connection string for user on database tamo.
    QString conninfo(const QString& user, const QString& password,
                     const QString& database = QStringLiteral("tamo")) const {
        return QStringLiteral("host=127.0.0.1 port=%1 dbname=%2 user=%3 password=%4")
            .arg(m_port)
            .arg(database, user, password);
    }
    QString pupilConninfo() const { return conninfo(Pupil, PupilPassword); }
    QString teacherConninfo() const { return conninfo(Teacher, TeacherPassword); }
    QString superConninfo() const { return conninfo(QStringLiteral("postgres"), SuperPassword); }

    // Runs sql through psql as the superuser; true when it succeeded. Output of the last run: output().
    [[nodiscard]] bool psql(const QString& sql, const QString& database = QStringLiteral("tamo")) {
        return runPsql({QStringLiteral("-c"), sql}, database);
    }
    // The single value that query gives (psql -At), or "<error>" when it failed.
    QString value(const QString& query) {
        return psql(query) ? QString::fromUtf8(m_output).trimmed() : QStringLiteral("<error>");
    }
    QByteArray output() const { return m_output; }

private:
    static bool asRoot() { return ::geteuid() == 0; }
    QString dataDir() const { return m_dir.filePath(QStringLiteral("data")); }

    bool fail(const QString& error) {
        m_error = error;
        return false;
    }

    // Runs a server program, as nobody when root.
    bool run(const QString& program, const QStringList& arguments) {
        QProcess process;
        process.setProcessChannelMode(QProcess::MergedChannels);
        if (asRoot())
            process.start(QStringLiteral("setpriv"),
                          QStringList{QStringLiteral("--reuid=65534"), QStringLiteral("--regid=65534"),
                                      QStringLiteral("--clear-groups"), program} +
                              arguments);
        else
            process.start(program, arguments);
        if (!process.waitForFinished(120000) || process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0)
            return fail(program + QStringLiteral(": ") + QString::fromUtf8(process.readAll()));
        return true;
    }

    bool openssl(const QStringList& arguments) {
        QProcess process;
        process.setProcessChannelMode(QProcess::MergedChannels);
        process.start(QStringLiteral("openssl"), arguments);
        if (!process.waitForFinished(60000) || process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0)
            return fail(QStringLiteral("openssl: ") + process.errorString() + QStringLiteral(" ") +
                        QString::fromUtf8(process.readAll()));
        return true;
    }

    bool runPsql(const QStringList& arguments, const QString& database) {
        QProcess process;
        process.start(Bin + QStringLiteral("psql"),
                      QStringList{superConninfoFor(database), QStringLiteral("-v"), QStringLiteral("ON_ERROR_STOP=1"),
                                  QStringLiteral("-At"), QStringLiteral("-q")} +
                          arguments);
        process.waitForFinished(600000);
        m_output = process.readAllStandardOutput();
        if (process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0)
            return fail(QStringLiteral("psql: ") + QString::fromUtf8(process.readAllStandardError()));
        return true;
    }
    QString superConninfoFor(const QString& database) const {
        return conninfo(QStringLiteral("postgres"), SuperPassword, database);
    }

    // A test killed before its end (its time-out) leaves no server behind: a watcher stops the server once
    // this process has gone (after a normal end it finds nothing left to stop).
    void watch() {
        QProcess watcher;
        watcher.setStandardInputFile(QProcess::nullDevice());
        watcher.setStandardOutputFile(QProcess::nullDevice());
        watcher.setStandardErrorFile(QProcess::nullDevice());
        const QString script = QStringLiteral("while [ -d /proc/%1 ]; do sleep 1; done; '%2' -D '%3' -m immediate stop")
                                   .arg(::getpid())
                                   .arg(Bin + QStringLiteral("pg_ctl"), dataDir());
        if (asRoot()) {
            watcher.setProgram(QStringLiteral("setpriv"));
            watcher.setArguments({QStringLiteral("--reuid=65534"), QStringLiteral("--regid=65534"),
                                  QStringLiteral("--clear-groups"), QStringLiteral("sh"), QStringLiteral("-c"),
                                  script});
        } else {
            watcher.setProgram(QStringLiteral("sh"));
            watcher.setArguments({QStringLiteral("-c"), script});
        }
        watcher.startDetached();
    }

    // Sends sig to the postmaster and every process it started.
    void signalAll(int sig) {
        QFile pidFile(dataDir() + QStringLiteral("/postmaster.pid"));
        if (!pidFile.open(QIODevice::ReadOnly))
            return;
        const pid_t master = pidFile.readLine().trimmed().toInt();
        if (master <= 0)
            return;
        QList<pid_t> pids{master};
        const QStringList entries = QDir(QStringLiteral("/proc")).entryList(QDir::Dirs);
        for (const QString& entry : entries) {
            QFile stat(QStringLiteral("/proc/") + entry + QStringLiteral("/stat"));
            if (!stat.open(QIODevice::ReadOnly))
                continue;
            const QByteArray text = stat.readAll();
            const QList<QByteArray> fields = text.mid(text.lastIndexOf(')') + 2).split(' ');
            if (fields.size() > 1 && fields[1].toInt() == master)
                pids << entry.toInt();
        }
        for (pid_t pid : pids)
            ::kill(pid, sig);
    }

    QTemporaryDir m_dir;
    quint16 m_port = 0;
    bool m_ready = false;
    bool m_tls = false;
    QString m_error;
    QByteArray m_output;
};
