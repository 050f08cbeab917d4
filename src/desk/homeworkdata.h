#pragma once
// The homework of a class as the teacher's desk shows it: each assignment with every pupil's state (not
// started, under way, done: results/assignmentstate.h) and how many pupils are in each. From the school's
// results server (the assignments of tamo.class_assignment, the answers of tamo.class_answer, with the
// teacher's own login), or from a folder of learning records (the homework each pupil's launcher kept in
// the record, with the record's answers). The list's entries come from the package's content root.
// Qt Core only.
#include "desk/deskdata.h"
#include "results/assignmentstate.h"

#include <array>

namespace desk {

struct PupilHomework {
    QString account, name;
    int number = -1;
    results::HomeworkProgress progress;
};

struct ClassHomework {
    results::Assignment assignment;
    bool listKnown = false;      // the package holds the list (else no pupil can be counted done)
    std::array<int, 3> counts{}; // pupils not started, under way, done
    QList<PupilHomework> pupils; // by class number
    int count(results::HomeworkState state) const { return counts[size_t(state)]; }
};

// The content root of the package folder ("" : none, then no list is known).
QString contentRootOf(const QString& packageFolder);

// The homework of className on the server, the latest to end first, for the pupils of roster in it.
Status readServerHomework(const QString& conninfo, const QString& className, const QList<RosterEntry>& roster,
                          const QString& contentRoot, QList<ClassHomework>* homework,
                          std::chrono::milliseconds timeout = std::chrono::minutes(2));
// The homework kept in the records of data's pupils (ClassData::recordFiles), the latest to end first; a
// pupil is listed for the homework their record keeps, and every pupil of a class of the homework's name.
// *problems: a line for each record that could not be read.
Status readRecordHomework(const ClassData& data, const QString& contentRoot, QList<ClassHomework>* homework,
                          QStringList* problems);

} // namespace desk
