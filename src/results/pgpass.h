#pragma once
// The pupil's own password for the school's results server, kept where libpq looks for it: the pupil's
// password file (PGPASSFILE, else ~/.pgpass), one line "host:port:database:user:password", the file
// readable by its owner only (mode 0600: libpq ignores a file others may read). Never in the package.
//
// passwordLine() says for which server and login a connection string asks (its host, port, database
// and user; the user defaults to the login name, as libpq's does). savePassword() puts the pupil's
// password in the file for it, as its first line (libpq takes the first that matches), replacing that
// server and login's earlier line and keeping every other line; the file is written anew beside the old one and put in
// its place, so a failure leaves the old file as it was.
#include "services/status.h"

#include <QString>

namespace results {

struct PasswordTarget {
    QString host = QStringLiteral("localhost");
    QString port = QStringLiteral("5432");
    QString database;
    QString user;
};

// The server and login conninfo names; fails for a string libpq cannot read.
Status passwordTarget(const QString& conninfo, PasswordTarget* target);

// The password file libpq reads for this user.
QString passwordFilePath();

Status savePassword(const PasswordTarget& target, const QString& password, const QString& file = passwordFilePath());

} // namespace results
