// The home screen's 老師的功課: the homework the sender kept in the pupil's record, open today, as cards
// with keypad 4 to 6 (earliest end first); a card plays its game with the assigned list (a speaking game
// by way of the language screen, whose back key comes home and forgets the list), and the next export
// plays the package's default again. Game selection's 重溫錯字 cards follow the record's mistakes of games
// 2 and 3 and lead by the language screen to a round of them. With TAMO_SCREENSHOT_DIR set, the home screen
// with homework and game selection with a 重溫錯字 card are saved there as PNG files to be looked at.
#include "export/gameexporter.h"
#include "export/launchercontext.h"
#include "export/window/frmexporting.h"
#include "record/packageidentity.h"
#include "record/recorder.h"
#include "record/recordlocation.h"
#include "results/assignment.h"
#include "screens/forms.h"
#include "screens/frmmain.h"
#include "screens/frmsetgame.h"
#include "screens/frmsetlang.h"
#include "screens/pointer.h"
#include "services/message.h"
#include "support/recordfixture.h"
#include "support/testfiles.h"
#include "widgets/hotbutton.h"

#include <QApplication>
#include <QDir>
#include <QLabel>
#include <QPointer>
#include <QTemporaryDir>
#include <QTest>

class TestHomeworkScreen : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();
    void cards_data();
    void cards();
    void cardsFollowTheRecord();
    void reviewCardsFollowTheMistakes();

private:
    // Keypad digits: "p4 r4" presses and releases keypad 4.
    void keys(QWidget* target, const QString& script);
    ScreenBase* visibleScreen() const;
    void store(const QList<results::Assignment>& homework);

    QTemporaryDir m_app;
    LauncherContext m_context;
    std::unique_ptr<Forms> m_forms;
    std::unique_ptr<Msg::AnswerHook> m_messages;
    QStringList m_exports; // "game:lang:list" per attempt, list as the export found it
    QList<bool> m_reviews; // per attempt: whether the exporter was to make a 重溫錯字 round
};

namespace {
results::Assignment homework(int game, const QString& list, int fromDays, int toDays) {
    results::Assignment a;
    a.className = QStringLiteral("4A");
    a.game = game;
    a.list = list;
    a.from = QDate::currentDate().addDays(fromDays);
    a.to = QDate::currentDate().addDays(toDays);
    return a;
}
} // namespace

void TestHomeworkScreen::initTestCase() {
    silenceOffscreenRaise();
    QVERIFY(m_app.isValid());
    m_context.AppPath = m_app.path() + '/';
    qputenv("XDG_DATA_HOME", QFile::encodeName(m_app.path() + "/data"));
    QVERIFY(QDir().mkpath(record::recordFolder()));
    QVERIFY(RecordFixture::write(record::recordPath(), QStringLiteral("amy"), QStringLiteral("陳美美"), {}));
}

void TestHomeworkScreen::init() {
    m_messages = std::make_unique<Msg::AnswerHook>();
    m_exports.clear();
    m_reviews.clear();
    m_forms = std::make_unique<Forms>(m_context);
    m_forms->setExportRunner([this](int game, const QString& lang) {
        m_exports << QStringLiteral("%1:%2:%3").arg(game).arg(lang, m_context.practisedList(game));
        m_reviews << m_forms->exporter().reviewRound();
        return false;
    });
    ScreenBase::setDisplayGeometryOverride(QRect(0, 0, 1024, 768));
}

void TestHomeworkScreen::cleanup() {
    QList<QPointer<QWidget>> windows;
    for (QWidget* w : QApplication::topLevelWidgets())
        windows << w;
    for (const QPointer<QWidget>& w : windows)
        delete w.data();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    m_forms.reset();
    m_messages.reset();
    ScreenBase::setDisplayGeometryOverride(std::nullopt);
}

void TestHomeworkScreen::keys(QWidget* target, const QString& script) {
    for (const QString& word : script.split(' ', Qt::SkipEmptyParts)) {
        const Qt::Key key = Qt::Key(Qt::Key_0 + word.mid(1).toInt());
        // The screen shown now takes the key, once a hand-over has closed the one before.
        QTRY_VERIFY_WITH_TIMEOUT(visibleScreen(), 3000);
        QPointer<ScreenBase> to = visibleScreen();
        QWidget* receiver = to ? static_cast<QWidget*>(to.data()) : target;
        if (word.at(0) == 'p')
            QTest::keyPress(receiver, key, Qt::KeypadModifier);
        else
            QTest::keyRelease(receiver, key, Qt::KeypadModifier);
        // An export's screen takes no key for a second after it: wait that out between words.
        QTRY_VERIFY_WITH_TIMEOUT(!to || !to->ExportBusy(), 3000);
    }
}

ScreenBase* TestHomeworkScreen::visibleScreen() const {
    // The one screen shown; none while two are (a hand-over in progress).
    ScreenBase* found = nullptr;
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* s = qobject_cast<ScreenBase*>(w); s && s->isVisible() && !s->isClosed()) {
            if (found)
                return nullptr;
            found = s;
        }
    return found;
}

void TestHomeworkScreen::store(const QList<results::Assignment>& homework) {
    QVERIFY(results::storeAssignments(record::recordPath(), homework).isOk());
}

// The homework kept in the record, the cards the home screen shows (their lists, in order), the keys
// pressed there and the exports they made.
void TestHomeworkScreen::cards_data() {
    QTest::addColumn<QList<results::Assignment>>("kept");
    QTest::addColumn<QStringList>("cards");
    QTest::addColumn<QString>("script");
    QTest::addColumn<QStringList>("exports");
    QTest::addColumn<QString>("shown"); // the screen shown at the end
    QTest::newRow("no homework: no card, key 4 does nothing")
        << QList<results::Assignment>{} << QStringList{} << "p4 r4" << QStringList{} << "frmMain";
    QTest::newRow("a sentence list: key 4 plays it")
        << QList<results::Assignment>{homework(4, u"中秋節"_qs, -1, 3)} << QStringList{u"中秋節"_qs} << "p4 r4"
        << QStringList{u"4::中秋節"_qs} << "frmMain";
    QTest::newRow("ended and future homework left out, earliest end first, key 5 the second")
        << QList<results::Assignment>{homework(4, u"第一課"_qs, -9, -1), homework(5, u"靜夜思"_qs, 0, 6),
                                      homework(4, u"第二課"_qs, -2, 2), homework(4, u"第九課"_qs, 1, 9)}
        << QStringList{u"第二課"_qs, u"靜夜思"_qs} << "p5 r5 p6 r6" << QStringList{u"5::靜夜思"_qs} << "frmMain";
    QTest::newRow("a speaking game asks for the language, then plays the list")
        << QList<results::Assignment>{homework(2, u"第三課"_qs, 0, 0)} << QStringList{u"第三課"_qs} << "p4 r4 p1 r1"
        << QStringList{u"2:CANT:第三課"_qs} << "frmSetLang";
    QTest::newRow("the language screen's back comes home and forgets the list")
        << QList<results::Assignment>{homework(3, u"中秋節"_qs, 0, 0)} << QStringList{u"中秋節"_qs}
        << "p4 r4 p9 r9 p1 r1 p3 r3 p2 r2" << QStringList{"3:MAND:"} << "frmSetLang";
    QTest::newRow("after homework the game's own button plays the default")
        << QList<results::Assignment>{homework(4, u"中秋節"_qs, 0, 0)} << QStringList{u"中秋節"_qs}
        << "p4 r4 p1 r1 p4 r4" << QStringList{u"4::中秋節"_qs, "4::"} << "frmSetGame";
    QTest::newRow("more than three: the three that end first")
        << QList<results::Assignment>{homework(4, "a", 0, 4), homework(4, "b", 0, 3), homework(4, "c", 0, 2),
                                      homework(4, "d", 0, 1)}
        << QStringList{"d", "c", "b"} << "p6 r6" << QStringList{"4::b"} << "frmMain";
}

void TestHomeworkScreen::cards() {
    QFETCH(QList<results::Assignment>, kept);
    QFETCH(QStringList, cards);
    QFETCH(QString, script);
    QFETCH(QStringList, exports);
    QFETCH(QString, shown);
    store(kept);
    frmMain* home = m_forms->frmMain();
    home->showScreen();
    QStringList lists;
    for (const results::Assignment& a : home->homework())
        lists << a.list;
    QCOMPARE(lists, cards);
    for (int i = 0; i < frmMain::HomeworkCards; ++i) {
        HotButton* card = home->button(QStringLiteral("btnHomework%1").arg(i + 1));
        QCOMPARE(card->isVisibleTo(home), i < cards.size());
        if (i < cards.size())
            QVERIFY2(card->accessibleName().contains(cards.at(i)), qPrintable(card->accessibleName()));
    }
    QCOMPARE(home->findChild<QWidget*>(QStringLiteral("lblHomework"))->isVisibleTo(home), !cards.isEmpty());
    if (QTest::currentDataTag() == QByteArray("ended and future homework left out, earliest end first, key 5 the "
                                              "second")) {
        const QString folder = qEnvironmentVariable("TAMO_SCREENSHOT_DIR");
        if (!folder.isEmpty())
            QVERIFY(QDir().mkpath(folder) && home->grab().save(folder + "/home-homework.png"));
    }
    keys(home, script);
    QTRY_COMPARE_WITH_TIMEOUT(m_exports, exports, 5000);
    QTRY_VERIFY(visibleScreen() && QString::fromLatin1(visibleScreen()->metaObject()->className()) == shown);
    // Every export that failed said so; none left a list behind for the next one.
    QCOMPARE(m_messages->messages.size(), exports.size());
    for (int game = 2; game <= 5; ++game)
        QCOMPARE(m_context.practisedList(game), QString());
    QCOMPARE(m_forms->exportParameters().pList, QString());
}

// Homework the sender brings while the home screen is up shows without a new screen.
void TestHomeworkScreen::cardsFollowTheRecord() {
    store({});
    frmMain* home = m_forms->frmMain();
    home->showScreen();
    QVERIFY(home->homework().isEmpty());
    store({homework(5, u"春曉"_qs, 0, 1)});
    QTRY_COMPARE_WITH_TIMEOUT(home->homework().size(), 1, 8000);
    QVERIFY(home->button(QStringLiteral("btnHomework1"))->isVisibleTo(home));
}

// Without mistakes in the record game selection shows no 重溫錯字 card and keys 6 and 7 do nothing; a wrong
// answer of game 3 brings its card (keypad 7) and not game 2's; the card leads to the language screen,
// which names the round, and a language exports game 3 as a 重溫錯字 round; a failed export leaves the
// round chosen, and back forgets it.
void TestHomeworkScreen::reviewCardsFollowTheMistakes() {
    record::Recorder recorder(record::recordPath());
    m_forms->setRecorder(&recorder);
    frmSetGame* games = m_forms->frmSetGame();
    games->showScreen();
    const auto shownCards = [games] {
        QStringList out;
        for (const char* name : {"btnReview2", "btnReview3"})
            if (games->button(QLatin1String(name))->isVisibleTo(games))
                out << QLatin1String(name);
        return out;
    };
    QCOMPARE(shownCards(), QStringList());
    keys(games, "p6 r6 p7 r7");
    QCOMPARE(visibleScreen(), games);
    QCOMPARE(m_exports, QStringList());

    record::Answer wrong;
    wrong.package = record::packageIdentity(m_context.AppPath);
    wrong.game = 3;
    wrong.entry = QStringLiteral("學校");
    wrong.answeredAt = QDateTime::currentDateTime();
    wrong.seconds = 4;
    wrong.chars = 2;
    wrong.mode = QStringLiteral("cangjie");
    wrong.typed = QStringLiteral("hbd dyk");
    wrong.mistake = QStringLiteral("missing");
    recorder.record(wrong);
    games->refreshReview();
    QCOMPARE(shownCards(), QStringList{"btnReview3"});
    if (const QString dir = qEnvironmentVariable("TAMO_SCREENSHOT_DIR"); !dir.isEmpty())
        QVERIFY(games->grab().save(QDir(dir).filePath("setgame-review.png")));

    keys(games, "p7 r7");
    QTRY_VERIFY(qobject_cast<frmSetLang*>(visibleScreen()));
    auto* language = qobject_cast<frmSetLang*>(visibleScreen());
    QVERIFY(language->lblReview()->isVisibleTo(language));
    QVERIFY(language->Pic2()->isVisibleTo(language));
    if (const QString dir = qEnvironmentVariable("TAMO_SCREENSHOT_DIR"); !dir.isEmpty())
        QVERIFY(language->grab().save(QDir(dir).filePath("setlang-review.png")));
    keys(language, "p3 r3");
    QCOMPARE(m_exports, QStringList{"3::"});
    QCOMPARE(m_reviews, QList<bool>{true});
    // The export failed (the runner says so): the same round again with another language.
    keys(language, "p1 r1");
    QCOMPARE(m_exports, (QStringList{"3::", "3:CANT:"}));
    QCOMPARE(m_reviews, (QList<bool>{true, true}));
    QVERIFY(!m_forms->exporter().reviewRound());
    // Back to game selection: game 3 itself plays an ordinary round.
    keys(language, "p9 r9");
    QTRY_VERIFY(qobject_cast<frmSetGame*>(visibleScreen()));
    keys(visibleScreen(), "p3 r3");
    QTRY_VERIFY(qobject_cast<frmSetLang*>(visibleScreen()));
    language = qobject_cast<frmSetLang*>(visibleScreen());
    QVERIFY(!language->lblReview()->isVisibleTo(language));
    keys(language, "p3 r3");
    QCOMPARE(m_reviews, (QList<bool>{true, true, false}));
    m_forms->setRecorder(nullptr);
}

QTEST_MAIN(TestHomeworkScreen)
#include "tst_homeworkscreen.moc"
