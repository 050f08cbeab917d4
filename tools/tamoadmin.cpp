// tamo-admin COMMAND --server CONNINFO ...: the school technician's set-up of the results server, run as
// the database's owner (a role with CREATEROLE). Commands:
//   roster [--passwords FILE] ROSTER.csv   makes or updates the classes and each pupil's login role from
//                                          the school's roster (班別, 學號, 帳戶, 姓名); with --passwords,
//                                          the pupils made by this import get generated passwords, written
//                                          to FILE (a new file, readable by its owner only)
//   teacher LOGIN CLASS...                 lets the teacher's login read those classes
// Exit codes: 2 for a wrong call, 1 when the file or the server refused (nothing is then changed), 0 when
// done. What was changed goes to the standard output, each problem to the standard error.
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
                                        "  teacher 帳戶 班別...                讓老師看這些班的成績"));
    parser.addHelpOption();
    const QCommandLineOption server(QStringLiteral("server"), tr("學校的成績伺服器（libpq 連線字串）"),
                                    QStringLiteral("CONNINFO"));
    const QCommandLineOption passwords(QStringLiteral("passwords"), tr("為新學生產生密碼，寫到這個新檔案"),
                                       QStringLiteral("FILE"));
    parser.addOptions({server, passwords});
    parser.addPositionalArgument(QStringLiteral("command"), tr("roster 或 teacher"));
    parser.process(app);

    const QStringList arguments = parser.positionalArguments();
    const QString command = arguments.value(0);
    const bool rosterCall = command == QLatin1String("roster") && arguments.size() == 2;
    const bool teacherCall = command == QLatin1String("teacher") && arguments.size() >= 3;
    if (!parser.isSet(server) || !(rosterCall || teacherCall) || (teacherCall && parser.isSet(passwords))) {
        say(tr("用法不對。請看 tamo-admin --help"));
        return 2;
    }
    if (rosterCall)
        return roster(parser.value(server), arguments[1], parser.value(passwords));
    return teacher(parser.value(server), arguments.mid(1));
}
