#include "record/recordsummary.h"

#include "content/games.h"
#include "record/pathplacement.h"
#include "record/recordschema.h"
#include "sqlite/sqlite.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QMap>
#include <QSet>
#include <QTemporaryDir>
#include <QTimeZone>
#include <sqlite3.h>

#include <algorithm>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>

namespace record {
namespace {

using Sqlite::bindText;
using Sqlite::columnText;
using Sqlite::Statement;

// The WHERE clause of a filter, its values bound in this order: from, to, game, package.
QByteArray whereOf(const SummaryFilter& filter) {
    // "WHERE 1" holds for each row, so every condition can start with AND. The numbered parameters
    // keep their numbers when others are left out: a filter with only a game uses ?3 alone.
    // bindFilter() must test the same conditions and use the same numbers.
    QByteArray where = "WHERE 1";
    // day is "YYYY-MM-DD", whose text order is date order; both ends of the range are included.
    if (filter.from.isValid())
        where += " AND day >= ?1";
    if (filter.to.isValid())
        where += " AND day <= ?2";
    if (filter.game != 0)
        where += " AND game = ?3";
    if (!filter.package.isEmpty())
        where += " AND package = ?4";
    return where;
}

void bindFilter(sqlite3_stmt* s, const SummaryFilter& filter) {
    // SQLITE_TRANSIENT: the bytes are temporaries.
    if (filter.from.isValid())
        sqlite3_bind_text(s, 1, filter.from.toString(Qt::ISODate).toUtf8().constData(), -1, SQLITE_TRANSIENT);
    if (filter.to.isValid())
        sqlite3_bind_text(s, 2, filter.to.toString(Qt::ISODate).toUtf8().constData(), -1, SQLITE_TRANSIENT);
    if (filter.game != 0)
        sqlite3_bind_int(s, 3, filter.game);
    if (!filter.package.isEmpty())
        sqlite3_bind_text(s, 4, filter.package.toUtf8().constData(), -1, SQLITE_TRANSIENT);
}

// The end of a statement's rows as a status: OK when they all were read.
Status endOf(sqlite3* db, int step) {
    return step == SQLITE_DONE ? Status::ok() : Sqlite::statusOf(step, QString(), db);
}

// The name used until the record's own account is read: "pupil07/record.sqlite" gives "pupil07"
// from the folder, and "pupil07.sqlite" gives the same from the file.
QString accountFromFileName(const QString& path) {
    const QFileInfo info(path);
    if (info.fileName() == QLatin1String("record.sqlite"))
        return info.absoluteDir().dirName();
    return info.completeBaseName();
}

// Most misses first, then most rounds. Game and entry settle what is left, and as a list holds
// each such pair once, the order does not depend on how the hash tables were walked.
bool missedFirst(const MissedEntry& a, const MissedEntry& b) {
    if (a.misses != b.misses)
        return a.misses > b.misses;
    if (a.rounds != b.rounds)
        return a.rounds > b.rounds;
    if (a.game != b.game)
        return a.game < b.game;
    return a.entry < b.entry;
}

void add(Figures& into, const Figures& more) {
    into += more;
}

struct EntrySums {
    qint64 misses = 0;
    qint64 rounds = 0;
};

// Hashes std::string and std::string_view alike, so that a row's entry is looked up without a copy.
struct StringHash {
    using is_transparent = void;
    size_t operator()(std::string_view text) const { return std::hash<std::string_view>{}(text); }
};

// A line's characters (not its punctuation or spaces) each in one round more, and those of them among
// the round's wrong characters each missed once more.
void countCharacters(const QString& line, const QString& wrong, QHash<QString, EntrySums>& into) {
    QSet<QChar> seen;
    for (const QChar c : line) {
        if (c.isSpace() || c.isPunct() || c.isSurrogate() || seen.contains(c))
            continue;
        seen.insert(c);
        EntrySums& sums = into[QString(c)];
        ++sums.rounds;
        if (wrong.contains(c))
            ++sums.misses;
    }
}

// Where the placement round or a teacher put the pupil on game's path (the record's meta), or none.
PathPlacement placementOf(sqlite3* db, int game) {
    const Statement s = Sqlite::prepare(db, "SELECT value FROM meta WHERE key = ?1");
    if (!s)
        return {};
    const QByteArray key = placementKey(game).toUtf8();
    sqlite3_bind_text(s.get(), 1, key.constData(), int(key.size()), SQLITE_TRANSIENT);
    return sqlite3_step(s.get()) == SQLITE_ROW ? parsePlacement(columnText(s.get(), 0)) : PathPlacement{};
}

// Each game's lessons done along filter.lessons (those the placement round or a teacher placed past among them), the
// latest answers of each entry taken as the export's path choice takes them (one seek of the entry index per entry,
// only up to the first lesson not done).
Status countLessonsDone(sqlite3* db, const SummaryFilter& filter, RecordSummary* summary) {
    if (filter.lessons.isEmpty())
        return Status::ok();
    Status status;
    const Statement s = Sqlite::prepare(db,
                                        "SELECT correct, seconds, chars, answered_at FROM answer "
                                        "WHERE game = ?1 AND entry = ?2 AND (?3 IS NULL OR package = ?3) "
                                        "ORDER BY answered_at DESC LIMIT ?4",
                                        &status);
    if (!s)
        return status;
    const QByteArray package = filter.package.toUtf8();
    QMap<int, QList<content::Lesson>> byGame;
    for (const content::Lesson& lesson : filter.lessons)
        byGame[lesson.game] << lesson;
    for (auto g = byGame.cbegin(); g != byGame.cend(); ++g) {
        const int game = g.key();
        summary->lessonsDone[game] =
            pathProgress(
                *g,
                [&](const content::Lesson& lesson) {
                    QHash<QString, QList<RecentAnswer>> out;
                    for (const QString& entry : lesson.entries) {
                        sqlite3_reset(s.get());
                        sqlite3_bind_int(s.get(), 1, game);
                        const QByteArray text = entry.toUtf8();
                        sqlite3_bind_text(s.get(), 2, text.constData(), int(text.size()), SQLITE_TRANSIENT);
                        if (filter.package.isEmpty())
                            sqlite3_bind_null(s.get(), 3);
                        else
                            sqlite3_bind_text(s.get(), 3, package.constData(), int(package.size()), SQLITE_TRANSIENT);
                        sqlite3_bind_int(s.get(), 4, lesson.answers);
                        QList<RecentAnswer> answers;
                        while (sqlite3_step(s.get()) == SQLITE_ROW)
                            answers.append({sqlite3_column_int(s.get(), 0) != 0, sqlite3_column_double(s.get(), 1),
                                            sqlite3_column_int(s.get(), 2), sqlite3_column_int64(s.get(), 3)});
                        if (!answers.isEmpty())
                            out.insert(entry, answers);
                    }
                    return out;
                },
                placementOf(db, game))
                .reached;
    }
    return Status::ok();
}

// The latest answers of the path's games, the record's placements and teacher's moves (RecordSummary::recent ...).
Status readPath(sqlite3* db, const SummaryFilter& filter, RecordSummary* summary) {
    Status status;
    Statement latest = Sqlite::prepare(db,
                                       "SELECT game, entry, correct, seconds, chars, answered_at FROM "
                                       "(SELECT game, entry, correct, seconds, chars, answered_at, row_number() OVER "
                                       "(PARTITION BY game, entry ORDER BY answered_at DESC) AS n FROM answer "
                                       "WHERE game IN (2, 3) AND (?1 = '' OR package = ?1)) WHERE n <= ?2 "
                                       "ORDER BY game, entry, answered_at DESC",
                                       &status);
    if (!latest)
        return status;
    bindText(latest.get(), 1, filter.package);
    sqlite3_bind_int(latest.get(), 2, RecentPerEntry);
    int step;
    while ((step = sqlite3_step(latest.get())) == SQLITE_ROW) {
        sqlite3_stmt* r = latest.get();
        summary->recent[sqlite3_column_int(r, 0)][columnText(r, 1)].append(
            {sqlite3_column_int(r, 2) != 0, sqlite3_column_double(r, 3), sqlite3_column_int(r, 4),
             sqlite3_column_int64(r, 5)});
    }
    TAMO_RETURN_IF_ERROR(endOf(db, step));
    Statement meta =
        Sqlite::prepare(db, "SELECT key, value FROM meta WHERE key LIKE 'path.game%' OR key = ?1", &status);
    if (!meta)
        return status;
    bindText(meta.get(), 1, TeacherMovesMeta);
    while ((step = sqlite3_step(meta.get())) == SQLITE_ROW) {
        const QString key = columnText(meta.get(), 0), value = columnText(meta.get(), 1);
        for (const int game : {2, 3}) {
            if (key == placementKey(game))
                summary->placements.insert(game, parsePlacement(value));
            else if (key == teacherMoveTakenKey(game))
                summary->movesTaken.insert(game, value.toLongLong());
        }
        if (key == TeacherMovesMeta)
            summary->moves = teacherMovesOf(value);
    }
    return endOf(db, step);
}

// typedCodes: the record keeps the code games' typed codes and mistakes (a record of version 4 or later).
Status read(sqlite3* db, const SummaryFilter& filter, RecordSummary* summary, bool typedCodes) {
    PupilReport& pupil = summary->pupil;
    pupil.games = QList<Figures>(content::GameCount);

    // The pupil's names.
    Status status;
    Statement meta = Sqlite::prepare(db, "SELECT key, value FROM meta WHERE key IN ('account', 'name')", &status);
    if (!meta)
        return status;
    int step;
    while ((step = sqlite3_step(meta.get())) == SQLITE_ROW) {
        const QString value = columnText(meta.get(), 1);
        if (columnText(meta.get(), 0) == QLatin1String("account")) {
            pupil.statedAccount = value;
            if (!value.isEmpty())
                pupil.account = value;
        } else {
            pupil.name = value;
        }
    }
    TAMO_RETURN_IF_ERROR(endOf(db, step));

    // One pass over the answers in table order, summed here: cheaper than SQLite's GROUP BY, which
    // sorts (or walks an index and looks each row up) once per grouping.
    const QByteArray where = whereOf(filter);
    const QByteArray typed = typedCodes ? "typed, mistake" : "'', ''";
    const QByteArray sql =
        "SELECT game, day, entry, correct, seconds, chars, wrong, " + typed + " FROM answer " + where;
    Statement rows = Sqlite::prepare(db, sql.constData(), &status);
    if (!rows)
        return status;
    bindFilter(rows.get(), filter);
    std::map<std::pair<int, qint64>, Figures> weeks; // (game, the Monday's Julian day)
    std::unordered_map<std::string, EntrySums, StringHash, std::equal_to<>> entries[content::GameCount]; // by game - 1
    QMap<int, QHash<QString, EntrySums>> characters; // the games that type lines, by game
    std::string lastDay;                             // answers come in time order: a day's rows follow one another
    qint64 lastWeek = 0, first = 0, last = 0;
    // ISO dates compare as text: a day after today is set apart without being parsed.
    const std::string today = filter.today.isValid() ? filter.today.toString(Qt::ISODate).toStdString() : "9999-99-99";
    while ((step = sqlite3_step(rows.get())) == SQLITE_ROW) {
        sqlite3_stmt* r = rows.get();
        const int game = sqlite3_column_int(r, 0);
        if (!content::isGame(game))
            continue;
        const std::string_view day(reinterpret_cast<const char*>(sqlite3_column_text(r, 1)),
                                   size_t(sqlite3_column_bytes(r, 1)));
        if (day > today) {
            ++pupil.futureAnswers;
            continue;
        }
        if (day != lastDay) {
            const QDate date = QDate::fromString(QLatin1StringView(day.data(), qsizetype(day.size())), Qt::ISODate);
            if (!date.isValid())
                continue;
            lastDay = day;
            const qint64 jd = date.toJulianDay();
            lastWeek = weekOf(date).toJulianDay();
            first = first == 0 ? jd : std::min(first, jd);
            last = std::max(last, jd);
        }
        const bool correct = sqlite3_column_int(r, 3) != 0;
        const QString wrong = correct ? QString() : columnText(r, 6);
        const Figures f = figuresOf(game, correct, sqlite3_column_double(r, 4), sqlite3_column_int64(r, 5), wrong);
        add(pupil.games[game - 1], f);
        add(weeks[{game, lastWeek}], f);
        const std::string_view entry(reinterpret_cast<const char*>(sqlite3_column_text(r, 2)),
                                     size_t(sqlite3_column_bytes(r, 2)));
        auto& byEntry = entries[game - 1];
        auto it = byEntry.find(entry);
        if (it == byEntry.end())
            it = byEntry.emplace(std::string(entry), EntrySums{}).first;
        ++it->second.rounds;
        it->second.misses += correct ? 0 : 1;
        if (content::hasDictionary(game)) // the code games: their answers are typed Cangjie codes
            summary->keys.add(correct, columnText(r, 7), columnText(r, 8));
        if (content::typesLines(game))
            countCharacters(QString::fromUtf8(entry.data(), qsizetype(entry.size())), wrong, characters[game]);
    }
    TAMO_RETURN_IF_ERROR(endOf(db, step));
    for (const auto& [key, figures] : weeks)
        pupil.weeks.append({key.first, QDate::fromJulianDay(key.second), figures});
    if (first != 0) {
        pupil.firstDay = QDate::fromJulianDay(first);
        pupil.lastDay = QDate::fromJulianDay(last);
    }
    for (int g = 0; g < content::GameCount; ++g)
        for (const auto& [entry, sums] : entries[g])
            if (sums.misses > 0)
                summary->missed.append(
                    {g + 1, QString::fromUtf8(entry.data(), qsizetype(entry.size())), sums.misses, sums.rounds});
    std::sort(summary->missed.begin(), summary->missed.end(), missedFirst);
    for (auto g = characters.cbegin(); g != characters.cend(); ++g)
        for (auto c = g->cbegin(); c != g->cend(); ++c)
            if (c->misses > 0)
                summary->missedCharacters.append({g.key(), c.key(), c->misses, c->rounds});
    std::sort(summary->missedCharacters.begin(), summary->missedCharacters.end(), missedFirst);
    TAMO_RETURN_IF_ERROR(countLessonsDone(db, filter, summary));
    return readPath(db, filter, summary);
}

} // namespace

Figures figuresOf(int game, bool correct, double seconds, qint64 chars, const QString& wrong) {
    Figures f{1, correct ? 1 : 0, seconds, chars, correct ? 1 : 0, 1};
    if (content::typesLines(game)) {
        f.possible = chars;
        f.points = correct ? chars : std::max<qint64>(0, std::min(chars - 1, chars - qint64(wrong.size())));
    }
    return f;
}

// dayOfWeek() runs from 1 for Monday to 7 for Sunday: a Thursday (4) goes back 3 days, a Monday
// none.
QDate weekOf(QDate day) {
    return day.addDays(1 - day.dayOfWeek());
}

namespace {

// Opens the record file at path read-only and runs body on it (with the record's schema version), as
// summariseRecord reads; a failure's context is left to the caller.
using RecordBody = std::function<Status(sqlite3* db, int version)>;
Status readFile(const QString& path, const RecordBody& body) {
    sqlite3* raw = nullptr;
    const int opened =
        sqlite3_open_v2(QFile::encodeName(path).constData(), &raw, SQLITE_OPEN_READONLY | SQLITE_OPEN_NOMUTEX, nullptr);
    Sqlite::Connection db(raw);
    if (opened != SQLITE_OK)
        return Sqlite::statusOf(opened, QString(), db.get());
    // A record a launcher is writing now is read as it was at the last answer; never waited for long.
    sqlite3_busy_timeout(db.get(), 2000);
    Status inspected;
    const SchemaState state = inspect(db.get(), &inspected);
    if (!inspected.isOk() && !inspected.is(Status::Code::Corrupt))
        return inspected; // the disk or a lock, not the file's content
    if (state == SchemaState::Newer)
        return Status::error(Status::Code::Unsupported, QString(),
                             QStringLiteral("a learning record of a newer version of Tamo"));
    if (state != SchemaState::Current && state != SchemaState::Older)
        return Status::corrupt(QString(), QStringLiteral("not a Tamo learning record"));
    // A record whose rows cannot be read (damaged pages among them) is said as a file that cannot be read,
    // not as one that is no record.
    int version = 0;
    Status asked;
    if (Statement v = Sqlite::prepare(db.get(), "PRAGMA user_version", &asked);
        v && sqlite3_step(v.get()) == SQLITE_ROW)
        version = sqlite3_column_int(v.get(), 0);
    const Status rows = body(db.get(), version);
    return rows.isOk() ? rows : Status::ioError(QString(), rows.detail());
}

// A record whose write-ahead log lies beside it in a folder this reader cannot write (a read-only copy, a
// share) cannot be opened where it is, since SQLite needs its -shm file: the file and its log are read
// from a copy of both in a folder of the reader's own.
Status readCopy(const QString& path, const RecordBody& body) {
    const QTemporaryDir copy;
    const QString file = copy.filePath(QStringLiteral("record.sqlite"));
    if (!copy.isValid() || !QFile::copy(path, file) ||
        !QFile::copy(path + QStringLiteral("-wal"), file + QStringLiteral("-wal")))
        return Status::ioError(QString(), QStringLiteral("cannot copy the record and its -wal file to read them"));
    return readFile(file, body);
}

// Reads the record at path with body: in place, else (a -wal beside it that cannot be opened there) from a
// copy, each attempt after reset; the failure names the file.
Status readRecord(const QString& path, const RecordBody& body, const std::function<void()>& reset) {
    const QFileInfo info(path);
    if (!info.exists())
        return Status::notFound(path, QStringLiteral("no such file"));
    if (!info.isFile() || !info.isReadable())
        return Status::notAFile(path, QStringLiteral("not a readable file"));
    reset();
    Status status = readFile(path, body);
    if (!status.isOk() && !status.is(Status::Code::Corrupt) && !status.is(Status::Code::Unsupported) &&
        QFileInfo::exists(path + QStringLiteral("-wal"))) {
        reset();
        status = readCopy(path, body);
    }
    return status.isOk() ? status : Status::error(status.code(), path, status.detail());
}

} // namespace

Status summariseRecord(const QString& path, const SummaryFilter& filter, RecordSummary* summary) {
    const QString account = accountFromFileName(path);
    *summary = {};
    summary->pupil.account = account;
    const Status status = readRecord(
        path, [&](sqlite3* db, int version) { return read(db, filter, summary, version >= 4); },
        [&] {
            *summary = {};
            summary->pupil.account = account;
        });
    if (summary->pupil.account.isEmpty())
        summary->pupil.account = account;
    return status;
}

Status readRecordAnswers(const QString& path, int game, QDate from, QDate to, const QString& metaKey,
                         RecordAnswers* out) {
    const auto body = [&](sqlite3* db, int) {
        Status status;
        Statement meta = Sqlite::prepare(db, "SELECT value FROM meta WHERE key = ?1", &status);
        if (!meta)
            return status;
        sqlite3_bind_text(meta.get(), 1, metaKey.toUtf8().constData(), -1, SQLITE_TRANSIENT);
        int step = sqlite3_step(meta.get());
        if (step == SQLITE_ROW) {
            out->metaValue = columnText(meta.get(), 0);
            step = sqlite3_step(meta.get());
        }
        TAMO_RETURN_IF_ERROR(endOf(db, step));
        if (game == 0)
            return Status::ok();
        SummaryFilter filter;
        filter.from = from;
        filter.to = to;
        filter.game = game;
        const QByteArray sql =
            "SELECT entry, answered_at, correct, seconds, chars, wrong FROM answer " + whereOf(filter);
        Statement rows = Sqlite::prepare(db, sql.constData(), &status);
        if (!rows)
            return status;
        bindFilter(rows.get(), filter);
        while ((step = sqlite3_step(rows.get())) == SQLITE_ROW) {
            Answer a;
            a.game = game;
            a.entry = columnText(rows.get(), 0);
            a.answeredAt = QDateTime::fromMSecsSinceEpoch(sqlite3_column_int64(rows.get(), 1), Qt::UTC);
            a.correct = sqlite3_column_int(rows.get(), 2) != 0;
            a.seconds = sqlite3_column_double(rows.get(), 3);
            a.chars = sqlite3_column_int(rows.get(), 4);
            a.wrong = columnText(rows.get(), 5);
            out->answers.append(a);
        }
        return endOf(db, step);
    };
    return readRecord(path, body, [&] { *out = {}; });
}

// Pupils are kept in the order given, one for each summary. Missed entries are added up by game
// and text: 2 misses of 5 and 1 of 3 become 3 of 8. A missedLimit of 0 or less keeps them all.
ClassReport joinSummaries(const QList<RecordSummary>& summaries, const SummaryFilter& filter, int missedLimit) {
    ClassReport report;
    report.from = filter.from;
    report.to = filter.to;
    report.game = filter.game;
    // Positions in report.missed by game and entry; they hold only until the sort below.
    QHash<QPair<int, QString>, qsizetype> at;
    for (const RecordSummary& summary : summaries) {
        report.pupils.append(summary.pupil);
        for (const MissedEntry& entry : summary.missed) {
            const auto key = qMakePair(entry.game, entry.entry);
            const auto it = at.constFind(key);
            if (it == at.constEnd()) {
                at.insert(key, report.missed.size());
                report.missed.append(entry);
            } else {
                report.missed[*it].misses += entry.misses;
                report.missed[*it].rounds += entry.rounds;
            }
        }
    }
    std::sort(report.missed.begin(), report.missed.end(), missedFirst);
    // Cut after sorting, so the entries missed most are the ones kept.
    if (missedLimit > 0 && report.missed.size() > missedLimit)
        report.missed.resize(missedLimit);
    return report;
}

QList<RecordSummary> joinByAccount(const QList<RecordSummary>& summaries) {
    QList<RecordSummary> out;
    QHash<QString, qsizetype> at;
    for (const RecordSummary& s : summaries) {
        const auto it = at.constFind(s.pupil.account);
        if (it == at.constEnd()) {
            at.insert(s.pupil.account, out.size());
            out.append(s);
            continue;
        }
        RecordSummary& into = out[*it];
        PupilReport& p = into.pupil;
        if (p.name.isEmpty())
            p.name = s.pupil.name;
        p.futureAnswers += s.pupil.futureAnswers;
        // A record that states another account keeps its mark in the joined pupil.
        if (p.statedAccount.isEmpty() || p.statedAccount == p.account)
            p.statedAccount = s.pupil.statedAccount;
        p.games.resize(content::GameCount);
        for (int g = 0; g < content::GameCount; ++g)
            add(p.games[g], s.pupil.games.value(g));
        into.keys += s.keys;
        for (auto it = s.lessonsDone.cbegin(); it != s.lessonsDone.cend(); ++it)
            into.lessonsDone[it.key()] = std::max(into.lessonsDone.value(it.key()), it.value());
        for (auto g = s.recent.cbegin(); g != s.recent.cend(); ++g)
            for (auto e = g->cbegin(); e != g->cend(); ++e) {
                QList<RecentAnswer>& both = into.recent[g.key()][e.key()];
                both += e.value();
                std::stable_sort(both.begin(), both.end(),
                                 [](const RecentAnswer& a, const RecentAnswer& b) { return a.at > b.at; });
                if (both.size() > RecentPerEntry)
                    both.resize(RecentPerEntry);
            }
        // The latest move of each game, from whichever record has it; a placement from the first record
        // that has one.
        for (const TeacherMove& move : s.moves) {
            const auto it = std::find_if(into.moves.begin(), into.moves.end(),
                                         [&](const TeacherMove& known) { return known.game == move.game; });
            if (it == into.moves.end())
                into.moves << move;
            else if (move.since > it->since)
                *it = move;
        }
        for (auto g = s.movesTaken.cbegin(); g != s.movesTaken.cend(); ++g)
            into.movesTaken[g.key()] = std::max(into.movesTaken.value(g.key()), g.value());
        for (auto g = s.placements.cbegin(); g != s.placements.cend(); ++g)
            if (!into.placements.contains(g.key()))
                into.placements.insert(g.key(), g.value());
        QMap<QPair<int, QDate>, Figures> weeks;
        for (const QList<WeekFigures>* list : {&std::as_const(p.weeks), &s.pupil.weeks})
            for (const WeekFigures& w : *list)
                add(weeks[qMakePair(w.game, w.week)], w.figures);
        p.weeks.clear();
        for (auto w = weeks.cbegin(); w != weeks.cend(); ++w)
            p.weeks.append({w.key().first, w.key().second, w.value()});
        if (s.pupil.firstDay.isValid() && (!p.firstDay.isValid() || s.pupil.firstDay < p.firstDay))
            p.firstDay = s.pupil.firstDay;
        if (s.pupil.lastDay.isValid() && (!p.lastDay.isValid() || s.pupil.lastDay > p.lastDay))
            p.lastDay = s.pupil.lastDay;
        into.missed = joinSummaries({into, RecordSummary{{}, s.missed, {}}}, {}, 0).missed;
        into.missedCharacters =
            joinSummaries({RecordSummary{{}, into.missedCharacters, {}}, RecordSummary{{}, s.missedCharacters, {}}}, {},
                          0)
                .missed;
    }
    return out;
}

Figures totalOf(const PupilReport& pupil) {
    Figures total;
    for (const Figures& f : pupil.games)
        add(total, f);
    return total;
}

} // namespace record
