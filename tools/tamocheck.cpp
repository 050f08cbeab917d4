// tamo-check PACKAGE_FOLDER: lists every problem the launcher would meet in a package folder (its material as
// the launcher finds it: the school's folder the package names once it is made, services/contentroot.h), one
// line each as "error: where: what" or "warning: where: what", and exits 1 when there is an error, 0 otherwise
// (2 when the folder cannot be read at all or the usage is wrong).
//
// tamo-check --record [RECORD_FILE]: the same lines about a pupil's learning record (the caller's own when no
// file is named): answers waiting for the school's results server (a warning) and answers the server refused,
// with its reason (an error).
#include "content/packagecheck.h"
#include "content/packagematerial.h"
#include "record/recordlocation.h"
#include "resultscheck.h"

#include <QCoreApplication>
#include <QStringList>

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
        std::fprintf(stderr, "tamo-check: %s\n", qPrintable(read.toString()));
        return 2;
    }
    return report(problems);
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const QStringList args = QCoreApplication::arguments().mid(1);
    if (!args.isEmpty() && args.first() == QLatin1String("--record") && args.size() <= 2)
        return checkRecord(args.size() == 2 ? args[1] : record::recordPath());
    if (args.size() != 1 || args.first().startsWith(QLatin1Char('-'))) {
        std::fputs("usage: tamo-check PACKAGE_FOLDER\n       tamo-check --record [RECORD_FILE]\n", stderr);
        return 2;
    }
    content::PackageMaterial content;
    QString error;
    if (!content.open(args.first(), error)) {
        std::fprintf(stderr, "tamo-check: %s\n", qPrintable(error));
        return 2;
    }
    return report(resultscheck::serverSettingProblems(args.first()) + content::checkPackage(content));
}
