// tamo-teacher: the teacher's desk (desk/deskwindow.h), or with --pdf, --xlsx or --csv the same reports
// written without a window (desk/deskcli.h). Without --server or --records the desk reads the school's
// results server of the package's tamo.ini with the teacher's own login, or asks for a records folder.
#include "desk/deskcli.h"
#include "desk/deskwindow.h"
#include "desk/homeworkdata.h"
#include "services/displaycheck.h"

#include <QApplication>
#include <QCoreApplication>
#include <QGuiApplication>

int main(int argc, char** argv) {
    QStringList arguments;
    for (int i = 0; i < argc; ++i)
        arguments << QString::fromLocal8Bit(argv[i]);
    // The command line first, with no display needed: --help, a wrong call and the exports answer on any
    // terminal (the package folder is found from the program's own path).
    desk::DeskCall call;
    QString package;
    {
        QCoreApplication probe(argc, argv);
        call = desk::readCall(QCoreApplication::arguments());
        package = desk::packageFolder();
    }
    if (call.kind == desk::DeskCall::Answered)
        return call.exitCode;
    if (call.kind == desk::DeskCall::Export) {
        // No window: the pages are drawn for the files only.
        if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
            qputenv("QT_QPA_PLATFORM", "offscreen");
        QGuiApplication app(argc, argv);
        return desk::runExport(QGuiApplication::arguments());
    }
    // Without a display Qt would abort: one line says what is missing instead.
    if (const int code = DisplayCheck::refuseWithoutDisplay(QStringLiteral("tamo-teacher"), argc, argv); code >= 0)
        return code;
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("tamo-teacher"));
    QApplication::setDesktopFileName(QStringLiteral("org.tamo.Teacher"));
    desk::DeskWindow window(call.conninfo, call.records, call.classList);
    window.setContentRoot(desk::contentRootOf(package));
    window.show();
    window.load();
    return app.exec();
}
