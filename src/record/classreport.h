#pragma once
// The figures of a teacher's report, however they were gathered: from pupils' record files (summed in
// SQLite) or from the school's results server (summed in PostgreSQL). The report's writers (CSV, HTML)
// and the progress screen take these and nothing else, so every source gives the same report.
#include <QDate>
#include <QList>
#include <QString>

namespace record {

// Sums over a set of answered rounds.
struct Figures {
    qint64 rounds = 0;   // answered rounds
    qint64 correct = 0;  // of them right
    double seconds = 0;  // time taken, summed
    qint64 chars = 0;    // characters of the questions, summed
    qint64 points = 0;   // what the games scored (record::figuresOf): a right round, or a right character
    qint64 possible = 0; // what they could have scored
    bool operator==(const Figures&) const = default;
    Figures& operator+=(const Figures& more) {
        rounds += more.rounds;
        correct += more.correct;
        seconds += more.seconds;
        chars += more.chars;
        points += more.points;
        possible += more.possible;
        return *this;
    }
};

// One pupil's figures for one game in one week (week: the Monday that starts it).
struct WeekFigures {
    int game = 0;
    QDate week;
    Figures figures;
    bool operator==(const WeekFigures&) const = default;
};

struct PupilReport {
    QString account;      // login name
    QString name;         // full name, when known
    QString className;    // from the teacher's class list, when given
    QList<Figures> games; // index 0 to 4: games 1 to 5
    QList<WeekFigures> weeks;
    QDate firstDay, lastDay; // first and last day with an answer
    // Answers dated after the day the report was made (a computer's clock set ahead, or a pupil's doing):
    // counted here and in no figure, week or day above.
    qint64 futureAnswers = 0;
    // The account the record itself states (its meta "account"; empty: none). A report that takes the
    // account from elsewhere (the file's owner, the server's login) marks a pupil whose stated one differs.
    QString statedAccount;
    // Answers the school's results server got from the shared lab role rather than the pupil's own login:
    // the server could not check who gave them (always 0 for a report from record files).
    qint64 unverifiedAnswers = 0;
    bool operator==(const PupilReport&) const = default;
};

// An entry the class (or a pupil) misses most.
struct MissedEntry {
    int game = 0;
    QString entry;
    qint64 misses = 0;
    qint64 rounds = 0;
    bool operator==(const MissedEntry&) const = default;
};

// What a report covers and what it found.
struct ClassReport {
    QDate from, to; // the date range asked for (null: no bound)
    int game = 0;   // 1 to 5, or 0 for every game
    QList<PupilReport> pupils;
    QList<MissedEntry> missed; // most missed first
    bool operator==(const ClassReport&) const = default;
};

} // namespace record
