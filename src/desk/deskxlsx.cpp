#include "desk/deskxlsx.h"

#include "desk/deskpdf.h"
#include "report/reportfigures.h"
#include "report/reportoutput.h"

#include <QCoreApplication>
#include <QFile>
#include <QSet>
#include <QTemporaryDir>

#include <xlsxwriter.h>

namespace desk {
namespace {

QString tr(const char* text) {
    return QCoreApplication::translate("desk", text);
}

// A sheet name Excel takes: at most 31 characters, none of []:*?/\, unique in the workbook.
QString sheetName(QString name, QSet<QString>* used) {
    static const QString bad = QStringLiteral("[]:*?/\\");
    for (QChar& c : name)
        if (bad.contains(c))
            c = QLatin1Char('_');
    name = name.left(28);
    if (name.isEmpty())
        name = QStringLiteral("_");
    QString unique = name;
    for (int i = 2; used->contains(unique.toLower()); ++i)
        unique = name + QString::number(i);
    used->insert(unique.toLower());
    return unique;
}

class Sheet {
public:
    Sheet(lxw_worksheet* sheet, lxw_format* head) : m_sheet(sheet), m_head(head) {}
    void heading(const QStringList& titles) {
        for (int c = 0; c < titles.size(); ++c)
            worksheet_write_string(m_sheet, 0, lxw_col_t(c), titles[c].toUtf8().constData(), m_head);
        worksheet_freeze_panes(m_sheet, 1, 0);
    }
    // Strings are always text (worksheet_write_string never makes a formula of "=...").
    void text(int row, int col, const QString& value) {
        if (!value.isEmpty())
            worksheet_write_string(m_sheet, lxw_row_t(row), lxw_col_t(col), value.toUtf8().constData(), nullptr);
    }
    void number(int row, int col, double value, lxw_format* format = nullptr) {
        worksheet_write_number(m_sheet, lxw_row_t(row), lxw_col_t(col), value, format);
    }
    void date(int row, int col, QDate day, lxw_format* format) {
        if (!day.isValid())
            return;
        lxw_datetime when = {day.year(), day.month(), day.day(), 0, 0, 0};
        worksheet_write_datetime(m_sheet, lxw_row_t(row), lxw_col_t(col), &when, format);
    }
    void widths(const QList<double>& widths) {
        for (int c = 0; c < widths.size(); ++c)
            worksheet_set_column(m_sheet, lxw_col_t(c), lxw_col_t(c), widths[c], nullptr);
    }

private:
    lxw_worksheet* m_sheet;
    lxw_format* m_head;
};

} // namespace

Status writeXlsx(const QString& path, const QList<ClassData>& classes) {
    TAMO_RETURN_IF_ERROR(report::checkOutputs({path}, {}));
    QTemporaryDir dir;
    if (!dir.isValid())
        return Status::ioError(path, dir.errorString());
    const QString made = dir.filePath(QStringLiteral("report.xlsx"));
    lxw_workbook_options options = {};
    options.tmpdir = nullptr;
    const QByteArray madeName = QFile::encodeName(made);
    lxw_workbook* book = workbook_new_opt(madeName.constData(), &options);
    if (!book)
        return Status::ioError(path, tr("無法建立試算表"));
    lxw_format* head = workbook_add_format(book);
    format_set_bold(head);
    format_set_bg_color(head, 0xE8EEF4);
    lxw_format* percent = workbook_add_format(book);
    format_set_num_format(percent, "0.0");
    lxw_format* oneDecimal = workbook_add_format(book);
    format_set_num_format(oneDecimal, "0.0");
    lxw_format* day = workbook_add_format(book);
    format_set_num_format(day, "yyyy-mm-dd");
    QSet<QString> used;
    for (const ClassData& data : classes) {
        Sheet sheet(workbook_add_worksheet(book, sheetName(data.className, &used).toUtf8().constData()), head);
        sheet.heading({tr("班別"), tr("學號"), tr("帳戶"), tr("姓名"), tr("回合"), tr("準確度 (%)"), tr("最常玩的遊戲"),
                       tr("速度"), tr("速度單位"), tr("練習時間 (分鐘)"), tr("最後練習"), tr("近四星期"), tr("星星"),
                       tr("等級")});
        sheet.widths({8, 6, 14, 12, 8, 11, 14, 8, 10, 14, 12, 10, 8, 10});
        int r = 1;
        for (const PupilRow& row : pupilRows(data)) {
            sheet.text(r, 0, data.className);
            if (row.number >= 0)
                sheet.number(r, 1, row.number);
            sheet.text(r, 2, row.account);
            sheet.text(r, 3, row.name);
            sheet.number(r, 4, double(row.rounds));
            if (row.accuracy >= 0)
                sheet.number(r, 5, row.accuracy, percent);
            if (row.rounds) {
                sheet.text(r, 6, report::gameName(row.game));
                if (row.speed >= 0)
                    sheet.number(r, 7, row.speed, oneDecimal);
                sheet.text(r, 8, report::speedUnit(row.game));
            }
            sheet.number(r, 9, row.seconds / 60, oneDecimal);
            sheet.date(r, 10, row.lastDay, day);
            sheet.text(r, 11, trendText(row.trend));
            sheet.number(r, 12, row.stars);
            if (row.rounds)
                sheet.text(r, 13, row.level);
            ++r;
        }
    }
    Sheet hard(workbook_add_worksheet(book, sheetName(tr("最常錯的字詞"), &used).toUtf8().constData()), head);
    hard.heading({tr("班別"), tr("字詞"), tr("遊戲"), tr("錯了幾次"), tr("幾位學生錯過"), tr("答了幾次")});
    hard.widths({8, 20, 14, 10, 14, 10});
    int r = 1;
    for (const ClassData& data : classes) {
        for (const HardEntry& h : data.hardest) {
            hard.text(r, 0, data.className);
            hard.text(r, 1, h.entry);
            hard.text(r, 2, report::gameName(h.game));
            hard.number(r, 3, double(h.misses));
            hard.number(r, 4, h.pupils);
            hard.number(r, 5, double(h.rounds));
            ++r;
        }
    }
    if (const lxw_error error = workbook_close(book); error != LXW_NO_ERROR)
        return Status::ioError(path, QString::fromUtf8(lxw_strerror(error)));
    QFile file(made);
    if (!file.open(QIODevice::ReadOnly))
        return Status::ioError(path, file.errorString());
    return report::writeOutput(path, file.readAll());
}

} // namespace desk
