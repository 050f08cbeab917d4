#pragma once
// The certificates of a class from the desk: one page for each pupil who has reached a level above the
// first (report/certificate.h), in the class's order, with the pupil's name, class, level and the
// figures of their desk line (desk::pupilRow), as the launcher would have offered them.
#include "desk/deskdata.h"
#include "desk/deskpath.h"
#include "report/certificate.h"

#include <QDate>
#include <QList>

namespace desk {

// The lessons each pupil of data has done, for their level, by where the class stands on the path
// (desk/deskpath.h: each game's lesson reached, with the pupil's placement and their teacher's move, from
// the records or the server alike); a pupil the path does not place keeps what the record said.
void takeLessonsDone(const ClassPath& path, ClassData* data);

QList<report::Certificate> classCertificates(const QList<ClassData>& classes, QDate date);
// Writes them as one PDF at path (replaced whole); NotFound, nothing written, when no pupil of the
// classes has reached a level above the first.
Status writeClassCertificates(const QString& path, const QList<ClassData>& classes, QDate date);

} // namespace desk
