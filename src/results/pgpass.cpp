#include "results/pgpass.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <libpq-fe.h>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <pwd.h>
#include <unistd.h>

namespace results {
namespace {

// A field of the password file: its colons and backslashes escaped.
QString escaped(const QString& field) {
    QString out;
    for (const QChar c : field) {
        if (c == u':' || c == u'\\')
            out += u'\\';
        out += c;
    }
    return out;
}

QString loginName() {
    if (const passwd* entry = ::getpwuid(::geteuid()))
        return QString::fromLocal8Bit(entry->pw_name);
    return qEnvironmentVariable("USER");
}

Status errnoStatus(const QString& path) {
    return errno == ENOSPC || errno == EDQUOT ? Status::noSpace(path, QString::fromLocal8Bit(std::strerror(errno)))
                                              : Status::ioError(path, QString::fromLocal8Bit(std::strerror(errno)));
}

} // namespace

Status passwordTarget(const QString& conninfo, PasswordTarget* target) {
    char* error = nullptr;
    PQconninfoOption* options = PQconninfoParse(conninfo.toUtf8().constData(), &error);
    if (!options) {
        const Status failed =
            Status::invalid(QStringLiteral("[Results] Server"), error ? QString::fromUtf8(error).trimmed() : QString());
        PQfreemem(error);
        return failed;
    }
    *target = {};
    target->user = qEnvironmentVariable("PGUSER", loginName());
    target->database = qEnvironmentVariable("PGDATABASE");
    for (PQconninfoOption* o = options; o->keyword; ++o) {
        if (!o->val || !*o->val)
            continue;
        const QString value = QString::fromUtf8(o->val);
        const QByteArray keyword(o->keyword);
        if (keyword == "host")
            target->host = value;
        else if (keyword == "port")
            target->port = value;
        else if (keyword == "dbname")
            target->database = value;
        else if (keyword == "user")
            target->user = value;
    }
    PQconninfoFree(options);
    if (target->database.isEmpty())
        target->database = target->user;
    return Status::ok();
}

QString passwordFilePath() {
    const QString set = qEnvironmentVariable("PGPASSFILE");
    return set.isEmpty() ? QDir::homePath() + QStringLiteral("/.pgpass") : set;
}

Status savePassword(const PasswordTarget& target, const QString& password, const QString& file) {
    const QString key = escaped(target.host) + u':' + escaped(target.port) + u':' + escaped(target.database) + u':' +
                        escaped(target.user) + u':';
    // libpq takes the first line that matches: the pupil's line goes first, ahead of any wider line
    // (a "*" in a field) that would match the same server with an older password.
    QByteArray text = (key + escaped(password)).toUtf8() + '\n';
    const QFileInfo old(file);
    if (old.exists() && !old.isFile())
        return Status::notAFile(file);
    if (old.exists()) {
        QFile in(file);
        if (!in.open(QIODevice::ReadOnly))
            return Status::ioError(file, in.errorString());
        for (const QByteArray& line : in.readAll().split('\n'))
            if (!line.isEmpty() && !QString::fromUtf8(line).startsWith(key))
                text += line + '\n';
    }

    // Made for the owner alone from its first byte, then put in the old file's place.
    const QString temporary = file + QStringLiteral(".tamo-new");
    const QByteArray name = QFile::encodeName(temporary);
    ::unlink(name.constData());
    const int fd = ::open(name.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd < 0)
        return errnoStatus(temporary);
    const bool written = ::write(fd, text.constData(), size_t(text.size())) == text.size() && ::fsync(fd) == 0;
    const Status failed = written ? Status::ok() : errnoStatus(file);
    ::close(fd);
    if (!written || ::rename(name.constData(), QFile::encodeName(file).constData()) != 0) {
        const Status status = written ? errnoStatus(file) : failed;
        ::unlink(name.constData());
        return status;
    }
    return Status::ok();
}

} // namespace results
