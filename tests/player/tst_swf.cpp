#include "player/modswfrightclick.h"
#include "player/playerpage.h"
#include "player/playerruntime.h"
#include "player/playertestmain.h"
#include "player/swf.h"
#include "support/fscommands.h"
#include "support/testfiles.h"
#include "support/testswf.h"

#include <QApplication>
#include <QHostAddress>
#include <QImage>
#include <QInputMethodEvent>
#include <QPointer>
#include <QScreen>
#include <QSignalSpy>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QVBoxLayout>
#include <QWebEnginePage>
#include <QWebEngineView>

using namespace TestSwf;

namespace {
// Sends XML(<target>) loaded by the movie as the arguments of fscommand "XML" (empty on failure).
QByteArray xmlLoadingMovie(const QString& target) {
    Actions onLoad;
    onLoad.push(0).push("this").getVariable().push("toString").callMethod().fscommandOfTop("XML");
    Actions a;
    a.push("x").push(0).push("XML").newObject().setVariable();
    a.push("x").getVariable().push("onLoad").function({"ok"}, onLoad).setMember();
    a.push(target).push(1).push("x").getVariable().push("load").callMethod().pop();
    a.stop();
    return movie({doAction(a)});
}

// Says "READY" once; "MOUSEDOWN" on every mouse press the movie receives, "KEYDOWN" on every
// key, and "RIGHT" on every frame while it sees the right button held (Key.isDown(2)).
QByteArray inputMovie() {
    Actions right;
    right.push(2).push(1).push("Key").getVariable().push("isDown").callMethod().op(0x12); // not
    Actions send;
    send.fscommand("RIGHT");
    right.ifTrue(qint16(send.code.size())).code += send.code;
    Actions down, key;
    down.fscommand("MOUSEDOWN");
    key.fscommand("KEYDOWN");
    Actions ready;
    ready.fscommand("READY");
    return movie(
        {spriteWithHandlers(1, 1, {{EnterFrame, right}, {MouseDown, down}, {KeyDown, key}}) + doAction(ready)});
}

// An input field, focused at start; every frame in which it holds text sends "TYPED" with it.
QByteArray typingMovie() {
    Actions report;
    report.push("_root.typed").getVariable().push("").op(0x49); // equals
    Actions send;
    send.push("_root.typed").getVariable().fscommandOfTop("TYPED");
    report.ifTrue(qint16(send.code.size())).code += send.code;
    Actions start;
    start.push("field").push(1).push("Selection").getVariable().push("setFocus").callMethod().pop();
    start.fscommand("READY");
    return movie(
        {inputText(1, 2, 2, "field", "typed") + spriteWithHandlers(3, 3, {{EnterFrame, report}}) + doAction(start)});
}

QWidget* renderWidget(swf& player) {
    return player.view()->focusProxy();
}
} // namespace

class TestSwfPlayer : public QObject {
    Q_OBJECT
private:
    QTemporaryDir m_dir;
    QString write(const QString& rel, const QByteArray& bytes) {
        const QString path = m_dir.filePath(rel);
        TestFiles::mustWrite(path, bytes);
        return path;
    }
    QString folderFor(const char* tag) {
        return QString::fromUtf8(tag).replace(QRegularExpression("[^A-Za-z0-9]"), "_");
    }

private slots:
    void commandsArriveWithArgumentsAndCase_data() {
        QTest::addColumn<QString>("command");
        QTest::addColumn<QString>("args");
        QTest::newRow("upper case, no arguments") << "QUIT"
                                                  << "";
        QTest::newRow("mixed case kept") << "LeftClick"
                                         << "Mixed Case Args";
        QTest::newRow("Chinese arguments") << "say"
                                           << "中文 測試";
    }
    void commandsArriveWithArgumentsAndCase() {
        QFETCH(QString, command);
        QFETCH(QString, args);
        const QString path =
            write(folderFor(QTest::currentDataTag()) + "/start.swf", commands({{command, args}, {"DONE", "1"}}));
        swf player;
        player.resize(400, 300);
        QSignalSpy spy(&player, &swf::FSCommand);
        player.setMovie(path);
        player.show();
        QTRY_COMPARE_WITH_TIMEOUT(spy.size(), 2, 20000);
        QCOMPARE(spy.at(0).at(0).toString(), command);
        QCOMPARE(spy.at(0).at(1).toString(), args);
        QCOMPARE(spy.at(1).at(0).toString(), QString("DONE"));
        QCOMPARE(player.Movie(), path);
    }

    // The movie reads files beside it and nothing outside its folder, and reaches no network.
    void movieLoadsOnlyFromItsFolder_data() {
        QTest::addColumn<QString>("target");
        QTest::addColumn<bool>("served");
        QTest::newRow("beside it") << "data/typing.xml" << true;
        QTest::newRow("other letter case") << "Data/Typing.XML" << true;
        QTest::newRow("parent folder") << "../outside.xml" << false;
        QTest::newRow("encoded dots") << "%2e%2e/outside.xml" << false;
        QTest::newRow("encoded slash") << "..%2foutside.xml" << false;
        QTest::newRow("double encoded") << "%252e%252e/outside.xml" << false;
        QTest::newRow("absolute path") << "/outside.xml" << false;
        QTest::newRow("file URL") << "file://" + m_dir.filePath("outside.xml") << false;
        QTest::newRow("symlink pointing out") << "data/link.xml" << false;
        QTest::newRow("network") << "http://127.0.0.1:%PORT%/typing.xml" << false;
    }
    void movieLoadsOnlyFromItsFolder() {
        QFETCH(QString, target);
        QFETCH(bool, served);
        QTcpServer server;
        QVERIFY(server.listen(QHostAddress::LocalHost));
        target.replace("%PORT%", QString::number(server.serverPort()));

        const QString folder = folderFor(QTest::currentDataTag());
        write("outside.xml", "<secret>outside</secret>");
        write(folder + "/data/typing.xml", "\xEF\xBB\xBF<typing><q>中文</q></typing>");
        QFile::link(m_dir.filePath("outside.xml"), m_dir.filePath(folder + "/data/link.xml"));
        const QString path = write(folder + "/start.swf", xmlLoadingMovie(target));

        swf player;
        player.resize(400, 300);
        QSignalSpy spy(&player, &swf::FSCommand);
        player.setMovie(path);
        player.show();
        QTRY_COMPARE_WITH_TIMEOUT(spy.size(), 1, 20000);
        QCOMPARE(spy.at(0).at(0).toString(), QString("XML"));
        const QString text = spy.at(0).at(1).toString();
        if (served)
            QCOMPARE(text, QString("<typing><q>中文</q></typing>"));
        else
            QVERIFY2(!text.contains("secret") && !text.contains("typing"), qPrintable(text));
        QVERIFY(!server.hasPendingConnections());
    }

    // A movie that cannot be fetched reports the failure and Ruffle's panel stays hidden.
    void unreadableMovieFailsQuietly_data() {
        QTest::addColumn<bool>("exists");
        QTest::newRow("no such file") << false;
        QTest::newRow("symlink out of its folder") << true;
    }
    void unreadableMovieFailsQuietly() {
        QFETCH(bool, exists);
        const QString folder = m_dir.filePath(folderFor(QTest::currentDataTag()));
        QDir().mkpath(folder);
        const QString path = folder + "/start.swf";
        if (exists)
            QVERIFY(QFile::link(write("elsewhere.swf", commands({{"LEAK", ""}})), path));

        swf player;
        player.resize(400, 300);
        QSignalSpy failed(&player, &swf::movieFailed);
        QSignalSpy commands(&player, &swf::FSCommand);
        player.setMovie(path);
        player.show();
        QTRY_COMPARE_WITH_TIMEOUT(failed.size(), 1, 20000);
        QVERIFY(!failed.at(0).at(0).toString().isEmpty());
        QCOMPARE(commands.size(), 0);

        // Nothing of Ruffle's error panel is visible in the page.
        bool done = false;
        QVariant visible;
        player.view()->page()->runJavaScript(
            "(function(){ const p = document.querySelector('ruffle-player');"
            " if (!p) return 'none';"
            " for (const id of ['#panic', '#message-overlay']) { const e = p.shadowRoot.querySelector(id);"
            "   if (e && getComputedStyle(e).display !== 'none' && e.childElementCount > 0) return id; }"
            " return 'none'; })()",
            [&](const QVariant& v) {
                visible = v;
                done = true;
            });
        QTRY_VERIFY(done);
        QCOMPARE(visible.toString(), QString("none"));
    }

    // Links in a movie lead nowhere: the page stays the player and no window opens.
    void movieCannotNavigateOrOpenWindows() {
        Actions a;
        a.withData(0x83, cstr("tamo://player/player.html?elsewhere") + cstr("_self"));
        a.withData(0x83, cstr("https://example.invalid/") + cstr("_blank"));
        a.withData(0x83, cstr("javascript:location.href='https://example.invalid/'") + cstr("_self"));
        a.fscommand("AFTER").stop();
        const QString path = write("links/start.swf", movie({doAction(a)}));
        swf player;
        player.resize(400, 300);
        QSignalSpy spy(&player, &swf::FSCommand);
        const int windows = QApplication::topLevelWidgets().size();
        player.setMovie(path);
        player.show();
        QTRY_COMPARE_WITH_TIMEOUT(spy.size(), 1, 20000);
        QTest::qWait(1000); // time for a navigation to land, were it let through
        QCOMPARE(player.view()->page()->url(), QUrl("tamo://player/player.html"));
        QCOMPARE(QApplication::topLevelWidgets().size(), windows);
        bool done = false;
        bool playing = false;
        player.view()->page()->runJavaScript("document.querySelector('ruffle-player') !== null",
                                             [&](const QVariant& v) {
                                                 playing = v.toBool();
                                                 done = true;
                                             });
        QTRY_VERIFY(done);
        QVERIFY(playing);
    }

    void chineseDeviceTextIsDrawn() {
        const QString path = write("text/start.swf", movie({deviceText(1, 2, "中文字型", 400, 3600, 7200, 1400) +
                                                            doAction(Actions().fscommand("SHOWN").stop())}));
        swf player;
        player.setWindowFlag(Qt::FramelessWindowHint);
        player.setGeometry(0, 0, 400, 300);
        QSignalSpy spy(&player, &swf::FSCommand);
        player.setMovie(path);
        player.show();
        QTRY_COMPARE_WITH_TIMEOUT(spy.size(), 1, 20000);
        // The text lies in the lower half of the white stage: count its dark pixels there.
        auto darkPixels = [&] {
            const QImage shot = player.screen()->grabWindow(0, 0, 0, 400, 300).toImage();
            if (!qEnvironmentVariableIsEmpty("TAMO_PLAYER_SHOTS"))
                shot.save(qEnvironmentVariable("TAMO_PLAYER_SHOTS") + "/chinese-text.png");
            int dark = 0;
            for (int y = 150; y < 300; ++y)
                for (int x = 0; x < 400; ++x)
                    dark += qGray(shot.pixel(x, y)) < 96;
            return dark;
        };
        QTRY_VERIFY_WITH_TIMEOUT(darkPixels() > 400, 10000);
    }

    // Without the filter the movie sees the right button: the fault the filter exists for.
    void rightButtonReachesAnUnhookedMovie() {
        const QString path = write("input-bare/start.swf", inputMovie());
        swf player;
        player.resize(400, 300);
        QSignalSpy spy(&player, &swf::FSCommand);
        player.setMovie(path);
        player.show();
        QTRY_VERIFY_WITH_TIMEOUT(commandsOf(spy).contains("READY"), 20000);
        QTRY_VERIFY(renderWidget(player));
        QTest::mousePress(renderWidget(player), Qt::RightButton, {}, QPoint(200, 150));
        QTRY_VERIFY(commandsOf(spy).contains("RIGHT"));
        QTest::mouseRelease(renderWidget(player), Qt::RightButton, {}, QPoint(200, 150));
    }

    void hookedHostKeepsRightButtonFromMovie() {
        const QString path = write("input-hooked/start.swf", inputMovie());
        QWidget host;
        host.resize(400, 300);
        auto* player = new swf(&host);
        (new QVBoxLayout(&host))->addWidget(player);
        // Hooked before the web view's render widget exists: the filter must follow it there.
        modSwfRightClick::HookFlashWindows(&host, 0, -1);
        QSignalSpy spy(player, &swf::FSCommand);
        player->setMovie(path);
        host.show();
        QTRY_VERIFY_WITH_TIMEOUT(commandsOf(spy).contains("READY"), 20000);
        QTRY_VERIFY(renderWidget(*player));
        QWidget* target = renderWidget(*player);
        // Keys go to the active window's focus, as they do for the movie windows.
        player->setFocus();
        QTRY_VERIFY_WITH_TIMEOUT((host.activateWindow(), QGuiApplication::focusWindow() == host.windowHandle()), 10000);

        QTest::mousePress(target, Qt::RightButton, {}, QPoint(200, 150));
        QContextMenuEvent menu(QContextMenuEvent::Mouse, QPoint(200, 150), target->mapToGlobal(QPoint(200, 150)));
        QApplication::sendEvent(target, &menu);
        // While the right button is still held, the keyboard and the left button go through.
        QTest::keyClick(target, Qt::Key_A);
        QTRY_VERIFY(commandsOf(spy).contains("KEYDOWN"));
        QTest::mouseClick(target, Qt::LeftButton, {}, QPoint(200, 150));
        QTRY_VERIFY(commandsOf(spy).contains("MOUSEDOWN"));
        QTest::qWait(300); // a few more frames, in which a held right button would show
        QTest::mouseRelease(target, Qt::RightButton, {}, QPoint(200, 150));
        QVERIFY2(!commandsOf(spy).contains("RIGHT"), qPrintable(commandsOf(spy).join(',')));
        QCOMPARE(QApplication::activePopupWidget(), nullptr);
    }

    // The games' input fields take keys and what an input method composes.
    void inputFieldTakesKeysAndComposedText() {
        const QString path = write("typing/start.swf", typingMovie());
        swf player;
        player.resize(400, 300);
        QSignalSpy spy(&player, &swf::FSCommand);
        player.setMovie(path);
        player.show();
        QTRY_VERIFY_WITH_TIMEOUT(commandsOf(spy).contains("READY"), 20000);
        player.setFocus();
        QTRY_VERIFY_WITH_TIMEOUT((player.activateWindow(), QGuiApplication::focusWindow() == player.windowHandle()),
                                 10000);
        auto typed = [&] { return spy.isEmpty() ? QString() : spy.last().at(1).toString(); };
        QWidget* target = renderWidget(player);
        QTest::keyClicks(target, "ab");
        QTRY_COMPARE(typed(), QString("ab"));
        QInputMethodEvent composing("ㄓ", {});
        QApplication::sendEvent(target, &composing);
        QInputMethodEvent commit;
        commit.setCommitString("中文");
        QApplication::sendEvent(target, &commit);
        QTRY_COMPARE(typed(), QString("ab中文"));
    }

    // A page goes back to the pool when its player goes; the next player on it hears only its own
    // movie, even though the previous one kept talking until it was stopped.
    void nextPlayerHearsOnlyItsOwnMovie() {
        Actions tick;
        tick.fscommand("TICK", "first");
        const QString first = write("first/start.swf", movie({doAction(tick), QByteArray()}, 30));
        const QString second = write("second/start.swf", commands({{"TICK", "second"}}));

        auto* one = new swf;
        one->resize(400, 300);
        QSignalSpy spyOne(one, &swf::FSCommand);
        one->setMovie(first);
        one->show();
        QTRY_VERIFY_WITH_TIMEOUT(spyOne.size() >= 3, 20000);
        QPointer<QWebEnginePage> page = one->view()->page();
        delete one;

        swf two;
        two.resize(400, 300);
        QSignalSpy spyTwo(&two, &swf::FSCommand);
        two.setMovie(second);
        two.show();
        QCOMPARE(two.view()->page(), page.data());
        QTRY_VERIFY_WITH_TIMEOUT(spyTwo.size() >= 1, 20000);
        QTest::qWait(200); // a stray command of the first movie would come soon: nothing to wait on
        for (const auto& call : spyTwo)
            QCOMPARE(call.at(1).toString(), QString("second"));
    }

    // Players one after another share a page; once it has played its share of movies it loads
    // anew (a new document, with nothing of the movies before it) and serves on.
    void pageIsRenewedAfterItsShareOfMovies() {
        const QString path = write("share/start.swf", commands({{"DONE", "1"}}));
        const QString mark = "window.tamoTestMark = (window.tamoTestMark || 0) + 1";
        QPointer<QWebEnginePage> page;
        QList<int> played;       // movies the page had played with each player's, in turn
        QList<int> marks;        // the players that had been on the page's document before, with each one
        QList<qint64> renderers; // the page's renderer process, with each player
        for (int i = 0; i < 2 * PlayerRuntime::MoviesPerPage + 1; ++i) {
            swf player;
            player.resize(400, 300);
            QSignalSpy spy(&player, &swf::FSCommand);
            player.setMovie(path);
            player.show();
            QTRY_VERIFY_WITH_TIMEOUT(!spy.isEmpty(), 20000);
            if (i == 0)
                page = player.view()->page();
            QCOMPARE(player.view()->page(), page.data());
            played << qobject_cast<PlayerPage*>(page.data())->moviesPlayed();
            renderers << page->renderProcessPid();
            QVariant marked;
            page->runJavaScript(mark, [&marked](const QVariant& v) { marked = v; });
            QTRY_VERIFY_WITH_TIMEOUT(marked.isValid(), 5000);
            marks << marked.toInt();
        }
        for (int i = 1; i < played.size(); ++i) {
            if (played[i] == 1) {
                // Loaded anew after its share: the document of the players before it is gone, and the
                // renderer process that held it too.
                QCOMPARE(played[i - 1], PlayerRuntime::MoviesPerPage);
                QCOMPARE(marks[i], 1);
                QVERIFY(renderers[i] != renderers[i - 1]);
                QTRY_VERIFY_WITH_TIMEOUT(!QFileInfo::exists(QStringLiteral("/proc/%1").arg(renderers[i - 1])), 10000);
            } else {
                QCOMPARE(played[i], played[i - 1] + 1);
                QCOMPARE(marks[i], marks[i - 1] + 1);
                QCOMPARE(renderers[i], renderers[i - 1]);
            }
        }
        QVERIFY2(played.count(1) >= 2, "the page was never loaded anew");
    }
};

TAMO_PLAYER_TEST_MAIN(TestSwfPlayer)
#include "tst_swf.moc"
