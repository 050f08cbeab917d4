#include "desk/homeworkdata.h"

#include "record/recordsummary.h"
#include "results/pgconnection.h"
#include "services/contentroot.h"

#include <QCoreApplication>
#include <QDir>
#include <QSet>
#include <QTimeZone>

#include <algorithm>

namespace desk {
namespace {

QString tr(const char* text) {
    return QCoreApplication::translate("desk", text);
}

bool latestFirst(const ClassHomework& a, const ClassHomework& b) {
    const results::Assignment &x = a.assignment, &y = b.assignment;
    if (x.to != y.to)
        return x.to > y.to;
    if (x.from != y.from)
        return x.from > y.from;
    return x.id > y.id;
}

// Every pupil's progress, in the order given, and the counts.
void judge(ClassHomework* homework, const results::AssignmentList& list, const QList<RosterEntry>& pupils,
           const QHash<QString, QList<results::HomeworkAnswer>>& answers) {
    homework->listKnown = list.known;
    for (const RosterEntry& p : pupils) {
        PupilHomework row{p.account, p.name, p.number,
                          results::homeworkProgress(homework->assignment, list, answers.value(p.account))};
        ++homework->counts[size_t(row.progress.state)];
        homework->pupils << row;
    }
}

} // namespace

QString contentRootOf(const QString& packageFolder) {
    if (packageFolder.isEmpty())
        return {};
    QString root = ContentRoot::of(QDir(packageFolder).absolutePath());
    if (!root.endsWith(QLatin1Char('/')))
        root += QLatin1Char('/');
    return root;
}

Status readServerHomework(const QString& conninfo, const QString& className, const QList<RosterEntry>& roster,
                          const QString& contentRoot, QList<ClassHomework>* homework,
                          std::chrono::milliseconds timeout) {
    QList<results::Assignment> assignments;
    TAMO_RETURN_IF_ERROR(results::classAssignments(conninfo, className, &assignments, timeout));
    QList<RosterEntry> pupils;
    for (const RosterEntry& e : roster)
        if (e.className == className)
            pupils << e;
    results::PgConnection server;
    TAMO_RETURN_IF_ERROR(server.open(conninfo, std::min(timeout, std::chrono::milliseconds(10000))));
    QByteArray zone = QTimeZone::systemTimeZoneId();
    if (zone.isEmpty())
        zone = QByteArrayLiteral("UTC");
    homework->clear();
    for (const results::Assignment& a : std::as_const(assignments)) {
        // The answers of the homework's game on its days; the list's entries are picked out here.
        results::PgRows rows;
        TAMO_RETURN_IF_ERROR(
            server.exec(R"sql(
SELECT account, entry, (extract(epoch FROM answered_at) * 1000)::bigint, correct, chars, wrong
FROM tamo.class_answer
WHERE class = $1 AND game = $2
  AND answered_at >= ($3::date)::timestamp AT TIME ZONE $5
  AND answered_at < ($4::date + 1)::timestamp AT TIME ZONE $5
)sql",
                        {className.toUtf8(), QByteArray::number(a.game), a.from.toString(Qt::ISODate).toLatin1(),
                         a.to.toString(Qt::ISODate).toLatin1(), zone},
                        timeout, &rows));
        QHash<QString, QList<results::HomeworkAnswer>> answers;
        for (const QList<QByteArray>& r : std::as_const(rows.rows))
            answers[QString::fromUtf8(r[0])].append({QString::fromUtf8(r[1]),
                                                     QDateTime::fromMSecsSinceEpoch(r[2].toLongLong(), Qt::UTC),
                                                     r[3] == "t", r[4].toInt(), QString::fromUtf8(r[5])});
        ClassHomework h;
        h.assignment = a;
        judge(&h, results::assignmentList(contentRoot, a.game, a.list), pupils, answers);
        *homework << h;
    }
    std::stable_sort(homework->begin(), homework->end(), latestFirst);
    return Status::ok();
}

Status readRecordHomework(const ClassData& data, const QString& contentRoot, QList<ClassHomework>* homework,
                          QStringList* problems) {
    homework->clear();
    // The class's pupils in class-number order, and the homework each one's records keep.
    QList<RosterEntry> pupils;
    for (const record::PupilReport& p : data.report.pupils)
        pupils.append({p.account, data.className, data.numbers.value(p.account, -1), p.name});
    QMap<qint64, results::Assignment> found;
    QHash<qint64, QSet<QString>> keptBy;
    for (const RosterEntry& p : std::as_const(pupils)) {
        for (const QString& path : data.recordFiles.value(p.account)) {
            record::RecordAnswers kept;
            if (const Status read = record::readRecordAnswers(path, 0, {}, {}, results::AssignmentsMetaKey, &kept);
                !read) {
                problems->append(tr("%1：無法讀取（%2）").arg(path, read.detail()));
                continue;
            }
            for (const results::Assignment& a : results::assignmentsOf(kept.metaValue)) {
                found.insert(a.id, a);
                keptBy[a.id].insert(p.account);
            }
        }
    }
    for (const results::Assignment& a : std::as_const(found)) {
        QList<RosterEntry> listed;
        for (const RosterEntry& p : std::as_const(pupils))
            if (keptBy.value(a.id).contains(p.account) || a.className == data.className)
                listed << p;
        QHash<QString, QList<results::HomeworkAnswer>> answers;
        for (const RosterEntry& p : std::as_const(listed)) {
            for (const QString& path : data.recordFiles.value(p.account)) {
                record::RecordAnswers read;
                if (!record::readRecordAnswers(path, a.game, a.from, a.to, {}, &read))
                    continue; // said above
                for (const record::Answer& r : std::as_const(read.answers))
                    answers[p.account].append({r.entry, r.answeredAt, r.correct, r.chars, r.wrong});
            }
        }
        ClassHomework h;
        h.assignment = a;
        judge(&h, results::assignmentList(contentRoot, a.game, a.list), listed, answers);
        *homework << h;
    }
    std::stable_sort(homework->begin(), homework->end(), latestFirst);
    return Status::ok();
}

} // namespace desk
