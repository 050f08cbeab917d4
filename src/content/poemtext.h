#pragma once
// A game-5 text file may name its poem: a first line that holds the title in book-title marks, then the
// author, gives them ("《靜夜思》李白", "《江雪》 唐．柳宗元"); the lines after it are what the pupil types.
// A first line that is not of that form (no 《…》 at its start, or a sentence after it, with ，or 。) is part
// of the text, so a file written before titles existed keeps every line, and has no title.
#include <QString>

namespace content {

struct PoemText {
    QString title;  // without the marks; empty when the file names none
    QString author; // empty when none is given
    QString body;   // the lines to type, with the file's own line ends
    bool operator==(const PoemText&) const = default;
};

// The parts of a game-5 file's text.
PoemText splitPoem(const QString& text);
// The file text of the parts: the title line (when there is a title) in CR LF form, then the body as given.
// splitPoem of it gives the parts back (an author without a title is dropped: it has no line of its own).
QString joinPoem(const PoemText& poem);
// A file name for a new poem of title: the title with every character a file name must not hold (a
// separator, a wildcard, a control character; see isPlainFileName) made a '_', and ".txt"; "poem.txt" when
// nothing of the title is left.
QString poemFileName(const QString& title);

} // namespace content
