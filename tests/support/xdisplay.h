#pragma once
// A virtual X display of a test's own (Xvfb) and xdotool calls on it, for tests that drive real
// processes with real X events. A display of its own: keyboard focus and windows of other tests
// running at the same time never mix with the test's.
#include <QByteArray>
#include <QProcess>
#include <QProcessEnvironment>
#include <QRandomGenerator>
#include <QSize>
#include <QString>
#include <QStringList>

#include <memory>

class XDisplay {
public:
    ~XDisplay() { stop(); }

    // Starts the server; false when no display number could be had.
    bool start(QSize size) {
        const QString screen = QStringLiteral("%1x%2x24").arg(size.width()).arg(size.height());
        // A display number away from those that other tests take upwards from 0 (killing their
        // servers and leaving stale locks behind) and xvfb-run upwards from 99.
        for (int attempt = 0; attempt < 10 && m_name.isEmpty(); ++attempt) {
            const QByteArray number = QByteArray::number(400 + QRandomGenerator::global()->bounded(500));
            auto xvfb = std::make_unique<QProcess>();
            // No reset when the last client leaves: a server that resets after the test's own xdotool
            // calls refuses connections until it is up again.
            xvfb->start(QStringLiteral("Xvfb"), {":" + QString::fromLatin1(number), "-displayfd", "1", "-screen", "0",
                                                 screen, "-nolisten", "tcp", "-noreset"});
            // The server writes its number once it listens; it ends at once when the number is taken.
            QByteArray ready;
            while (!ready.contains('\n') && xvfb->waitForReadyRead(10000))
                ready += xvfb->readAllStandardOutput();
            if (ready.trimmed() == number) {
                m_xvfb = std::move(xvfb);
                m_name = ":" + QString::fromLatin1(number);
            } else {
                xvfb->kill();
                xvfb->waitForFinished(5000);
            }
        }
        return !m_name.isEmpty();
    }

    // Asks the server to end, so that it frees its number.
    void stop() {
        if (m_xvfb && m_xvfb->state() != QProcess::NotRunning) {
            m_xvfb->terminate();
            if (!m_xvfb->waitForFinished(5000)) {
                m_xvfb->kill();
                m_xvfb->waitForFinished(5000);
            }
        }
        m_xvfb.reset();
        m_name.clear();
    }

    QString name() const { return m_name; } // ":N", empty while there is none

    // The environment for a program to run on this display.
    QProcessEnvironment environment() const {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("DISPLAY"), m_name);
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
        return env;
    }

    // Runs xdotool on this display; its standard output.
    QString xdotool(const QStringList& args) const {
        QProcess p;
        p.setProcessEnvironment(environment());
        p.start(QStringLiteral("xdotool"), args);
        if (!p.waitForFinished(10000)) {
            p.kill();
            p.waitForFinished();
        }
        return QString::fromLatin1(p.readAllStandardOutput());
    }

private:
    std::unique_ptr<QProcess> m_xvfb;
    QString m_name;
};
