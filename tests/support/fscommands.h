#pragma once
// The commands a movie sent, in order, from a QSignalSpy on swf::FSCommand.
#include <QSignalSpy>
#include <QStringList>

inline QStringList commandsOf(const QSignalSpy& spy) {
    QStringList out;
    for (const auto& call : spy)
        out << call.at(0).toString();
    return out;
}
