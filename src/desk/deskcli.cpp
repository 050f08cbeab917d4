#include "desk/deskcli.h"

#include "desk/deskcertificates.h"
#include "desk/deskdata.h"
#include "desk/deskpath.h"
#include "desk/deskpdf.h"
#include "desk/deskxlsx.h"
#include "report/csvreport.h"
#include "report/reportoutput.h"
#include "results/serversetting.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

#include <cstdio>

namespace desk {
namespace {

QString tr(const char* text) {
    return QCoreApplication::translate("tamo-teacher", text);
}

void say(const QString& line) {
    std::fprintf(stderr, "tamo-teacher: %s\n", line.toUtf8().constData());
}

// One CSV of several classes: the first class's heading row, then every class's rows.
QByteArray csvOf(const QList<ClassData>& classes) {
    QByteArray out;
    for (const ClassData& data : classes) {
        record::ClassReport report = data.report;
        for (record::PupilReport& p : report.pupils)
            p.className = data.className;
        QByteArray part = report::csvReport(report);
        if (!out.isEmpty()) {
            const qsizetype end = part.indexOf("\r\n");
            part = end < 0 ? QByteArray() : part.mid(end + 2);
        }
        out += part;
    }
    return out;
}

} // namespace

bool isExportCall(const QStringList& arguments) {
    for (const QString& a : arguments)
        if (a == u"--pdf" || a == u"--xlsx" || a == u"--csv" || a == u"--certificates" || a.startsWith(u"--pdf=") ||
            a.startsWith(u"--xlsx=") || a.startsWith(u"--csv=") || a.startsWith(u"--certificates="))
            return true;
    return false;
}

QString packageFolder() {
    const QString dir = QCoreApplication::applicationDirPath();
    for (const QString& folder : {dir, dir + QStringLiteral("/../lib/tamo")})
        if (QFileInfo::exists(folder + QStringLiteral("/tamo.ini")))
            return QDir::cleanPath(folder);
    return {};
}

QString packageServer() {
    const QString folder = packageFolder();
    return folder.isEmpty() ? QString() : results::serverSetting(folder + QStringLiteral("/tamo.ini"));
}

DeskCall readCall(const QStringList& arguments) {
    QCommandLineParser parser;
    parser.setSingleDashWordOptionMode(QCommandLineParser::ParseAsLongOptions);
    parser.setApplicationDescription(tr("Tamo 老師桌面：任教班別的進度、電腦室現況、功課和報表。\n"
                                        "給 --pdf、--xlsx、--csv 或 --certificates 就不開視窗，只寫報表或證書。"));
    const QCommandLineOption help({QStringLiteral("h"), QStringLiteral("help")}, tr("顯示這段說明"));
    const QCommandLineOption server(QStringLiteral("server"), tr("學校的成績伺服器"), QStringLiteral("CONNINFO"));
    const QCommandLineOption records(QStringLiteral("records"), tr("學習紀錄的資料夾"), QStringLiteral("FOLDER"));
    const QCommandLineOption classList(QStringLiteral("class-list"), tr("班級名單"), QStringLiteral("FILE"));
    const QCommandLineOption className(QStringLiteral("class"), tr("報表的班別（可以給幾次）"), QStringLiteral("NAME"));
    const QCommandLineOption pdf(QStringLiteral("pdf"), tr("寫成 PDF 檔案"), QStringLiteral("FILE"));
    const QCommandLineOption xlsx(QStringLiteral("xlsx"), tr("寫成試算表 (.xlsx)"), QStringLiteral("FILE"));
    const QCommandLineOption csv(QStringLiteral("csv"), tr("寫成 CSV 檔案"), QStringLiteral("FILE"));
    const QCommandLineOption certificates(QStringLiteral("certificates"),
                                          tr("達到等級的學生的證書，每人一頁，寫成 PDF 檔案"), QStringLiteral("FILE"));
    const QCommandLineOption from(QStringLiteral("from"), tr("報表的開始日期"), QStringLiteral("YYYY-MM-DD"));
    const QCommandLineOption to(QStringLiteral("to"), tr("報表的結束日期"), QStringLiteral("YYYY-MM-DD"));
    parser.addOptions({help, server, records, classList, className, pdf, xlsx, csv, certificates, from, to});
    DeskCall call;
    if (!parser.parse(arguments)) {
        say(parser.errorText());
        return {DeskCall::Answered, 2, {}, {}, {}};
    }
    if (parser.isSet(help)) {
        std::fputs(parser.helpText().toUtf8().constData(), stdout);
        return {DeskCall::Answered, 0, {}, {}, {}};
    }
    if (isExportCall(arguments))
        return {DeskCall::Export, 0, {}, {}, {}};
    if (!parser.positionalArguments().isEmpty()) {
        say(tr("不認得「%1」").arg(parser.positionalArguments().first()));
        return {DeskCall::Answered, 2, {}, {}, {}};
    }
    for (const QCommandLineOption* o : {&className, &from, &to})
        if (parser.isSet(*o)) {
            say(tr("--%1 只用於報表（--pdf、--xlsx、--csv）").arg(o->names().first()));
            return {DeskCall::Answered, 2, {}, {}, {}};
        }
    if (parser.isSet(server) && parser.isSet(records)) {
        say(tr("要 --server 連線字串，或 --records 資料夾（只要一個）"));
        return {DeskCall::Answered, 2, {}, {}, {}};
    }
    call.conninfo = parser.value(server);
    call.records = parser.value(records);
    call.classList = parser.value(classList);
    if (!parser.isSet(server) && !parser.isSet(records))
        call.conninfo = packageServer();
    return call;
}

int runExport(const QStringList& arguments) {
    QCommandLineParser parser;
    parser.setSingleDashWordOptionMode(QCommandLineParser::ParseAsLongOptions);
    const QCommandLineOption server(QStringLiteral("server"), tr("學校的成績伺服器"), QStringLiteral("CONNINFO"));
    const QCommandLineOption records(QStringLiteral("records"), tr("學習紀錄的資料夾"), QStringLiteral("FOLDER"));
    const QCommandLineOption classList(QStringLiteral("class-list"), tr("班級名單"), QStringLiteral("FILE"));
    const QCommandLineOption className(QStringLiteral("class"), tr("班別"), QStringLiteral("NAME"));
    const QCommandLineOption pdf(QStringLiteral("pdf"), tr("PDF 檔案"), QStringLiteral("FILE"));
    const QCommandLineOption xlsx(QStringLiteral("xlsx"), tr("試算表 (.xlsx)"), QStringLiteral("FILE"));
    const QCommandLineOption csv(QStringLiteral("csv"), tr("CSV 檔案"), QStringLiteral("FILE"));
    const QCommandLineOption certificates(QStringLiteral("certificates"), tr("證書 (PDF)"), QStringLiteral("FILE"));
    const QCommandLineOption from(QStringLiteral("from"), tr("開始日期"), QStringLiteral("DATE"));
    const QCommandLineOption to(QStringLiteral("to"), tr("結束日期"), QStringLiteral("DATE"));
    parser.addOptions({server, records, classList, className, pdf, xlsx, csv, certificates, from, to});
    if (!parser.parse(arguments)) {
        say(parser.errorText());
        return 2;
    }
    QDate fromDay, toDay;
    for (const auto& [option, day] : {std::pair{&from, &fromDay}, std::pair{&to, &toDay}}) {
        if (!parser.isSet(*option))
            continue;
        *day = QDate::fromString(parser.value(*option), Qt::ISODate);
        if (!day->isValid()) {
            say(tr("--%1 要一個日期 YYYY-MM-DD，不是「%2」").arg(option->names().first(), parser.value(*option)));
            return 2;
        }
    }
    if (parser.isSet(server) == parser.isSet(records)) {
        say(tr("要 --server 連線字串，或 --records 資料夾（只要一個）"));
        return 2;
    }
    QStringList outputs;
    for (const QCommandLineOption* o : {&pdf, &xlsx, &csv, &certificates})
        if (parser.isSet(*o))
            outputs << parser.value(*o);
    QStringList inputs;
    if (parser.isSet(classList))
        inputs << parser.value(classList);
    if (const Status allowed = report::checkOutputs(outputs, inputs); !allowed) {
        say(report::describe(allowed));
        return 2;
    }
    const QStringList wanted = parser.values(className);
    const progress::LevelScale scale = progress::levelScale(packageFolder());
    const PackagePath path = readPackagePath(packageFolder());
    int problems = 0;
    QList<ClassData> classes;
    if (parser.isSet(server)) {
        const QString conninfo = parser.value(server);
        QList<RosterEntry> roster;
        if (const Status read = readRoster(conninfo, &roster); !read) {
            say(tr("成績伺服器：無法讀取（%1）").arg(read.detail()));
            return 1;
        }
        QStringList names = wanted;
        if (names.isEmpty())
            for (const RosterEntry& e : std::as_const(roster))
                if (!names.contains(e.className))
                    names << e.className;
        for (const QString& name : std::as_const(names)) {
            ClassData data;
            if (const Status read = readServerClass(conninfo, name, roster, fromDay, toDay, &data); !read) {
                say(tr("%1 班：%2").arg(name, read.detail()));
                ++problems;
                continue;
            }
            data.scale = scale;
            // The levels count the lessons done: where the pupils stand on the path.
            if (!path.lessons.isEmpty()) {
                if (const Status read = readServerPath(conninfo, &data); !read) {
                    say(tr("%1 班：%2").arg(name, read.detail()));
                    ++problems;
                    continue;
                }
            }
            classes << data;
        }
    } else {
        QList<RosterEntry> listed;
        if (parser.isSet(classList)) {
            if (const Status read = readClassList(parser.value(classList), &listed); !read) {
                say(read.detail());
                return 1;
            }
        }
        QStringList lines;
        if (const Status read =
                readRecordClasses(parser.value(records), listed, fromDay, toDay, &classes, &lines, scale);
            !read) {
            say(tr("%1：%2").arg(read.context(), read.detail()));
            return 1;
        }
        for (const QString& line : std::as_const(lines))
            say(line);
        problems += int(lines.size());
        if (!wanted.isEmpty())
            classes.removeIf([&](const ClassData& c) { return !wanted.contains(c.className); });
    }
    for (ClassData& data : classes)
        takeLessonsDone(classPathOf(path, data), &data);
    const auto written = [&](const Status& status) {
        if (!status) {
            say(report::describe(status));
            ++problems;
        }
    };
    if (parser.isSet(pdf))
        written(writePdf(parser.value(pdf), classes));
    if (parser.isSet(certificates)) {
        const Status status = writeClassCertificates(parser.value(certificates), classes, QDate::currentDate());
        if (status.is(Status::Code::NotFound)) { // no pupil above the first level: nothing was written
            say(tr("%1：%2").arg(status.context(), status.detail()));
            ++problems;
        } else {
            written(status);
        }
    }
    if (parser.isSet(xlsx))
        written(writeXlsx(parser.value(xlsx), classes));
    if (parser.isSet(csv))
        written(report::writeOutput(parser.value(csv), csvOf(classes)));
    return problems ? 1 : 0;
}

} // namespace desk
