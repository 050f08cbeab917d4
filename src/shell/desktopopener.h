#pragma once
// DesktopOpener: opens files with the desktop's own programs (xdg-open) and notices when that does
// not work. Installed as the application's handler of file URLs, it is what
// QDesktopServices::openUrl runs for a local file. Qt's own opener counts a started xdg-open as
// success, but xdg-open itself fails where no program for the file is installed (or is missing
// altogether), and the user would see nothing at all; here the failure reaches a callback, which
// can show the file another way.
#include <QObject>
#include <QUrl>

#include <functional>

class DesktopOpener : public QObject {
    Q_OBJECT
public:
    // failed runs, on the event loop, for each URL that could not be opened: no xdg-open on the
    // PATH, xdg-open not started, or ended with an error.
    explicit DesktopOpener(std::function<void(const QUrl&)> failed, QObject* parent = nullptr);

    // Registers this object as the handler of "file" URLs for QDesktopServices::openUrl.
    void install();

public slots:
    // Starts xdg-open on url and returns at once; a failure is reported later through failed.
    // The opener keeps running when the launcher ends before it has finished.
    void openUrl(const QUrl& url);

private:
    std::function<void(const QUrl&)> m_failed;
};
