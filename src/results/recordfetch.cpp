#include "results/recordfetch.h"

#include "record/answer.h"
#include "record/recordmerge.h"
#include "results/pgconnection.h"

#include <QDateTime>

namespace results {
namespace {

// How far before the mark each fetch reads again (a server transaction's receive time is its start).
constexpr const char* Overlap = "10 minutes";

record::Answer answerOf(const QList<QByteArray>& row) {
    record::Answer a;
    a.uid = QString::fromLatin1(row[0]).remove(QLatin1Char('-'));
    a.package = QString::fromUtf8(row[1]);
    a.game = row[2].toInt();
    a.entry = QString::fromUtf8(row[3]);
    a.answeredAt = QDateTime::fromMSecsSinceEpoch(row[4].toLongLong(), Qt::UTC);
    a.correct = row[5] == "t";
    a.seconds = row[6].toDouble();
    a.chars = row[7].toInt();
    a.wrong = QString::fromUtf8(row[8]);
    a.mode = QString::fromUtf8(row[9]);
    a.hints = row[10] == "t";
    a.host = QString::fromUtf8(row[11]);
    a.typed = QString::fromUtf8(row[13]);
    a.mistake = QString::fromUtf8(row[14]);
    return a;
}

} // namespace

Status fetchOwnAnswers(PgConnection& server, const QString& recordPath, std::chrono::milliseconds timeout,
                       FetchResult* result, int batch) {
    *result = {};
    const QString mark = record::recordMeta(recordPath, QStringLiteral("fetched_until"));
    QByteArray after = mark.isEmpty() ? QByteArray("-infinity") : mark.toUtf8();
    QByteArray afterUid = "00000000-0000-0000-0000-000000000000";
    bool first = true;
    QList<record::Answer> answers;
    for (;;) {
        // Keyset pages by (receive time, uid); the first page starts the overlap before the mark.
        PgRows rows;
        const QByteArray sql =
            "SELECT uid, package, game, entry, (extract(epoch FROM answered_at) * 1000)::bigint, correct, seconds, "
            "chars, wrong, mode, hints, host, "
            "to_char(received_at AT TIME ZONE 'UTC', 'YYYY-MM-DD\"T\"HH24:MI:SS.US\"Z\"'), typed, mistake "
            "FROM tamo.my_answer "
            "WHERE (received_at, uid) > ($1::timestamptz - CASE WHEN $3::boolean THEN interval '" +
            QByteArray(Overlap) + "' ELSE interval '0' END, $2::uuid) ORDER BY received_at, uid LIMIT " +
            QByteArray::number(batch);
        if (const Status read = server.exec(sql, {after, afterUid, first ? "true" : "false"}, timeout, &rows); !read) {
            // No view of the pupils' own answers here: nothing to fetch.
            if (server.sqlState() == "42P01" || server.sqlState() == "42501")
                return Status::ok();
            return read;
        }
        first = false;
        for (const QList<QByteArray>& row : rows.rows)
            answers << answerOf(row);
        if (!rows.rows.isEmpty()) {
            const QList<QByteArray>& last = rows.rows.constLast();
            after = last[12];
            afterUid = last[0];
        }
        if (rows.rows.size() < batch)
            break;
    }
    // Merged at once: one transaction, each touched entry's schedule played again once.
    int added = 0;
    TAMO_RETURN_IF_ERROR(record::mergeAnswers(recordPath, answers, &added));
    result->fetched = int(answers.size());
    result->added = added;
    // The receive times are UTC in one fixed form, so their text order is their time order.
    if (!answers.isEmpty() && (mark.isEmpty() || after > mark.toUtf8()))
        TAMO_RETURN_IF_ERROR(
            record::setRecordMeta(recordPath, QStringLiteral("fetched_until"), QString::fromLatin1(after)));
    return Status::ok();
}

} // namespace results
