// tamo-admin COMMAND --server CONNINFO ...: the school technician's set-up of the results server, run as
// the database's owner (a role with CREATEROLE). Commands:
//   roster [--passwords FILE] ROSTER.csv   makes or updates the classes and each pupil's login role from
//                                          the school's roster (班別, 學號, 帳戶, 姓名); with --passwords,
//                                          the pupils made by this import get generated passwords, written
//                                          to FILE (a new file, readable by its owner only)
//   teacher LOGIN CLASS...                 lets the teacher's login read those classes
//   assign --class CLASS --game N --list NAME --from DATE --to DATE [--target TARGET]
//                                          gives the class homework: list NAME of game N (2 to 4; a poem of
//                                          game 5) from DATE to DATE (YYYY-MM-DD), with TARGET entries:N
//                                          (every entry right N times; entries:1 when none is given) or
//                                          rounds:N:P (N rounds at P %)
// Exit codes: 2 for a wrong call, 1 when the file or the server refused (nothing is then changed), 0 when
// done. What was changed goes to the standard output, each problem to the standard error.
#include "results/assignment.h"
#include "results/roster.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

namespace {

QString tr(const char* text) {
    return QCoreApplication::translate("tamo-admin", text);
}

void out(const QString& line) {
    std::fprintf(stdout, "%s\n", line.toUtf8().constData());
}

void say(const QString& line) {
    std::fprintf(stderr, "tamo-admin: %s\n", line.toUtf8().constData());
}

// The password list: created new (never over an earlier list), for its owner only, then filled.
Status writePasswords(const QString& path, const QList<QPair<QString, QString>>& passwords) {
    const int fd = ::open(QFile::encodeName(path).constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd < 0)
        return errno == EEXIST ? Status::invalid(path, tr("檔案已經存在，不會寫在上面"))
                               : Status::ioError(path, QString::fromLocal8Bit(std::strerror(errno)));
    QByteArray text = "\xEF\xBB\xBF" + tr("帳戶,密碼").toUtf8() + "\r\n";
    for (const auto& [login, password] : passwords)
        text += login.toUtf8() + ',' + password.toUtf8() + "\r\n";
    const bool written = ::write(fd, text.constData(), size_t(text.size())) == text.size() && ::fsync(fd) == 0;
    const int error = errno;
    ::close(fd);
    if (!written) {
        ::unlink(QFile::encodeName(path).constData());
        return Status::ioError(path, QString::fromLocal8Bit(std::strerror(error)));
    }
    return Status::ok();
}

int roster(const QString& server, const QString& path, const QString& passwordFile) {
    QFile file(path);
    if (!QFileInfo(path).isFile() || !file.open(QIODevice::ReadOnly)) {
        say(tr("無法讀取名單：%1").arg(path));
        return 1;
    }
    results::Roster roster;
    Status status = results::parseRoster(file.readAll(), path, &roster);
    if (status.isOk() && roster.problems.isEmpty()) {
        results::RosterOptions options;
        options.makePasswords = !passwordFile.isEmpty();
        results::RosterChanges changes;
        status = results::applyRoster(server, &roster, options, &changes, [&](const results::RosterChanges& c) {
            return passwordFile.isEmpty() ? Status::ok() : writePasswords(passwordFile, c.passwords);
        });
        if (status.isOk()) {
            for (const QString& name : changes.classesAdded)
                out(tr("新的班別：%1").arg(name));
            for (const QString& login : changes.pupilsAdded)
                out(tr("新的學生：%1").arg(login));
            for (const QString& login : changes.pupilsChanged)
                out(tr("已更新：%1").arg(login));
            for (const QString& login : changes.pupilsMissing)
                out(tr("不在這份名單上（保留，答案不變）：%1").arg(login));
            if (!passwordFile.isEmpty())
                out(tr("%1 個密碼已寫到 %2").arg(changes.passwords.size()).arg(passwordFile));
            return 0;
        }
    }
    for (const results::RosterProblem& problem : roster.problems)
        say(QStringLiteral("%1:%2: %3").arg(path, QString::number(problem.line), problem.what));
    if (!status.isOk())
        say(status.message());
    else
        say(tr("名單有錯，伺服器沒有改動"));
    return 1;
}

int teacher(const QString& server, const QStringList& arguments) {
    const Status status = results::addTeacher(server, arguments.first(), arguments.mid(1));
    if (!status.isOk()) {
        say(status.message());
        return 1;
    }
    out(tr("%1 可以看這些班的成績：%2").arg(arguments.first(), arguments.mid(1).join(QStringLiteral("、"))));
    return 0;
}

int assign(const QString& server, results::Assignment assignment) {
    const Status status = results::addAssignment(server, &assignment);
    if (!status.isOk()) {
        say(status.message());
        return 1;
    }
    out(tr("功課 %1：%2 班，遊戲 %3「%4」，%5 至 %6，%7")
            .arg(QString::number(assignment.id), assignment.className, QString::number(assignment.game),
                 assignment.list, assignment.from.toString(Qt::ISODate), assignment.to.toString(Qt::ISODate),
                 results::describeTarget(assignment.target)));
    return 0;
}

} // namespace

int main(int argc, char* argv[]) {
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("tamo-admin"));
    // Qt's own words of the help (Usage, Options) in the user's language, as the rest.
    QTranslator qtWords;
    if (qtWords.load(QLocale(), QStringLiteral("qtbase"), QStringLiteral("_"),
                     QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        QCoreApplication::installTranslator(&qtWords);

    QCommandLineParser parser;
    parser.setApplicationDescription(tr("學校成績伺服器的設定：\n"
                                        "  roster [--passwords FILE] 名單.csv   按學校的名單（班別、學號、帳戶、姓名）"
                                        "建立或更新班別和學生的登入帳戶\n"
                                        "  teacher 帳戶 班別...                讓老師看這些班的成績\n"
                                        "  assign --class 班別 --game 遊戲 --list 清單 --from 日期 --to 日期 "
                                        "[--target 目標]\n"
                                        "                                      給這一班功課（目標：entries:N 每一項"
                                        "答對 N 次，rounds:N:P 練習 N 回、每回答對 P%）"));
    parser.addHelpOption();
    const QCommandLineOption server(QStringLiteral("server"), tr("學校的成績伺服器（libpq 連線字串）"),
                                    QStringLiteral("CONNINFO"));
    const QCommandLineOption passwords(QStringLiteral("passwords"), tr("為新學生產生密碼，寫到這個新檔案"),
                                       QStringLiteral("FILE"));
    const QCommandLineOption className(QStringLiteral("class"), tr("功課的班別"), QStringLiteral("CLASS"));
    const QCommandLineOption game(QStringLiteral("game"), tr("功課的遊戲（2 至 5）"), QStringLiteral("N"));
    const QCommandLineOption list(QStringLiteral("list"), tr("功課的清單（遊戲 5：文章）"), QStringLiteral("NAME"));
    const QCommandLineOption from(QStringLiteral("from"), tr("功課開始的日期（YYYY-MM-DD）"), QStringLiteral("DATE"));
    const QCommandLineOption to(QStringLiteral("to"), tr("功課結束的日期（YYYY-MM-DD）"), QStringLiteral("DATE"));
    const QCommandLineOption target(QStringLiteral("target"), tr("功課的目標：entries:N 或 rounds:N:P"),
                                    QStringLiteral("TARGET"));
    parser.addOptions({server, passwords, className, game, list, from, to, target});
    parser.addPositionalArgument(QStringLiteral("command"), tr("roster、teacher 或 assign"));
    parser.process(app);

    const QStringList arguments = parser.positionalArguments();
    const QString command = arguments.value(0);
    const bool rosterCall = command == QLatin1String("roster") && arguments.size() == 2;
    const bool teacherCall = command == QLatin1String("teacher") && arguments.size() >= 3;
    const bool assignCall = command == QLatin1String("assign") && arguments.size() == 1;
    const bool assignOptions = parser.isSet(className) || parser.isSet(game) || parser.isSet(list) ||
                               parser.isSet(from) || parser.isSet(to) || parser.isSet(target);
    results::Assignment homework;
    bool gameNumber = false;
    homework.className = parser.value(className);
    homework.game = parser.value(game).toInt(&gameNumber);
    homework.list = parser.value(list);
    homework.from = QDate::fromString(parser.value(from), Qt::ISODate);
    homework.to = QDate::fromString(parser.value(to), Qt::ISODate);
    const bool assignValid = gameNumber && !homework.className.isEmpty() && !homework.list.isEmpty() &&
                             homework.from.isValid() && homework.to.isValid() &&
                             (!parser.isSet(target) || results::parseTarget(parser.value(target), &homework.target));
    if (!parser.isSet(server) || !(rosterCall || teacherCall || assignCall) ||
        (teacherCall && parser.isSet(passwords)) || (assignCall && (parser.isSet(passwords) || !assignValid)) ||
        (!assignCall && assignOptions)) {
        say(tr("用法不對。請看 tamo-admin --help"));
        return 2;
    }
    if (assignCall)
        return assign(parser.value(server), homework);
    if (rosterCall)
        return roster(parser.value(server), arguments[1], parser.value(passwords));
    return teacher(parser.value(server), arguments.mid(1));
}
