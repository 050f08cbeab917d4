// The desktop's file opener: xdg-open is run on the file, and a missing xdg-open or one that
// fails (no program for the file) reaches the callback, so the launcher can show the file itself.
// A fake xdg-open on a PATH of the test's own records what it was given.
#include "shell/desktopopener.h"
#include "support/testfiles.h"

#include <QDesktopServices>
#include <QFile>
#include <QGuiApplication>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

class TestDesktopOpener : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void opens_data();
    void opens();

private:
    QTemporaryDir m_dir;
    QByteArray m_path;
};

void TestDesktopOpener::init() {
    QVERIFY(m_dir.isValid());
    m_path = qgetenv("PATH");
}

void TestDesktopOpener::cleanup() {
    qputenv("PATH", m_path);
    QDesktopServices::unsetUrlHandler(QStringLiteral("file"));
}

void TestDesktopOpener::opens_data() {
    QTest::addColumn<QString>("xdgOpen"); // the fake's script; empty: no xdg-open on the PATH
    QTest::addColumn<bool>("viaDesktopServices");
    QTest::addColumn<bool>("fails");

    const QString exits = QStringLiteral("#!/bin/sh\nprintf '%s' \"$1\" > \"${0%/*}/given\"\nexit %1\n");
    QTest::newRow("viewer opens the file") << exits.arg(0) << false << false;
    QTest::newRow("no program for the file") << exits.arg(3) << false << true;
    QTest::newRow("no xdg-open") << QString() << false << true;
    QTest::newRow("through QDesktopServices") << exits.arg(3) << true << true;
    QTest::newRow("viewer killed") << QStringLiteral("#!/bin/sh\nkill -9 $$\n") << false << true;
}

void TestDesktopOpener::opens() {
    QFETCH(QString, xdgOpen);
    QFETCH(bool, viaDesktopServices);
    QFETCH(bool, fails);

    const QString bin = m_dir.filePath("bin");
    QVERIFY(QDir().mkpath(bin));
    if (!xdgOpen.isEmpty()) {
        QVERIFY(TestFiles::writeFile(bin + "/xdg-open", xdgOpen.toUtf8()));
        QVERIFY(QFile::setPermissions(bin + "/xdg-open", QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
    }
    qputenv("PATH", QFile::encodeName(bin));

    QList<QUrl> failed;
    DesktopOpener opener([&failed](const QUrl& url) { failed << url; });
    const QString page = m_dir.filePath("幫助 help.htm");
    QVERIFY(TestFiles::writeFile(page, "<p>help</p>"));
    const QUrl url = QUrl::fromLocalFile(page);
    if (viaDesktopServices) {
        opener.install();
        QVERIFY(QDesktopServices::openUrl(url));
    } else {
        opener.openUrl(url);
    }

    if (fails) {
        QTRY_COMPARE(failed, QList<QUrl>{url});
    } else {
        // The viewer got the file by its path; no failure comes afterwards.
        const auto given = [&bin] {
            QFile f(bin + "/given");
            return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
        };
        QTRY_COMPARE(given(), page.toUtf8());
        QTest::qWait(300); // time for a late failure report, were one coming: none is nothing to wait on
        QCOMPARE(failed, QList<QUrl>{});
    }
}

QTEST_MAIN(TestDesktopOpener)
#include "tst_desktopopener.moc"
