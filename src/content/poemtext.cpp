#include "content/poemtext.h"

#include "content/gameformat.h"

#include <QRegularExpression>

namespace content {
namespace {
const QChar Open(0x300A);  // 《
const QChar Close(0x300B); // 》

// Spaces around a title or an author: ASCII and the full-width U+3000.
QString trimmed(const QString& text) {
    qsizetype from = 0;
    qsizetype to = text.size();
    auto isSpace = [](QChar c) { return c == QLatin1Char(' ') || c == QLatin1Char('\t') || c == QChar(0x3000); };
    while (from < to && isSpace(text.at(from)))
        ++from;
    while (to > from && isSpace(text.at(to - 1)))
        --to;
    return text.mid(from, to - from);
}
} // namespace

PoemText splitPoem(const QString& text) {
    PoemText poem;
    poem.body = text;
    static const QRegularExpression lineEnd(QStringLiteral("\r?\n"));
    // The first line that is not empty, and where the text after it starts.
    qsizetype from = 0;
    QRegularExpressionMatch end;
    QString first;
    while (true) {
        end = lineEnd.match(text, from);
        first = text.mid(from, end.hasMatch() ? end.capturedStart() - from : -1);
        if (!trimmed(first).isEmpty() || !end.hasMatch())
            break;
        from = end.capturedEnd();
    }
    first = trimmed(first);
    const qsizetype close = first.indexOf(Close);
    if (!first.startsWith(Open) || close < 2)
        return poem;
    const QString author = trimmed(first.mid(close + 1));
    // A sentence after the title is a line of the text that starts with a book's name, not a header.
    static const QRegularExpression sentence(QStringLiteral("[，。！？；：,.!?;:]"));
    if (author.contains(sentence))
        return poem;
    poem.title = trimmed(first.mid(1, close - 1));
    poem.author = author;
    poem.body = end.hasMatch() ? text.mid(end.capturedEnd()) : QString();
    return poem;
}

QString joinPoem(const PoemText& poem) {
    const QString title = trimmed(poem.title);
    if (title.isEmpty())
        return poem.body;
    QString head = Open + title + Close;
    if (!trimmed(poem.author).isEmpty())
        head += trimmed(poem.author);
    return head + QStringLiteral("\r\n") + poem.body;
}

QString poemFileName(const QString& title) {
    QString name;
    for (const QChar c : trimmed(title)) {
        if (c == Open || c == Close)
            continue;
        const bool unsafe = c.unicode() < 0x20 || c == QChar(0x7F) || c == QLatin1Char('/') || c == QLatin1Char('\\') ||
                            c == QLatin1Char('*') || c == QLatin1Char('?') || c == QLatin1Char(':') ||
                            c == QLatin1Char('"') || c == QLatin1Char('<') || c == QLatin1Char('>') ||
                            c == QLatin1Char('|');
        name += unsafe ? QLatin1Char('_') : c;
    }
    name = name.trimmed().left(60);
    for (qsizetype i = 0; i < name.size() && name.at(i) == QLatin1Char('.'); ++i)
        name[i] = QLatin1Char('_'); // neither hidden nor "..", which would name the folder above
    if (name.isEmpty())
        name = QStringLiteral("poem");
    name += QStringLiteral(".txt");
    return isPlainFileName(name) ? name : QStringLiteral("poem.txt");
}

} // namespace content
