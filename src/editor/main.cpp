// The content editor of a Tamo package. It lives in ZEVerurede/ of the package folder and opens that
// package (the parent of its own folder); a folder given as the one argument is opened instead.
#include "editor/editorwindow.h"

#include <QApplication>
#include <QDir>

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    app.setApplicationName(QStringLiteral("Tamo 內容編輯器"));
    const QStringList args = QApplication::arguments();
    const QString folder =
        args.size() > 1 ? args.at(1) : QDir(QApplication::applicationDirPath() + QStringLiteral("/..")).absolutePath();
    editor::EditorWindow window;
    window.show();
    window.openPackage(folder);
    return app.exec();
}
