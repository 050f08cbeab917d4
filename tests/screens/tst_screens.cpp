// The screens driven as a user would: keypad shortcuts and their guards, mouse clicks,
// dragging, hand-overs, the export attempt and its outcome, and the player's return.
// The export core and the movie player are replaced by light stand-ins through Forms' hooks.
#include "export/gameexporter.h"
#include "export/launchercontext.h"
#include "export/moviehandoff.h"
#include "export/window/frmexporting.h"
#include "record/packageidentity.h"
#include "record/pathplacement.h"
#include "record/recorder.h"
#include "record/recordsummary.h"
#include "screens/forms.h"
#include "screens/frmmain.h"
#include "screens/frmprogress.h"
#include "screens/frmsetgame.h"
#include "screens/frmsetlang.h"
#include "screens/pointer.h"
#include "services/appcontext.h"
#include "services/message.h"
#include "support/launcherfixture.h"
#include "support/testfiles.h"
#include "widgets/hotbutton.h"

#include <QApplication>
#include <QDesktopServices>
#include <QFileInfo>
#include <QLabel>
#include <QPointer>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <memory>

// Stands in for the game player: remembers its movie, and on quit reports its place and closes.
class FakePlayer : public QWidget {
    Q_OBJECT
public:
    explicit FakePlayer(const QString& movie) : QWidget(nullptr, Qt::Window | Qt::FramelessWindowHint), movie(movie) {
        setAttribute(Qt::WA_DeleteOnClose);
        resize(1024, 768);
    }
    void quit() {
        emit closedAt(pos());
        close();
    }
    QString movie;
signals:
    void closedAt(QPoint topLeft);
};

// Stands in for a game player whose movie reports its answers and mode choice, as frmShowSwf passes them on.
class AnsweringPlayer : public FakePlayer {
    Q_OBJECT
public:
    using FakePlayer::FakePlayer;
signals:
    void answered(const QString& args);
    void modeChosen(const QString& args);
};

// Receives the URLs the screens ask the desktop to open.
class UrlCatcher : public QObject {
    Q_OBJECT
public:
    QList<QUrl> urls;
public slots:
    void openUrl(const QUrl& url) { urls << url; }
};

class TestScreens : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void init();
    void cleanup();

    void keypad_data();
    void keypad();
    void heldKeyLocksEveryButton();
    void secondKeyIgnored();
    void unseenReleaseStaysArmed();
    void keypadIgnoredWhileMouseHeld();
    void failedExportKeepsGameAndPicture();
    void keypadQuietForOneSecondAfterFailure();
    void playerShownAtClampedPlaceAndReturns();
    void playerFromLanguageScreenReturnsToGames();
    void endedGamesLeaveTheWorkspace();
    void clamping_data();
    void clamping();
    void dragging_data();
    void dragging();
    void buttonsAreNamedAndNumbered_data();
    void buttonsAreNamedAndNumbered();
    void editorMissing();
    void helpOpensPage();
    void helpPageMissing();
    void answersOfAGameGoIntoTheRecord();
    void codeGameAnswersKeepTheirMistake();
    void aNewLevelOffersItsCertificate();
    void placementRoundPlacesThePupil();

private:
    ScreenBase* visibleScreen() const;
    ScreenBase* screenNamed(const QString& className);
    void keys(QWidget* target, const QString& script);

    QTemporaryDir m_app;
    LauncherContext m_context;
    Forms m_forms{m_context};
    std::unique_ptr<Msg::AnswerHook> m_messages;
    QStringList m_exports; // "game:lang" per attempt
    bool m_exportSucceeds = false;
    UrlCatcher m_urls;
};

void TestScreens::initTestCase() {
    silenceOffscreenRaise();
    QVERIFY(m_app.isValid());
    m_context.AppPath = m_app.path() + '/';
    // The progress screen reads the pupil's record from here: never the real account's.
    qputenv("XDG_DATA_HOME", QFile::encodeName(m_app.path() + "/data"));
    QVERIFY(TestFiles::writeFile(m_context.AppPath + "help/help.htm", "<title>help</title>"));
    m_forms.setExportRunner([this](int game, const QString& lang) {
        m_exports << QString::number(game) + ':' + lang;
        if (m_exportSucceeds)
            m_forms.playerHandoff().setMovie(m_app.path() + QStringLiteral("/game001/start.swf"),
                                             QStringLiteral("Game") + QString::number(game));
        return m_exportSucceeds;
    });
    m_forms.setPlayerFactory([](const QString& movie) { return new FakePlayer(movie); });
    QDesktopServices::setUrlHandler(QStringLiteral("file"), &m_urls, "openUrl");
}

ScreenBase* TestScreens::screenNamed(const QString& className) {
    if (className == "frmMain")
        return m_forms.frmMain();
    if (className == "frmSetGame")
        return m_forms.frmSetGame();
    if (className == "frmProgress")
        return m_forms.frmProgress();
    return m_forms.frmSetLang();
}

void TestScreens::cleanupTestCase() {
    QDesktopServices::unsetUrlHandler(QStringLiteral("file"));
}

void TestScreens::init() {
    m_messages = std::make_unique<Msg::AnswerHook>();
    m_exports.clear();
    m_exportSucceeds = false;
    m_urls.urls.clear();
    m_forms.exportParameters() = {};
    ScreenBase::setDisplayGeometryOverride(QRect(0, 0, 1024, 768));
}

void TestScreens::cleanup() {
    QList<QPointer<QWidget>> windows;
    for (QWidget* w : QApplication::topLevelWidgets())
        windows << w;
    for (const QPointer<QWidget>& w : windows)
        delete w.data();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    m_messages.reset();
    ScreenBase::setDisplayGeometryOverride(std::nullopt);
}

ScreenBase* TestScreens::visibleScreen() const {
    ScreenBase* found = nullptr;
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* s = qobject_cast<ScreenBase*>(w); s && s->isVisible()) {
            if (found)
                return nullptr; // never two at once
            found = s;
        }
    return found;
}

// Script words: p<d>/r<d> press/release keypad digit d, P<d>/R<d> the main keyboard's digit,
// a<d> an auto-repeated press and release of keypad digit d, n<d> the release of the physical key of
// keypad digit d arriving as an arrow key (NumLock went off while it was held), s<d> a keypad press
// carrying that physical key's scan code.
void TestScreens::keys(QWidget* target, const QString& script) {
    for (const QString& word : script.split(' ', Qt::SkipEmptyParts)) {
        const Qt::Key key = Qt::Key(Qt::Key_0 + word.mid(1).toInt());
        const QString text = word.mid(1);
        const QChar kind = word.at(0);
        if (kind == 'a') {
            QKeyEvent press(QEvent::KeyPress, key, Qt::KeypadModifier, text, true);
            QKeyEvent release(QEvent::KeyRelease, key, Qt::KeypadModifier, text, true);
            QApplication::sendEvent(target, &press);
            QApplication::sendEvent(target, &release);
            continue;
        }
        const quint32 scanCode = 200 + word.mid(1).toUInt();
        if (kind == 's') {
            QKeyEvent press(QEvent::KeyPress, key, Qt::KeypadModifier, scanCode, 0, 0, text);
            QApplication::sendEvent(target, &press);
            continue;
        }
        if (kind == 'n') {
            QKeyEvent release(QEvent::KeyRelease, Qt::Key_Left, Qt::KeypadModifier, scanCode, 0, 0);
            QApplication::sendEvent(target, &release);
            continue;
        }
        const Qt::KeyboardModifiers mods = kind.isLower() ? Qt::KeypadModifier : Qt::NoModifier;
        if (kind.toLower() == 'p')
            QTest::keyPress(target, key, mods);
        else
            QTest::keyRelease(target, key, mods);
    }
}

void TestScreens::keypad_data() {
    QTest::addColumn<QString>("screen");
    QTest::addColumn<QString>("script");
    QTest::addColumn<QString>("shown");   // class of the screen shown afterwards
    QTest::addColumn<QString>("exports"); // export attempts, "game:lang"

    QTest::newRow("home: keypad 1 goes to the games") << "frmMain"
                                                      << "p1 a1 a1 r1"
                                                      << "frmSetGame"
                                                      << "";
    QTest::newRow("home: keypad 9 does nothing") << "frmMain"
                                                 << "p9 r9"
                                                 << "frmMain"
                                                 << "";
    QTest::newRow("home: keypad 3 goes to my progress") << "frmMain"
                                                        << "p3 r3"
                                                        << "frmProgress"
                                                        << "";
    QTest::newRow("home: main keyboard 3 goes to my progress") << "frmMain"
                                                               << "P3 R3"
                                                               << "frmProgress"
                                                               << "";
    QTest::newRow("progress: keypad 1 to 5 choose a game and stay") << "frmProgress"
                                                                    << "p4 r4 p1 r1 p5 r5"
                                                                    << "frmProgress"
                                                                    << "";
    QTest::newRow("progress: keypad 9 goes home") << "frmProgress"
                                                  << "p9 r9"
                                                  << "frmMain"
                                                  << "";
    QTest::newRow("home: main keyboard 1 goes to the games") << "frmMain"
                                                             << "P1 R1"
                                                             << "frmSetGame"
                                                             << "";
    QTest::newRow("home: keys reaching home after its hand-over belong to the games") << "frmMain"
                                                                                      << "p1 r1 p3 r3"
                                                                                      << "frmSetLang"
                                                                                      << "";
    QTest::newRow("games: keypad 9 goes home") << "frmSetGame"
                                               << "p9 r9"
                                               << "frmMain"
                                               << "";
    QTest::newRow("games: keypad 3 goes to languages") << "frmSetGame"
                                                       << "p3 r3"
                                                       << "frmSetLang"
                                                       << "";
    QTest::newRow("games: keypad 4 exports game 4") << "frmSetGame"
                                                    << "p4 r4"
                                                    << "frmSetGame"
                                                    << "4:";
    QTest::newRow("games: keypad 4 released after NumLock went off") << "frmSetGame"
                                                                     << "s4 n4"
                                                                     << "frmSetGame"
                                                                     << "4:";
    QTest::newRow("games: an arrow key of another physical key does not fire") << "frmSetGame"
                                                                               << "p4 n4 p4 r4"
                                                                               << "frmSetGame"
                                                                               << "4:";
    QTest::newRow("games: keypad 6 to 8 do nothing") << "frmSetGame"
                                                     << "p6 r6 p7 r7 p8 r8"
                                                     << "frmSetGame"
                                                     << "";
    QTest::newRow("games: main keyboard 4 exports game 4") << "frmSetGame"
                                                           << "P4 R4 P9 R9"
                                                           << "frmSetGame"
                                                           << "4:";
    QTest::newRow("games: main keyboard 9 goes home") << "frmSetGame"
                                                      << "P9 R9"
                                                      << "frmMain"
                                                      << "";
    QTest::newRow("languages: keypad 3 exports without sound") << "frmSetLang"
                                                               << "p3 r3"
                                                               << "frmSetLang"
                                                               << "0:";
    QTest::newRow("languages: keypad 9 goes back") << "frmSetLang"
                                                   << "p9 r9"
                                                   << "frmSetGame"
                                                   << "";
    QTest::newRow("languages: keypad 4 and 5 do nothing") << "frmSetLang"
                                                          << "p4 r4 p5 r5"
                                                          << "frmSetLang"
                                                          << "";
}

void TestScreens::keypad() {
    QFETCH(QString, screen);
    QFETCH(QString, script);
    QFETCH(QString, shown);
    QFETCH(QString, exports);

    ScreenBase* start = screenNamed(screen);
    start->move(37, 21);
    start->showScreen();
    keys(start, script);
    if (!exports.isEmpty())
        QTRY_COMPARE_WITH_TIMEOUT(m_exports.join(' '), exports, 5000);
    QTRY_VERIFY(visibleScreen());
    QCOMPARE(visibleScreen()->metaObject()->className(), shown.toLatin1());
    QCOMPARE(visibleScreen()->pos(), QPoint(37, 21));
    QCOMPARE(m_exports.join(' '), exports);
    QCOMPARE(visibleScreen()->PendingKey(), 0);
}

void TestScreens::heldKeyLocksEveryButton() {
    frmSetGame* games = m_forms.frmSetGame();
    games->showScreen();
    HotButton* back = games->button("btnBack");
    keys(games, "p9");
    QCOMPARE(games->PendingKey(), 105);
    QCOMPARE(back->shownPicture().toImage(), back->PictureDown().toImage());
    for (const char* frame : {"Game1Frame", "Game2Frame", "Game3Frame", "Game4Frame", "Game5Frame", "BackFrame"})
        QVERIFY2(!games->frame(QLatin1String(frame))->isEnabled(), frame);
    for (const char* name : {"btnHelp", "btnExit"}) {
        HotButton* b = games->button(QLatin1String(name));
        QVERIFY(!b->isEnabledState());
        QCOMPARE(b->shownPicture().toImage(), b->PictureDisabled().toImage());
    }
    // A mouse click on a game does nothing while the key is held.
    Pointer pointer(games);
    pointer.click(games->button("btnGame2"));
    QCOMPARE(visibleScreen(), games);
    // Auto-repeat neither fires nor releases.
    keys(games, "a9 a9");
    QCOMPARE(visibleScreen(), games);
    keys(games, "r9");
    QTRY_VERIFY(visibleScreen() && visibleScreen() != games);
    QCOMPARE(visibleScreen()->metaObject()->className(), "frmMain");
}

void TestScreens::secondKeyIgnored() {
    frmMain* home = m_forms.frmMain();
    home->showScreen();
    keys(home, "p1 p2 r2");
    QCOMPARE(home->PendingKey(), 97);
    QVERIFY(!home->frame("EditFrame")->isEnabled());
    QCOMPARE(visibleScreen(), home);
    QCOMPARE(m_messages->messages.size(), 0); // the editor was not tried
    keys(home, "r1");
    QTRY_VERIFY(m_forms.existingFrmSetGame() && m_forms.existingFrmSetGame()->isVisible());
    QCOMPARE(m_messages->messages.size(), 0);
}

void TestScreens::unseenReleaseStaysArmed() {
    frmMain* home = m_forms.frmMain();
    home->showScreen();
    keys(home, "p2"); // its release never arrives
    Pointer pointer(home);
    pointer.click(home->button("btnGame"));
    keys(home, "p1 r1");
    QCOMPARE(visibleScreen(), home);
    QCOMPARE(home->PendingKey(), 98);
    QVERIFY(!home->frame("GameFrame")->isEnabled());
    // Pressing and releasing that key again fires it: the editor is missing here.
    keys(home, "p2 r2");
    QCOMPARE(m_messages->texts(), QStringList{"File not exists: " + home->editorPath()});
    QCOMPARE(home->PendingKey(), 0);
    QVERIFY(home->frame("GameFrame")->isEnabled());
}

void TestScreens::keypadIgnoredWhileMouseHeld() {
    frmMain* home = m_forms.frmMain();
    home->showScreen();
    Pointer pointer(home);
    HotButton* help = home->button("btnHelp");
    pointer.moveToGlobal(help->mapToGlobal(QPoint(5, 5)));
    pointer.press(Qt::LeftButton);
    QVERIFY(home->MouseHeld());
    keys(home, "p1 r1");
    QCOMPARE(home->PendingKey(), 0);
    QCOMPARE(visibleScreen(), home);
    // Released off the button: no click, and the keypad works again.
    pointer.moveTo(QPoint(500, 700));
    pointer.release(Qt::LeftButton);
    QVERIFY(!home->MouseHeld());
    QCOMPARE(m_urls.urls.size(), 0);
    keys(home, "p1 r1");
    QTRY_VERIFY(visibleScreen() && visibleScreen() != home);
}

void TestScreens::failedExportKeepsGameAndPicture() {
    frmSetGame* games = m_forms.frmSetGame();
    games->showScreen();
    Pointer pointer(games);
    const QImage game3 = games->button("btnGame3")->PictureNormal().toImage();
    pointer.click(games->button("btnGame3"));
    frmSetLang* lang = m_forms.existingFrmSetLang();
    QVERIFY(lang && lang->isVisible());
    QVERIFY(lang->Pic2()->isVisible());
    QVERIFY(!lang->Pic1()->isVisible());
    QCOMPARE(lang->Pic2()->pixmap().toImage(), game3);

    pointer.click(lang->button("btnCant"));
    QCOMPARE(m_exports, QStringList{"3:CANT"});
    QCOMPARE(m_messages->messages.size(), 1);
    QCOMPARE(m_messages->messages[0].text, QString("注意：無法匯出遊戲。"));
    QCOMPARE(m_messages->messages[0].icon, MsgIcon::Exclamation);
    QCOMPARE(visibleScreen(), lang);
    QVERIFY(!m_forms.existingFrmExporting() || !m_forms.existingFrmExporting()->isVisible());
    QTRY_VERIFY(!m_forms.existingFrmExporting());

    // The mouse is not held back by the failure; the same game is exported again.
    QVERIFY(lang->ExportBusy());
    pointer.click(lang->button("btnMand"));
    QCOMPARE(m_exports, QStringList({"3:CANT", "3:MAND"}));

    // Back and choosing the other game swaps the pictures.
    pointer.click(lang->button("btnBack"));
    frmSetGame* again = m_forms.existingFrmSetGame();
    QVERIFY(again && again->isVisible());
    pointer.click(again->button("btnGame2"));
    lang = m_forms.existingFrmSetLang();
    QVERIFY(lang && lang->isVisible());
    QVERIFY(lang->Pic1()->isVisible());
    QVERIFY(!lang->Pic2()->isVisible());
    QCOMPARE(m_forms.exportParameters().pGame, 2);
}

void TestScreens::keypadQuietForOneSecondAfterFailure() {
    frmSetGame* games = m_forms.frmSetGame();
    games->showScreen();
    keys(games, "p5 r5");
    QCOMPARE(m_exports, QStringList{"5:"});
    QCOMPARE(m_messages->messages.size(), 1);
    QVERIFY(games->ExportBusy());
    QVERIFY(games->Timer1().isActive());
    keys(games, "p9 r9");
    QCOMPARE(visibleScreen(), games);
    QCOMPARE(games->PendingKey(), 0);
    QTRY_VERIFY_WITH_TIMEOUT(!games->ExportBusy(), 5000);
    QVERIFY(!games->Timer1().isActive());
    keys(games, "p9 r9");
    QTRY_VERIFY(visibleScreen() && visibleScreen() != games);
}

void TestScreens::playerShownAtClampedPlaceAndReturns() {
    m_exportSucceeds = true;
    frmSetGame* games = m_forms.frmSetGame();
    games->move(-40, 25);
    games->showScreen();
    Pointer pointer(games);
    pointer.click(games->button("btnGame4"));
    QCOMPARE(m_exports, QStringList{"4:"});
    auto* player = qobject_cast<FakePlayer*>(m_forms.player());
    QVERIFY(player);
    QVERIFY(player->isVisible());
    QCOMPARE(player->windowTitle(), QString("Game4"));
    QCOMPARE(player->pos(), QPoint(0, 0));
    QVERIFY(!games->isVisible());
    QCOMPARE(games->pos(), QPoint(-40, 25)); // the screen itself does not move
    QVERIFY(games->ExportBusy());
    QTRY_VERIFY(!m_forms.existingFrmExporting());

    player->move(12, 34);
    player->quit();
    QCOMPARE(m_forms.existingFrmSetGame(), games); // the same instance, state kept
    QVERIFY(games->isVisible());
    QCOMPARE(games->pos(), QPoint(12, 34));
    // The game left within the second after its export: the same game again at once plays.
    keys(games, "p4 r4");
    QCOMPARE(m_exports, QStringList({"4:", "4:"}));
}

void TestScreens::playerFromLanguageScreenReturnsToGames() {
    m_exportSucceeds = true;
    frmSetGame* games = m_forms.frmSetGame();
    games->showScreen();
    keys(games, "p2 r2");
    frmSetLang* lang = m_forms.existingFrmSetLang();
    QVERIFY(lang && lang->isVisible());
    keys(lang, "p1 r1");
    QCOMPARE(m_exports, QStringList{"2:CANT"});
    auto* player = qobject_cast<FakePlayer*>(m_forms.player());
    QVERIFY(player && player->isVisible());
    QCOMPARE(player->windowTitle(), QString("Game2"));
    player->quit();
    QVERIFY(m_forms.existingFrmSetGame() && m_forms.existingFrmSetGame()->isVisible());
    QCOMPARE(m_forms.existingFrmSetLang(), lang); // kept, hidden
    QVERIFY(!lang->isVisible());
    // Choosing game 3 now brings that same language screen back with game 3's picture.
    keys(m_forms.existingFrmSetGame(), "p3 r3");
    QCOMPARE(m_forms.existingFrmSetLang(), lang);
    QVERIFY(lang->isVisible());
    QVERIFY(lang->Pic2()->isVisible() && !lang->Pic1()->isVisible());
    // Back within the second after the export: the keypad works at once, and game 3 is exported.
    QVERIFY(!lang->ExportBusy());
    keys(lang, "p3 r3");
    QCOMPARE(m_exports, QStringList({"2:CANT", "3:"}));
}

void TestScreens::clamping_data() {
    QTest::addColumn<QRect>("display");
    QTest::addColumn<QPoint>("screen");
    QTest::addColumn<QPoint>("player");

    const QRect exact(0, 0, 1024, 768);
    QTest::newRow("1024x768: anywhere gives 0,0 (off right and bottom)") << exact << QPoint(300, 200) << QPoint(0, 0);
    QTest::newRow("1024x768: off left and top") << exact << QPoint(-500, -90) << QPoint(0, 0);
    const QRect big(0, 0, 1280, 1024);
    QTest::newRow("inside stays") << big << QPoint(100, 200) << QPoint(100, 200);
    QTest::newRow("off the left edge") << big << QPoint(-30, 200) << QPoint(0, 200);
    QTest::newRow("off the top edge") << big << QPoint(100, -1) << QPoint(100, 0);
    QTest::newRow("past the right edge") << big << QPoint(257, 200) << QPoint(256, 200);
    QTest::newRow("right edge exactly on the display's edge") << big << QPoint(256, 256) << QPoint(256, 256);
    QTest::newRow("past the bottom edge") << big << QPoint(100, 900) << QPoint(100, 256);
    QTest::newRow("wholly off, bottom right") << big << QPoint(5000, 5000) << QPoint(256, 256);
}

void TestScreens::clamping() {
    QFETCH(QRect, display);
    QFETCH(QPoint, screen);
    QFETCH(QPoint, player);
    QCOMPARE(clampToDisplay(screen, QSize(1024, 768), display), player);
}

void TestScreens::dragging_data() {
    QTest::addColumn<QList<int>>("buttons"); // pressed in order, released in reverse
    QTest::addColumn<QPoint>("at");
    QTest::addColumn<bool>("moves");

    const QPoint background(40, 740); // clear of every button and label
    QTest::newRow("left") << QList<int>{Qt::LeftButton} << background << true;
    QTest::newRow("right") << QList<int>{Qt::RightButton} << background << false;
    QTest::newRow("left and right together") << QList<int>{Qt::LeftButton, Qt::RightButton} << background << false;
    QTest::newRow("middle") << QList<int>{Qt::MiddleButton} << background << false;
    QTest::newRow("left on the digit 1") << QList<int>{Qt::LeftButton} << QPoint(200, 370) << false;
    QTest::newRow("left on the digit 9") << QList<int>{Qt::LeftButton} << QPoint(957, 725) << false;
}

void TestScreens::dragging() {
    QFETCH(QList<int>, buttons);
    QFETCH(QPoint, at);
    QFETCH(bool, moves);
    frmSetGame* games = m_forms.frmSetGame();
    games->move(100, 100);
    games->showScreen();
    Pointer pointer(games);
    pointer.moveTo(at);
    QCOMPARE(games->childAt(at), games->lblDrag()); // the digits let clicks through to what lies beneath
    for (int b : buttons)
        pointer.press(Qt::MouseButton(b));
    pointer.moveToGlobal(pointer.global() + QPoint(30, -20));
    pointer.moveToGlobal(pointer.global() + QPoint(-10, -5));
    QCOMPARE(games->pos(), moves ? QPoint(120, 75) : QPoint(100, 100));
    QVERIFY(!games->MouseHeld());
    for (auto it = buttons.crbegin(); it != buttons.crend(); ++it)
        pointer.release(Qt::MouseButton(*it));
    pointer.moveToGlobal(pointer.global() + QPoint(7, 7));
    QCOMPARE(games->pos(), moves ? QPoint(120, 75) : QPoint(100, 100));
}

void TestScreens::buttonsAreNamedAndNumbered_data() {
    QTest::addColumn<QString>("screen");
    QTest::addColumn<QStringList>("numbered"); // the keyed buttons, in the order of their digits
    QTest::newRow("home") << "frmMain" << QStringList{"btnGame", "btnEdit", "btnProgress"};
    QTest::newRow("games") << "frmSetGame" << QStringList{"btnGame1", "btnGame2", "btnGame3", "btnGame4", "btnGame5"};
    QTest::newRow("languages") << "frmSetLang" << QStringList{"btnCant", "btnMand", "btnNoMusic"};
    QTest::newRow("progress") << "frmProgress"
                              << QStringList{"btnProgress1", "btnProgress2", "btnProgress3", "btnProgress4",
                                             "btnProgress5"};
}

// Every button tells a screen reader its Chinese label and its tooltip; every keyed button shows its
// digit under it, where the pupil looks for the key (the home screen too).
void TestScreens::buttonsAreNamedAndNumbered() {
    QFETCH(QString, screen);
    QFETCH(QStringList, numbered);
    ScreenBase* s = screenNamed(screen);
    const QList<HotButton*> all = s->findChildren<HotButton*>();
    QVERIFY(all.size() >= numbered.size() + 2);
    for (HotButton* b : all) {
        QVERIFY2(!b->toolTip().isEmpty(), qPrintable(b->objectName()));
        QCOMPARE(b->accessibleName(), b->toolTip());
        QCOMPARE(b->accessibleDescription(), b->toolTip());
    }
    QList<QLabel*> digits;
    for (QLabel* label : s->findChildren<QLabel*>())
        if (label->text().size() == 1 && label->text().at(0).isDigit())
            digits << label;
    for (int i = 0; i < numbered.size(); ++i) {
        const QRect button(s->button(numbered.at(i))->mapTo(s, QPoint(0, 0)), s->button(numbered.at(i))->size());
        QLabel* digit = nullptr;
        for (QLabel* label : digits)
            if (label->text() == QString::number(i + 1))
                digit = label;
        QVERIFY2(digit, qPrintable(numbered.at(i)));
        const QRect under = digit->geometry();
        QVERIFY2(under.top() >= button.center().y() && under.top() <= button.bottom() + 40, qPrintable(numbered.at(i)));
        QVERIFY2(under.center().x() > button.left() && under.center().x() < button.right(), qPrintable(numbered.at(i)));
    }
}

void TestScreens::editorMissing() {
    frmMain* home = m_forms.frmMain();
    home->showScreen();
    keys(home, "p2 r2");
    QCOMPARE(m_messages->messages.size(), 1);
    QCOMPARE(m_messages->messages[0].text, "File not exists: " + m_context.AppPath + "ZEVerurede/ZEVErurede.exe");
    QCOMPARE(m_messages->messages[0].icon, MsgIcon::Critical);
    QCOMPARE(visibleScreen(), home);
    HotButton* edit = home->button("btnEdit");
    QCOMPARE(edit->shownPicture().toImage(), edit->PictureNormal().toImage());
    QVERIFY(home->frame("GameFrame")->isEnabled() && home->frame("EditFrame")->isEnabled());
    QVERIFY(home->button("btnExit")->isEnabledState() && home->button("btnHelp")->isEnabledState());
}

void TestScreens::helpOpensPage() {
    frmSetLang* lang = m_forms.frmSetLang();
    lang->showScreen();
    Pointer pointer(lang);
    pointer.click(lang->button("btnHelp"));
    QCOMPARE(m_urls.urls, QList<QUrl>{QUrl::fromLocalFile(m_context.AppPath + "help/help.htm")});
    QVERIFY(!lang->MouseHeld());
    QCOMPARE(visibleScreen(), lang);
}

void TestScreens::helpPageMissing() {
    const QString page = m_context.AppPath + "help/help.htm";
    QVERIFY(QFile::rename(page, page + ".away"));
    frmMain* home = m_forms.frmMain();
    home->showScreen();
    Pointer pointer(home);
    pointer.click(home->button("btnHelp"));
    QVERIFY(QFile::rename(page + ".away", page));
    // A clear message naming the page; the desktop is not asked, the screen stays usable.
    QCOMPARE(m_urls.urls.size(), 0);
    QCOMPARE(m_messages->messages.size(), 1);
    QVERIFY2(m_messages->messages[0].text.contains(page), qPrintable(m_messages->messages[0].text));
    QCOMPARE(m_messages->messages[0].icon, MsgIcon::Exclamation);
    QCOMPARE(visibleScreen(), home);
    QVERIFY(!home->MouseHeld());
}

// Over a long day the folders of ended games go, all but the latest few; a game still playing and
// anything outside the workspace stay.
void TestScreens::endedGamesLeaveTheWorkspace() {
    QTemporaryDir temp;
    QVERIFY(temp.isValid());
    const QString work = temp.path() + "/jextemp/";
    QVERIFY(modMain::PrepareWorkFolder(work));
    const QString savedWork = m_context.WorkPath;
    m_context.WorkPath = work;
    constexpr int Games = 12, Kept = 8;
    const auto game = [&work](int n) { return work + QStringLiteral("game%1/").arg(n, 3, 10, QLatin1Char('0')); };
    for (int n = 1; n <= Games + 1; ++n)
        QVERIFY(TestFiles::writeFile(game(n) + "start.swf", "movie") && TestFiles::writeFile(game(n) + "data/a", "a"));
    QVERIFY(TestFiles::writeFile(m_app.path() + "/game001/start.swf", "movie"));
    QPointer<FakePlayer> playing;
    for (int n = 1; n <= Games + 1; ++n) {
        m_forms.playerHandoff().setMovie(game(n) + "start.swf", QStringLiteral("Game4"));
        auto* player = qobject_cast<FakePlayer*>(m_forms.player());
        QVERIFY(player);
        if (n > Games) {
            playing = player;
            break;
        }
        QPointer<FakePlayer> gone(player);
        player->quit();
        QTRY_VERIFY(gone.isNull());
    }
    m_forms.playerHandoff().setMovie(m_app.path() + "/game001/start.swf", QStringLiteral("Game4"));
    qobject_cast<FakePlayer*>(m_forms.player())->quit();
    QTRY_VERIFY(m_forms.player() == nullptr);
    for (int n = 1; n <= Games + 1; ++n)
        QCOMPARE(QFileInfo::exists(game(n)), n > Games - Kept);
    QVERIFY(QFileInfo::exists(m_app.path() + "/game001/start.swf"));
    playing->quit();
    QTRY_VERIFY(playing.isNull());
    m_context.WorkPath = savedWork;
}

QTEST_MAIN(TestScreens)

// The answers a game reports are recorded against the package entries its export asked (a question read
// back with its markup characters included); answers to questions it did not ask, unreadable ones and a
// mode choice of a game without modes leave the record as it was.
void TestScreens::answersOfAGameGoIntoTheRecord() {
    LauncherFixture package;
    QVERIFY(package.isValid());
    QStringList lines;
    for (int i = 0; i < 19; ++i)
        lines << QStringLiteral("s%1\tline %1").arg(i);
    lines << "s\ta & b";
    QVERIFY(package.write("data/GameData/game4.txt", "\xEF\xBB\xBF\r\n" + lines.join("\r\n").toUtf8()));
    QVERIFY(package.write("data/game4/typing04.swf", "FWS movie"));
    QVERIFY(package.write("data/game4/data/x", "x"));
    QTemporaryDir data;
    record::Recorder recorder(data.filePath("record.sqlite"));
    Forms forms(package.context);
    forms.setRecorder(&recorder);
    forms.setPlayerFactory([](const QString& movie) { return new AnsweringPlayer(movie); });
    forms.exporter().setHandoff(&forms.playerHandoff());
    QVERIFY(forms.exporter().ExportGame(4, QString()));
    auto* player = qobject_cast<AnsweringPlayer*>(forms.player());
    QVERIFY(player);

    emit player->answered("q=a+%26+b&ok=0&seconds=3.5&chars=2&wrong=b&mode=&hints=0");
    emit player->answered("q=not+asked&ok=1&seconds=1&chars=1");
    emit player->answered("garbage");
    emit player->modeChosen("quick,nohints");
    recorder.flush();
    const QString id = record::packageIdentity(package.app);
    QCOMPARE(recorder.answerCounts(id, 4), (QHash<QString, qint64>{{"a & b", 1}}));
    QCOMPARE(recorder.schedules(id, 4).value("a & b").reps, 0);
    QCOMPARE(recorder.meta("pref.game4.mode"), QString());
    delete player;
}

// A wrong code of game 2 is held against the codes its export wrote: a wrong key is kept as the pair and
// counts against the key needed; a right code counts for each of its keys.
void TestScreens::codeGameAnswersKeepTheirMistake() {
    LauncherFixture package;
    QVERIFY(package.isValid());
    QVERIFY(fixture::makePackage(package.app));
    QTemporaryDir data;
    record::Recorder recorder(data.filePath("record.sqlite"));
    Forms forms(package.context);
    forms.setRecorder(&recorder);
    forms.setPlayerFactory([](const QString& movie) { return new AnsweringPlayer(movie); });
    forms.exporter().setHandoff(&forms.playerHandoff());
    QVERIFY(forms.exporter().ExportGame(2, QString()));
    auto* player = qobject_cast<AnsweringPlayer*>(forms.player());
    QVERIFY(player);
    const GameExporter::ExportedGame* game = forms.exporter().exported(package.work + "game001/");
    QVERIFY(game && game->codesOf.size() >= 2);
    const QList<QString> asked = game->codesOf.keys();
    const QString code = game->codesOf.value(asked[0]).value(0).toLower();
    QVERIFY(!code.isEmpty());
    const QChar typedKey = code[0] == u'p' ? u's' : u'p';
    const QString typed = typedKey + code.mid(1);
    const auto args = [](const QString& question, bool ok, const QString& typed, bool timeout) {
        return QStringLiteral("q=%1&ok=%2&seconds=3&chars=1&wrong=&mode=cangjie&hints=1&typed=%3&timeout=%4")
            .arg(QString::fromLatin1(QUrl::toPercentEncoding(question)), QString::number(int(ok)), typed,
                 QString::number(int(timeout)));
    };
    emit player->answered(args(asked[0], false, typed, false));
    emit player->answered(args(asked[0], true, code, false));
    emit player->answered(args(asked[1], false, "", true));
    recorder.flush();
    record::RecordSummary summary;
    QVERIFY(record::summariseRecord(data.filePath("record.sqlite"), {}, &summary).isOk());
    QCOMPARE(summary.pupil.games.at(1).rounds, 3);
    QCOMPARE(summary.keys.topConfusions(-1), (QList<record::Confusion>{{code[0], typedKey, 1}}));
    QCOMPARE(summary.keys.key(code[0]).right, code.count(code[0]));
    delete player;
}

// A game that takes the pupil to a level above the one they were told about: once the player has gone,
// the certificate is offered; yes writes it into the pupil's documents folder and opens it. A game at the
// same level offers nothing again.
void TestScreens::aNewLevelOffersItsCertificate() {
    LauncherFixture package;
    QVERIFY(package.isValid());
    QStringList lines;
    for (int i = 0; i < 20; ++i)
        lines << QStringLiteral("s%1\tline %1").arg(i);
    QVERIFY(package.write("data/GameData/game4.txt", lines.join("\n").toUtf8()));
    QVERIFY(package.write("data/game4/typing04.swf", "FWS movie"));
    QVERIFY(package.write("data/game4/data/x", "x"));
    QVERIFY(package.write("tamo.ini", "[Levels]\nLevel1=新手\nLevel2=快手\nLevel2Speed=10\n"));
    QTemporaryDir home;
    const QByteArray savedHome = qgetenv("HOME"), savedConfig = qgetenv("XDG_CONFIG_HOME");
    qputenv("HOME", QFile::encodeName(home.path()));
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(home.filePath(".config")));
    const auto restore = qScopeGuard([&] {
        qputenv("HOME", savedHome);
        savedConfig.isNull() ? qunsetenv("XDG_CONFIG_HOME") : qputenv("XDG_CONFIG_HOME", savedConfig);
    });
    QTemporaryDir data;
    record::Recorder recorder(data.filePath("chan.sqlite"));
    Forms forms(package.context);
    forms.setRecorder(&recorder);
    forms.setPlayerFactory([](const QString& movie) { return new AnsweringPlayer(movie); });
    forms.exporter().setHandoff(&forms.playerHandoff());
    // Five lines of 30 characters, each right in 30 seconds: 150 characters at 60 a minute.
    const auto play = [&] {
        QVERIFY(forms.exporter().ExportGame(4, QString()));
        QPointer<QWidget> player = forms.player();
        QVERIFY(qobject_cast<AnsweringPlayer*>(player));
        for (int i = 0; i < 5; ++i)
            emit qobject_cast<AnsweringPlayer*>(player)->answered(
                QStringLiteral("q=line+%1&ok=1&seconds=30&chars=30&wrong=").arg(i));
        delete player;
    };
    m_messages->setNextAnswer(Msg::Yes);
    play();
    QTRY_COMPARE(m_urls.urls.size(), 1);
    const QString pdf = m_urls.urls[0].toLocalFile();
    QCOMPARE(QFileInfo(pdf).absolutePath(), QDir(home.filePath("Documents")).absolutePath());
    // Named by the record's pupil (here the test's own login, without a full name).
    const QString pupil = recorder.meta("name").isEmpty() ? recorder.meta("account") : recorder.meta("name");
    QCOMPARE(QFileInfo(pdf).fileName(),
             "證書-" + pupil + "-快手-" + QDate::currentDate().toString(Qt::ISODate) + ".pdf");
    QVERIFY(QFileInfo(pdf).size() > 1000);
    QCOMPARE(m_messages->texts().size(), 2);
    QVERIFY2(m_messages->texts()[0].contains("「快手」") && m_messages->texts()[0].contains("每分鐘打 60 字"),
             qPrintable(m_messages->texts()[0]));
    QVERIFY(m_messages->texts()[1].contains(QDir::toNativeSeparators(pdf)));
    QCOMPARE(recorder.meta("level.known"), "快手");

    play();
    QTest::qWait(50);
    QCOMPARE(m_messages->texts().size(), 2);
    QCOMPARE(m_urls.urls.size(), 1);
    m_messages->messages.clear();
}

// A new pupil of game 2 on its lesson path is offered the placement round once, on choosing a language;
// taken (Enter), it asks two of each lesson, easiest first, and its answers place the pupil: the lessons
// before the first one missed are placed past, and the next round takes that lesson.
void TestScreens::placementRoundPlacesThePupil() {
    LauncherFixture package;
    QVERIFY(package.isValid());
    QVERIFY(fixture::makePackage(package.app));
    QVERIFY(package.write("data/GameData/path.txt", "[一]\nGame=2\nSeconds=4\nEntries=日 月 金 木 水\n\n"
                                                    "[二]\nGame=2\nSeconds=4\nEntries=火 土 竹 戈 十\n\n"
                                                    "[三]\nGame=2\nSeconds=4\nEntries=大 中 一 弓 人\n"));
    QTemporaryDir data;
    record::Recorder recorder(data.filePath("record.sqlite"));
    Forms forms(package.context);
    forms.setRecorder(&recorder);
    forms.setPlayerFactory([](const QString& movie) { return new AnsweringPlayer(movie); });
    frmSetLang* lang = forms.frmSetLang();
    lang->SetPic(1);
    lang->showScreen();
    m_messages->setNextAnswer(Msg::Yes);
    keys(lang, "p3 r3");
    QTRY_VERIFY_WITH_TIMEOUT(forms.player(), 10000);
    QCOMPARE(m_messages->messages.size(), 1);
    QCOMPARE(m_messages->messages[0].icon, MsgIcon::Question);
    QCOMPARE(m_messages->messages[0].buttons, Msg::Yes | Msg::No);
    QCOMPARE(m_messages->messages[0].defaultButton, Msg::Yes);

    const QString typingXml = QString::fromUtf8(TestFiles::readFile(package.work + "game001/data/typing.xml"));
    QVERIFY2(typingXml.contains(u"<game placement=\"1\"/>"_qs), qPrintable(typingXml.left(300)));
    QStringList asked;
    static const QRegularExpression qn(QStringLiteral("qn=\"([^\"]*)\""));
    for (auto it = qn.globalMatch(typingXml); it.hasNext();)
        asked << it.next().captured(1);
    QCOMPARE(asked.size(), 6);
    const QStringList lessonOne = {"日", "月", "金", "木", "水"}, lessonTwo = {"火", "土", "竹", "戈", "十"};
    QVERIFY2(lessonOne.contains(asked[0]) && lessonOne.contains(asked[1]) && lessonTwo.contains(asked[2]) &&
                 lessonTwo.contains(asked[3]),
             qPrintable(asked.join(' ')));
    auto* player = qobject_cast<AnsweringPlayer*>(forms.player());
    QVERIFY(player);
    // Lesson 一 right and quick, then a miss in lesson 二: the round ends there.
    for (int i = 0; i < 4; ++i)
        emit player->answered(
            QStringLiteral("q=%1&ok=%2&seconds=2&chars=1&wrong=&mode=cangjie&hints=1")
                .arg(QString::fromLatin1(QUrl::toPercentEncoding(asked[i])), QString::number(int(i < 3))));
    recorder.flush();
    const record::PathPlacement placed = record::parsePlacement(recorder.meta(record::placementKey(2)));
    QCOMPARE(placed.start, QStringLiteral("二"));
    QCOMPARE(placed.by, QStringLiteral("placement"));
    QVERIFY(placed.offered);
    const GameExporter::PathView view = forms.exporter().pathView(2);
    QCOMPARE(view.progress.practised, 1);
    QVERIFY(view.progress.lessons.at(0).placedPast && !view.progress.lessons.at(1).done);
    QVERIFY(!forms.exporter().offersPlacement(2));
    delete player;
}

#include "tst_screens.moc"
