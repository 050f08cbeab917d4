#pragma once
// The home screen's 老師的功課: the homework of the pupil's class that is open today, as the launcher's
// sender keeps it in the pupil's record (results/assignment.h), and the cards that show it.
#include "results/assignment.h"

#include <QDate>
#include <QList>
#include <QPixmap>

// The assignments of assignments open on day, of games that have lists, earliest end first (then in
// the server's order); at most count of them.
QList<results::Assignment> openHomework(const QList<results::Assignment>& assignments, const QDate& day, int count);

// A homework card's pictures (HotButton's normal, hot, down and disabled): the game's colour and glyph,
// the list's name, the game's name, the last day and the target.
struct HomeworkPictures {
    QPixmap normal, hot, down, disabled;
};
HomeworkPictures homeworkPictures(const results::Assignment& assignment, QSize size);

// A 重溫錯字 card's pictures for game (2 or 3), in the look of the homework cards.
HomeworkPictures reviewPictures(int game, QSize size);
