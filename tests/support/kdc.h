#pragma once
// A throw-away Kerberos realm for the tests of the school's sign-on: Debian's MIT KDC (krb5-kdc) with a
// database, configuration and keytabs in a temporary folder of its own, listening on a free port of the
// loopback address only. Nothing of the machine's own Kerberos set-up (/etc/krb5.conf) is read or
// changed: every program the test starts gets environment() (KRB5_CONFIG, KRB5_KDC_PROFILE).
//
// addPrincipal() makes a principal with a random key and writes its keytab (the way a school hands the
// results server its service key); ticket() gets a principal's ticket with kinit into a cache of its
// own, as the desktop login does for a pupil. The destructor stops the KDC and removes the folder.
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QThread>
#include <QUdpSocket>

class TestKdc {
public:
    static inline const QString Realm = QStringLiteral("TAMO.TEST");

    static bool available() {
        return QFile::exists(QStringLiteral("/usr/sbin/krb5kdc")) && QFile::exists(QStringLiteral("/usr/bin/kinit"));
    }

    TestKdc() {
        // One port free for both TCP and UDP, as the KDC listens on both.
        for (int tries = 0; tries < 20 && m_port == 0; ++tries) {
            QTcpServer tcp;
            QUdpSocket udp;
            if (tcp.listen(QHostAddress::LocalHost, 0) && udp.bind(QHostAddress::LocalHost, tcp.serverPort()))
                m_port = tcp.serverPort();
        }
    }
    ~TestKdc() {
        if (m_kdc.state() != QProcess::NotRunning) {
            m_kdc.kill();
            m_kdc.waitForFinished(5000);
        }
    }
    TestKdc(const TestKdc&) = delete;
    TestKdc& operator=(const TestKdc&) = delete;

    QString lastError() const { return m_error; }
    QString path(const QString& name) const { return m_dir.filePath(name); }

    // The environment that points Kerberos programs and libraries at this realm.
    QProcessEnvironment environment() const {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("KRB5_CONFIG"), path(QStringLiteral("krb5.conf")));
        env.insert(QStringLiteral("KRB5_KDC_PROFILE"), path(QStringLiteral("kdc.conf")));
        env.remove(QStringLiteral("KRB5CCNAME"));
        return env;
    }

    // Writes the configuration, makes the realm's database and starts the KDC.
    [[nodiscard]] bool start() {
        if (!m_dir.isValid() || m_port == 0)
            return fail(QStringLiteral("no temporary folder or free port"));
        // Others may pass through the folder (a server running as another user reads its keytab and the
        // realm's configuration here); they cannot list it.
        QFile::setPermissions(m_dir.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner | QFile::ExeGroup |
                                                QFile::ExeOther);
        const QString port = QString::number(m_port);
        const QByteArray krb5 = "[libdefaults]\n default_realm = " + Realm.toUtf8() +
                                "\n dns_lookup_kdc = false\n dns_lookup_realm = false\n rdns = false\n"
                                " dns_canonicalize_hostname = false\n udp_preference_limit = 1\n"
                                "[realms]\n " +
                                Realm.toUtf8() + " = {\n  kdc = 127.0.0.1:" + port.toUtf8() + "\n }\n";
        const QByteArray kdc = "[kdcdefaults]\n kdc_ports = " + port.toUtf8() + "\n kdc_tcp_ports = " + port.toUtf8() +
                               "\n[realms]\n " + Realm.toUtf8() +
                               " = {\n  database_name = " + path(QStringLiteral("principal")).toUtf8() +
                               "\n  key_stash_file = " + path(QStringLiteral("stash")).toUtf8() +
                               "\n  acl_file = " + path(QStringLiteral("kadm5.acl")).toUtf8() +
                               "\n }\n[logging]\n kdc = FILE:" + path(QStringLiteral("kdc.log")).toUtf8() + "\n";
        if (!write(QStringLiteral("krb5.conf"), krb5) || !write(QStringLiteral("kdc.conf"), kdc) ||
            !write(QStringLiteral("kadm5.acl"), ""))
            return false;
        if (!run(QStringLiteral("/usr/sbin/kdb5_util"),
                 {QStringLiteral("create"), QStringLiteral("-s"), QStringLiteral("-r"), Realm, QStringLiteral("-P"),
                  QStringLiteral("master-key-of-the-test")}))
            return false;
        m_kdc.setProcessEnvironment(environment());
        m_kdc.setProcessChannelMode(QProcess::MergedChannels);
        m_kdc.start(QStringLiteral("/usr/sbin/krb5kdc"), {QStringLiteral("-n"), QStringLiteral("-r"), Realm});
        if (!m_kdc.waitForStarted(10000))
            return fail(QStringLiteral("krb5kdc did not start: ") + m_kdc.errorString());
        return true;
    }

    // A principal with a random key, its keytab written to keytabPath.
    [[nodiscard]] bool addPrincipal(const QString& principal, const QString& keytabPath) {
        return run(QStringLiteral("/usr/sbin/kadmin.local"),
                   {QStringLiteral("-q"), QStringLiteral("addprinc -randkey ") + principal}) &&
               run(QStringLiteral("/usr/sbin/kadmin.local"),
                   {QStringLiteral("-q"), QStringLiteral("ktadd -k %1 %2").arg(keytabPath, principal)});
    }

    // Gets principal's ticket from its keytab into the cache cachePath (kinit, as at the desktop's login).
    // The KDC may take a moment to listen after its start: a few tries.
    [[nodiscard]] bool ticket(const QString& principal, const QString& keytabPath, const QString& cachePath) {
        for (int tries = 0; tries < 50; ++tries) {
            if (run(QStringLiteral("/usr/bin/kinit"),
                    {QStringLiteral("-k"), QStringLiteral("-t"), keytabPath, QStringLiteral("-c"),
                     QStringLiteral("FILE:") + cachePath, principal}))
                return true;
            QThread::msleep(100);
        }
        return false;
    }

private:
    bool fail(const QString& error) {
        m_error = error;
        return false;
    }
    bool write(const QString& name, const QByteArray& bytes) {
        QFile file(path(name));
        if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
            return fail(QStringLiteral("cannot write ") + name);
        return true;
    }
    bool run(const QString& program, const QStringList& arguments) {
        QProcess process;
        process.setProcessEnvironment(environment());
        process.setProcessChannelMode(QProcess::MergedChannels);
        process.start(program, arguments);
        if (!process.waitForFinished(60000) || process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0)
            return fail(program + QStringLiteral(": ") + QString::fromUtf8(process.readAll()) +
                        QString::fromUtf8(m_kdc.readAll()));
        return true;
    }

    QTemporaryDir m_dir;
    quint16 m_port = 0;
    QProcess m_kdc;
    QString m_error;
};
