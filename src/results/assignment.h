#pragma once
// Homework: a list of a game (a poem of game 5) that a class practises between two dates, with a target.
// Assignments live on the results server (tamo.assignment, dist/server/005-homework.sql); a teacher's
// desk or "tamo-admin assign" makes them, and each pupil's launcher fetches those of the pupil's class on
// the sender's thread (tamo.my_assignment) and keeps them in the pupil's record (its meta "assignments"),
// where the home screen reads them, also when the server is away.
#include "services/status.h"

#include <QDate>
#include <QList>
#include <QString>

#include <chrono>

namespace results {

class PgConnection;

// When an assignment is done: every entry of the list answered right count times, or count rounds of
// the list each at least accuracy per cent right.
struct AssignmentTarget {
    enum Kind { EveryEntry, Rounds };
    Kind kind = EveryEntry;
    int count = 1;    // 1 to 100
    int accuracy = 0; // per cent, 0 to 100 (Rounds)
    bool operator==(const AssignmentTarget&) const = default;
};
// "entries:N" (every entry right N times) or "rounds:N:P" (N rounds at P %, "rounds:N" at any accuracy);
// false for any other text or a number out of range.
bool parseTarget(const QString& text, AssignmentTarget* target);
QString targetText(const AssignmentTarget& target);     // the form parseTarget reads
QString describeTarget(const AssignmentTarget& target); // in the pupil's words (每一項答對 2 次 …)

struct Assignment {
    qint64 id = 0; // the server's
    QString className;
    int game = 0;
    QString list; // the list's name (content/namedlists.h), or the poem's for game 5
    QDate from;
    QDate to;
    AssignmentTarget target;
    bool operator==(const Assignment&) const = default;
    // Whether day lies within from .. to.
    bool isOpen(const QDate& day) const { return day >= from && day <= to; }
};

// Makes assignment on the server of conninfo (as the database's owner, or a teacher of the class) and
// sets its id. Refused (Invalid, naming what) for a game without lists, a list name that can name no list,
// dates out of order; NotFound for a class the roster lacks; Refused for a teacher who does not teach it.
Status addAssignment(const QString& conninfo, Assignment* assignment,
                     std::chrono::milliseconds timeout = std::chrono::minutes(1));

// The assignments of className that the login reads (tamo.class_assignment: a teacher's own classes), the
// latest to end first.
Status classAssignments(const QString& conninfo, const QString& className, QList<Assignment>* assignments,
                        std::chrono::milliseconds timeout = std::chrono::minutes(1));
// Ends the assignment id early: lastDay becomes its last day (pupils keep what they did until then).
// Invalid for a day before its first day (one that has not begun is deleted instead); NotFound when the
// login may not change it or it is gone.
Status endAssignment(const QString& conninfo, qint64 id, QDate lastDay,
                     std::chrono::milliseconds timeout = std::chrono::minutes(1));
// Deletes the assignment id (the pupils' answers stay); NotFound as endAssignment.
Status deleteAssignment(const QString& conninfo, qint64 id,
                        std::chrono::milliseconds timeout = std::chrono::minutes(1));

// The assignments of the signed-in pupil's class, by end date then id. available is false (and the result
// OK) when the server has no such view (an older schema) or the login reads none (the shared lab role).
Status fetchAssignments(PgConnection& server, std::chrono::milliseconds timeout, QList<Assignment>* assignments,
                        bool* available);

// The record's meta key that keeps them (as assignmentsText).
inline const QString AssignmentsMetaKey = QStringLiteral("assignments");
// The assignments kept in the record at recordPath (written by storeAssignments; none when it holds none).
QList<Assignment> storedAssignments(const QString& recordPath);
Status storeAssignments(const QString& recordPath, const QList<Assignment>& assignments);
// The text the record keeps them as (JSON), and back.
QString assignmentsText(const QList<Assignment>& assignments);
QList<Assignment> assignmentsOf(const QString& text);

} // namespace results
