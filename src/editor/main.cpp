// The content editor of a Tamo package. It lives in ZEVerurede/ of the package folder and opens that
// package (the parent of its own folder); a folder given as the one argument is opened instead.
#include "editor/editorwindow.h"
#include "services/displaycheck.h"
#include "widgets/messagebox.h"

#include <QApplication>
#include <QDir>
#include <QLibraryInfo>
#include <QTranslator>

int main(int argc, char** argv) {
    // Without a display Qt would abort: one line says what is missing instead.
    if (const int code = DisplayCheck::refuseWithoutDisplay(QStringLiteral("ZEVErurede"), argc, argv); code >= 0)
        return code;
    QApplication app(argc, argv);
    app.setApplicationName(QStringLiteral("中文打字樂園 內容編輯器"));
    // Qt's own texts (the buttons of its dialogs, the file dialog) in Traditional Chinese like the editor's.
    QTranslator qtTexts;
    if (qtTexts.load(QStringLiteral("qtbase_zh_TW"), QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        app.installTranslator(&qtTexts);
    MessageBox::install();
    const QStringList args = QApplication::arguments();
    const QString folder =
        args.size() > 1 ? args.at(1) : QDir(QApplication::applicationDirPath() + QStringLiteral("/..")).absolutePath();
    editor::EditorWindow window;
    window.show();
    // Without a window manager (a kiosk session, a bare X display) nothing else gives the new window the
    // keyboard; with one, this is what it does anyway.
    window.raise();
    window.activateWindow();
    window.openPackage(folder);
    return app.exec();
}
