#include "report/htmlreport.h"

#include "content/games.h"
#include "record/recordsummary.h"
#include "report/recordowner.h"
#include "report/reportfigures.h"

#include <QCoreApplication>
#include <QMap>
#include <QSet>

#include <algorithm>
#include <array>

namespace report {
namespace {

QString tr(const char* text) {
    return QCoreApplication::translate("report", text);
}

QString esc(const QString& text) {
    return text.toHtmlEscaped();
}

QString number(double value, int decimals = 0) {
    return QString::number(value, 'f', decimals);
}

QString percent(double value) {
    return value < 0 ? QStringLiteral("–") : number(value, 0) + QLatin1Char('%');
}

void add(record::Figures& into, const record::Figures& more) {
    into += more;
}

struct ClassWeeks {
    QList<QDate> weeks;                                                     // ascending
    std::array<QMap<QDate, record::Figures>, content::Games.size()> byWeek; // per game, in the games' order
};

// The weeks the class's charts show: up to the report's last day (its --to, or the day it was made, whichever
// is earlier), back to its first day or the first answer, at most limit of them. A pupil's answers dated
// years ahead are set apart by the summary and never stretch the charts.
ClassWeeks classWeeks(const record::ClassReport& report, int limit, QDate made) {
    ClassWeeks out;
    QDate earliest;
    for (const record::PupilReport& pupil : report.pupils)
        for (const record::WeekFigures& w : pupil.weeks) {
            if (!content::isGame(w.game))
                continue;
            add(out.byWeek[w.game - 1][w.week], w.figures);
            if (!earliest.isValid() || w.week < earliest)
                earliest = w.week;
        }
    if (!earliest.isValid())
        return out;
    const QDate lastDay = report.to.isValid() && report.to < made ? report.to : made;
    const QDate last = record::weekOf(lastDay);
    QDate first = report.from.isValid() ? record::weekOf(report.from) : earliest;
    if (first.daysTo(last) / 7 >= limit)
        first = last.addDays(-7 * (limit - 1));
    for (QDate w = first; w <= last; w = w.addDays(7))
        out.weeks << w;
    return out;
}

// A text from a record or a class list in a table cell: cut to at most max characters, the whole text in
// the cell's tooltip, so that a name of any length keeps the page its width.
QString cut(const QString& text, qsizetype max) {
    if (text.size() <= max)
        return esc(text);
    qsizetype at = max - 1;
    if (text.at(at).isLowSurrogate())
        --at;
    return QStringLiteral("<span title=\"%1\">%2…</span>").arg(esc(text), esc(text.left(at)));
}

constexpr qsizetype NameLength = 24;  // names, accounts and classes in the table of pupils
constexpr qsizetype EntryLength = 40; // the entries missed most (game 4's sentences)

// A chart of the weeks: stacked bars of rounds per game, or lines of accuracy per game.
QString weekChart(const ClassWeeks& data, bool accuracyLines, const QString& label) {
    const int width = 720, height = 240, left = 48, right = 12, top = 16, bottom = 40;
    const int plotW = width - left - right, plotH = height - top - bottom;
    const int n = int(data.weeks.size());
    QString svg = QStringLiteral("<svg class=\"chart\" role=\"img\" aria-label=\"%1\" viewBox=\"0 0 %2 %3\" "
                                 "width=\"%2\" height=\"%3\" xmlns=\"http://www.w3.org/2000/svg\">")
                      .arg(esc(label), QString::number(width), QString::number(height));
    double maxValue = 100;
    if (!accuracyLines) {
        double most = 1;
        for (const QDate& w : data.weeks) {
            qint64 sum = 0;
            for (const auto& game : data.byWeek)
                sum += game.value(w).rounds;
            most = std::max(most, double(sum));
        }
        // Four even steps of 1, 2, 2.5 or 5 times a power of ten.
        double step = 1;
        for (double unit = 1; step * 4 < most; unit *= 10)
            for (double k : {1.0, 2.0, 2.5, 5.0})
                if (step * 4 < most)
                    step = k * unit;
        maxValue = step * 4;
    }
    // Grid and scale: four steps.
    for (int i = 0; i <= 4; ++i) {
        const double y = top + plotH - plotH * i / 4.0;
        svg += QStringLiteral("<line x1=\"%1\" y1=\"%2\" x2=\"%3\" y2=\"%2\" stroke=\"#ddd\"/>")
                   .arg(QString::number(left), number(y, 1), QString::number(width - right));
        const double value = maxValue * i / 4.0;
        svg += QStringLiteral("<text x=\"%1\" y=\"%2\" text-anchor=\"end\" font-size=\"11\">%3</text>")
                   .arg(QString::number(left - 6), number(y + 4, 1),
                        accuracyLines ? number(value) + QLatin1Char('%') : number(value));
    }
    const double slot = n > 0 ? double(plotW) / n : plotW;
    for (int i = 0; i < n; ++i) {
        const double x = left + slot * i + slot / 2;
        svg += QStringLiteral("<text x=\"%1\" y=\"%2\" text-anchor=\"middle\" font-size=\"11\">%3</text>")
                   .arg(number(x, 1), QString::number(height - bottom + 16),
                        data.weeks[i].toString(QStringLiteral("M/d")));
    }
    for (int g = 0; g < int(content::Games.size()); ++g) {
        QStringList points;
        for (int i = 0; i < n; ++i) {
            const QDate& w = data.weeks[i];
            const record::Figures f = data.byWeek[g].value(w);
            const double x = left + slot * i + slot / 2;
            if (accuracyLines) {
                if (f.rounds == 0)
                    continue;
                const double y = top + plotH - plotH * accuracy(f) / 100.0;
                points << number(x, 1) + QLatin1Char(',') + number(y, 1);
                svg += QStringLiteral("<circle cx=\"%1\" cy=\"%2\" r=\"3\" fill=\"%3\"><title>%4 %5: %6</title>"
                                      "</circle>")
                           .arg(number(x, 1), number(y, 1), gameColour(g + 1), esc(gameName(g + 1)),
                                w.toString(Qt::ISODate), percent(accuracy(f)));
            } else if (f.rounds > 0) {
                double below = 0;
                for (int h = 0; h < g; ++h)
                    below += double(data.byWeek[h].value(w).rounds);
                const double barH = plotH * double(f.rounds) / maxValue;
                const double y = top + plotH - plotH * below / maxValue - barH;
                svg += QStringLiteral("<rect x=\"%1\" y=\"%2\" width=\"%3\" height=\"%4\" fill=\"%5\"><title>%6 %7: "
                                      "%8</title></rect>")
                           .arg(number(x - slot * 0.35, 1), number(y, 1), number(slot * 0.7, 1), number(barH, 1),
                                gameColour(g + 1), esc(gameName(g + 1)), w.toString(Qt::ISODate),
                                QString::number(f.rounds));
            }
        }
        if (accuracyLines && points.size() > 1)
            svg += QStringLiteral("<polyline fill=\"none\" stroke-width=\"2.5\" stroke=\"%1\" points=\"%2\"/>")
                       .arg(gameColour(g + 1), points.join(QLatin1Char(' ')));
    }
    svg += QStringLiteral("</svg>");
    return svg;
}

// A pupil's weekly rounds as a small bar chart (the class's weeks).
QString sparkline(const record::PupilReport& pupil, const QList<QDate>& weeks) {
    const int width = 120, height = 28;
    QMap<QDate, qint64> rounds;
    qint64 most = 1;
    for (const record::WeekFigures& w : pupil.weeks)
        most = std::max(most, rounds[w.week] += w.figures.rounds);
    QString svg = QStringLiteral("<svg class=\"spark\" viewBox=\"0 0 %1 %2\" width=\"%1\" height=\"%2\" "
                                 "xmlns=\"http://www.w3.org/2000/svg\">")
                      .arg(QString::number(width), QString::number(height));
    const double slot = weeks.isEmpty() ? width : double(width) / weeks.size();
    for (int i = 0; i < weeks.size(); ++i) {
        const qint64 r = rounds.value(weeks[i]);
        const double h = r > 0 ? std::max(1.5, (height - 2) * double(r) / double(most)) : 0;
        svg += QStringLiteral("<rect x=\"%1\" y=\"%2\" width=\"%3\" height=\"%4\" fill=\"#46a0fa\"><title>%5: %6"
                              "</title></rect>")
                   .arg(number(slot * i + 1, 1), number(height - h, 1), number(std::max(1.0, slot - 2), 1),
                        number(h, 1), weeks[i].toString(Qt::ISODate), QString::number(r));
    }
    return svg + QStringLiteral("</svg>");
}

QString legend() {
    QString out = QStringLiteral("<p class=\"legend\">");
    for (int g = 0; g < int(content::Games.size()); ++g)
        out += QStringLiteral("<span><i style=\"background:%1\"></i>%2</span>")
                   .arg(gameColour(g + 1), esc(gameName(g + 1)));
    return out + QStringLiteral("</p>");
}

// What a teacher should know of a pupil's row: answers dated ahead, a record that states another account,
// answers the server could not check the sender of.
QString notes(const record::PupilReport& pupil) {
    QStringList out;
    if (pupil.futureAnswers > 0)
        out << esc(tr("另有 %1 個日期在將來的回答，不計入").arg(pupil.futureAnswers));
    if (const QString stated = differingAccount(pupil); !stated.isEmpty())
        out << tr("紀錄上寫的帳戶是 %1").arg(cut(stated, NameLength));
    if (pupil.unverifiedAnswers > 0)
        out << esc(tr("其中 %1 個回答由電腦室共用的帳戶送出，未經核實是誰答的").arg(pupil.unverifiedAnswers));
    return out.join(QStringLiteral("<br>"));
}

// The class's answers dated after the day the report was made, said once under its figures.
QString futureNote(const record::ClassReport& report, QDate made) {
    qint64 future = 0;
    for (const record::PupilReport& pupil : report.pupils)
        future += pupil.futureAnswers;
    if (future == 0)
        return {};
    return QStringLiteral("<p class=\"future\">%1</p>\n")
        .arg(esc(tr("有 %1 個回答的日期在 %2 之後（電腦的時鐘可能不對），已另外列出，不計入以上的數字。")
                     .arg(QString::number(future), made.toString(Qt::ISODate))));
}

const char* const Style = R"css(
body { font-family: "Noto Sans CJK TC", "WenQuanYi Micro Hei", sans-serif; margin: 24px auto; max-width: 980px;
       color: #223; background: #f7fbff; }
h1 { color: #1d5fa8; margin-bottom: 4px; }
h2 { color: #1d5fa8; border-bottom: 3px solid #bcdcff; padding-bottom: 4px; margin-top: 36px; }
p.range { color: #556; margin-top: 0; }
table { border-collapse: collapse; width: 100%; background: #fff; }
th, td { border: 1px solid #d5e3f0; padding: 5px 8px; text-align: left; }
th { background: #e8f3ff; }
td { white-space: nowrap; }
td.n { text-align: right; font-variant-numeric: tabular-nums; }
.legend span { margin-right: 16px; white-space: nowrap; }
.legend i { display: inline-block; width: 12px; height: 12px; margin-right: 4px; border-radius: 2px; }
svg.chart { background: #fff; border: 1px solid #d5e3f0; display: block; margin: 8px 0; }
.bar { display: inline-block; height: 12px; background: #ff705a; border-radius: 2px; vertical-align: middle; }
.empty { color: #778; font-style: italic; }
td.entry { font-size: 20px; }
td.note, p.future { color: #a33; }
span[title] { cursor: help; }
)css";

} // namespace

QByteArray htmlReport(const record::ClassReport& report, const HtmlOptions& options) {
    const QString title = options.title.isEmpty() ? tr("練習報告") : options.title;
    QString h;
    h +=
        QStringLiteral("<!DOCTYPE html>\n<html lang=\"zh-Hant\">\n<head>\n<meta charset=\"utf-8\">\n"
                       "<meta name=\"viewport\" content=\"width=device-width\">\n<title>%1</title>\n<style>%2</style>\n"
                       "</head>\n<body>\n<h1>%1</h1>\n")
            .arg(esc(title), QLatin1String(Style));
    QString range;
    if (report.from.isValid() || report.to.isValid())
        range = tr("日期：%1 至 %2")
                    .arg(report.from.isValid() ? report.from.toString(Qt::ISODate) : tr("最早"),
                         report.to.isValid() ? report.to.toString(Qt::ISODate) : tr("最近"));
    else
        range = tr("日期：全部");
    if (report.game != 0)
        range += tr("；遊戲：%1").arg(gameName(report.game));
    range += tr("；學生 %1 人").arg(report.pupils.size());
    if (options.made.isValid())
        range += tr("；製作日期 %1").arg(options.made.toString(Qt::ISODate));
    h += QStringLiteral("<p class=\"range\">%1</p>\n").arg(esc(range));

    // The class.
    h += QStringLiteral("<section id=\"class\">\n<h2>%1</h2>\n").arg(tr("全班"));
    h += QStringLiteral("<table>\n<tr><th>%1</th><th>%2</th><th>%3</th><th>%4</th><th>%5</th></tr>\n")
             .arg(tr("遊戲"), tr("玩過的學生"), tr("回合"), tr("準確度"), tr("速度"));
    for (int game = content::FirstGame; game <= content::LastGame; ++game) {
        if (report.game != 0 && game != report.game)
            continue;
        record::Figures total;
        int players = 0;
        for (const record::PupilReport& pupil : report.pupils) {
            const record::Figures f = pupil.games.value(game - 1);
            players += f.rounds > 0;
            add(total, f);
        }
        const double s = speed(game, total);
        h += QStringLiteral("<tr class=\"game\"><td>%1</td><td class=\"n\">%2</td><td class=\"n\">%3</td>"
                            "<td class=\"n\">%4</td><td class=\"n\">%5</td></tr>\n")
                 .arg(esc(gameName(game)), QString::number(players), QString::number(total.rounds),
                      percent(accuracy(total)),
                      s < 0 ? QStringLiteral("–") : oneDecimal(s) + QLatin1Char(' ') + speedUnit(game));
    }
    h += QStringLiteral("</table>\n");
    const QDate made = options.made.isValid() ? options.made : QDate::currentDate();
    const ClassWeeks weeks = classWeeks(report, std::max(1, options.weeks), made);
    if (weeks.weeks.isEmpty()) {
        h += QStringLiteral("<p class=\"empty\">%1</p>\n").arg(tr("這段時間沒有練習紀錄。"));
    } else {
        h += legend();
        h += QStringLiteral("<h3>%1</h3>\n").arg(tr("每週回合"));
        h += weekChart(weeks, false, tr("每週回合")) + QLatin1Char('\n');
        h += QStringLiteral("<h3>%1</h3>\n").arg(tr("每週準確度"));
        h += weekChart(weeks, true, tr("每週準確度")) + QLatin1Char('\n');
    }
    h += futureNote(report, made);
    h += QStringLiteral("</section>\n");

    // Each pupil.
    h += QStringLiteral("<section id=\"pupils\">\n<h2>%1</h2>\n<table>\n<tr><th>%2</th><th>%3</th><th>%4</th>"
                        "<th>%5</th><th>%6</th>")
             .arg(tr("每位學生"), tr("班別"), tr("帳戶"), tr("姓名"), tr("回合"), tr("準確度"));
    for (int game = content::FirstGame; game <= content::LastGame; ++game)
        if (!content::isGame(report.game) || game == report.game)
            h += QStringLiteral("<th>%1</th>").arg(esc(gameName(game)));
    h += QStringLiteral("<th>%1</th><th>%2</th><th>%3</th></tr>\n").arg(tr("每週回合"), tr("最後練習"), tr("注意"));
    for (const record::PupilReport& pupil : report.pupils) {
        record::Figures total;
        for (const record::Figures& f : pupil.games)
            add(total, f);
        h += QStringLiteral("<tr class=\"pupil\" data-account=\"%1\"><td>%2</td><td>%6</td><td>%3</td>"
                            "<td class=\"n\">%4</td><td class=\"n\">%5</td>")
                 .arg(esc(pupil.account), cut(pupil.className, NameLength), cut(pupil.name, NameLength),
                      QString::number(total.rounds), percent(accuracy(total)), cut(pupil.account, NameLength));
        for (int game = content::FirstGame; game <= content::LastGame; ++game)
            if (!content::isGame(report.game) || game == report.game) {
                const record::Figures f = pupil.games.value(game - 1);
                h += QStringLiteral("<td class=\"n\" title=\"%1\">%2</td>")
                         .arg(tr("%1 回合").arg(f.rounds), percent(accuracy(f)));
            }
        h += QStringLiteral("<td>%1</td><td>%2</td><td class=\"note\">%3</td></tr>\n")
                 .arg(sparkline(pupil, weeks.weeks),
                      pupil.lastDay.isValid() ? pupil.lastDay.toString(Qt::ISODate) : tr("未有練習"), notes(pupil));
    }
    h += QStringLiteral("</table>\n</section>\n");

    // The entries the class misses most.
    h += QStringLiteral("<section id=\"missed\">\n<h2>%1</h2>\n").arg(tr("全班最常錯的字詞"));
    if (report.missed.isEmpty()) {
        h += QStringLiteral("<p class=\"empty\">%1</p>\n").arg(tr("沒有答錯的題目。"));
    } else {
        qint64 most = 1;
        for (const record::MissedEntry& m : report.missed)
            most = std::max(most, m.misses);
        h += QStringLiteral("<table>\n<tr><th>%1</th><th>%2</th><th>%3</th><th>%4</th><th></th></tr>\n")
                 .arg(tr("題目"), tr("遊戲"), tr("答錯"), tr("回合"));
        for (const record::MissedEntry& m : report.missed)
            h += QStringLiteral("<tr class=\"missed\" data-entry=\"%1\"><td class=\"entry\">%6</td><td>%2</td>"
                                "<td class=\"n\">%3</td><td class=\"n\">%4</td><td><span class=\"bar\" "
                                "style=\"width:%5px\"></span></td></tr>\n")
                     .arg(esc(m.entry), esc(gameName(m.game)), QString::number(m.misses), QString::number(m.rounds),
                          QString::number(qMax<qint64>(2, 200 * m.misses / most)), cut(m.entry, EntryLength));
        h += QStringLiteral("</table>\n");
    }
    h += QStringLiteral("</section>\n</body>\n</html>\n");
    return h.toUtf8();
}

} // namespace report
