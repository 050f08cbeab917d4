#pragma once
// The teacher's report as one self-contained HTML page (UTF-8, no script, no file or address outside
// it, so it opens the same from a USB stick or a mail): the class's figures per game with its weekly
// rounds and accuracy drawn as inline SVG charts, a table of every pupil (class, account, name, rounds,
// accuracy overall and per game, weekly rounds as a small chart) and the entries the class misses
// most (those the report holds). Text the page shows goes through translate() in Traditional
// Chinese; every text from a record or a class list is escaped, fills its place once (never a pattern),
// and in the tables is cut to a few dozen characters with the whole text in a tooltip. The charts' weeks
// run up to the report's last day (its `to`, or the day it was made) and back at most `weeks` weeks;
// answers dated after the day it was made are counted apart (a note under the class's figures and in
// the pupil's row), as is a record that states another account than the one shown.
//
// Elements a reader (or a test) can find: section#class, section#pupils with one tr.pupil per pupil
// (data-account), section#missed with one tr.missed per entry (data-entry), one svg per chart.
#include "record/classreport.h"

#include <QByteArray>
#include <QDate>
#include <QString>

namespace report {

struct HtmlOptions {
    QString title;  // the page's heading; empty: "練習報告"
    QDate made;     // the day the report was made, shown under the heading; null: today
    int weeks = 12; // the class's charts show at most this many of the last weeks
};

QByteArray htmlReport(const record::ClassReport& report, const HtmlOptions& options = {});

} // namespace report
