#pragma once
// The record that follows the pupil: fetches the pupil's own answers from the school's results server
// (tamo.my_answer: the answers of the signed-in login, from every computer) that arrived since the last
// fetch, and merges them into the pupil's record here (record/recordmerge.h), so that practice, the
// progress screen and the characters to practise use every answer from every seat.
//
// Runs on the sender's thread, over its connection. How far it has come is kept in the record's meta
// ("fetched_until": the server's receive time of the last answer fetched); each fetch reads again from a
// while before that mark, because a server transaction that began earlier may commit its answers later,
// and the uids keep those read twice from counting twice. A server without the pupils' view (an older
// schema, or the shared lab role, which reads nothing) fetches nothing and is no failure.
#include "services/status.h"

#include <QString>

#include <chrono>

namespace results {

class PgConnection;

struct FetchResult {
    int fetched = 0; // answers the server gave
    int added = 0;   // of them, new to the record here
};

Status fetchOwnAnswers(PgConnection& server, const QString& recordPath, std::chrono::milliseconds timeout,
                       FetchResult* result, int batch = 2000);

} // namespace results
