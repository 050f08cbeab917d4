#include "report/csvreport.h"

#include "content/games.h"
#include "report/recordowner.h"
#include "report/reportfigures.h"

#include <QCoreApplication>
#include <QStringList>

namespace report {
namespace {

// A spreadsheet takes a cell for a formula when it starts with =, +, - or @, also after white space
// (LibreOffice reads " =1+1" as one): such a text is led by an apostrophe, which shows it as text.
bool looksLikeFormula(const QString& text) {
    for (const QChar c : text) {
        if (c.isSpace())
            continue;
        return QStringLiteral("=+-@").contains(c);
    }
    return false;
}

QString field(QString text) {
    if (looksLikeFormula(text))
        text.prepend(QLatin1Char('\''));
    if (text.contains(QLatin1Char(',')) || text.contains(QLatin1Char('"')) || text.contains(QLatin1Char('\n')) ||
        text.contains(QLatin1Char('\r')))
        text = QLatin1Char('"') + text.replace(QLatin1Char('"'), QStringLiteral("\"\"")) + QLatin1Char('"');
    return text;
}

QString tr(const char* text) {
    return QCoreApplication::translate("report", text);
}

} // namespace

QByteArray csvReport(const record::ClassReport& report) {
    QString out = QChar(0xFEFF);
    const QStringList header = {tr("班別"),     tr("帳戶"),           tr("姓名"),           tr("遊戲編號"),
                                tr("遊戲"),     tr("回合"),           tr("答對"),           tr("準確度(%)"),
                                tr("速度"),     tr("速度單位"),       tr("練習分鐘"),       tr("第一天"),
                                tr("最後一天"), tr("將來日期的回答"), tr("紀錄上寫的帳戶"), tr("未經核實的回答")};
    out += header.join(QLatin1Char(',')) + QStringLiteral("\r\n");
    for (const record::PupilReport& pupil : report.pupils) {
        for (int game = content::FirstGame; game <= content::LastGame; ++game) {
            if (report.game != 0 && game != report.game)
                continue;
            const record::Figures f = pupil.games.value(game - 1);
            const QStringList row = {field(pupil.className),
                                     field(pupil.account),
                                     field(pupil.name),
                                     QString::number(game),
                                     gameName(game),
                                     QString::number(f.rounds),
                                     QString::number(f.correct),
                                     oneDecimal(accuracy(f)),
                                     oneDecimal(speed(game, f)),
                                     speedUnit(game),
                                     oneDecimal(f.seconds / 60.0),
                                     pupil.firstDay.toString(Qt::ISODate),
                                     pupil.lastDay.toString(Qt::ISODate),
                                     QString::number(pupil.futureAnswers),
                                     field(differingAccount(pupil)),
                                     QString::number(pupil.unverifiedAnswers)};
            out += row.join(QLatin1Char(',')) + QStringLiteral("\r\n");
        }
    }
    return out.toUtf8();
}

} // namespace report
