// tamo-check PACKAGE_FOLDER: lists every problem the launcher would meet in a package folder (its material as
// the launcher finds it: the school's folder the package names once it is made, services/contentroot.h), one
// line each as "error: where: what" or "warning: where: what", and exits 1 when there is an error, 0 otherwise
// (2 when the folder cannot be read at all or the usage is wrong).
#include "content/packagecheck.h"
#include "content/packagematerial.h"

#include <QCoreApplication>
#include <QStringList>

#include <cstdio>

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const QStringList args = QCoreApplication::arguments().mid(1);
    if (args.size() != 1 || args.first().startsWith(QLatin1Char('-'))) {
        std::fputs("usage: tamo-check PACKAGE_FOLDER\n", stderr);
        return 2;
    }
    content::PackageMaterial content;
    QString error;
    if (!content.open(args.first(), error)) {
        std::fprintf(stderr, "tamo-check: %s\n", qPrintable(error));
        return 2;
    }
    const QList<content::Problem> problems = content::checkPackage(content);
    for (const content::Problem& problem : problems)
        std::fprintf(stdout, "%s\n", problem.line().toUtf8().constData());
    return content::hasError(problems) ? 1 : 0;
}
