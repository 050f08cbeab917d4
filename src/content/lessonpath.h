#pragma once
// The lesson path: the package's graded lessons of games 2 and 3 (data/GameData/path.txt), the one place
// that reads and writes that file. The adaptive question choice follows it (record/pathchoice.h), the
// checker checks it and the editor shows it.
//
// UTF-8 text (a byte-order mark is allowed, LF or CR LF), one block per lesson, in the order they open:
//
//   # a comment line
//   [第一課 一鍵字]          the lesson's name
//   Game=2                  the game (a game with a list and codes: 2 or 3)
//   Codes=1                 how many keys each entry's code has: "1", or a range "4-5"; none for phrases
//   Accuracy=90             target: at least this percentage right over the lesson's last answers
//   Seconds=4               target: right answers take at most this many seconds per character on average
//   Answers=20              how many of the lesson's latest answers the target looks at
//   Entries=日 月 金 …       the entries (texts of the game's list), separated by spaces
//
// Unknown keys and lines outside a block are kept out of the lessons and named as problems.
#include "services/status.h"

#include <QList>
#include <QString>
#include <QStringList>

namespace content {

inline const QString PathFile = QStringLiteral("data/GameData/path.txt");

struct Lesson {
    QString name;
    int game = 0;
    int minCodes = 0; // 0: any length
    int maxCodes = 0;
    int accuracy = 90;
    double seconds = 5;
    int answers = 20;
    QStringList entries;
    bool operator==(const Lesson&) const = default;
};

// A line of the file that could not be used: its line number (from 1) and why.
struct PathProblem {
    int line = 0;
    QString what;
};

struct LessonPath {
    QList<Lesson> lessons;
    QList<PathProblem> problems;
    // The lessons of game, in path order.
    QList<Lesson> ofGame(int game) const;
};

LessonPath parseLessonPath(const QByteArray& text);
// The file's text of lessons (UTF-8, LF line ends), which parseLessonPath reads back as they are.
QByteArray lessonPathText(const QList<Lesson>& lessons);
// The path of the package at packageRoot; an empty path when it has no path file.
LessonPath readLessonPath(const QString& packageRoot);
Status writeLessonPath(const QString& packageRoot, const QList<Lesson>& lessons);

} // namespace content
