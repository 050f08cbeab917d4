// The launcher's own help window: it shows the help page, follows links inside the help folder,
// and reaches nothing else: no other local file, no network (a listener on the loopback address
// counts the connections the page makes).
#include "player/helpwindow.h"
#include "playertestmain.h"
#include "support/testfiles.h"

#include <QSignalSpy>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QWebEnginePage>
#include <QWebEngineView>

class TestHelpWindow : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void allows_data();
    void allows();
    void showsPageAndStaysInItsFolder();

private:
    QTemporaryDir m_dir;
    QString m_help; // the help folder, ending in '/'
};

void TestHelpWindow::initTestCase() {
    QVERIFY(m_dir.isValid());
    m_help = m_dir.filePath("package/help/");
    QVERIFY(TestFiles::writeFile(m_help + "more.htm", "<title>more</title>"));
    QVERIFY(TestFiles::writeFile(m_help + "pics/a.png", "not really a picture"));
    QVERIFY(TestFiles::writeFile(m_dir.filePath("package/tamo.ini"), "[Dictionary]\nKey=secret\n"));
    QVERIFY(QFile::link(m_dir.filePath("package/tamo.ini"), m_help + "settings.htm"));
}

void TestHelpWindow::allows_data() {
    QTest::addColumn<QString>("url"); // "~/" stands for the help folder
    QTest::addColumn<bool>("allowed");

    QTest::newRow("another page of the folder") << "~/more.htm" << true;
    QTest::newRow("a picture in a sub-folder") << "~/pics/a.png" << true;
    QTest::newRow("a page the folder lacks") << "~/missing.htm" << true;
    QTest::newRow("up and out") << "~/../tamo.ini" << false;
    QTest::newRow("a link leading out") << "~/settings.htm" << false;
    QTest::newRow("another folder") << "/etc/passwd" << false;
    QTest::newRow("a folder with the same start") << "~/../help2/page.htm" << false;
    QTest::newRow("the web") << "https://example.org/help.htm" << false;
    QTest::newRow("a file on another host") << "file://server/share/help/help.htm" << false;
    QTest::newRow("data the page made") << "data:image/png;base64,AAAA" << true;
    QTest::newRow("script") << "javascript:alert(1)" << false;
}

void TestHelpWindow::allows() {
    QFETCH(QString, url);
    QFETCH(bool, allowed);
    const QUrl u = url.startsWith("~/") ? QUrl::fromLocalFile(m_help + url.mid(2)) : QUrl(url);
    QCOMPARE(HelpWindow::allows(m_help, u), allowed);
}

void TestHelpWindow::showsPageAndStaysInItsFolder() {
    QTcpServer web;
    QVERIFY(web.listen(QHostAddress::LocalHost));
    int connections = 0;
    connect(&web, &QTcpServer::newConnection, [&] {
        while (QTcpSocket* s = web.nextPendingConnection()) {
            ++connections;
            s->close();
        }
    });
    const QString remote = QStringLiteral("http://127.0.0.1:%1/").arg(web.serverPort());
    QVERIFY(TestFiles::writeFile(m_help + "help.htm", ("<title>Tamo help</title><img src='" + remote +
                                                       "img.png'>"
                                                       "<script>fetch('" +
                                                       remote +
                                                       "fetch').catch(function(){});</script>"
                                                       "<p><a id='out' href='../tamo.ini'>out</a> <a id='web' href='" +
                                                       remote + "page'>web</a></p>")
                                                          .toUtf8()));

    HelpWindow* window = HelpWindow::showPage(m_help + "help.htm");
    QSignalSpy loaded(window->view(), &QWebEngineView::loadFinished);
    QTRY_VERIFY_WITH_TIMEOUT(!loaded.isEmpty(), 30000);
    QCOMPARE(loaded.first().first().toBool(), true);
    QTRY_COMPARE(window->view()->title(), QStringLiteral("Tamo help"));
    QVERIFY(window->isVisible());
    QCOMPARE(HelpWindow::showPage(m_help + "help.htm"), window); // one window, brought forward

    // Links out of the folder, to a local file or the web, lead nowhere.
    const QUrl page = window->view()->url();
    for (const char* id : {"out", "web"}) {
        window->view()->page()->runJavaScript(
            QStringLiteral("document.getElementById('%1').click()").arg(QLatin1String(id)));
        QTest::qWait(500); // time for a navigation to land, were it let through: a refusal shows nothing
        QCOMPARE(window->view()->url(), page);
        QCOMPARE(window->view()->title(), QStringLiteral("Tamo help"));
    }
    // A page inside the folder opens.
    window->view()->page()->runJavaScript(QStringLiteral("location.href='more.htm'"));
    QTRY_COMPARE_WITH_TIMEOUT(window->view()->title(), QStringLiteral("more"), 10000);
    QCOMPARE(connections, 0);
    window->close();
}

TAMO_PLAYER_TEST_MAIN(TestHelpWindow)
#include "tst_helpwindow.moc"
