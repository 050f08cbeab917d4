// tamo-report [OPTIONS] RECORD_OR_FOLDER...: the teacher's report over pupils' learning records. Reads
// record files (named, or found in the folders named, at any depth: every "*.sqlite") and writes a CSV
// file for spreadsheets and a self-contained HTML page (src/report). Options:
//   --csv FILE           where the CSV goes (default tamo-report.csv)
//   --html FILE          where the page goes (default tamo-report.html)
//   --class-list FILE    the class list: one account per line, optionally followed by the pupil's name
//                        after a space or tab; a line "[NAME]" starts the accounts of class NAME; "#"
//                        starts a comment. With a list the report has exactly its pupils, in its order
//                        (a pupil without a record shows with no rounds); records of other accounts are
//                        left out with a note.
//   --from DATE, --to DATE   only answers of these days (YYYY-MM-DD, inclusive)
//   --game N             only game N (1 to 5)
//   --title TEXT         the page's heading
// Each problem is one line on the standard error naming its file. An output that is an input (a record, the
// class list; also through a link), the other output, a device, a FIFO, a socket or a folder is refused
// before anything is written. Exit codes as tamo-check: 2 for a wrong call (unknown option, bad value,
// nothing to read, an output refused), 1 when a record or the class list could not
// be read or a report could not be written (the report is still made from the records that could),
// 0 otherwise. The page lists the twenty entries of games 2 to 4 the class missed most.
//
// A pupil's account is the login name of their record file's owner (report/recordowner.h), unless the file
// was copied (owned by root or by the one running the report): then the record's own account, else the
// file's name. A record that states another account than the one shown is marked in both reports, as are
// answers dated after today, which count in no figure.
#include "content/games.h"
#include "record/recordsummary.h"
#include "report/classlist.h"
#include "report/csvreport.h"
#include "report/htmlreport.h"
#include "report/recordowner.h"
#include "report/reportoutput.h"
#include "results/serverreport.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDirIterator>
#include <QFileInfo>
#include <QHash>
#include <QSet>

#include <cstdio>

namespace {

QString tr(const char* text) {
    return QCoreApplication::translate("tamo-report", text);
}

void say(const QString& line) {
    std::fprintf(stderr, "tamo-report: %s\n", line.toUtf8().constData());
}

// What the call asks for.
struct ReportOptions {
    QStringList inputs; // record files and folders
    QString csvPath = QStringLiteral("tamo-report.csv");
    QString htmlPath = QStringLiteral("tamo-report.html");
    QString classList;
    QString title;
    QString server; // a libpq connection string: the class report from the school's results server
    record::SummaryFilter filter;
};

// A wrong call: its detail is the one line that says what is wrong.
Status wrongCall(const QString& line) {
    return Status::invalid(QStringLiteral("tamo-report"), line);
}

// Every option of the call is read here.
Status parseArguments(const QStringList& arguments, ReportOptions* options) {
    QCommandLineParser parser;
    parser.setSingleDashWordOptionMode(QCommandLineParser::ParseAsLongOptions);
    const QCommandLineOption csv(QStringLiteral("csv"), tr("CSV 檔案"), QStringLiteral("FILE"));
    const QCommandLineOption html(QStringLiteral("html"), tr("HTML 網頁"), QStringLiteral("FILE"));
    const QCommandLineOption classList(QStringLiteral("class-list"), tr("班級名單"), QStringLiteral("FILE"));
    const QCommandLineOption from(QStringLiteral("from"), tr("開始日期"), QStringLiteral("DATE"));
    const QCommandLineOption to(QStringLiteral("to"), tr("結束日期"), QStringLiteral("DATE"));
    const QCommandLineOption game(QStringLiteral("game"), tr("遊戲"), QStringLiteral("N"));
    const QCommandLineOption title(QStringLiteral("title"), tr("標題"), QStringLiteral("TEXT"));
    const QCommandLineOption server(QStringLiteral("server"), tr("學校的成績伺服器"), QStringLiteral("CONNINFO"));
    parser.addOptions({csv, html, classList, from, to, game, title, server});
    if (!parser.parse(arguments)) {
        return wrongCall(parser.errorText());
    }
    const auto date = [&](const QCommandLineOption& option, QDate* into) {
        if (!parser.isSet(option))
            return Status::ok();
        *into = QDate::fromString(parser.value(option), Qt::ISODate);
        if (into->isValid())
            return Status::ok();
        return wrongCall(
            tr("--%1 要一個日期 YYYY-MM-DD，不是「%2」").arg(option.names().first(), parser.value(option)));
    };
    TAMO_RETURN_IF_ERROR(date(from, &options->filter.from));
    TAMO_RETURN_IF_ERROR(date(to, &options->filter.to));
    if (options->filter.from.isValid() && options->filter.to.isValid() && options->filter.from > options->filter.to) {
        return wrongCall(tr("--from 的日期在 --to 之後"));
    }
    if (parser.isSet(game)) {
        bool ok = false;
        options->filter.game = parser.value(game).toInt(&ok);
        if (!ok || !content::isGame(options->filter.game)) {
            return wrongCall(
                tr("--game 要 %1 至 %2，不是「%3」")
                    .arg(QString::number(content::FirstGame), QString::number(content::LastGame), parser.value(game)));
        }
    }
    if (parser.isSet(csv))
        options->csvPath = parser.value(csv);
    if (parser.isSet(html))
        options->htmlPath = parser.value(html);
    if (options->csvPath.isEmpty() || options->htmlPath.isEmpty()) {
        return wrongCall(tr("--csv 和 --html 要一個檔案名稱"));
    }
    options->classList = parser.value(classList);
    options->title = parser.value(title);
    options->inputs = parser.positionalArguments();
    options->server = parser.value(server);
    if (parser.isSet(server)) {
        if (options->server.trimmed().isEmpty()) {
            return wrongCall(tr("--server 要一個連線字串（例如 \"host=… dbname=tamo user=…\"）"));
        }
        if (!options->inputs.isEmpty()) {
            return wrongCall(tr("--server 和紀錄檔案不能一起用：報告來自伺服器，或來自紀錄檔案"));
        }
        return Status::ok();
    }
    if (options->inputs.isEmpty()) {
        return wrongCall(
            tr("沒有紀錄檔案或資料夾。用法：tamo-report [--csv 檔案] [--html 檔案] [--class-list 檔案] "
               "[--from 日期] [--to 日期] [--game N] [--title 標題] 紀錄檔案或資料夾…（或 --server 連線字串）"));
    }
    return Status::ok();
}

// The record files of the inputs: files as named, folders searched at every depth for "*.sqlite"
// (in name order, so the report's order does not depend on the file system). Inputs that do not
// exist and folders without a record are said and counted as problems.
QStringList recordFiles(const QStringList& inputs, int* problems) {
    QStringList files;
    for (const QString& input : inputs) {
        const QFileInfo info(input);
        if (info.isDir()) {
            QStringList found;
            QDirIterator it(input, {QStringLiteral("*.sqlite")}, QDir::Files | QDir::Readable | QDir::Hidden,
                            QDirIterator::Subdirectories | QDirIterator::FollowSymlinks);
            while (it.hasNext())
                found << it.next();
            found.sort();
            if (found.isEmpty()) {
                say(tr("%1：資料夾裏沒有紀錄檔案 (*.sqlite)").arg(input));
                ++*problems;
            }
            files += found;
        } else if (info.exists()) {
            files << input;
        } else {
            say(tr("%1：沒有這個檔案或資料夾").arg(input));
            ++*problems;
        }
    }
    return files;
}

using report::ListedPupil;

bool readListedPupils(const QString& path, QList<ListedPupil>* pupils) {
    const Status read = report::readClassList(path, pupils);
    if (!read)
        say(read.detail());
    return read.isOk();
}

bool writeFile(const QString& path, const QByteArray& bytes) {
    const Status written = report::writeOutput(path, bytes);
    if (!written.isOk())
        say(report::describe(written));
    return written.isOk();
}

// True when the outputs may be written without replacing any of inputs (or each other); else said.
bool outputsAllowed(const ReportOptions& options, const QStringList& inputs) {
    const Status allowed = report::checkOutputs({options.csvPath, options.htmlPath}, inputs);
    if (!allowed.isOk())
        say(report::describe(allowed));
    return allowed.isOk();
}

// Writes the CSV and the HTML page of report; false when either could not be written (said).
bool writeReport(const record::ClassReport& report, const ReportOptions& options) {
    bool written = writeFile(options.csvPath, report::csvReport(report));
    report::HtmlOptions html;
    html.title = options.title;
    html.made = QDate::currentDate();
    written = writeFile(options.htmlPath, report::htmlReport(report, html)) && written;
    return written;
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    ReportOptions options;
    if (const Status call = parseArguments(QCoreApplication::arguments(), &options); !call.isOk()) {
        say(call.detail());
        return 2;
    }
    const QStringList classList = options.classList.isEmpty() ? QStringList() : QStringList{options.classList};
    // Nothing is read or written before the outputs are known not to be an input.
    if (!outputsAllowed(options, classList + options.inputs))
        return 2;
    // Answers dated after today (a clock set ahead) are counted apart, never in the weeks and figures.
    options.filter.today = QDate::currentDate();
    int problems = 0;
    QList<ListedPupil> listed;
    if (!options.classList.isEmpty() && !readListedPupils(options.classList, &listed))
        ++problems;

    if (!options.server.isEmpty()) {
        // The server sums the answers itself; the class list decides who is in the report, as for files.
        results::ServerReportQuery query;
        for (const ListedPupil& pupil : std::as_const(listed))
            query.pupils.append({pupil.account, pupil.className, pupil.name});
        query.from = options.filter.from;
        query.to = options.filter.to;
        query.game = options.filter.game;
        record::ClassReport report;
        if (const Status read = results::readServerReport(options.server, query, &report); !read) {
            say(tr("成績伺服器：無法讀取（%1）").arg(read.detail()));
            return 1;
        }
        return writeReport(report, options) && problems == 0 ? 0 : 1;
    }

    const QStringList records = recordFiles(options.inputs, &problems);
    if (!outputsAllowed(options, records))
        return 2;
    QList<record::RecordSummary> summaries;
    for (const QString& path : records) {
        record::RecordSummary summary;
        const Status read = record::summariseRecord(path, options.filter, &summary);
        if (read.isOk()) {
            report::takeOwnerAccount(path, &summary);
            // The entries missed that are text to type: those of the games with a list (characters, phrases,
            // sentences); pictures and whole texts are named by their files.
            summary.missed.removeIf([](const record::MissedEntry& m) { return !content::hasList(m.game); });
            summaries.append(summary);
            continue;
        }
        ++problems;
        switch (read.code()) {
        case Status::Code::Corrupt:
            say(tr("%1：不是 Tamo 的學習紀錄").arg(path));
            break;
        case Status::Code::Unsupported:
            say(tr("%1：由較新版本的 Tamo 寫成，請用新版本的 tamo-report").arg(path));
            break;
        default:
            say(tr("%1：無法讀取（%2）").arg(path, read.detail()));
            break;
        }
    }

    // A pupil's records (one per computer used, when homes are not shared) make one pupil.
    summaries = record::joinByAccount(summaries);
    if (!listed.isEmpty()) {
        // The list decides who is in the report and in what order.
        QHash<QString, const record::RecordSummary*> byAccount;
        for (const record::RecordSummary& s : std::as_const(summaries))
            byAccount.insert(s.pupil.account, &s);
        QList<record::RecordSummary> ordered;
        QSet<QString> seen;
        for (const ListedPupil& pupil : std::as_const(listed)) {
            if (seen.contains(pupil.account))
                continue;
            seen.insert(pupil.account);
            record::RecordSummary summary;
            if (const record::RecordSummary* found = byAccount.value(pupil.account))
                summary = *found;
            else
                summary.pupil.games = QList<record::Figures>(content::GameCount);
            summary.pupil.account = pupil.account;
            summary.pupil.className = pupil.className;
            if (!pupil.name.isEmpty())
                summary.pupil.name = pupil.name;
            ordered.append(summary);
        }
        for (const record::RecordSummary& s : std::as_const(summaries))
            if (!seen.contains(s.pupil.account))
                say(tr("%1：不在班級名單，不列入報告").arg(s.pupil.account));
        summaries = ordered;
    }

    const record::ClassReport report = record::joinSummaries(summaries, options.filter, 20);
    if (!writeReport(report, options))
        ++problems;
    return problems > 0 ? 1 : 0;
}
