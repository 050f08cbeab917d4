#include "shell/desktopopener.h"

#include <QDesktopServices>
#include <QMetaObject>
#include <QProcess>
#include <QStandardPaths>

DesktopOpener::DesktopOpener(std::function<void(const QUrl&)> failed, QObject* parent)
    : QObject(parent), m_failed(std::move(failed)) {}

void DesktopOpener::install() {
    QDesktopServices::setUrlHandler(QStringLiteral("file"), this, "openUrl");
}

void DesktopOpener::openUrl(const QUrl& url) {
    const auto fail = [this, url] {
        if (m_failed)
            m_failed(url);
    };
    const QString program = QStandardPaths::findExecutable(QStringLiteral("xdg-open"));
    if (program.isEmpty()) {
        QMetaObject::invokeMethod(this, fail, Qt::QueuedConnection);
        return;
    }
    // Not a child of this object: destroying the opener must not end an opener still at work.
    auto* process = new QProcess;
    // The viewer it starts may outlive the launcher and write to these: they must not fill a pipe.
    process->setProcessChannelMode(QProcess::ForwardedChannels);
    process->setStandardInputFile(QProcess::nullDevice());
    connect(process, &QProcess::errorOccurred, this, [process, fail](QProcess::ProcessError error) {
        if (error == QProcess::FailedToStart) {
            fail();
            process->deleteLater();
        }
    });
    connect(process, &QProcess::finished, this, [process, fail](int code, QProcess::ExitStatus status) {
        if (status != QProcess::NormalExit || code != 0)
            fail();
        process->deleteLater();
    });
    process->start(program, {url.isLocalFile() ? url.toLocalFile() : url.toString()});
}
