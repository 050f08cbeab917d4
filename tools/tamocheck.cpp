// tamo-check PACKAGE_FOLDER: lists every problem the launcher would meet in a package folder (its material as
// the launcher finds it: the school's folder the package names once it is made, services/contentroot.h), one
// line each as "error: where: what" or "warning: where: what" (in the user's language where the launcher
// has a translation), and exits 1 when there is an error, 0 otherwise (2 when the folder cannot be read at
// all or the usage is wrong).
//
// tamo-check --record [RECORD_FILE]: the same lines about a pupil's learning record (the caller's own when no
// file is named): answers waiting for the school's results server (a warning) and answers the server refused,
// with its reason (an error).
#include "content/contentwords.h"
#include "content/packagecheck.h"
#include "content/packagematerial.h"
#include "record/recordlocation.h"
#include "resultscheck.h"
#include "shell/translations.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QStringList>
#include <QTranslator>

#include <cstdio>

namespace {

int report(const QList<content::Problem>& problems) {
    for (const content::Problem& problem : problems)
        std::fprintf(stdout, "%s\n", problem.line().toUtf8().constData());
    return content::hasError(problems) ? 1 : 0;
}

int checkRecord(const QString& path) {
    QList<content::Problem> problems;
    if (const Status read = resultscheck::recordProblems(path, &problems); !read) {
        std::fputs((QStringLiteral("tamo-check: ") + read.toString() + QLatin1Char('\n')).toLocal8Bit(), stderr);
        return 2;
    }
    return report(problems);
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    QTranslator own;
    if (modMain::loadOwnTranslation(own))
        QCoreApplication::installTranslator(&own);
    const QStringList args = QCoreApplication::arguments().mid(1);
    if (!args.isEmpty() && args.first() == QLatin1String("--record") && args.size() <= 2)
        return checkRecord(args.size() == 2 ? args[1] : record::recordPath());
    if (args.size() != 1 || args.first().startsWith(QLatin1Char('-'))) {
        std::fputs(QCoreApplication::translate(
                       "tamo-check", "usage: tamo-check PACKAGE_FOLDER\n       tamo-check --record [RECORD_FILE]\n")
                       .toLocal8Bit(),
                   stderr);
        return 2;
    }
    // The report names files relative to the package; a relative folder is taken from here.
    const QString folder = QFileInfo(args.first()).absoluteFilePath();
    content::PackageMaterial content;
    if (const Status opened = content.open(folder); !opened) {
        std::fputs((QStringLiteral("tamo-check: ") + content::describe(opened) + QLatin1Char('\n')).toLocal8Bit(),
                   stderr);
        return 2;
    }
    return report(resultscheck::serverSettingProblems(folder) + content::checkPackage(content));
}
