#pragma once
// The read side of the learning record: one pupil's record file opened read-only and summed into the
// figures of a report (record::PupilReport and the entries the pupil missed), and a class's summaries
// joined into one record::ClassReport. The sums are made by SQLite over the answer table, so a record
// of many answers costs one pass over it; nothing in the file is changed, even when it is another
// version's.
#include "content/lessonpath.h"
#include "record/answer.h"
#include "record/classreport.h"
#include "record/keymastery.h"
#include "record/teachermove.h"
#include "services/status.h"

#include <QDate>
#include <QList>
#include <QMap>
#include <QString>

namespace record {

// Which answers count.
struct SummaryFilter {
    QDate from, to;  // answered on these days (local date, inclusive); null: no bound
    int game = 0;    // 1 to 5, or 0 for every game
    QString package; // the package's identity, or empty for every package
    QDate today;     // answers after this day are set apart (PupilReport::futureAnswers); null: none are
    // The lesson path whose lessons done are counted (RecordSummary::lessonsDone), from every answer of
    // the package whatever the days; empty: none are.
    QList<content::Lesson> lessons;
};

// What one record file holds for a report.
struct RecordSummary {
    PupilReport pupil;         // games has five entries (games 1 to 5); weeks in order of game, then week
    QList<MissedEntry> missed; // every entry missed at least once, most missed first (then most rounds,
                               // game, entry)
    // Games 4 and 5: each character of a line the pupil missed at least once (entry: the character;
    // rounds: the answers whose line has it), in the order of missed.
    QList<MissedEntry> missedCharacters;
    // Each Cangjie key's radical, from the answers of games 2 and 3 (empty for a record older than the
    // typed codes).
    KeyMastery keys;
    // Game (2, 3) -> the lessons along filter.lessons done before the one the pupil has reached
    // (record/pathplacement.h: by the answers, or placed past), for each game that has lessons there.
    QMap<int, int> lessonsDone;
    // Games 2 and 3 (the lesson path): each entry's latest answers, newest first, at most RecentPerEntry,
    // whatever the filter's days; the record's placement of each game, the teacher's moves fetched into it
    // and the time of the last move taken into the placement (record/teachermove.h).
    QHash<int, QHash<QString, QList<RecentAnswer>>> recent;
    QHash<int, PathPlacement> placements;
    QList<TeacherMove> moves;
    QHash<int, qint64> movesTaken;
};
inline constexpr int RecentPerEntry = 100;

// The figures of one answer: one round, its time and characters, and its points out of possible as the
// game scored them. Games 1 to 3 score a right round; games 4 and 5 each character of the line, less one
// for each of the round's wrong characters (those it missed, then those typed too many), and a line not
// right loses at least one.
Figures figuresOf(int game, bool correct, double seconds, qint64 chars, const QString& wrong);

// Sums the record file at path; a record whose -wal file lies beside it is read with it, even where its
// folder cannot be written. On failure the status names the file, with a detail that says what is wrong:
// NotFound or NotAFile, Corrupt (not a learning record: another database, or no database), Unsupported
// (a learning record of a later version of Tamo), or another code when SQLite cannot open or read it. The
// account is the record's own, else the file's name without ".sqlite", or the name of its folder for a
// file named "record.sqlite" (as copied from the pupils' accounts into folders of their names).
Status summariseRecord(const QString& path, const SummaryFilter& filter, RecordSummary* summary);

// What readRecordAnswers takes from a record: one meta value and the answers of one game.
struct RecordAnswers {
    QString metaValue;     // "" when the record has none
    QList<Answer> answers; // in the record's order; only game, entry, answeredAt (UTC), correct, seconds,
                           // chars and wrong are read
};
// The answers of game (1 to 5; 0: none, the meta value alone) given on the days from..to (local date,
// inclusive; null: no bound) and meta's value of metaKey, from the record file at path, read as
// summariseRecord reads it (and failing as it does).
Status readRecordAnswers(const QString& path, int game, QDate from, QDate to, const QString& metaKey,
                         RecordAnswers* answers);

// The Monday that starts the week of day.
QDate weekOf(QDate day);

// One report over the summaries of a class: the pupils in the order given, the entries the class
// missed most (summed over pupils, most missed first as in RecordSummary) up to missedLimit (0: all).
// An entry's rounds there are those of the pupils who missed it at least once.
ClassReport joinSummaries(const QList<RecordSummary>& summaries, const SummaryFilter& filter, int missedLimit);

// The summaries with those of one account joined into one, in the order accounts first come: a pupil's
// records from several computers make one pupil (games, weeks and missed entries summed; the first
// record's name unless it has none; each game's lessons done the most of them).
QList<RecordSummary> joinByAccount(const QList<RecordSummary>& summaries);

// Sums of one pupil's figures over the games (every game's rounds, right answers, time, characters).
Figures totalOf(const PupilReport& pupil);

} // namespace record
