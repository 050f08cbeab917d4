#pragma once
// A pupil moved to a lesson of the path of games 2 and 3 by their teacher. Placements live on the results
// server (tamo.placement, dist/server/007-placement.sql): the teacher's desk writes them for the pupils of
// the classes the teacher teaches (tamo.class_placement), and each pupil's launcher fetches its own on the
// sender's thread (tamo.my_placement), as it fetches homework, and keeps them in the pupil's record (its
// meta record::TeacherMovesMeta), where the export's path choice reads them (record/teachermove.h).
#include "record/teachermove.h"
#include "services/status.h"

#include <QHash>
#include <QList>
#include <QString>

#include <chrono>

namespace results {

class PgConnection;

// Moves account to lesson (its name and place, from 1, in the game's path) of game 2 or 3, from now on
// (the server's clock). Refused (Invalid) for another game, no lesson name or place; NotFound when the
// login may not move that pupil (not in a class the teacher teaches, or not on the roster).
Status placePupil(const QString& conninfo, const QString& account, int game, const QString& lesson, int number,
                  std::chrono::milliseconds timeout = std::chrono::minutes(1));
// Takes account's placement of game away: the path follows their answers alone again.
Status unplacePupil(const QString& conninfo, const QString& account, int game,
                    std::chrono::milliseconds timeout = std::chrono::minutes(1));

// The placements of the pupils of className the login may read, by account.
Status readClassPlacements(PgConnection& server, const QString& className, std::chrono::milliseconds timeout,
                           QHash<QString, QList<record::TeacherMove>>* placements);

// The signed-in pupil's own placements. available is false (and the result OK) when the server has no
// such view (an older schema) or the login reads none (the shared lab role).
Status fetchPlacements(PgConnection& server, std::chrono::milliseconds timeout, QList<record::TeacherMove>* moves,
                       bool* available);
// Keeps moves in the record at recordPath (its meta), written only when they changed.
Status storePlacements(const QString& recordPath, const QList<record::TeacherMove>& moves);

} // namespace results
