#pragma once
// The school's roster on the results server: classes, each pupil's own login role in one class, and the
// teachers who read a class. Used by tamo-admin, run by the school's technician as the database's owner.
//
// A roster file is a CSV with the columns 班別 (class), 學號 (class number), 帳戶 (login) and 姓名 (name),
// in any order, as a spreadsheet saves it: UTF-8 with or without a byte-order mark, UTF-16 with one
// (Excel's "Unicode text"), or Big5 (Excel's plain CSV on a Traditional Chinese Windows); separated by
// commas, semicolons or tabs; fields quoted as spreadsheets quote them.
//
// Applying a roster is all or nothing: a file with a bad row changes nothing, and the whole import is
// one transaction on the server.
#include "services/status.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <chrono>
#include <functional>

namespace results {

struct RosterPupil {
    int line = 0; // the row's line in the file (1: the heading)
    QString className;
    int number = -1; // -1: none given
    QString account;
    QString name;
};

// A row that cannot be imported, by its line in the file.
struct RosterProblem {
    int line = 0;
    QString account;
    QString what; // in the words the technician reads
};

struct Roster {
    QList<RosterPupil> pupils;
    QList<RosterProblem> problems;
};

// Reads a roster file's bytes. A file that is not a roster at all (no heading with the four columns, an
// unknown encoding) gives a failed Status; bad rows are listed in Roster::problems.
Status parseRoster(const QByteArray& bytes, const QString& fileName, Roster* roster);

// Whether text can be a pupil's login role: 1 to 63 bytes of letters, digits and "_ . - @", not starting
// with "pg_" (PostgreSQL keeps those) nor being one of the names PostgreSQL or Tamo reserves.
bool isUsableLogin(const QString& text);

// What an import did.
struct RosterChanges {
    QStringList classesAdded;
    QStringList pupilsAdded;   // a login role made and put in its class
    QStringList pupilsChanged; // class, number or name changed
    QStringList pupilsMissing; // on the server but not in this file: kept, with their answers, and listed
    QList<QPair<QString, QString>> passwords; // (login, password) for pupils made in this import
};

struct RosterOptions {
    bool makePasswords = false; // give each pupil made by this import a generated password
    int connectionLimit = 4;    // each pupil role's connection limit
    std::chrono::milliseconds timeout = std::chrono::minutes(2);
};

// Applies roster (already free of problems) on the server of conninfo, as its owner. Rows whose login
// already belongs to a role that is not a pupil's (a teacher, the owner, a system role) are problems:
// then nothing is changed and they are added to roster->problems. beforeCommit, when given, is called
// with the changes just before the transaction commits (to write the password file first); its failure
// rolls the import back.
Status applyRoster(const QString& conninfo, Roster* roster, const RosterOptions& options, RosterChanges* changes,
                   const std::function<Status(const RosterChanges&)>& beforeCommit = {});

// Lets login read the answers of classes (making login a login role in tamo_teacher if it is none yet).
// A class that is not in the roster, or a login that is a pupil's, fails and changes nothing.
Status addTeacher(const QString& conninfo, const QString& login, const QStringList& classes,
                  std::chrono::milliseconds timeout = std::chrono::minutes(1));

// A password a child can type: ten letters and digits without the look-alikes (0 O 1 l I), from the
// system's secure random source.
QString generatePassword();

} // namespace results
