#pragma once
// tamo-check's part about the school's results server: whether a package's [Results] Server setting can be
// used, and (tamo-check --record) what a pupil's learning record holds for that server — answers waiting to
// be sent, and answers the server refused, how many, why and since when.
#include "content/packagecheck.h"
#include "services/status.h"

#include <QList>
#include <QString>

namespace resultscheck {

// An error about tamo.ini when the package folder's [Results] Server setting cannot be used; else nothing.
QList<content::Problem> serverSettingProblems(const QString& packageFolder);

// The record at path: a warning when answers wait to be sent, an error for each kind of refusal. Fails
// when the record cannot be read (NotFound when there is none).
Status recordProblems(const QString& path, QList<content::Problem>* problems);

} // namespace resultscheck
