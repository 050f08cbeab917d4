// tamo-teacher: the teacher's desk (desk/deskwindow.h), or with --pdf, --xlsx or --csv the same reports
// written without a window (desk/deskcli.h). Without --server or --records the desk reads the school's
// results server of the package's tamo.ini with the teacher's own login, or asks for a records folder.
#include "desk/deskcli.h"
#include "desk/deskwindow.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QGuiApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

int main(int argc, char** argv) {
    QStringList arguments;
    for (int i = 0; i < argc; ++i)
        arguments << QString::fromLocal8Bit(argv[i]);
    if (desk::isExportCall(arguments)) {
        // No window: the pages are drawn for the files only.
        if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
            qputenv("QT_QPA_PLATFORM", "offscreen");
        QGuiApplication app(argc, argv);
        return desk::runExport(QGuiApplication::arguments());
    }
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("tamo-teacher"));
    QApplication::setDesktopFileName(QStringLiteral("org.tamo.Teacher"));
    QCommandLineParser parser;
    const QCommandLineOption server(QStringLiteral("server"),
                                    QApplication::translate("tamo-teacher", "學校的成績伺服器"),
                                    QStringLiteral("CONNINFO"));
    const QCommandLineOption records(QStringLiteral("records"),
                                     QApplication::translate("tamo-teacher", "學習紀錄的資料夾"),
                                     QStringLiteral("FOLDER"));
    const QCommandLineOption classList(QStringLiteral("class-list"),
                                       QApplication::translate("tamo-teacher", "班級名單"), QStringLiteral("FILE"));
    parser.addOptions({server, records, classList});
    parser.addHelpOption();
    parser.process(app);
    const QString conninfo = parser.isSet(server)    ? parser.value(server)
                             : parser.isSet(records) ? QString()
                                                     : desk::packageServer();
    desk::DeskWindow window(conninfo, parser.value(records), parser.value(classList));
    window.show();
    window.load();
    return app.exec();
}
