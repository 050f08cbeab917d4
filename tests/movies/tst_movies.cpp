// Plays the built game engines and the opening movie through the real player on generated game
// folders, types into them like a pupil, and follows the commands they send.
#include "player/playerprocess.h"
#include "player/swf.h"
#include "record/answercommand.h"
#include "support/fscommands.h"
#include "support/testfiles.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QHash>
#include <QImage>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QPainter>
#include <QScreen>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QWebEngineView>

namespace {

const QByteArray Bom("\xEF\xBB\xBF");

// A question file as the launcher writes it: UTF-8 with a byte-order mark, CR LF line ends; gameAttributes
// go into its <game> element (the code games' remembered mode and hints).
QByteArray questionList(const QStringList& questions, const QString& gameAttributes = {}) {
    QStringList lines{"<?xml version=\"1.0\" encoding=\"utf-8\"?>", "<typing>", "   <game" + gameAttributes + "/>",
                      "   <questions total_que=\"20\">"};
    for (const QString& q : questions)
        lines << "       " + q;
    lines << "   </questions>"
          << "</typing>";
    return Bom + lines.join("\r\n").toUtf8();
}

QByteArray poemFile(const QString& graphic, const QString& text) {
    return Bom + QString("<?xml version=\"1.0\" encoding=\"utf-8\"?>\r\n<game graphic=\"%1\" retry=\"1\">\r\n<text>%2"
                         "</text>\r\n</game>")
                     .arg(graphic, text)
                     .toUtf8();
}

using TestFiles::writeFile;

// The ANSWER commands of a game as "question|ok|chars|wrong|mode|hints", the code games' with "|typed|timeout"
// after (the seconds only checked to be a time the round can have taken), or a line saying what could not
// be read.
QStringList answersOf(const QSignalSpy& spy) {
    QStringList out;
    for (const auto& call : spy) {
        if (call.at(0).toString() != "ANSWER")
            continue;
        const auto a = record::parseAnswerCommand(call.at(1).toString());
        if (!a || a->seconds > 60)
            out << "unreadable: " + call.at(1).toString();
        else
            out << QStringList{a->question, a->correct ? "1" : "0", QString::number(a->chars), a->wrong,
                               a->mode,     a->hints ? "1" : "0"}
                           .join('|') +
                       (a->mode.isEmpty() ? QString() : '|' + a->typed + '|' + (a->timedOut ? "1" : "0"));
    }
    return out;
}

// The arguments of the last command named `command`, or a null string.
QString lastArgs(const QSignalSpy& spy, const QString& command) {
    for (qsizetype i = spy.size() - 1; i >= 0; --i)
        if (spy.at(i).at(0).toString() == command)
            return spy.at(i).at(1).toString();
    return {};
}

// The arguments of every command named `command`, in order.
QStringList allArgs(const QSignalSpy& spy, const QString& command) {
    QStringList out;
    for (const auto& call : spy)
        if (call.at(0).toString() == command)
            out << call.at(1).toString();
    return out;
}

// The keyboard picture of the code games, as the engines draw it: three rows of letter keys, the space bar
// and Backspace. Each key is sampled at a blank spot near its right edge.
struct PictureKey {
    QChar name; // a letter, ' ' or '\b'
    QRect rect;
};

QList<PictureKey> keyboardPicture() {
    const char* rows[] = {"QWERTYUIOP", "ASDFGHJKL", "ZXCVBNM"};
    const int rowX[] = {212, 227, 257};
    const int rowY[] = {440, 494, 548};
    QList<PictureKey> keys;
    for (int r = 0; r < 3; ++r)
        for (int i = 0; rows[r][i]; ++i)
            keys.append({QChar(rows[r][i]), QRect(rowX[r] + i * 60, rowY[r], 56, 50)});
    keys.append({QChar(' '), QRect(332, 602, 360, 44)});
    keys.append({QChar('\b'), QRect(677, 548, 116, 50)});
    return keys;
}

bool near(QRgb a, QRgb b) {
    return qAbs(qRed(a) - qRed(b)) < 24 && qAbs(qGreen(a) - qGreen(b)) < 24 && qAbs(qBlue(a) - qBlue(b)) < 24;
}

// The keys of the picture shown in the colour `colour` (lit: amber; a wrong key: red).
QString keysIn(const QImage& shot, QRgb colour) {
    QString out;
    for (const PictureKey& key : keyboardPicture()) {
        const QPoint spot(key.rect.right() - 6, key.rect.center().y());
        if (near(shot.pixel(spot), colour))
            out += key.name;
    }
    return out;
}

// The rectangle of "x,y,width,height,..." (a FIELD command's arguments), or an invalid one.
QRect fieldOf(const QString& args) {
    const QStringList n = args.split(',');
    if (n.size() < 4)
        return {};
    return QRect(qRound(n[0].toDouble()), qRound(n[1].toDouble()), qRound(n[2].toDouble()), qRound(n[3].toDouble()));
}

const QRgb Lit = qRgb(0xFF, 0xC9, 0x4A);
const QRgb Wrong = qRgb(0xE5, 0x48, 0x4D);
} // namespace

class TestMovies : public QObject {
    Q_OBJECT

    QTemporaryDir m_dir;
    QString m_package;

    // A game folder as the export leaves it: the engine as start.swf and data/typing.xml.
    QString gameFolder(int game, const QByteArray& typingXml) {
        const QString folder = m_dir.filePath(QString("run%1/").arg(++m_runs));
        const QString engine = m_package + QString("data/game%1/typing0%1.swf").arg(game);
        if (!QDir().mkpath(folder + "data/content") || !QFile::copy(engine, folder + "start.swf"))
            return {};
        if (!typingXml.isNull() && !writeFile(folder + "data/typing.xml", typingXml))
            return {};
        return folder;
    }
    int m_runs = 0;

    static QWidget* keyTarget(swf& player) { return player.view()->focusProxy(); }

    // Types text key by key. A character off the keyboard comes as a key event whose key is the
    // character itself, as the desktop reports it when a tool (xdotool) types it through a borrowed key.
    static void typeKeys(QWidget* target, const QString& text) {
        for (const QChar c : text) {
            if (c.unicode() < 0x80)
                QTest::keyClick(target, c.toLatin1());
            else
                QTest::sendKeyEvent(QTest::Click, target, Qt::Key(c.unicode()), QString(c), Qt::NoModifier);
        }
    }

    // Sends text the way an input method hands over a finished word.
    static void commitText(QWidget* target, const QString& text) {
        QInputMethodEvent commit;
        commit.setCommitString(text);
        QApplication::sendEvent(target, &commit);
    }

    static QImage grab(swf& player) {
        const QPoint at = player.mapToGlobal(QPoint(0, 0));
        return player.screen()->grabWindow(0, at.x(), at.y(), player.width(), player.height()).toImage();
    }

    static void shoot(swf& player, const QString& name, int settleMs = 0) {
        const QString dir = qEnvironmentVariable("TAMO_MOVIE_SHOTS");
        if (dir.isEmpty())
            return;
        // A picture for the eye after a key: Ruffle tells nobody when it has drawn the frames that
        // follow, so the shot waits a few of them. Without shots nothing waits.
        if (settleMs > 0)
            QTest::qWait(settleMs);
        const QPoint at = player.mapToGlobal(QPoint(0, 0));
        player.screen()->grabWindow(0, at.x(), at.y(), player.width(), player.height()).save(dir + "/" + name + ".png");
    }

    // Shows the movie of folder in a 1024 × 768 player and waits until it has read its questions.
    static bool start(swf& player, QSignalSpy& spy, const QString& folder) {
        player.resize(1024, 768);
        player.setMovie(folder + "start.swf");
        player.show();
        player.activateWindow();
        if (!QTest::qWaitFor([&] { return commandsOf(spy).contains("READY") || commandsOf(spy).contains("ERROR"); },
                             60000))
            return false;
        return QTest::qWaitFor([&] { return keyTarget(player) != nullptr; }, 5000);
    }

private slots:
    void initTestCase() {
        QVERIFY(m_dir.isValid());
        m_package = qEnvironmentVariable("TAMO_PACKAGE_DIR");
        QVERIFY2(!m_package.isEmpty(), "TAMO_PACKAGE_DIR is not set");
        if (!m_package.endsWith('/'))
            m_package += '/';
        for (int n = 1; n <= 5; ++n)
            QVERIFY2(QFile::exists(m_package + QString("data/game%1/typing0%1.swf").arg(n)),
                     qPrintable(QString("engine of game %1 not built").arg(n)));
        QVERIFY(QFile::exists(m_package + "opening.swf"));
    }

    // What the player page says of a JavaScript expression that gives a string.
    static QString pageValue(swf& player, const QString& expression) {
        QString value;
        bool done = false;
        player.view()->page()->runJavaScript(expression, [&](const QVariant& v) {
            value = v.toString();
            done = true;
        });
        (void)QTest::qWaitFor([&] { return done; }, 5000);
        return value;
    }

    // An input method shows the code being typed before it hands over the character, and the player
    // passes those letters on as typing: a Chinese line must keep only the finished characters, so a
    // line typed in full this way is complete (and ends by itself). The code being typed shows at the
    // field instead, where Ruffle's hidden text input (which the input method puts its candidate window
    // under) lies too. A click beside the field first must not take the typing away from it.
    // It reads the page's state again and again. The engine hands a script's result back promptly only on
    // the first page it made; on a page made later (after the player's renewal) a result comes a tenth of
    // a second late and more, so each of those reads may take its time: the test need not play first.
    void inputMethodLettersStayOut() {
        const QString line = "我愛我的學校。";
        const QString folder = gameFolder(4, questionList({R"(<question time="120" qn=")" + line + R"("/>)"}));
        QVERIFY(!folder.isEmpty());
        swf player;
        QSignalSpy spy(&player, &swf::FSCommand);
        QVERIFY(start(player, spy, folder));
        QTRY_COMPARE_WITH_TIMEOUT(lastArgs(spy, "QUESTION"), QString("1"), 10000);
        QWidget* target = keyTarget(player);
        QTest::mouseClick(target, Qt::LeftButton, {}, QPoint(500, 700));
        // The click has been dealt with (the field has the keyboard again, and with it the input
        // method) before the first key, as for a pupil who clicks, then types.
        const QString hiddenInputFocused = "(function(){var p=document.querySelector('ruffle-player');"
                                           "return String(p.shadowRoot.activeElement==="
                                           "p.shadowRoot.getElementById('virtual-keyboard'));})()";
        QTRY_COMPARE_WITH_TIMEOUT(pageValue(player, hiddenInputFocused), QString("true"), 10000);
        QTRY_VERIFY_WITH_TIMEOUT(target->inputMethodQuery(Qt::ImEnabled).toBool(), 10000);
        const QRect field = fieldOf(lastArgs(spy, "FIELD"));
        QVERIFY2(field.isValid(), qPrintable(lastArgs(spy, "FIELD")));
        const QString composingShown = "(function(){var c=document.getElementById('tamo-composing');"
                                       "return c&&c.style.display!=='none'?c.textContent:'';})()";
        const QString hiddenInput = "(function(){var p=document.querySelector('ruffle-player');var r=p.shadowRoot"
                                    ".getElementById('virtual-keyboard').getBoundingClientRect();return "
                                    "[r.left,r.top,r.width,r.height].join(',');})()";
        for (const QChar c : line.chopped(1)) {
            for (const char* composing : {"h", "hq"}) {
                QInputMethodEvent preedit(QLatin1String(composing), {});
                QApplication::sendEvent(target, &preedit);
            }
            QTRY_COMPARE_WITH_TIMEOUT(pageValue(player, composingShown), QString("hq"), 10000);
            if (c == line.at(0)) {
                shoot(player, "game4-composing");
                const QRect input = fieldOf(pageValue(player, hiddenInput)).adjusted(0, 0, 1, 1);
                QVERIFY2(field.adjusted(-1, -1, 1, 1).contains(input), qPrintable(pageValue(player, hiddenInput)));
            }
            commitText(target, c);
            QTRY_COMPARE_WITH_TIMEOUT(pageValue(player, composingShown), QString(), 10000);
        }
        QTRY_COMPARE_WITH_TIMEOUT(lastArgs(spy, "SCORE"), QString("6/6"), 10000);
        shoot(player, "game4-input-method");
    }

    // Each row plays a whole game from the keyboard: after every step (keys, then input-method text)
    // the engine reports its score; at the end it shows the result, offers another round on Enter and
    // quits on Escape.
    void playsToResultAndQuits_data() {
        QTest::addColumn<int>("game");
        QTest::addColumn<QByteArray>("typingXml");
        QTest::addColumn<QStringList>("keys");
        QTest::addColumn<QStringList>("committed");
        QTest::addColumn<QStringList>("scores");
        QTest::addColumn<QString>("result");
        QTest::addColumn<QStringList>("answers"); // the ANSWER commands, as answersOf() gives them

        QTest::newRow("game 1: the radical's letter in either case, a wrong letter moves on, so does the time")
            << 1
            << questionList({R"(<question time="20" qn="content/kA-ri.png" ans="A" />)",
                             R"(<question time="20" qn="content/kB-yue.png" ans="B" />)",
                             R"(<question time="20" qn="content/kD-mu.png" ans="D" />)",
                             R"(<question time="1" qn="content/kA-ri.png" ans="A" />)"})
            << QStringList{"a", "x", "D", ""} << QStringList{"", "", "", ""} << QStringList{"1/1", "1/2", "2/3", "2/4"}
            << "2/4"
            << QStringList{"content/kA-ri.png|1|1|||0", "content/kB-yue.png|0|1|X||0", "content/kD-mu.png|1|1|||0",
                           "content/kA-ri.png|0|1|||0"};
        QTest::newRow("game 2: any code of several, typed with corrections; a wrong code given up with Enter; "
                      "the time running out")
            << 2
            << questionList({R"(<question time="30" qn="日" ans="a" audio="content/" />)",
                             R"(<question time="30" qn="&amp;" ans="hqi|ab" audio="content/" />)",
                             R"(<question time="30" qn="我" ans="hqi" audio="content/" />)",
                             R"(<question time="1" qn="月" ans="b" audio="content/" />)"})
            << QStringList{"A", "x\bab", "hq\r", ""} << QStringList{"", "", "", ""}
            << QStringList{"1/1", "2/2", "2/3", "2/4"} << "2/4"
            << QStringList{u"日|1|1||cangjie|1|a|0"_qs, "&|1|1|x|cangjie|1|ab|0", u"我|0|1|hq|cangjie|1|hq|0"_qs,
                           u"月|0|1||cangjie|1||1"_qs};
        QTest::newRow("game 3: a question without a code does not count")
            << 3
            << questionList({R"(<question time="30" qn="我們" ans="hihqo|hior" audio="content/" />)",
                             R"(<question time="30" qn="某某" ans="" audio="content/" />)"})
            << QStringList{"hior", "\r"} << QStringList{"", ""} << QStringList{"1/1", "1/1"} << "1/1"
            << QStringList{u"我們|1|2||cangjie|1|hior|0"_qs};
        QTest::newRow("game 3: a phrase typed as in an input method, a space between the characters' codes")
            << 3
            << questionList({R"(<question time="30" qn="學校" ans="hbnd dyck|hbnd dyk" audio="content/" />)",
                             R"(<question time="30" qn="學校" ans="hbnd dyck" audio="content/" />)",
                             R"(<question time="30" qn="朋友" ans="bb ke" audio="content/" />)"})
            << QStringList{"hbnd dyk", "hbnddyck\r", "bb x\bke"} << QStringList{"", "", ""}
            << QStringList{"1/1", "1/2", "2/3"} << "2/3"
            << QStringList{u"學校|1|2||cangjie|1|hbnd dyk|0"_qs, u"學校|0|2|dyck|cangjie|1|hbnddyck|0"_qs,
                           u"朋友|1|2|x|cangjie|1|bb ke|0"_qs};
        QTest::newRow("game 4: characters that match score, punctuation aside")
            << 4 << questionList({R"(<question time="120" qn="我愛我的學校。"/>)"}) << QStringList{"\r"}
            << QStringList{"我愛學校"} << QStringList{"4/6"} << "4/6" << QStringList{u"我愛我的學校。|0|6|我的||0"_qs};
        QTest::newRow("game 5: the poem line by line")
            << 5 << poemFile("Bg.png", "床前明月光，疑是地上霜。\r\n舉頭望明月，低頭思故鄉。")
            << QStringList{"床前明月光疑是地上霜", "\r"} << QStringList{"", "舉頭"} << QStringList{"10/10", "12/20"}
            << "12/20"
            << QStringList{u"床前明月光，疑是地上霜。|1|10|||0"_qs,
                           u"舉頭望明月，低頭思故鄉。|0|10|望明月低頭思故鄉||0"_qs};
    }

    void playsToResultAndQuits() {
        QFETCH(int, game);
        QFETCH(QByteArray, typingXml);
        QFETCH(QStringList, keys);
        QFETCH(QStringList, committed);
        QFETCH(QStringList, scores);
        QFETCH(QString, result);
        QFETCH(QStringList, answers);

        const QString folder = gameFolder(game, typingXml);
        QVERIFY(!folder.isEmpty());
        if (game == 1) {
            for (const char* name : {"kA-ri.png", "kB-yue.png"}) {
                QImage card(240, 240, QImage::Format_RGB32);
                card.fill(Qt::white);
                QPainter(&card).fillRect(60, 40, 120, 160, Qt::darkRed);
                QVERIFY(card.save(folder + "data/content/" + QLatin1String(name)));
            }
        }
        if (game == 5) {
            QImage bg(1024, 768, QImage::Format_RGB32);
            bg.fill(QColor(250, 230, 240));
            QVERIFY(bg.save(folder + "data/Bg.png"));
        }

        swf player;
        QSignalSpy spy(&player, &swf::FSCommand);
        QVERIFY2(start(player, spy, folder), qPrintable(commandsOf(spy).join(',')));
        QVERIFY2(!commandsOf(spy).contains("ERROR"), qPrintable(lastArgs(spy, "ERROR")));
        QWidget* target = keyTarget(player);
        shoot(player, QString("game%1-start").arg(game));
        if (game == 2 || game == 3) {
            // The code games open on their start screen (full Cangjie, hints on); Enter starts them.
            QTRY_VERIFY_WITH_TIMEOUT(commandsOf(spy).contains("INTRO"), 10000);
            QTest::keyClick(target, Qt::Key_Return);
        }

        for (qsizetype i = 0; i < scores.size(); ++i) {
            // Keys between two questions (while the last answer is shown) are not the next answer.
            QTRY_COMPARE_WITH_TIMEOUT(lastArgs(spy, "QUESTION"), QString::number(i + 1), 10000);
            // A step's keys, then its input-method text, then Enter if the keys end with one.
            QString typed = keys[i];
            const bool enter = typed.endsWith('\r');
            if (enter)
                typed.chop(1);
            typeKeys(target, typed);
            if (!committed[i].isEmpty())
                commitText(target, committed[i]);
            if (enter)
                QTest::keyClick(target, Qt::Key_Return);
            QTRY_COMPARE_WITH_TIMEOUT(lastArgs(spy, "SCORE"), scores[i], 10000);
            shoot(player, QString("game%1-step%2").arg(game).arg(i));
        }
        QTRY_COMPARE_WITH_TIMEOUT(lastArgs(spy, "RESULT"), result, 10000);
        QCOMPARE(answersOf(spy), answers);
        shoot(player, QString("game%1-result").arg(game));
        // Enter on the result screen plays the questions again from the first; Escape leaves.
        const qsizetype rounds = commandsOf(spy).count("QUESTION");
        QTest::keyClick(target, Qt::Key_Return);
        QTRY_COMPARE(commandsOf(spy).count("QUESTION"), rounds + 1);
        QCOMPARE(lastArgs(spy, "QUESTION"), QString("1"));
        QVERIFY(!commandsOf(spy).contains("QUIT"));
        QTest::keyClick(target, Qt::Key_Escape);
        QTRY_VERIFY(commandsOf(spy).contains("QUIT"));
    }

    // Game 2 with its hints on, in each mode chosen on the start screen: the pupil presses whatever key the
    // keyboard picture lights, and that spells each character's code of the mode (Quick: first and last
    // letter). A wrong key flashes red and lights Backspace, which leads back onto the code.
    void game2FollowsTheLitKeys_data() {
        QTest::addColumn<QString>("modeKey");
        QTest::addColumn<QString>("mode");
        QTest::addColumn<QStringList>("pressed");
        QTest::newRow("full Cangjie") << "1"
                                      << "cangjie,hints" << QStringList{"h\bbnd", "hqi", "a", "ab"};
        QTest::newRow("Quick") << "2"
                               << "quick,hints" << QStringList{"h\bd", "hi", "a", "ab"};
    }

    void game2FollowsTheLitKeys() {
        QFETCH(QString, modeKey);
        QFETCH(QString, mode);
        QFETCH(QStringList, pressed);
        const QString folder =
            gameFolder(2, questionList({R"(<question time="60" qn="學" ans="hbnd" audio="content/" />)",
                                        R"(<question time="60" qn="我" ans="hqi" audio="content/" />)",
                                        R"(<question time="60" qn="日" ans="a" audio="content/" />)",
                                        R"(<question time="60" qn="明" ans="ab|aab" audio="content/" />)"}));
        QVERIFY(!folder.isEmpty());
        swf player;
        QSignalSpy spy(&player, &swf::FSCommand);
        QVERIFY(start(player, spy, folder));
        QWidget* target = keyTarget(player);
        QTRY_VERIFY_WITH_TIMEOUT(commandsOf(spy).contains("INTRO"), 10000);
        QTest::keyClick(target, modeKey.at(0).toLatin1());
        shoot(player, "game2-" + QString(mode).replace(',', '-') + "-start", 300);
        QTest::keyClick(target, Qt::Key_Return);
        QTRY_COMPARE_WITH_TIMEOUT(lastArgs(spy, "MODE"), mode, 10000);

        for (qsizetype round = 0; round < pressed.size(); ++round) {
            QTRY_COMPARE_WITH_TIMEOUT(lastArgs(spy, "QUESTION"), QString::number(round + 1), 10000);
            const qsizetype scores = commandsOf(spy).count("SCORE");
            QString followed;
            QString typed;
            while (commandsOf(spy).count("SCORE") == scores) {
                QVERIFY2(followed.size() < 12, qPrintable(followed));
                // The picture is drawn on the movie's next frame: a lit key, or none once the code is
                // complete (which nothing else shows, so that case waits the whole quarter second).
                (void)QTest::qWaitFor([&] { return keysIn(grab(player), Lit).size() == 1; }, 250);
                const QImage shot = grab(player);
                const QString lit = keysIn(shot, Lit);
                if (lit.isEmpty() && typed != "" && !followed.endsWith('\b')) {
                    // The code is complete: the round's score is on its way.
                    QTRY_VERIFY_WITH_TIMEOUT(commandsOf(spy).count("SCORE") > scores, 10000);
                    break;
                }
                QVERIFY2(lit.size() == 1, qPrintable(QString("lit keys \"%1\" after \"%2\"").arg(lit, followed)));
                if (followed.isEmpty())
                    shoot(player, QString("game2-%1-round%2").arg(QString(mode).replace(',', '-')).arg(round + 1));
                const QChar key = lit.at(0);
                followed += key.toLower();
                if (key == '\b') {
                    QTest::keyClick(target, Qt::Key_Backspace);
                    typed.chop(1);
                } else {
                    QTest::keyClick(target, key.toLower().toLatin1());
                    typed += key.toLower();
                }
                QTRY_VERIFY_WITH_TIMEOUT(lastArgs(spy, "TYPED") == typed || commandsOf(spy).count("SCORE") > scores,
                                         10000);
                // On a busy machine the movie may draw its next frame late: give the lit key time to
                // move on before it is read again (a code may also ask for the same key twice).
                (void)QTest::qWaitFor([&] { return keysIn(grab(player), Lit) != QString(key); }, 1500);
                if (round == 0 && followed.size() == 1) {
                    // A key off the code: it flashes red, and Backspace is the key to press next.
                    const char wrong = key == 'Z' ? 'x' : 'z';
                    QTest::keyClick(target, wrong);
                    typed += QChar(wrong);
                    QTRY_COMPARE_WITH_TIMEOUT(lastArgs(spy, "TYPED"), typed, 10000);
                    QImage flash; // the frame that shows the flash
                    (void)QTest::qWaitFor(
                        [&] {
                            flash = grab(player);
                            return !keysIn(flash, Wrong).isEmpty();
                        },
                        10000);
                    shoot(player, "game2-" + QString(mode).replace(',', '-') + "-wrong-key");
                    QCOMPARE(keysIn(flash, Wrong), QString(QChar(wrong).toUpper()));
                }
            }
            QCOMPARE(followed, pressed.at(round));
            QCOMPARE(lastArgs(spy, "SCORE"), QString("%1/%1").arg(round + 1));
        }
        QTRY_COMPARE_WITH_TIMEOUT(lastArgs(spy, "RESULT"), QString("%1/%1").arg(pressed.size()), 10000);
    }

    // How the characters break into their code: with hints, the hint line shows the parts from the round's
    // start (full Cangjie only); after a miss, hints or not, the picture shows them, or the radicals of the
    // code's letters where a character has no parts, or parts that do not give the code shown.
    void partsShowAfterAMissAndInTheHint_data() {
        QTest::addColumn<int>("game");
        QTest::addColumn<QString>("modeKey");
        QTest::addColumn<QString>("question");
        QTest::addColumn<QString>("inHint");    // PARTS when the round starts; null: none
        QTest::addColumn<QString>("afterMiss"); // PARTS after the miss
        QTest::newRow("game 2") << 2 << "1"
                                << R"(qn="晴" ans="aqmb|xamb" parts="日A+青QMB")" << u"日A+青QMB"_qs << u"日A+青QMB"_qs;
        QTest::newRow("game 2 in Quick: after the miss only")
            << 2 << "2"
            << R"(qn="晴" ans="aqmb" parts="日A+青QMB")" << QString() << u"日A+青QMB"_qs;
        QTest::newRow("game 2 without hints: after the miss only")
            << 2 << "3"
            << R"(qn="明" ans="ab" parts="日A+月B")" << QString() << u"日A+月B"_qs;
        QTest::newRow("no parts: the radicals") << 2 << "1"
                                                << R"(qn="學" ans="hbnd")" << QString() << u"-"_qs;
        QTest::newRow("parts of another code: the radicals")
            << 2 << "1"
            << R"(qn="明" ans="ab" parts="日A+月C")" << QString() << u"-"_qs;
        QTest::newRow("game 3: a phrase, one character without parts")
            << 3 << "1"
            << R"(qn="明天" ans="ab mk" parts="日A+月B -")" << u"日A+月B -"_qs << u"日A+月B -"_qs;
    }

    void partsShowAfterAMissAndInTheHint() {
        QFETCH(int, game);
        QFETCH(QString, modeKey);
        QFETCH(QString, question);
        QFETCH(QString, inHint);
        QFETCH(QString, afterMiss);
        const QString folder =
            gameFolder(game, questionList({"<question time=\"60\" " + question + " audio=\"content/\" />"}));
        QVERIFY(!folder.isEmpty());
        swf player;
        QSignalSpy spy(&player, &swf::FSCommand);
        QVERIFY(start(player, spy, folder));
        QWidget* target = keyTarget(player);
        QTRY_VERIFY_WITH_TIMEOUT(commandsOf(spy).contains("INTRO"), 10000);
        QTest::keyClick(target, modeKey.at(0).toLatin1());
        QTest::keyClick(target, Qt::Key_Return);
        QTRY_COMPARE_WITH_TIMEOUT(lastArgs(spy, "QUESTION"), QString("1"), 10000);
        const QString name = QString::fromUtf8(QTest::currentDataTag()).remove(u':').replace(u' ', u'-');
        shoot(player, "parts-" + name + "-hint", 300);
        QCOMPARE(allArgs(spy, "PARTS"), inHint.isNull() ? QStringList() : QStringList{inHint});
        QTest::keyClick(target, 'z');
        QTest::keyClick(target, Qt::Key_Return);
        QTRY_VERIFY_WITH_TIMEOUT(commandsOf(spy).contains("SCORE"), 10000);
        QTRY_COMPARE_WITH_TIMEOUT(lastArgs(spy, "PARTS"), afterMiss, 10000);
        QCOMPARE(allArgs(spy, "PARTS").size(), inHint.isNull() ? 1 : 2);
        shoot(player, "parts-" + name + "-miss", 300);
    }

    // The code games' start screen begins with the mode and hints the launcher remembered for the pupil
    // (attributes of <game>); Enter at once starts with them.
    void codeGameStartsWithTheRememberedMode_data() {
        QTest::addColumn<int>("game");
        QTest::addColumn<QString>("attributes");
        QTest::addColumn<QString>("mode");
        QTest::newRow("nothing remembered: full Cangjie with hints") << 2 << ""
                                                                     << "cangjie,hints";
        QTest::newRow("game 2: Quick without hints") << 2 << " mode=\"quick\" hints=\"0\""
                                                     << "quick,nohints";
        QTest::newRow("game 3: hints off only") << 3 << " hints=\"0\""
                                                << "cangjie,nohints";
        QTest::newRow("unknown values are passed over") << 3 << " mode=\"wubi\" hints=\"yes\""
                                                        << "cangjie,hints";
    }

    void codeGameStartsWithTheRememberedMode() {
        QFETCH(int, game);
        QFETCH(QString, attributes);
        QFETCH(QString, mode);
        const QString folder =
            gameFolder(game, questionList({R"(<question time="60" qn="日" ans="a" audio="content/" />)"}, attributes));
        QVERIFY(!folder.isEmpty());
        swf player;
        QSignalSpy spy(&player, &swf::FSCommand);
        QVERIFY(start(player, spy, folder));
        QTRY_VERIFY_WITH_TIMEOUT(commandsOf(spy).contains("INTRO"), 10000);
        QTest::keyClick(keyTarget(player), Qt::Key_Return);
        QTRY_COMPARE_WITH_TIMEOUT(lastArgs(spy, "MODE"), mode, 10000);
        QTest::keyClick(keyTarget(player), 'a');
        QTRY_COMPARE_WITH_TIMEOUT(answersOf(spy),
                                  QStringList{u"日|1|1||%1|%2|a|0"_qs.arg(mode.section(',', 0, 0),
                                                                          mode.endsWith(",hints") ? u"1"_qs : u"0"_qs)},
                                  10000);
    }

    // A line typed in full goes by itself and the next one follows; an Enter pressed then (the pupil
    // handing in the finished line) must not hand in the new, untouched line, which still scores in full.
    void enterOnAnUntouchedLineHandsNothingIn_data() {
        QTest::addColumn<int>("game");
        QTest::addColumn<QByteArray>("typingXml");
        QTest::addColumn<QStringList>("lines");
        QTest::newRow("game 4: sentences") << 4
                                           << questionList({R"(<question time="120" qn="我愛我的學校。"/>)",
                                                            R"(<question time="120" qn="今天天氣很好。"/>)"})
                                           << QStringList{"我愛我的學校", "今天天氣很好"};
        QTest::newRow("game 5: the lines of a poem")
            << 5 << poemFile("", "床前明月光，疑是地上霜。\r\n舉頭望明月，低頭思故鄉。")
            << QStringList{"床前明月光疑是地上霜", "舉頭望明月低頭思故鄉"};
    }

    void enterOnAnUntouchedLineHandsNothingIn() {
        QFETCH(int, game);
        QFETCH(QByteArray, typingXml);
        QFETCH(QStringList, lines);
        const QString folder = gameFolder(game, typingXml);
        QVERIFY(!folder.isEmpty());
        swf player;
        QSignalSpy spy(&player, &swf::FSCommand);
        QVERIFY(start(player, spy, folder));
        QWidget* target = keyTarget(player);
        const int want0 = int(lines[0].size());
        const int want = want0 + int(lines[1].size());
        QTRY_COMPARE_WITH_TIMEOUT(lastArgs(spy, "QUESTION"), QString("1"), 10000);
        commitText(target, lines[0]);
        QTRY_COMPARE_WITH_TIMEOUT(lastArgs(spy, "SCORE"), QString("%1/%1").arg(want0), 10000);
        QTRY_COMPARE_WITH_TIMEOUT(lastArgs(spy, "QUESTION"), QString("2"), 10000);
        QTest::keyClick(target, Qt::Key_Return);
        QCOMPARE(lastArgs(spy, "SCORE"), QString("%1/%1").arg(want0));
        commitText(target, lines[1]);
        QTRY_COMPARE_WITH_TIMEOUT(lastArgs(spy, "RESULT"), QString("%1/%1").arg(want), 10000);
        // The movie takes its keys in order: had the Enter handed the untouched line in, a score would
        // have come between the two lines' scores.
        QCOMPARE(allArgs(spy, "SCORE"), QStringList({QString("%1/%1").arg(want0), QString("%1/%1").arg(want)}));
    }

    // A line hands itself in once its every character is in, also with a character too many, which shows
    // red, costs a point and is the round's wrong character; what is typed while the note after a line
    // shows is the next line's.
    void sentenceLinesHandIn_data() {
        QTest::addColumn<int>("game");
        QTest::addColumn<QByteArray>("typingXml");
        QTest::addColumn<QStringList>("committed"); // each committed at once, the next line not waited for
        QTest::addColumn<QString>("result");
        QTest::addColumn<QStringList>("answers");
        const QByteArray sentences = questionList(
            {R"(<question time="120" qn="我愛我的學校。"/>)", R"(<question time="120" qn="今天天氣很好。"/>)"});
        QTest::newRow("game 4: an extra character")
            << 4 << sentences << QStringList{"我愛我們的學校", "今天天氣很好"} << "11/12"
            << QStringList{u"我愛我的學校。|0|6|們||0"_qs, u"今天天氣很好。|1|6|||0"_qs};
        QTest::newRow("game 4: typed on while the note shows")
            << 4 << sentences << QStringList{"我愛我的學校", "今天", "天氣很好"} << "12/12"
            << QStringList{u"我愛我的學校。|1|6|||0"_qs, u"今天天氣很好。|1|6|||0"_qs};
        QTest::newRow("game 5: typed on while the note shows")
            << 5 << poemFile("", "床前明月光，疑是地上霜。\r\n舉頭望明月，低頭思故鄉。")
            << QStringList{"床前明月光疑是地上霜", "舉", "頭望明月低頭思故鄉"} << "20/20"
            << QStringList{u"床前明月光，疑是地上霜。|1|10|||0"_qs, u"舉頭望明月，低頭思故鄉。|1|10|||0"_qs};
    }

    void sentenceLinesHandIn() {
        QFETCH(int, game);
        QFETCH(QByteArray, typingXml);
        QFETCH(QStringList, committed);
        QFETCH(QString, result);
        QFETCH(QStringList, answers);
        const QString folder = gameFolder(game, typingXml);
        QVERIFY(!folder.isEmpty());
        swf player;
        QSignalSpy spy(&player, &swf::FSCommand);
        QVERIFY(start(player, spy, folder));
        QWidget* target = keyTarget(player);
        QTRY_COMPARE_WITH_TIMEOUT(lastArgs(spy, "QUESTION"), QString("1"), 10000);
        for (const QString& text : std::as_const(committed)) {
            commitText(target, text);
            QTest::qWait(150); // a pupil's pace: the next text comes while the last line's note still shows
        }
        QTRY_COMPARE_WITH_TIMEOUT(lastArgs(spy, "RESULT"), result, 10000);
        QCOMPARE(answersOf(spy), answers);
    }

    // Letters a line of Chinese refuses (the input method is off, or a code ended with Enter) bring a note
    // that says how to turn the input method on.
    void refusedLettersSayTheInputMethodIsOff() {
        const QString folder = gameFolder(4, questionList({R"(<question time="120" qn="我愛我的學校。"/>)"}));
        QVERIFY(!folder.isEmpty());
        swf player;
        QSignalSpy spy(&player, &swf::FSCommand);
        QVERIFY(start(player, spy, folder));
        QWidget* target = keyTarget(player);
        QTRY_COMPARE_WITH_TIMEOUT(lastArgs(spy, "QUESTION"), QString("1"), 10000);
        QVERIFY(!commandsOf(spy).contains("NOTICE"));
        typeKeys(target, "hqi");
        QTRY_VERIFY_WITH_TIMEOUT(lastArgs(spy, "NOTICE").contains(u"Ctrl+空白鍵"_qs), 10000);
        QCOMPARE(commandsOf(spy).count("NOTICE"), 1);
        shoot(player, "game4-input-method-off");
        commitText(target, u"我愛我的學校"_qs);
        QTRY_COMPARE_WITH_TIMEOUT(lastArgs(spy, "RESULT"), QString("6/6"), 10000);
    }

    // A round's countdown is the question file's: game 1's counts from when its picture is on the card (or
    // the 「？」 of one that cannot load), game 5's from the seconds per character its <game> gives (its own 10
    // without), and game 5 shows the poem's title and author. After a time-out the answer stays on the screen
    // at least 2.5 s, unless Enter goes on at once.
    void roundTimeIsTheFiles_data() {
        QTest::addColumn<int>("game");
        QTest::addColumn<QByteArray>("typingXml");
        QTest::addColumn<QString>("clock"); // the first round's seconds
        QTest::addColumn<bool>("timesOut"); // whether the test waits for the time to run out
        QTest::addColumn<bool>("enter");    // Enter on the time-out's note
        QTest::addColumn<QString>("title"); // the TITLE command's arguments; empty: none is sent

        const QString card = R"(<question time="%1" qn="content/%2" ans="A" />)";
        QTest::newRow("game 1: the picture's own seconds, the note stays")
            << 1 << questionList({card.arg(u"2"_qs, u"kA-ri.png"_qs), card.arg(u"20"_qs, u"kA-ri.png"_qs)}) << "2"
            << true << false << QString();
        QTest::newRow("game 1: a picture that cannot load, Enter goes on")
            << 1 << questionList({card.arg(u"2"_qs, u"kZ-none.png"_qs), card.arg(u"20"_qs, u"kA-ri.png"_qs)}) << "2"
            << true << true << QString();
        const QString poem =
            "\xEF\xBB\xBF<?xml version=\"1.0\" encoding=\"utf-8\"?>\r\n<game graphic=\"\" retry=\"1\"%1>"
            "\r\n<text>%2</text>\r\n</game>";
        QTest::newRow("game 5: one second a character, at least three")
            << 5 << poem.arg(uR"( seconds="1" title="春曉" author="孟浩然")"_qs, u"春眠\r\n處處聞啼鳥"_qs).toUtf8()
            << "3" << true << false << QString("《春曉》　孟浩然");
        QTest::newRow("game 5: its own time without seconds")
            << 5 << poem.arg(QString(), u"床前明月光，\r\n疑是地上霜。"_qs).toUtf8() << "50" << false << false
            << QString();
    }

    void roundTimeIsTheFiles() {
        QFETCH(int, game);
        QFETCH(QByteArray, typingXml);
        QFETCH(QString, clock);
        QFETCH(bool, timesOut);
        QFETCH(bool, enter);
        QFETCH(QString, title);
        const QString folder = gameFolder(game, typingXml);
        QVERIFY(!folder.isEmpty());
        if (game == 1) {
            QImage picture(240, 240, QImage::Format_RGB32);
            picture.fill(Qt::darkRed);
            QVERIFY(picture.save(folder + "data/content/kA-ri.png"));
        }
        swf player;
        QSignalSpy spy(&player, &swf::FSCommand);
        // When each command last arrived: the times between them are the movie's (each comes through the
        // page a little late, all alike).
        QElapsedTimer since;
        since.start();
        QHash<QString, qint64> arrived;
        connect(&player, &swf::FSCommand, this,
                [&](const QString& command, const QString&) { arrived[command] = since.elapsed(); });
        QVERIFY2(start(player, spy, folder), qPrintable(commandsOf(spy).join(',')));
        QTRY_COMPARE_WITH_TIMEOUT(lastArgs(spy, "CLOCK"), clock, 10000);
        QCOMPARE(lastArgs(spy, "QUESTION"), QString("1"));
        QVERIFY(arrived.value("CLOCK") >= arrived.value("QUESTION"));
        QCOMPARE(lastArgs(spy, "TITLE"), title);
        if (game == 1 && !typingXml.contains("kZ-none")) // the card shows the picture while its seconds count
            QTRY_VERIFY_WITH_TIMEOUT(near(grab(player).pixel(512, 310), QColor(Qt::darkRed).rgb()), 1500);
        shoot(player, QString("game%1-clock").arg(game));
        if (!timesOut)
            return;
        // The time runs out (how long it took is the player's clock, which runs ahead of the wall clock
        // on a busy machine: not measured here).
        QTRY_COMPARE_WITH_TIMEOUT(lastArgs(spy, "SCORE").section('/', 0, 0), QString("0"), 10000);
        if (enter) {
            QTest::keyClick(keyTarget(player), Qt::Key_Return);
            QTRY_COMPARE_WITH_TIMEOUT(lastArgs(spy, "QUESTION"), QString("2"), 1500);
        } else {
            shoot(player, QString("game%1-note").arg(game), 300);
            QTRY_COMPARE_WITH_TIMEOUT(lastArgs(spy, "QUESTION"), QString("2"), 10000);
            const qint64 noted = arrived.value("QUESTION") - arrived.value("SCORE");
            QVERIFY2(noted >= 2500, qPrintable(QString::number(noted)));
        }
    }

    // A game folder without its question file: the engine says so and can still be left, here by its
    // 離開 button (top right of the movie).
    void missingQuestionsCanBeLeft() {
        const QString folder = gameFolder(2, QByteArray());
        QVERIFY(!folder.isEmpty());
        swf player;
        QSignalSpy spy(&player, &swf::FSCommand);
        QVERIFY(start(player, spy, folder));
        QTRY_VERIFY(lastArgs(spy, "ERROR").contains("typing.xml"));
        QVERIFY(!commandsOf(spy).contains("READY"));
        shoot(player, "game2-missing");
        QTest::mouseClick(keyTarget(player), Qt::LeftButton, {}, QPoint(925, 40));
        QTRY_VERIFY(commandsOf(spy).contains("QUIT"));
    }

    // The opening ends by itself after a few seconds, and a click anywhere also ends it.
    void openingEndsAndAnswersClicks() {
        swf player;
        QSignalSpy spy(&player, &swf::FSCommand);
        player.resize(1024, 768);
        QElapsedTimer clock;
        clock.start();
        player.setMovie(m_package + "opening.swf");
        player.show();
        QTRY_VERIFY_WITH_TIMEOUT(commandsOf(spy).contains("END"), 60000);
        QVERIFY2(clock.elapsed() >= 4000, "the opening ended before it could be seen");
        shoot(player, "opening-end");
        QVERIFY(!commandsOf(spy).contains("LEFTCLICK"));
        QTRY_VERIFY(keyTarget(player));
        QTest::mouseClick(keyTarget(player), Qt::LeftButton, {}, QPoint(500, 700));
        QTRY_VERIFY(commandsOf(spy).contains("LEFTCLICK"));
    }
};

int main(int argc, char** argv) {
    qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");
    Player::registerScheme();
    QApplication app(argc, argv);
    TestMovies test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_movies.moc"
