#include "player/frmopening.h"
#include "player/frmshowswf.h"
#include "player/modswfrightclick.h"
#include "player/playertestmain.h"
#include "player/swf.h"
#include "services/appcontext.h"
#include "support/testfiles.h"
#include "support/testswf.h"
#include "widgets/artwork.h"
#include "widgets/hotbutton.h"

#include <QCursor>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QGuiApplication>
#include <QHash>
#include <QImage>
#include <QLabel>
#include <QMouseEvent>
#include <QPointer>
#include <QProcess>
#include <QScreen>
#include <QSet>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTimer>

#include <csignal>
#include <cstdlib>
#include <xcb/xcb.h>

using namespace TestSwf;

namespace {

// A movie that sends `first`, then `second` `gap` frames later (at 10 frames a second).
QByteArray twoCommands(const QString& first, const QString& second, int gap) {
    QList<QByteArray> frames{doAction(Actions().fscommand(first))};
    for (int i = 1; i < gap; ++i)
        frames << QByteArray();
    frames << doAction(Actions().fscommand(second).stop());
    return movie(frames, 10);
}
// Records the mouse button events that reach it, as "press:2", "release:1", "double:2" (Qt button value).
class ButtonRecorder : public QWidget {
public:
    using QWidget::QWidget;
    QStringList seen;

protected:
    void mousePressEvent(QMouseEvent* e) override { seen << QStringLiteral("press:%1").arg(int(e->button())); }
    void mouseReleaseEvent(QMouseEvent* e) override { seen << QStringLiteral("release:%1").arg(int(e->button())); }
    void mouseDoubleClickEvent(QMouseEvent* e) override { seen << QStringLiteral("double:%1").arg(int(e->button())); }
};

// Records the keys that reach it, as "press:9", "release:9" (the key's text).
class KeyRecorder : public QWidget {
public:
    KeyRecorder() : QWidget(nullptr, Qt::Window | Qt::FramelessWindowHint) { resize(1024, 768); }
    QStringList seen;

protected:
    void keyPressEvent(QKeyEvent* e) override { seen << QStringLiteral("press:") + e->text(); }
    void keyReleaseEvent(QKeyEvent* e) override { seen << QStringLiteral("release:") + e->text(); }
};

// What the X server shows at the window's place now (the screen itself, not what Qt drew).
QImage onScreen(const QWidget* window) {
    return QGuiApplication::primaryScreen()->grabWindow(0, window->x(), window->y(), 1024, 768).toImage();
}

// The share of an image's pixels (every eighth in each direction) within a small distance of colour.
double shareOf(const QImage& image, QColor colour) {
    int near = 0, all = 0;
    for (int y = 0; y < image.height(); y += 8) {
        for (int x = 0; x < image.width(); x += 8) {
            const QColor c = image.pixelColor(x, y);
            near += std::abs(c.red() - colour.red()) + std::abs(c.green() - colour.green()) +
                        std::abs(c.blue() - colour.blue()) <
                    48;
            ++all;
        }
    }
    return all ? double(near) / all : 0;
}

// The web engine's helper processes of this process, as pid and kind: "renderer" for a process
// forked from the engine's zygote (it keeps the zygote's command line), else its --type.
QList<QPair<qint64, QString>> engineHelpers() {
    const qint64 self = QCoreApplication::applicationPid();
    QHash<qint64, qint64> parentOf;
    QHash<qint64, QString> typeOf;
    for (const QString& entry : QDir("/proc").entryList(QDir::Dirs)) {
        bool ok = false;
        const qint64 pid = entry.toLongLong(&ok);
        QFile cmdline(QString("/proc/%1/cmdline").arg(pid));
        QFile stat(QString("/proc/%1/stat").arg(pid));
        if (!ok || !cmdline.open(QIODevice::ReadOnly) || !stat.open(QIODevice::ReadOnly))
            continue;
        const QByteArray text = stat.readAll();
        parentOf[pid] = text.mid(text.lastIndexOf(')') + 2).split(' ').value(1).toLongLong();
        const QList<QByteArray> args = cmdline.readAll().split('\0');
        if (args.isEmpty() || !args.first().endsWith("QtWebEngineProcess"))
            continue;
        typeOf[pid] = QString();
        for (const QByteArray& arg : args)
            if (arg.startsWith("--type="))
                typeOf[pid] = QString::fromLatin1(arg.mid(7));
    }
    QList<QPair<qint64, QString>> out;
    for (auto it = typeOf.cbegin(); it != typeOf.cend(); ++it) {
        qint64 up = it.key();
        while (up > 1 && up != self && parentOf.contains(up))
            up = parentOf.value(up);
        if (up == self)
            out.append({it.key(), typeOf.contains(parentOf.value(it.key())) ? QString("renderer") : it.value()});
    }
    return out;
}

// Returns once the X server has carried out every request this process has made so far.
[[nodiscard]] bool syncWithServer() {
    auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    xcb_connection_t* connection = x11 ? x11->connection() : nullptr;
    if (!connection)
        return false;
    std::free(xcb_get_input_focus_reply(connection, xcb_get_input_focus(connection), nullptr));
    return true;
}

// Real pointer input on the test's own display, through xdotool.
[[nodiscard]] bool xdotool(const QStringList& args) {
    QProcess p;
    p.start(QStringLiteral("xdotool"), args);
    return p.waitForFinished(10000);
}
} // namespace

class TestMovieWindows : public QObject {
    Q_OBJECT
private:
    QTemporaryDir m_dir;

    // Opens the opening window on a package folder whose "opening.swf" is `movie`.
    frmOpening* openWith(const QByteArray& movie) {
        const QString package = m_dir.filePath(QString("package-%1/").arg(++m_packages));
        TestFiles::mustWrite(package + "opening.swf", movie);
        return new frmOpening(package);
    }
    int m_packages = 0;

private slots:
    void openingWindowIsCentredAndBorderless() {
        QPointer<frmOpening> w = openWith(commands({{"HELLO", ""}}));
        QSignalSpy heard(w->player(), &swf::FSCommand);
        w->show();
        QCOMPARE(w->size(), QSize(1024, 768));
        QVERIFY(w->windowFlags() & Qt::FramelessWindowHint);
        QCOMPARE(w->windowTitle(), QString("Tamo"));
        const QRect screen = w->screen()->geometry();
        QCOMPARE(w->pos(), screen.topLeft() + QPoint((screen.width() - 1024) / 2, (screen.height() - 768) / 2));
        QVERIFY(w->findChild<RightClickFilter*>());
        // It plays AppPath + "opening.swf".
        QTRY_COMPARE_WITH_TIMEOUT(heard.size(), 1, 20000);
        QCOMPARE(heard.at(0).at(0).toString(), QString("HELLO"));
        QSignalSpy closed(w.data(), &frmOpening::closedAt);
        const QPoint at = w->pos();
        w->close();
        QCOMPARE(closed.size(), 1);
        QCOMPARE(closed.at(0).at(0).toPoint(), at);
        QTRY_VERIFY(!w);
    }

    // From the moment the X server maps it, before the launcher has drawn anything, the opening
    // window shows the opening picture, not a black window.
    void openingShowsItsPictureFromItsMapping() {
        QPointer<frmOpening> w = openWith(commands({{"HELLO", ""}}));
        w->show();
        const QImage shown = onScreen(w); // no event handled since the mapping: nothing drawn by Qt
        const QImage picture = Artwork::pixmap("opening").toImage().convertToFormat(QImage::Format_RGB32);
        QCOMPARE(shown.size(), picture.size());
        qint64 difference = 0, samples = 0;
        for (int y = 4; y < picture.height(); y += 16) {
            for (int x = 4; x < picture.width(); x += 16) {
                const QRgb a = shown.pixel(x, y), b = picture.pixel(x, y);
                difference +=
                    std::abs(qRed(a) - qRed(b)) + std::abs(qGreen(a) - qGreen(b)) + std::abs(qBlue(a) - qBlue(b));
                ++samples;
            }
        }
        QVERIFY2(difference / samples < 8, qPrintable(QString::number(difference / samples)));
        if (!qEnvironmentVariableIsEmpty("TAMO_PLAYER_SHOTS")) {
            const QString shots = qEnvironmentVariable("TAMO_PLAYER_SHOTS");
            shown.save(shots + "/opening-mapped.png");
            for (int i = 1; i <= 3; ++i) {
                QTest::qWait(300); // pictures for the eye, taken at set moments of the opening
                onScreen(w).save(shots + QString("/opening-%1.png").arg(i * 300));
            }
        }
        delete w;
    }

    // Until the movie is on the screen, the opening picture shows that the launcher is at work: what
    // it shows changes from moment to moment. (A hidden window never starts its movie.)
    void openingShowsItIsAtWork() {
        QPointer<frmOpening> w = openWith(commands({{"HELLO", ""}}));
        QVERIFY(w->cover());
        QSet<QByteArray> pictures;
        const auto picturesSeen = [&] {
            const QImage now = w->cover()->grab().toImage();
            pictures.insert(QByteArray(reinterpret_cast<const char*>(now.constBits()), now.sizeInBytes()));
            return pictures.size();
        };
        QTRY_VERIFY_WITH_TIMEOUT(picturesSeen() >= 3, 5000);
        QVERIFY2(pictures.size() >= 3, qPrintable(QString::number(pictures.size())));
        delete w;
    }

    void openingThatNeverEndsGivesWayToHome_data() {
        QTest::addColumn<QByteArray>("bytes");
        QTest::newRow("a movie that never says END") << commands({{"HELLO", ""}});
        QTest::newRow("a movie that says nothing") << movie({doAction(Actions().stop())});
    }
    // The opening closes (and home takes its place) once it has lasted its longest, whatever the movie.
    void openingThatNeverEndsGivesWayToHome() {
        QFETCH(QByteArray, bytes);
        const std::chrono::milliseconds longest(4000);
        const QString package = m_dir.filePath(QString("endless-%1/").arg(++m_packages));
        TestFiles::mustWrite(package + "opening.swf", bytes);
        QPointer<frmOpening> w = new frmOpening(package, nullptr, longest);
        QSignalSpy closed(w.data(), &frmOpening::closedAt);
        QElapsedTimer shown;
        w->show();
        shown.start();
        QTRY_COMPARE_WITH_TIMEOUT(closed.size(), 1, 30000);
        // Not before its time (a coarse timer may fire up to 5 % early).
        QVERIFY2(shown.elapsed() >= longest.count() * 9 / 10, qPrintable(QString::number(shown.elapsed())));
        QTRY_VERIFY(!w);
    }

    void unplayableMovies_data() {
        QTest::addColumn<QByteArray>("bytes"); // empty: no movie file at all
        QTest::newRow("missing") << QByteArray();
    }
    // A missing or unplayable opening movie gives way to home after the usual pause, as "END" would;
    // a game movie that cannot be played says so on one line, and its close button still works.
    void unplayableMovies() {
        QFETCH(QByteArray, bytes);
        const QString package = m_dir.filePath(QString("broken-%1/").arg(++m_packages));
        QDir().mkpath(package);
        if (!bytes.isEmpty()) {
            TestFiles::mustWrite(package + "opening.swf", bytes);
            TestFiles::mustWrite(package + "game/start.swf", bytes);
        }
        QPointer<frmOpening> opening = new frmOpening(package);
        QSignalSpy closed(opening.data(), &frmOpening::closedAt);
        opening->show();
        QTRY_VERIFY_WITH_TIMEOUT(opening->Timer1()->isActive(), 20000);
        QTRY_COMPARE_WITH_TIMEOUT(closed.size(), 1, 5000);

        QPointer<frmShowSwf> game = new frmShowSwf(package + "game/start.swf");
        game->show();
        QLabel* failure = game->findChild<QLabel*>("lblFailure");
        QVERIFY(failure);
        QTRY_VERIFY_WITH_TIMEOUT(failure->isVisible(), 20000);
        QVERIFY(!failure->text().isEmpty() && !failure->text().contains('\n'));
        HotButton* exit = game->btnExit();
        QCursor::setPos(exit->mapToGlobal(QPoint(10, 10)));
        QTRY_COMPARE(QCursor::pos(), exit->mapToGlobal(QPoint(10, 10)));
        QTest::mouseClick(exit, Qt::LeftButton, {}, QPoint(10, 10));
        QTRY_VERIFY(!game);
    }

    void openingCommands_data() {
        QTest::addColumn<QString>("command");
        QTest::addColumn<bool>("startsTimer");
        QTest::addColumn<bool>("closes");
        QTest::newRow("END") << "END" << true << true;
        QTest::newRow("end in lower case") << "end" << true << true;
        QTest::newRow("LEFTCLICK") << "LEFTCLICK" << false << true;
        QTest::newRow("leftclick in lower case") << "leftclick" << false << true;
        QTest::newRow("QUIT is not the opening's word") << "QUIT" << false << false;
    }
    void openingCommands() {
        QFETCH(QString, command);
        QFETCH(bool, startsTimer);
        QFETCH(bool, closes);
        QPointer<frmOpening> w = openWith(twoCommands(command, "SENTINEL", 2));
        QSignalSpy closed(w.data(), &frmOpening::closedAt);
        bool timerRan = false;
        QElapsedTimer sinceCommand;
        connect(w->player(), &swf::FSCommand, this, [&](const QString& c) {
            if (c == command) {
                sinceCommand.start();
                timerRan = w->Timer1()->isActive();
            }
        });
        w->show();
        if (closes) {
            QTRY_COMPARE_WITH_TIMEOUT(closed.size(), 1, 20000);
            QCOMPARE(timerRan, startsTimer);
            // The timer holds the window for its two seconds; a click closes it at once.
            if (startsTimer)
                QVERIFY2(sinceCommand.elapsed() >= 1900, qPrintable(QString::number(sinceCommand.elapsed())));
            else
                QVERIFY2(sinceCommand.elapsed() < 1500, qPrintable(QString::number(sinceCommand.elapsed())));
            QTRY_VERIFY(!w);
        } else {
            QSignalSpy heard(w->player(), &swf::FSCommand);
            // The sentinel comes two frames after the command.
            QTRY_VERIFY_WITH_TIMEOUT(!heard.isEmpty() && heard.last().at(0).toString() == "SENTINEL", 20000);
            QCOMPARE(closed.size(), 0);
            QVERIFY(w->isVisible());
            QVERIFY(!w->Timer1()->isActive());
            delete w;
        }
    }

    void endThenLeftClickClosesOnce() {
        QPointer<frmOpening> w = openWith(twoCommands("END", "LEFTCLICK", 5));
        QSignalSpy closed(w.data(), &frmOpening::closedAt);
        w->show();
        QTRY_VERIFY_WITH_TIMEOUT(w && w->Timer1()->isActive(), 20000);
        QTRY_COMPARE(closed.size(), 1);
        QTRY_VERIFY(!w);
        QTest::qWait(2300); // past the moment the timer would have fired: a timer that never fires shows nothing
        QCOMPARE(closed.size(), 1);
    }

    void gameQuitsAtItsPlace_data() {
        QTest::addColumn<QString>("command");
        QTest::newRow("QUIT") << "QUIT";
        QTest::newRow("quit in lower case") << "quit";
        QTest::newRow("Quit") << "Quit";
    }
    void gameQuitsAtItsPlace() {
        QFETCH(QString, command);
        const QString movie = m_dir.filePath(
            QString("quit-%1/start.swf").arg(QString::fromUtf8(QTest::currentDataTag())).replace(' ', '_'));
        TestFiles::mustWrite(movie, twoCommands("OTHER", command, 3));
        QPointer<frmShowSwf> w = new frmShowSwf(movie);
        w->setWindowTitle("Game4");
        w->move(37, 41);
        QSignalSpy closed(w.data(), &frmShowSwf::closedAt);
        w->show();
        QCOMPARE(w->MoviePath(), movie);
        QTRY_COMPARE_WITH_TIMEOUT(closed.size(), 1, 20000);
        QCOMPARE(closed.at(0).at(0).toPoint(), QPoint(37, 41));
        QTRY_VERIFY(!w);
        QCOMPARE(closed.size(), 1);
    }

    // Game selection coming back where the player closes gets a key pressed in the moment between
    // the two windows: the player stays up beneath it, and passes the key on, until it has the
    // keyboard. (Closed at once, the player would leave the keyboard to nobody: with the pointer
    // away from both windows, the key would be lost.)
    void keyBetweenPlayerAndTheWindowAfterItArrives() {
        const QString movie = m_dir.filePath("handback/start.swf");
        TestFiles::mustWrite(movie, commands({{"PLAYING", ""}}));
        QPointer<frmShowSwf> w = new frmShowSwf(movie);
        w->move(100, 100);
        KeyRecorder next;
        connect(w, &frmShowSwf::closedAt, &next, [&next](QPoint at) {
            next.move(at);
            next.show();
            next.raise();
            next.activateWindow();
        });
        QSignalSpy heard(w->player(), &swf::FSCommand);
        w->show();
        QTRY_COMPARE_WITH_TIMEOUT(heard.size(), 1, 20000);
        QTRY_VERIFY(w->isActiveWindow());
        QVERIFY(xdotool({"mousemove", "0", "0"}));
        w->close();
        QVERIFY(syncWithServer());
        QVERIFY(xdotool({"key", "9"}));
        QTRY_COMPARE(next.seen, QStringList({"press:9", "release:9"}));
        QTRY_VERIFY(!w);
        QVERIFY(next.isActiveWindow());
    }

    void exitButtonClosesTheGame() {
        const QString movie = m_dir.filePath("exit/start.swf");
        TestFiles::mustWrite(movie, commands({{"PLAYING", ""}}));
        QPointer<frmShowSwf> w = new frmShowSwf(movie);
        w->move(10, 20);
        QSignalSpy closed(w.data(), &frmShowSwf::closedAt);
        QSignalSpy heard(w->player(), &swf::FSCommand);
        w->show();
        QVERIFY(w->windowFlags() & Qt::FramelessWindowHint);
        QCOMPARE(w->size(), QSize(1024, 768));
        QVERIFY(w->findChild<RightClickFilter*>());
        HotButton* exit = w->btnExit();
        QCOMPARE(exit->geometry(), QRect(1024 - 21 - 3, 3, 21, 21));
        QCOMPARE(exit->toolTip(), QString("離開"));
        QTRY_COMPARE_WITH_TIMEOUT(heard.size(), 1, 20000);
        QCOMPARE(closed.size(), 0);
        if (!qEnvironmentVariableIsEmpty("TAMO_PLAYER_SHOTS")) {
            QTest::qWait(300); // a picture for the eye: a few frames after the movie's first command
            w->screen()->grabWindow(0, 10, 20, 1024, 768).save(qEnvironmentVariable("TAMO_PLAYER_SHOTS") + "/game.png");
        }
        // The button follows the real cursor, as a person's click brings it there.
        QCursor::setPos(exit->mapToGlobal(QPoint(10, 10)));
        QTRY_COMPARE(QCursor::pos(), exit->mapToGlobal(QPoint(10, 10)));
        QTest::mouseClick(exit, Qt::LeftButton, {}, QPoint(10, 10));
        QTRY_COMPARE(closed.size(), 1);
        QCOMPARE(closed.at(0).at(0).toPoint(), QPoint(10, 20));
        QTRY_VERIFY(!w);
    }

    // Real X clicks over a hooked window: single right presses and releases are eaten, a right double
    // click goes on (its second press arrives as a double click) with the release that ends it, left
    // clicks are untouched.
    void onlySingleRightClicksAreEaten() {
        QWidget host(nullptr, Qt::Window | Qt::FramelessWindowHint);
        host.setGeometry(100, 100, 300, 200);
        auto* movie = new ButtonRecorder(&host);
        movie->setGeometry(host.rect());
        modSwfRightClick::HookFlashWindows(&host, 0, -1);
        host.show();
        QVERIFY(QTest::qWaitForWindowExposed(&host));
        const QPoint at = movie->mapToGlobal(QPoint(150, 100));
        QVERIFY(xdotool({"mousemove", QString::number(at.x()), QString::number(at.y())}));
        QTRY_COMPARE(QCursor::pos(), at);
        QVERIFY(xdotool({"click", "3"}));
        QTest::qWait(600); // longer than a double-click interval: the next click starts afresh
        QVERIFY(xdotool({"click", "--repeat", "2", "--delay", "80", "3"}));
        QTest::qWait(600); // again: the left click must not count as a third click of the double
        QVERIFY(xdotool({"click", "1"}));
        const QString right = QString::number(int(Qt::RightButton));
        const QString left = QString::number(int(Qt::LeftButton));
        QTRY_COMPARE(movie->seen,
                     (QStringList{"double:" + right, "release:" + right, "press:" + left, "release:" + left}));
    }

    // The next game shows nothing of the one before: game 1 ends on a red screen, and the player of
    // game 2 (whose movie is blue) shows no red from the moment the X server maps it until game 2 shows.
    void newGameShowsNothingOfTheGameBefore() {
        const QColor red(255, 0, 0), blue(0, 0, 255);
        auto colouredGame = [&](const QString& folder, QColor colour) {
            const QString path = m_dir.filePath(folder + "/start.swf");
            const QByteArray rgb = QByteArray(1, char(colour.red())) + char(colour.green()) + char(colour.blue());
            TestFiles::mustWrite(path, movie({doAction(Actions().fscommand("SHOWN").stop())}, 30, 8, rgb));
            return path;
        };
        const QString first = colouredGame("flash/game001", red);
        const QString second = colouredGame("flash/game002", blue);

        QPointer<frmShowSwf> game1 = new frmShowSwf(first);
        game1->move(0, 0);
        game1->show();
        QTRY_VERIFY_WITH_TIMEOUT(shareOf(onScreen(game1), red) > 0.9, 20000);
        game1->close();
        QTRY_VERIFY(!game1);

        QPointer<frmShowSwf> game2 = new frmShowSwf(second);
        game2->move(0, 0);
        game2->show();
        double mostRed = 0;
        bool shown = false;
        QElapsedTimer waited;
        waited.start();
        while (!shown && waited.elapsed() < 20000) {
            const QImage now = onScreen(game2);
            mostRed = std::max(mostRed, shareOf(now, red));
            shown = shareOf(now, blue) > 0.9;
            QTest::qWait(15); // every picture until game 2 shows is looked at, each about a frame apart
        }
        QVERIFY(shown);
        QCOMPARE(mostRed, 0.0);
        delete game2;
    }

    void gamePlaysAfterTheEngineHelpersDied_data() {
        QTest::addColumn<QString>("killed"); // the helper type killed; empty: every helper
        QTest::newRow("the renderer") << "renderer";
        QTest::newRow("every helper") << "";
    }
    // The web engine's helpers killed under a game: that game cannot go on, but the next one plays.
    void gamePlaysAfterTheEngineHelpersDied() {
        QFETCH(QString, killed);
        const QString movie = m_dir.filePath(QString("killed-%1/start.swf").arg(++m_packages));
        TestFiles::mustWrite(movie, commands({{"PLAYING", ""}}));
        QPointer<frmShowSwf> game = new frmShowSwf(movie);
        QSignalSpy heard(game->player(), &swf::FSCommand);
        game->show();
        QTRY_COMPARE_WITH_TIMEOUT(heard.size(), 1, 20000);
        int victims = 0;
        for (const auto& [pid, type] : engineHelpers()) {
            if (killed.isEmpty() || type == killed) {
                QCOMPARE(::kill(pid_t(pid), SIGKILL), 0);
                ++victims;
            }
        }
        QVERIFY(victims > 0);
        QTRY_VERIFY_WITH_TIMEOUT(game->findChild<QLabel*>("lblFailure")->isVisible(), 20000);
        game->close();
        QTRY_VERIFY(!game);

        QPointer<frmShowSwf> next = new frmShowSwf(movie);
        QSignalSpy nextHeard(next->player(), &swf::FSCommand);
        next->show();
        QTRY_COMPARE_WITH_TIMEOUT(nextHeard.size(), 1, 30000);
        QVERIFY(!next->findChild<QLabel*>("lblFailure")->isVisible());
        delete next;
    }

    // Each export loads the window anew, and the new window plays the new folder's movie.
    void secondGamePlaysTheNewFolder() {
        auto pathOf = [&](int game) { return m_dir.filePath(QString("game00%1/start.swf").arg(game)); };
        for (int game = 1; game <= 2; ++game)
            TestFiles::mustWrite(pathOf(game),
                                 movie({doAction(Actions().fscommand("GAME", QString::number(game)).stop())}));
        for (int game = 1; game <= 2; ++game) {
            QPointer<frmShowSwf> w = new frmShowSwf(pathOf(game));
            QSignalSpy heard(w->player(), &swf::FSCommand);
            w->show();
            QTRY_COMPARE_WITH_TIMEOUT(heard.size(), 1, 20000);
            QCOMPARE(heard.at(0).at(1).toString(), QString::number(game));
            QTest::qWait(200); // a second command would come soon after the first: its absence gives nothing to wait on
            QCOMPARE(heard.size(), 1);
            w->close();
            QTRY_VERIFY(!w);
        }
    }
};

TAMO_PLAYER_TEST_MAIN(TestMovieWindows)
#include "tst_moviewindows.moc"
