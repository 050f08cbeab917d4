#include "results/serverreport.h"

#include "content/games.h"
#include "results/pgconnection.h"

#include <QHash>
#include <QTimeZone>

#include <algorithm>

namespace results {
namespace {

// GROUPING(account, week, entry) of each grouping set.
constexpr int PerGame = 3;  // account, game
constexpr int PerWeek = 1;  // account, game, week
constexpr int PerEntry = 6; // game, entry

// A PostgreSQL text[] literal.
QByteArray textArray(const QStringList& values) {
    QByteArray out = "{";
    for (qsizetype i = 0; i < values.size(); ++i) {
        QByteArray value = values[i].toUtf8();
        value.replace('\\', "\\\\").replace('"', "\\\"");
        out += (i ? ",\"" : "\"") + value + '"';
    }
    return out + '}';
}

QByteArray dateParameter(const QDate& date) {
    return date.isValid() ? date.toString(Qt::ISODate).toUtf8() : QByteArray();
}

QDate date(const QByteArray& text) {
    return text.isNull() ? QDate() : QDate::fromString(QString::fromLatin1(text), Qt::ISODate);
}

record::Figures figures(const QList<QByteArray>& row) {
    return {row[5].toLongLong(), row[6].toLongLong(),  row[7].toDouble(),
            row[8].toLongLong(), row[13].toLongLong(), row[14].toLongLong()};
}

// The games that score each character of a line (record::figuresOf), as an SQL list: "4,5".
QByteArray lineGames() {
    QByteArrayList games;
    for (const content::GameInfo& game : content::Games)
        if (content::typesLines(game.number))
            games << QByteArray::number(game.number);
    return games.isEmpty() ? QByteArrayLiteral("0") : games.join(',');
}

} // namespace

QByteArray serverReportStatement() {
    QByteArray sql = R"sql(
WITH base AS (
    SELECT account, name, game, entry, correct, seconds::float8 AS seconds, chars, verified,
           (answered_at AT TIME ZONE $5)::date AS day,
           -- What the game scored, as record::figuresOf: a right round, or each right character of a line.
           CASE WHEN game NOT IN (@LINES@) THEN correct::int WHEN correct THEN chars
                ELSE greatest(0, least(chars - 1, chars - length(coalesce(wrong, '')))) END AS points,
           CASE WHEN game IN (@LINES@) THEN chars ELSE 1 END AS possible
    FROM tamo.class_answer
    WHERE ($1::text[] IS NULL OR account = ANY ($1::text[]))
      AND ($2::date IS NULL OR answered_at >= ($2::date)::timestamp AT TIME ZONE $5)
      AND ($3::date IS NULL OR answered_at < ($3::date + 1)::timestamp AT TIME ZONE $5)
      AND ($4::int = 0 OR game = $4::int)
), sums AS (
    SELECT GROUPING(account, date_trunc('week', day), entry) AS kind, account, game,
           date_trunc('week', day)::date AS week, entry,
           count(*) AS rounds, count(*) FILTER (WHERE correct) AS correct, sum(seconds) AS seconds,
           sum(chars) AS chars, min(day) AS first_day, max(day) AS last_day, max(name) AS name,
           count(*) FILTER (WHERE NOT verified) AS unverified, sum(points) AS points, sum(possible) AS possible
    FROM base
    GROUP BY GROUPING SETS ((account, game), (account, game, date_trunc('week', day)), (game, entry))
)
SELECT kind, account, game, week, entry, rounds, correct, seconds, chars, first_day, last_day, name, unverified,
       points, possible
FROM sums WHERE kind <> 6
UNION ALL
(SELECT kind, account, game, week, entry, rounds, correct, seconds, chars, first_day, last_day, name, unverified,
        points, possible
 FROM sums WHERE kind = 6 AND rounds > correct AND game BETWEEN $7::int AND $8::int
 ORDER BY rounds - correct DESC, rounds DESC, game, entry LIMIT $6::int)
)sql";
    return sql.replace("@LINES@", lineGames());
}

Status readServerReport(const QString& conninfo, const ServerReportQuery& query, record::ClassReport* report,
                        std::chrono::milliseconds timeout) {
    const auto deadline = PgConnection::Clock::now() + timeout;
    const auto left = [deadline] {
        return std::max(std::chrono::milliseconds(1),
                        std::chrono::duration_cast<std::chrono::milliseconds>(deadline - PgConnection::Clock::now()));
    };
    PgConnection server;
    QStringList accounts;
    for (const ClassMember& member : query.pupils)
        accounts << member.account;
    QByteArray zone = QTimeZone::systemTimeZoneId();
    if (zone.isEmpty())
        zone = "UTC";
    PgRows rows;
    TAMO_RETURN_IF_ERROR(server.open(conninfo, std::min(left(), std::chrono::milliseconds(10000))));
    TAMO_RETURN_IF_ERROR(server.exec(
        serverReportStatement(),
        {query.pupils.isEmpty() ? QByteArray() : textArray(accounts), dateParameter(query.from),
         dateParameter(query.to), QByteArray::number(query.game), zone, QByteArray::number(query.missedLimit),
         QByteArray::number(query.missedFirstGame), QByteArray::number(query.missedLastGame)},
        left(), &rows));

    record::ClassReport out;
    out.from = query.from;
    out.to = query.to;
    out.game = query.game;
    QHash<QString, qsizetype> index; // account -> its place in out.pupils
    const auto pupil = [&](const QString& account) -> record::PupilReport& {
        auto found = index.constFind(account);
        if (found == index.constEnd()) {
            record::PupilReport added;
            added.account = account;
            added.games.resize(content::GameCount);
            out.pupils.append(added);
            found = index.insert(account, out.pupils.size() - 1);
        }
        return out.pupils[*found];
    };
    // The list's pupils in its order; an account listed twice counts where it first stands.
    for (const ClassMember& member : query.pupils) {
        if (index.contains(member.account))
            continue;
        record::PupilReport& p = pupil(member.account);
        p.className = member.className;
        p.name = member.name;
    }
    for (const QList<QByteArray>& row : std::as_const(rows.rows)) {
        const int kind = row[0].toInt();
        const int game = row[2].toInt();
        if (kind == PerEntry) {
            out.missed.append(
                {game, QString::fromUtf8(row[4]), row[5].toLongLong() - row[6].toLongLong(), row[5].toLongLong()});
            continue;
        }
        if (!content::isGame(game))
            continue;
        record::PupilReport& p = pupil(QString::fromUtf8(row[1]));
        if (kind == PerGame) {
            p.games[game - 1] = figures(row);
            const QDate first = date(row[9]);
            const QDate last = date(row[10]);
            if (!p.firstDay.isValid() || first < p.firstDay)
                p.firstDay = first;
            if (!p.lastDay.isValid() || last > p.lastDay)
                p.lastDay = last;
            if (p.name.isEmpty())
                p.name = QString::fromUtf8(row[11]);
            p.unverifiedAnswers += row[12].toLongLong();
        } else if (kind == PerWeek) {
            p.weeks.append({game, date(row[3]), figures(row)});
        }
    }
    for (record::PupilReport& p : out.pupils)
        std::sort(p.weeks.begin(), p.weeks.end(), [](const record::WeekFigures& a, const record::WeekFigures& b) {
            return a.week != b.week ? a.week < b.week : a.game < b.game;
        });
    // Without a class list, pupils by account.
    if (query.pupils.isEmpty())
        std::sort(out.pupils.begin(), out.pupils.end(),
                  [](const record::PupilReport& a, const record::PupilReport& b) { return a.account < b.account; });
    *report = std::move(out);
    return Status::ok();
}

} // namespace results
