#include "desk/deskdata.h"

#include "content/games.h"
#include "record/recordsummary.h"
#include "report/classlist.h"
#include "report/progressfigures.h"
#include "report/recordowner.h"
#include "report/reportfigures.h"
#include "results/pgconnection.h"
#include "results/serverreport.h"

#include <QCoreApplication>
#include <QDirIterator>
#include <QFileInfo>
#include <QSet>
#include <QTimeZone>

#include <algorithm>
#include <future>

namespace desk {
namespace {

QString tr(const char* text) {
    return QCoreApplication::translate("desk", text);
}

QByteArray zoneParameter() {
    const QByteArray zone = QTimeZone::systemTimeZoneId();
    return zone.isEmpty() ? QByteArrayLiteral("UTC") : zone;
}

QByteArray dateParameter(QDate date) {
    return date.isValid() ? date.toString(Qt::ISODate).toUtf8() : QByteArray();
}

bool missedFirst(const record::MissedEntry& a, const record::MissedEntry& b) {
    if (a.misses != b.misses)
        return a.misses > b.misses;
    if (a.rounds != b.rounds)
        return a.rounds > b.rounds;
    return a.game != b.game ? a.game < b.game : a.entry < b.entry;
}

// The hardest entries of a class from each pupil's missed entries.
QList<HardEntry> hardestOf(const QHash<QString, QList<record::MissedEntry>>& pupilMissed, int limit) {
    QHash<QPair<int, QString>, HardEntry> sums;
    for (const QList<record::MissedEntry>& missed : pupilMissed) {
        for (const record::MissedEntry& m : missed) {
            HardEntry& h = sums[{m.game, m.entry}];
            h.game = m.game;
            h.entry = m.entry;
            h.misses += m.misses;
            h.rounds += m.rounds;
            ++h.pupils;
        }
    }
    QList<HardEntry> out = sums.values();
    std::sort(out.begin(), out.end(), [](const HardEntry& a, const HardEntry& b) {
        if (a.misses != b.misses)
            return a.misses > b.misses;
        if (a.pupils != b.pupils)
            return a.pupils > b.pupils;
        if (a.rounds != b.rounds)
            return a.rounds > b.rounds;
        return a.game != b.game ? a.game < b.game : a.entry < b.entry;
    });
    if (out.size() > limit)
        out.resize(limit);
    return out;
}

constexpr int PupilMissedLimit = 10;
constexpr int HardestLimit = 20;

} // namespace

int mostPlayedGame(const record::PupilReport& pupil) {
    int best = 2;
    qint64 rounds = 0;
    for (int g = 0; g < pupil.games.size(); ++g) {
        if (pupil.games[g].rounds > rounds) {
            rounds = pupil.games[g].rounds;
            best = g + 1;
        }
    }
    return best;
}

PupilRow pupilRow(const ClassData& data, const record::PupilReport& pupil) {
    PupilRow row;
    row.account = pupil.account;
    row.name = pupil.name;
    row.number = data.numbers.value(pupil.account, -1);
    const record::Figures total = record::totalOf(pupil);
    row.rounds = total.rounds;
    row.accuracy = report::accuracy(total);
    row.seconds = total.seconds;
    row.lastDay = pupil.lastDay;
    row.game = mostPlayedGame(pupil);
    const record::Figures& played = pupil.games.value(row.game - 1);
    row.speed = report::speed(row.game, played);
    row.stars = progress::starsFor(played);
    row.skill = progress::skillOf(pupil, data.pupilLessons.value(pupil.account), data.scale);
    row.band = progress::bandOf(row.skill, data.scale);
    row.level = data.scale.settings.bands.at(row.band).name;
    // The trend: every game's answers of each of the last four weeks.
    const QList<record::Figures> weeks = weeksOf(pupil, data.today.isValid() ? data.today : QDate::currentDate(), 4);
    double first = -1, latest = -1;
    for (const record::Figures& f : weeks) {
        const double a = report::accuracy(f);
        row.trend << a;
        if (a >= 0) {
            if (first < 0)
                first = a;
            latest = a;
        }
    }
    row.trendChange = first >= 0 ? latest - first : 0;
    return row;
}

QList<record::Figures> weeksOf(const record::PupilReport& pupil, QDate today, int count) {
    const QDate last = record::weekOf(today);
    QList<record::Figures> weeks(count);
    for (const record::WeekFigures& w : pupil.weeks) {
        const qint64 back = w.week.daysTo(last) / 7;
        if (back >= 0 && back < count)
            weeks[count - 1 - back] += w.figures;
    }
    return weeks;
}

QList<PupilRow> pupilRows(const ClassData& data) {
    QList<PupilRow> rows;
    for (const record::PupilReport& p : data.report.pupils)
        rows << pupilRow(data, p);
    return rows;
}

QString trendText(const QList<double>& trend) {
    static const QString bars = QStringLiteral("▁▂▃▄▅▆▇█");
    QString out;
    for (double a : trend)
        out += a < 0 ? QStringLiteral("·") : QString(bars.at(std::clamp(int(a / 100.0 * 7.999), 0, 7)));
    return out;
}

Status readRoster(const QString& conninfo, QList<RosterEntry>* roster, std::chrono::milliseconds timeout) {
    results::PgConnection server;
    TAMO_RETURN_IF_ERROR(server.open(conninfo, std::min(timeout, std::chrono::milliseconds(10000))));
    results::PgRows rows;
    TAMO_RETURN_IF_ERROR(server.exec("SELECT account, class, number, name FROM tamo.class_pupil "
                                     "ORDER BY class, number NULLS LAST, account",
                                     {}, timeout, &rows));
    roster->clear();
    for (const QList<QByteArray>& r : std::as_const(rows.rows))
        roster->append({QString::fromUtf8(r[0]), QString::fromUtf8(r[1]), r[2].isNull() ? -1 : r[2].toInt(),
                        QString::fromUtf8(r[3])});
    return Status::ok();
}

// Each pupil's missed entries of the games with a list (summed by the server) and Cangjie keys, into out.
static Status readServerLists(const QString& conninfo, const QString& className, QDate from, QDate to, ClassData* out,
                              std::chrono::milliseconds timeout) {
    results::PgConnection server;
    TAMO_RETURN_IF_ERROR(server.open(conninfo, std::min(timeout, std::chrono::milliseconds(10000))));
    results::PgRows rows;
    TAMO_RETURN_IF_ERROR(server.exec(R"sql(
SELECT account, game, entry, count(*) FILTER (WHERE NOT correct), count(*)
FROM tamo.class_answer
WHERE class = $1 AND game BETWEEN 2 AND 4
  AND ($2::date IS NULL OR answered_at >= ($2::date)::timestamp AT TIME ZONE $4)
  AND ($3::date IS NULL OR answered_at < ($3::date + 1)::timestamp AT TIME ZONE $4)
GROUP BY account, game, entry
HAVING count(*) FILTER (WHERE NOT correct) > 0
)sql",
                                     {className.toUtf8(), dateParameter(from), dateParameter(to), zoneParameter()},
                                     timeout, &rows));
    for (const QList<QByteArray>& r : std::as_const(rows.rows))
        out->pupilMissed[QString::fromUtf8(r[0])].append(
            {r[1].toInt(), QString::fromUtf8(r[2]), r[3].toLongLong(), r[4].toLongLong()});
    // Each pupil's Cangjie keys, from the typed codes of the code games (answers of earlier versions have
    // none and are left out, as on the pupil's own progress screen).
    results::PgRows typed;
    TAMO_RETURN_IF_ERROR(server.exec(R"sql(
SELECT account, correct, typed, mistake FROM tamo.class_answer
WHERE class = $1 AND typed <> ''
  AND ($2::date IS NULL OR answered_at >= ($2::date)::timestamp AT TIME ZONE $4)
  AND ($3::date IS NULL OR answered_at < ($3::date + 1)::timestamp AT TIME ZONE $4)
)sql",
                                     {className.toUtf8(), dateParameter(from), dateParameter(to), zoneParameter()},
                                     timeout, &typed));
    for (const QList<QByteArray>& r : std::as_const(typed.rows))
        out->pupilKeys[QString::fromUtf8(r[0])].add(r[1] == "t", QString::fromUtf8(r[2]), QString::fromUtf8(r[3]));
    return Status::ok();
}

Status readServerClass(const QString& conninfo, const QString& className, const QList<RosterEntry>& roster, QDate from,
                       QDate to, ClassData* data, std::chrono::milliseconds timeout) {
    ClassData out;
    out.className = className;
    out.today = QDate::currentDate();
    results::ServerReportQuery query;
    for (const RosterEntry& e : roster) {
        if (e.className != className)
            continue;
        query.pupils.append({e.account, e.className, e.name});
        out.numbers.insert(e.account, e.number);
    }
    query.from = from;
    query.to = to;
    query.missedLimit = HardestLimit;
    if (query.pupils.isEmpty())
        return Status::error(Status::Code::NotFound, QStringLiteral("results server"),
                             tr("班別 %1 沒有學生，或你不是這一班的老師").arg(className));
    // The class report is the long scan; it runs on its own connection while this one reads the missed
    // entries and the typed codes, which need nothing from it.
    auto report = std::async(std::launch::async, [&conninfo, &query, &out, timeout] {
        return results::readServerReport(conninfo, query, &out.report, timeout);
    });
    const Status lists = readServerLists(conninfo, className, from, to, &out, timeout);
    TAMO_RETURN_IF_ERROR(report.get());
    TAMO_RETURN_IF_ERROR(lists);
    out.hardest = hardestOf(out.pupilMissed, HardestLimit);
    for (QList<record::MissedEntry>& missed : out.pupilMissed) {
        std::sort(missed.begin(), missed.end(), missedFirst);
        if (missed.size() > PupilMissedLimit)
            missed.resize(PupilMissedLimit);
    }
    *data = std::move(out);
    return Status::ok();
}

Status readClassList(const QString& path, QList<RosterEntry>* pupils) {
    QList<report::ListedPupil> listed;
    TAMO_RETURN_IF_ERROR(report::readClassList(path, &listed));
    pupils->clear();
    for (const report::ListedPupil& p : std::as_const(listed))
        pupils->append({p.account, p.className, p.number, p.name});
    return Status::ok();
}

Status readRecordClasses(const QString& folder, const QList<RosterEntry>& classList, QDate from, QDate to,
                         QList<ClassData>* classes, QStringList* problems, const progress::LevelScale& scale) {
    if (!QFileInfo(folder).isDir())
        return Status::error(Status::Code::NotFound, folder, tr("沒有這個資料夾"));
    QStringList files;
    QDirIterator it(folder, {QStringLiteral("*.sqlite")}, QDir::Files | QDir::Readable | QDir::Hidden,
                    QDirIterator::Subdirectories | QDirIterator::FollowSymlinks);
    while (it.hasNext())
        files << it.next();
    files.sort();
    record::SummaryFilter filter;
    filter.from = from;
    filter.to = to;
    filter.today = QDate::currentDate();
    filter.lessons = scale.lessons;
    QList<record::RecordSummary> summaries;
    QHash<QString, QStringList> recordFiles;
    for (const QString& path : std::as_const(files)) {
        record::RecordSummary summary;
        const Status read = record::summariseRecord(path, filter, &summary);
        if (!read) {
            problems->append(read.code() == Status::Code::Corrupt ? tr("%1：不是 Tamo 的學習紀錄").arg(path)
                                                                  : tr("%1：無法讀取（%2）").arg(path, read.detail()));
            continue;
        }
        report::takeOwnerAccount(path, &summary);
        recordFiles[summary.pupil.account] << path;
        summary.missed.removeIf([](const record::MissedEntry& m) { return !content::hasList(m.game); });
        summaries.append(summary);
    }
    summaries = record::joinByAccount(summaries);

    QList<RosterEntry> listed = classList;
    if (listed.isEmpty()) {
        const QString name = QFileInfo(folder).fileName();
        for (const record::RecordSummary& s : std::as_const(summaries))
            listed.append({s.pupil.account, name, int(listed.size()) + 1, s.pupil.name});
    } else {
        QSet<QString> onList;
        for (const RosterEntry& e : listed)
            onList.insert(e.account);
        for (const record::RecordSummary& s : std::as_const(summaries))
            if (!onList.contains(s.pupil.account))
                problems->append(tr("%1：不在班級名單，不列入報告").arg(s.pupil.account));
    }
    QHash<QString, const record::RecordSummary*> byAccount;
    for (const record::RecordSummary& s : std::as_const(summaries))
        byAccount.insert(s.pupil.account, &s);
    QStringList classNames;
    for (const RosterEntry& e : std::as_const(listed))
        if (!classNames.contains(e.className))
            classNames << e.className;
    classes->clear();
    for (const QString& className : std::as_const(classNames)) {
        ClassData data;
        data.className = className;
        data.today = filter.today;
        data.scale = scale;
        QList<record::RecordSummary> ordered;
        QSet<QString> seen;
        for (const RosterEntry& e : std::as_const(listed)) {
            if (e.className != className || seen.contains(e.account))
                continue;
            seen.insert(e.account);
            record::RecordSummary summary;
            if (const record::RecordSummary* found = byAccount.value(e.account))
                summary = *found;
            else
                summary.pupil.games = QList<record::Figures>(5);
            summary.pupil.account = e.account;
            summary.pupil.className = className;
            if (!e.name.isEmpty())
                summary.pupil.name = e.name;
            data.numbers.insert(e.account, e.number);
            if (recordFiles.contains(e.account))
                data.recordFiles.insert(e.account, recordFiles.value(e.account));
            if (!summary.keys.isEmpty())
                data.pupilKeys.insert(e.account, summary.keys);
            if (!summary.lessonsDone.isEmpty())
                data.pupilLessons.insert(e.account, summary.lessonsDone);
            if (!summary.recent.isEmpty())
                data.pupilRecent.insert(e.account, summary.recent);
            if (!summary.moves.isEmpty())
                data.pupilMoves.insert(e.account, summary.moves);
            if (!summary.placements.isEmpty())
                data.pupilPlacements.insert(e.account, summary.placements);
            if (!summary.movesTaken.isEmpty())
                data.pupilMovesTaken.insert(e.account, summary.movesTaken);
            if (!summary.missed.isEmpty()) {
                QList<record::MissedEntry> missed = summary.missed;
                std::sort(missed.begin(), missed.end(), missedFirst);
                data.pupilMissed.insert(e.account, missed);
            }
            ordered.append(summary);
        }
        data.report = record::joinSummaries(ordered, filter, HardestLimit);
        data.hardest = hardestOf(data.pupilMissed, HardestLimit);
        for (QList<record::MissedEntry>& missed : data.pupilMissed)
            if (missed.size() > PupilMissedLimit)
                missed.resize(PupilMissedLimit);
        classes->append(data);
    }
    return Status::ok();
}

QByteArray labNowStatement() {
    return R"sql(
SELECT a.account, coalesce(nullif(max(p.name), ''), max(a.name)), max(a.class), max(a.number), a.game, count(*),
       count(*) FILTER (WHERE a.correct), extract(epoch FROM max(a.received_at))::float8, max(a.host),
       extract(epoch FROM now())::float8
FROM tamo.class_answer a
LEFT JOIN tamo.class_pupil p ON p.account = a.account
WHERE a.answered_at >= (now() AT TIME ZONE $1)::date::timestamp AT TIME ZONE $1
GROUP BY a.account, a.game
)sql";
}

Status readHosts(const QString& conninfo, QList<HostRow>* hosts, double* serverTime,
                 std::chrono::milliseconds timeout) {
    results::PgConnection server;
    TAMO_RETURN_IF_ERROR(server.open(conninfo, std::min(timeout, std::chrono::milliseconds(10000))));
    results::PgRows rows;
    TAMO_RETURN_IF_ERROR(server.exec("SELECT host, extract(epoch FROM max(received_at))::float8, count(*), "
                                     "extract(epoch FROM now())::float8 FROM tamo.class_answer "
                                     "GROUP BY host ORDER BY 2, 1",
                                     {}, timeout, &rows));
    hosts->clear();
    for (const QList<QByteArray>& r : std::as_const(rows.rows)) {
        hosts->append({QString::fromUtf8(r[0]), r[1].toDouble(), r[2].toLongLong()});
        *serverTime = r[3].toDouble();
    }
    return Status::ok();
}

} // namespace desk
