// Types Chinese into games 4 and 5 of the real launcher through a real input method, as a pupil does:
// a D-Bus session and IBus with the Cangjie 5 table on a virtual display of the test's own, the
// launcher started with QT_IM_MODULE=ibus, the games opened by the keypad, and each character's
// Cangjie code (from the package's own dictionary) typed with X key events and committed with the
// space bar or a digit. The games' commands come from the player's trace; the page's focus and the
// place of Ruffle's hidden text input (where the input method puts its candidate window) are read
// through the web engine's debugging protocol on loopback, which only this test turns on.
#include "support/testswf.h"
#include "support/xdisplay.h"

#include "content/clssqldb.h"
#include "content/gameformat.h"

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QFile>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QRect>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTest>
#include <QXmlStreamReader>

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <sqlite3.h>

#include <csignal>
#include <memory>

namespace {
constexpr int StartTimeoutMs = 60000;
constexpr int StepTimeoutMs = 20000;
const QSize DisplaySize(1280, 1024);
// The table the input method's Cangjie 5 engine reads its candidates from.
const QString IbusTable = QStringLiteral("/usr/share/ibus-table/tables/cangjie5.db");

QByteArray readFile(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

bool copyTree(const QString& from, const QString& to) {
    QDirIterator it(from, QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString source = it.next();
        const QString target = to + QDir(from).relativeFilePath(source);
        if (it.fileInfo().isDir()) {
            if (!QDir().mkpath(target))
                return false;
            continue;
        }
        QDir().mkpath(QFileInfo(target).absolutePath());
        if (!QFile::copy(source, target))
            return false;
    }
    return true;
}

struct Command {
    QString name;
    QString args;
};

// A field the movie named with its FIELD command: its rectangle in stage pixels (the player window
// shows the 1024 x 768 stage as it is).
QRect fieldOf(const QString& args) {
    const QStringList n = args.split(',');
    if (n.size() < 4)
        return {};
    return QRect(qRound(n[0].toDouble()), qRound(n[1].toDouble()), qRound(n[2].toDouble()), qRound(n[3].toDouble()));
}

// The lines a game's question file gives to type, in round order: game 4's sentences, game 5's poem lines.
QStringList linesToType(int game, const QByteArray& typingXml) {
    QStringList lines;
    QXmlStreamReader xml(typingXml);
    while (!xml.atEnd()) {
        xml.readNext();
        if (!xml.isStartElement())
            continue;
        if (game == 4 && xml.name() == QLatin1String("question"))
            lines << xml.attributes().value("qn").toString();
        if (game == 5 && xml.name() == QLatin1String("text")) {
            static const QRegularExpression breaks(QStringLiteral("\r\n|\r|\n"));
            for (const QString& l : xml.readElementText().split(breaks))
                lines << l.trimmed();
        }
    }
    lines.removeIf([](const QString& l) {
        return std::none_of(l.begin(), l.end(), [](QChar c) { return c.script() == QChar::Script_Han; });
    });
    return lines;
}

// The first candidate the Cangjie 5 table engine offers for an exact code: the most frequent phrase
// of that code (ties: the first listed).
class CandidateTable {
public:
    explicit CandidateTable(const QString& path) {
        if (sqlite3_open_v2(QFile::encodeName(path).constData(), &m_db, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK) {
            sqlite3_close(m_db);
            m_db = nullptr;
        }
    }
    ~CandidateTable() { sqlite3_close(m_db); }
    bool isOpen() const { return m_db != nullptr; }
    QString first(const QString& code) const {
        sqlite3_stmt* st = nullptr;
        QString out;
        if (sqlite3_prepare_v2(m_db, "SELECT phrase FROM phrases WHERE tabkeys = ? ORDER BY freq DESC, id ASC LIMIT 1",
                               -1, &st, nullptr) != SQLITE_OK)
            return out;
        const QByteArray key = code.toUtf8();
        sqlite3_bind_text(st, 1, key.constData(), int(key.size()), SQLITE_TRANSIENT);
        if (sqlite3_step(st) == SQLITE_ROW)
            out = QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, 0)));
        sqlite3_finalize(st);
        return out;
    }

private:
    sqlite3* m_db = nullptr;
};

// A minimal client of the web engine's debugging protocol: one WebSocket to one page target, for
// Runtime.evaluate.
class DevTools {
public:
    // Connects to the page target whose URL contains urlPart and for which probe gives a non-empty
    // string; false when there is none yet.
    bool connectTo(quint16 port, const QString& urlPart, const QString& probe) {
        QTcpSocket http;
        http.connectToHost(QStringLiteral("127.0.0.1"), port);
        if (!http.waitForConnected(2000))
            return false;
        http.write("GET /json/list HTTP/1.1\r\nHost: 127.0.0.1:" + QByteArray::number(port) +
                   "\r\nConnection: close\r\n\r\n");
        QByteArray reply;
        static const QRegularExpression length(QStringLiteral("Content-Length: *(\\d+)"),
                                               QRegularExpression::CaseInsensitiveOption);
        for (;;) {
            const qsizetype end = reply.indexOf("\r\n\r\n");
            const auto m = length.match(QString::fromLatin1(reply.left(end)));
            if (end >= 0 && m.hasMatch() && reply.size() >= end + 4 + m.captured(1).toLongLong())
                break;
            if (!http.waitForReadyRead(2000))
                break;
            reply += http.readAll();
        }
        const QByteArray body = reply.mid(reply.indexOf("\r\n\r\n") + 4);
        for (const QJsonValue t : QJsonDocument::fromJson(body).array()) {
            const QJsonObject target = t.toObject();
            if (target.value("type").toString() != "page" || !target.value("url").toString().contains(urlPart))
                continue;
            const QUrl ws(target.value("webSocketDebuggerUrl").toString());
            m_socket = std::make_unique<QTcpSocket>();
            m_socket->connectToHost(QStringLiteral("127.0.0.1"), port);
            if (!m_socket->waitForConnected(2000))
                continue;
            m_socket->write("GET " + ws.path().toUtf8() + " HTTP/1.1\r\nHost: 127.0.0.1:" + QByteArray::number(port) +
                            "\r\nUpgrade: websocket\r\n"
                            "Connection: Upgrade\r\nSec-WebSocket-Key: dGhlIHNhbXBsZSBub25jZQ==\r\n"
                            "Sec-WebSocket-Version: 13\r\n\r\n");
            QByteArray head;
            while (!head.contains("\r\n\r\n") && m_socket->waitForReadyRead(2000))
                head += m_socket->readAll();
            m_buffer = head.mid(head.indexOf("\r\n\r\n") + 4);
            if (head.startsWith("HTTP/1.1 101") && !evaluate(probe).isEmpty())
                return true;
        }
        m_socket.reset();
        return false;
    }

    // The value of a JavaScript expression that gives a string; empty on failure.
    QString evaluate(const QString& expression) {
        if (!m_socket)
            return {};
        const int id = ++m_id;
        const QJsonObject call{{"id", id},
                               {"method", "Runtime.evaluate"},
                               {"params", QJsonObject{{"expression", expression}, {"returnByValue", true}}}};
        sendText(QJsonDocument(call).toJson(QJsonDocument::Compact));
        QElapsedTimer waited;
        waited.start();
        while (waited.elapsed() < 5000) {
            const QByteArray message = readText();
            if (message.isNull())
                return {};
            const QJsonObject reply = QJsonDocument::fromJson(message).object();
            if (reply.value("id").toInt() == id)
                return reply.value("result").toObject().value("result").toObject().value("value").toString();
        }
        return {};
    }

private:
    void sendText(const QByteArray& payload) {
        QByteArray frame;
        frame += char(0x81);
        if (payload.size() < 126) {
            frame += char(0x80 | payload.size());
        } else {
            frame += char(0x80 | 126);
            frame += char((payload.size() >> 8) & 0xff);
            frame += char(payload.size() & 0xff);
        }
        frame += QByteArray(4, '\0'); // a mask of zeros leaves the payload as it is
        frame += payload;
        m_socket->write(frame);
        m_socket->flush();
    }

    bool fill(qsizetype n) {
        while (m_buffer.size() < n) {
            if (!m_socket->waitForReadyRead(5000))
                return false;
            m_buffer += m_socket->readAll();
        }
        return true;
    }

    // The next text message from the server (frames from a server are never masked).
    QByteArray readText() {
        QByteArray message;
        for (;;) {
            if (!fill(2))
                return {};
            const bool fin = m_buffer[0] & 0x80;
            quint64 length = quint8(m_buffer[1]) & 0x7f;
            qsizetype at = 2;
            if (length == 126) {
                if (!fill(4))
                    return {};
                length = (quint8(m_buffer[2]) << 8) | quint8(m_buffer[3]);
                at = 4;
            } else if (length == 127) {
                if (!fill(10))
                    return {};
                length = 0;
                for (int i = 0; i < 8; ++i)
                    length = (length << 8) | quint8(m_buffer[2 + i]);
                at = 10;
            }
            if (!fill(at + qsizetype(length)))
                return {};
            message += m_buffer.mid(at, qsizetype(length));
            m_buffer.remove(0, at + qsizetype(length));
            if (fin)
                return message;
        }
    }

    std::unique_ptr<QTcpSocket> m_socket;
    QByteArray m_buffer;
    int m_id = 0;
};

// What the page says of Ruffle's hidden text input: whether it has the keyboard, and its place.
const QString HiddenInputQuery = QStringLiteral(
    "(function(){var p=document.querySelector('ruffle-player,ruffle-object,ruffle-embed');"
    "if(!p||!p.shadowRoot)return '';var i=p.shadowRoot.getElementById('virtual-keyboard');if(!i)return '';"
    "var r=i.getBoundingClientRect();var c=document.getElementById('tamo-composing');"
    "return JSON.stringify({focused:document.hasFocus()&&p.shadowRoot.activeElement===i,"
    "x:r.left,y:r.top,w:r.width,h:r.height,composing:c&&c.style.display!=='none'?c.textContent:'',"
    "composed:c&&c.dataset.text||''});})()");
} // namespace

class TestInputMethod : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void typesCangjieThroughIbus_data();
    void typesCangjieThroughIbus();
    void typingGoesOnToTheEnd();

private:
    QString openGame(int game);
    void setEngine(const QString& engine);
    bool startInputMethod(QString* why);
    void startTamo(quint16 debugPort);
    QString waitForNewWindow(const QString& title, const QStringList& before, int timeoutMs);
    void pressIn(const QString& window, const QString& key);
    QList<Command> commands() const;
    QString lastArgs(const QString& name) const;
    int countOf(const QString& name) const;
    int scored() const;
    QJsonObject hiddenInput();
    void verifyHiddenInputIn(const QRect& field);
    void typeCode(const QString& code, const QString& commitKey);
    void moveKeyboardAwayAndBack(const QString& player);
    // A picture of the screen for the eye, when TAMO_IM_SHOTS names a folder, after settleMs: IBus
    // and Ruffle say nothing when they have drawn. Without shots nothing waits.
    void shoot(const QString& name, int settleMs = 0) const;
    bool engineTakesKeys(QDBusConnection& bus);
    bool engineReady();
    void stopInputMethod();

    std::unique_ptr<QTemporaryDir> m_root;
    QString m_package;
    QString m_home;
    QString m_tmpDir;
    QString m_err;
    XDisplay m_display;
    QString m_busAddress;
    QString m_ibusAddress;
    qint64 m_busPid = 0;
    std::unique_ptr<QProcess> m_ibus;
    std::unique_ptr<QProcess> m_tamo;
    DevTools m_devTools;
    quint16 m_debugPort = 0;
};

void TestInputMethod::initTestCase() {
    const QString built = qEnvironmentVariable("TAMO_PACKAGE_DIR");
    QVERIFY2(!built.isEmpty() && QFileInfo(built + "/tamo").isExecutable(),
             "TAMO_PACKAGE_DIR must hold the built tamo");
    for (const char* program : {"dbus-daemon", "ibus-daemon", "ibus"})
        if (QStandardPaths::findExecutable(QLatin1String(program)).isEmpty())
            QSKIP(qPrintable(
                QStringLiteral("the input method cannot start here: %1 is not installed").arg(QLatin1String(program))));
    if (!QFileInfo(IbusTable).isFile())
        QSKIP("the input method cannot start here: IBus's Cangjie 5 table (ibus-table-cangjie5) is not installed");
}

void TestInputMethod::init() {
    m_root = std::make_unique<QTemporaryDir>();
    QVERIFY(m_root->isValid());
    m_package = m_root->filePath("package/");
    m_home = m_root->filePath("home/");
    m_tmpDir = m_root->filePath("tmp/");
    m_err = m_root->filePath("tamo.err");
    QVERIFY(QDir().mkpath(m_home) && QDir().mkpath(m_tmpDir));
    // The built sample package, whose dictionary and questions the pupil types; the opening ends at once.
    QVERIFY(copyTree(qEnvironmentVariable("TAMO_PACKAGE_DIR") + "/", m_package));
    QFile::remove(m_package + "opening.swf");
    QFile opening(m_package + "opening.swf");
    QVERIFY(opening.open(QIODevice::WriteOnly));
    opening.write(TestSwf::commands({{QStringLiteral("END"), QString()}}));
    opening.close();
    QVERIFY2(m_display.start(DisplaySize), "Xvfb did not start");
    // IBus names an engine at once but starts its program (Python, reading its table) in the
    // background, and now and then comes up with the engine named and no key ever taken, for the test's
    // input context or the launcher's; such an IBus is started again, so that a failure below is the
    // launcher's, not the input method's.
    bool ready = false;
    for (int attempt = 1; attempt <= 3 && !ready; ++attempt) {
        if (attempt > 1) {
            qInfo("IBus's Cangjie engine took no key; IBus is started again (attempt %d)", attempt);
            stopInputMethod();
        }
        QString why;
        if (!startInputMethod(&why))
            QSKIP(qPrintable("the input method cannot start here: " + why));
        ready = engineReady();
    }
    QVERIFY2(ready, qPrintable("IBus's Cangjie engine takes no keys: " +
                               QString::fromLocal8Bit(readFile(m_root->filePath("ibus.err")).right(1000))));
}

void TestInputMethod::cleanup() {
    if (m_root && QTest::currentTestFailed()) {
        const QByteArray err = readFile(m_err);
        qInfo().noquote() << "launcher trace (end):\n" << QString::fromUtf8(err.right(6000));
        qInfo().noquote() << "IBus's messages (end):\n"
                          << QString::fromLocal8Bit(readFile(m_root->filePath("ibus.err")).right(3000));
    }
    if (m_tamo && m_tamo->state() != QProcess::NotRunning) {
        m_tamo->kill();
        m_tamo->waitForFinished(5000);
    }
    m_tamo.reset();
    stopInputMethod();
    m_display.stop();
    m_root.reset();
}

void TestInputMethod::stopInputMethod() {
    if (m_ibus) {
        QProcess exit;
        exit.setProcessEnvironment(m_ibus->processEnvironment());
        exit.start("ibus", {"exit"});
        exit.waitForFinished(5000);
        if (!m_ibus->waitForFinished(5000)) {
            m_ibus->kill();
            m_ibus->waitForFinished(5000);
        }
        m_ibus.reset();
    }
    if (m_busPid > 0)
        ::kill(pid_t(m_busPid), SIGTERM);
    m_busPid = 0;
}

// The engine's program is on IBus's bus, and then the engine takes a key typed into an input context
// of the test's own (a few tries, a second apart).
bool TestInputMethod::engineReady() {
    QDBusConnection bus = QDBusConnection::connectToBus(m_ibusAddress, QStringLiteral("ibus-ready"));
    QElapsedTimer waited;
    waited.start();
    bool running = false;
    while (bus.isConnected() && !running && waited.elapsed() < StartTimeoutMs / 2) {
        const QDBusMessage reply =
            bus.call(QDBusMessage::createMethodCall("org.freedesktop.DBus", "/org/freedesktop/DBus",
                                                    "org.freedesktop.DBus", "NameHasOwner")
                         << QStringLiteral("org.freedesktop.IBus.Table"),
                     QDBus::Block, 5000);
        running = reply.type() == QDBusMessage::ReplyMessage && !reply.arguments().isEmpty() &&
                  reply.arguments().constFirst().toBool();
        if (!running)
            QTest::qWait(200); // the poll's step: the bus tells nobody when a name gets its owner
    }
    bool taken = false;
    if (running) {
        // The engine's program owns its name before it has loaded its table, and says nothing when it
        // has: a typed key shows it, tried a second apart.
        QTest::qWait(500);
        for (int i = 0; i < 5 && !(taken = engineTakesKeys(bus)); ++i)
            QTest::qWait(1000);
    }
    QDBusConnection::disconnectFromBus(QStringLiteral("ibus-ready"));
    return taken;
}

// A D-Bus session and IBus on the test's display, with the Cangjie 5 table as the engine.
bool TestInputMethod::startInputMethod(QString* why) {
    QProcessEnvironment env = m_display.environment();
    env.insert("HOME", m_home);
    env.insert("XDG_CONFIG_HOME", m_home + ".config");
    env.insert("XDG_CACHE_HOME", m_home + ".cache");
    env.remove("XDG_RUNTIME_DIR");
    // No accessibility bus: it would outlive the test's session.
    env.insert("NO_AT_BRIDGE", "1");
    QProcess bus;
    bus.setProcessEnvironment(env);
    bus.start("dbus-daemon", {"--session", "--fork", "--print-address=1", "--print-pid=1"});
    if (!bus.waitForFinished(10000) || bus.exitCode() != 0) {
        *why = "dbus-daemon did not start a session: " + QString::fromLocal8Bit(bus.readAllStandardError());
        return false;
    }
    const QStringList said = QString::fromLocal8Bit(bus.readAllStandardOutput()).split('\n', Qt::SkipEmptyParts);
    if (said.size() < 2) {
        *why = "dbus-daemon did not say its address";
        return false;
    }
    m_busAddress = said.at(0).trimmed();
    m_busPid = said.at(1).trimmed().toLongLong();
    env.insert("DBUS_SESSION_BUS_ADDRESS", m_busAddress);

    m_ibus = std::make_unique<QProcess>();
    m_ibus->setProcessEnvironment(env);
    m_ibus->setStandardOutputFile(QProcess::nullDevice());
    m_ibus->setStandardErrorFile(m_root->filePath("ibus.err"));
    m_ibus->start("ibus-daemon", {"--replace", "--xim", "--verbose"});
    if (!m_ibus->waitForStarted(10000)) {
        *why = "ibus-daemon did not start";
        return false;
    }
    QElapsedTimer waited;
    waited.start();
    while (waited.elapsed() < 30000) {
        QProcess engine;
        engine.setProcessEnvironment(env);
        engine.start("ibus", {"engine", "table:cangjie5"});
        engine.waitForFinished(10000);
        QProcess asked;
        asked.setProcessEnvironment(env);
        asked.start("ibus", {"engine"});
        asked.waitForFinished(10000);
        if (asked.readAllStandardOutput().trimmed() == "table:cangjie5") {
            QProcess address;
            address.setProcessEnvironment(env);
            address.start("ibus", {"address"});
            address.waitForFinished(10000);
            m_ibusAddress = QString::fromLocal8Bit(address.readAllStandardOutput()).trimmed();
            if (m_ibusAddress.isEmpty()) {
                *why = "IBus did not say its bus's address";
                return false;
            }
            return true;
        }
        if (m_ibus->state() == QProcess::NotRunning) {
            *why = "ibus-daemon ended: " + QString::fromLocal8Bit(readFile(m_root->filePath("ibus.err")).right(500));
            return false;
        }
        QTest::qWait(500); // the poll's step: the daemon tells nobody when it is up
    }
    *why = "IBus did not take the Cangjie 5 table engine within 30 s: " +
           QString::fromLocal8Bit(readFile(m_root->filePath("ibus.err")).right(500));
    return false;
}

void TestInputMethod::startTamo(quint16 debugPort) {
    m_tamo = std::make_unique<QProcess>();
    QProcessEnvironment env = m_ibus->processEnvironment();
    env.insert("TMPDIR", m_tmpDir);
    env.insert("TAMO_MESSAGE_LOG", m_root->filePath("messages.log"));
    // The pupil's learning record goes into the test's folder, not the home of whoever runs the tests.
    env.insert("XDG_DATA_HOME", m_root->filePath("data"));
    env.insert("QTWEBENGINE_DISABLE_SANDBOX", "1");
    env.insert("QT_IM_MODULE", "ibus");
    env.insert("QT_LOGGING_RULES", "tamo.player.debug=true;qt.qpa.input.methods.debug=true");
    env.insert("QTWEBENGINE_REMOTE_DEBUGGING", QStringLiteral("127.0.0.1:%1").arg(debugPort));
    m_tamo->setProcessEnvironment(env);
    m_tamo->setStandardOutputFile(QProcess::nullDevice());
    m_tamo->setStandardErrorFile(m_err);
    m_tamo->start(m_package + "tamo", {});
    QVERIFY(m_tamo->waitForStarted());
}

// A visible window of the launcher with this title that is not among before.
QString TestInputMethod::waitForNewWindow(const QString& title, const QStringList& before, int timeoutMs) {
    QElapsedTimer waited;
    waited.start();
    while (waited.elapsed() < timeoutMs) {
        const QStringList ids = m_display
                                    .xdotool({"search", "--all", "--onlyvisible", "--pid",
                                              QString::number(m_tamo->processId()), "--name", title})
                                    .split('\n', Qt::SkipEmptyParts);
        for (const QString& id : ids)
            if (!before.contains(id))
                return id;
        QTest::qWait(200); // the poll's step: X tells this client of no other client's new windows
    }
    return {};
}

void TestInputMethod::pressIn(const QString& window, const QString& key) {
    QTRY_COMPARE_WITH_TIMEOUT(
        (m_display.xdotool({"windowfocus", window}), m_display.xdotool({"getwindowfocus"}).trimmed()), window,
        StepTimeoutMs);
    m_display.xdotool({"key", key});
}

// The movie's commands, from the player's trace.
QList<Command> TestInputMethod::commands() const {
    static const QRegularExpression line(QStringLiteral("fscommand \\d+ (\\S+) ?(.*)$"),
                                         QRegularExpression::MultilineOption);
    QList<Command> out;
    const QString trace = QString::fromUtf8(readFile(m_err));
    for (auto it = line.globalMatch(trace); it.hasNext();) {
        const auto m = it.next();
        out.append({m.captured(1), m.captured(2)});
    }
    return out;
}

QString TestInputMethod::lastArgs(const QString& name) const {
    const QList<Command> all = commands();
    for (qsizetype i = all.size() - 1; i >= 0; --i)
        if (all[i].name == name)
            return all[i].args;
    return {};
}

int TestInputMethod::countOf(const QString& name) const {
    const QList<Command> all = commands();
    return int(std::count_if(all.begin(), all.end(), [&](const Command& c) { return c.name == name; }));
}

// The points scored so far (the first number of the last SCORE), -1 before any.
int TestInputMethod::scored() const {
    const QString score = lastArgs("SCORE");
    return score.isEmpty() ? -1 : score.section('/', 0, 0).toInt();
}

QJsonObject TestInputMethod::hiddenInput() {
    return QJsonDocument::fromJson(m_devTools.evaluate(HiddenInputQuery).toUtf8()).object();
}

// Ruffle's hidden input, whose caret the input method puts its candidate window at, lies in the field.
void TestInputMethod::verifyHiddenInputIn(const QRect& field) {
    const QJsonObject at = hiddenInput();
    const QRect input(qRound(at.value("x").toDouble()), qRound(at.value("y").toDouble()),
                      qMax(1, qRound(at.value("w").toDouble())), qMax(1, qRound(at.value("h").toDouble())));
    QVERIFY2(field.adjusted(-1, -1, 1, 1).contains(input),
             qPrintable(QStringLiteral("hidden input at %1,%2 %3x%4, the field at %5,%6 %7x%8")
                            .arg(input.x())
                            .arg(input.y())
                            .arg(input.width())
                            .arg(input.height())
                            .arg(field.x())
                            .arg(field.y())
                            .arg(field.width())
                            .arg(field.height())));
}

// Types one code with X key events and ends it with the commit key (space or a digit).
void TestInputMethod::typeCode(const QString& code, const QString& commitKey) {
    QStringList keys{"key", "--delay", "60"};
    for (const QChar c : code)
        keys << QString(c);
    m_display.xdotool(keys);
    // The keys go to the input method over D-Bus, which says nothing when it has them all: the
    // commit key must not overtake them.
    QTest::qWait(150);
    if (!commitKey.isEmpty())
        m_display.xdotool({"key", commitKey});
}

// Gives the keyboard to another X window of the display and back to the player, by X calls only.
void TestInputMethod::moveKeyboardAwayAndBack(const QString& player) {
    Display* display = XOpenDisplay(m_display.name().toLatin1().constData());
    QVERIFY(display);
    const Window other = XCreateSimpleWindow(display, DefaultRootWindow(display), 0, 0, 200, 100, 0, 0, 0);
    XMapRaised(display, other);
    XSync(display, False);
    // A pupil's pace: the other window is looked at, then typed in for a while, before the game gets
    // the keyboard back (the launcher is told nothing it could answer meanwhile).
    QTest::qWait(300);
    XSetInputFocus(display, other, RevertToParent, CurrentTime);
    XSync(display, False);
    QTest::qWait(800);
    XSetInputFocus(display, Window(player.toULong()), RevertToParent, CurrentTime);
    XSync(display, False);
    XDestroyWindow(display, other);
    XCloseDisplay(display);
}

// Whether the Cangjie engine composes: a key typed into an input context of the test's own, with the
// keyboard, is taken by the engine (and then taken back with Escape). Keys that come while IBus has no
// engine running go past the input method.
bool TestInputMethod::engineTakesKeys(QDBusConnection& bus) {
    const QString service = QStringLiteral("org.freedesktop.IBus");
    const QDBusMessage created =
        bus.call(QDBusMessage::createMethodCall(service, "/org/freedesktop/IBus", service, "CreateInputContext")
                     << QStringLiteral("tst_inputmethod"),
                 QDBus::Block, 5000);
    if (created.type() != QDBusMessage::ReplyMessage || created.arguments().isEmpty())
        return false;
    const QString context = created.arguments().constFirst().value<QDBusObjectPath>().path();
    const QString contextInterface = QStringLiteral("org.freedesktop.IBus.InputContext");
    auto call = [&](const QString& method, const QVariantList& args = {}) {
        QDBusMessage message = QDBusMessage::createMethodCall(service, context, contextInterface, method);
        message.setArguments(args);
        return bus.call(message, QDBus::Block, 5000);
    };
    constexpr uint PreeditText = 1 << 0, Focus = 1 << 3, Release = 1 << 30;
    call("SetCapabilities", {PreeditText | Focus});
    call("FocusIn");
    // The key A (X key code 38; IBus counts key codes from 8 lower), Cangjie's 日.
    const QDBusMessage pressed = call("ProcessKeyEvent", {uint('a'), uint(38 - 8), uint(0)});
    call("ProcessKeyEvent", {uint('a'), uint(38 - 8), Release});
    const bool taken = pressed.type() == QDBusMessage::ReplyMessage && !pressed.arguments().isEmpty() &&
                       pressed.arguments().constFirst().toBool();
    call("ProcessKeyEvent", {uint(0xff1b), uint(9 - 8), uint(0)});
    call("ProcessKeyEvent", {uint(0xff1b), uint(9 - 8), Release});
    call("Reset");
    call("FocusOut");
    bus.call(
        QDBusMessage::createMethodCall(service, context, QStringLiteral("org.freedesktop.IBus.Service"), "Destroy"),
        QDBus::Block, 5000);
    return taken;
}

void TestInputMethod::shoot(const QString& name, int settleMs) const {
    const QString dir = qEnvironmentVariable("TAMO_IM_SHOTS");
    if (dir.isEmpty())
        return;
    if (settleMs > 0)
        QTest::qWait(settleMs);
    Display* display = XOpenDisplay(m_display.name().toLatin1().constData());
    if (!display)
        return;
    XImage* shot = XGetImage(display, DefaultRootWindow(display), 0, 0, DisplaySize.width(), DisplaySize.height(),
                             AllPlanes, ZPixmap);
    if (shot) {
        QImage image(reinterpret_cast<const uchar*>(shot->data), shot->width, shot->height, shot->bytes_per_line,
                     QImage::Format_RGB32);
        image.copy().save(dir + "/" + name + ".png");
        XDestroyImage(shot);
    }
    XCloseDisplay(display);
}

void TestInputMethod::typesCangjieThroughIbus_data() {
    QTest::addColumn<int>("game");
    QTest::newRow("game 4: sentences") << 4;
    QTest::newRow("game 5: a poem") << 5;
}

// The pupil types the characters of the first line by their Cangjie codes (committing them with the
// space bar and with a digit) and hands the line in with Enter; an Enter the input method takes while
// composing hands in nothing; after the keyboard went to another window and came back, typing goes on
// without a click. All along Ruffle's hidden input, where the candidate window opens, lies in the field.
void TestInputMethod::typesCangjieThroughIbus() {
    QFETCH(int, game);
    {
        QTcpServer probe;
        QVERIFY(probe.listen(QHostAddress::LocalHost, 0));
        m_debugPort = probe.serverPort();
    }
    startTamo(m_debugPort);
    if (QTest::currentTestFailed())
        return;
    const QString opening = waitForNewWindow("^Tamo$", {}, StartTimeoutMs);
    QVERIFY2(!opening.isEmpty(), "no opening window");
    const QString home = waitForNewWindow("^Tamo$", {opening}, StartTimeoutMs);
    QVERIFY2(!home.isEmpty(), "home did not come");
    pressIn(home, "KP_1");
    const QString games = waitForNewWindow("^Tamo$", {opening, home}, StepTimeoutMs);
    QVERIFY2(!games.isEmpty(), "game selection did not come");
    pressIn(games, QStringLiteral("KP_%1").arg(game));
    const QString player = waitForNewWindow(QStringLiteral("^Game%1$").arg(game), {}, StartTimeoutMs);
    QVERIFY2(!player.isEmpty(), "the game's window did not come");
    QTRY_COMPARE_WITH_TIMEOUT(lastArgs("QUESTION"), QString("1"), StartTimeoutMs);

    // The lines of the question file and the codes of their characters from the package's dictionary,
    // for the characters the engine offers first for their code (the space bar and the digit 1 take those).
    const QStringList lines = linesToType(game, readFile(m_tmpDir + "jextemp/game001/data/typing.xml"));
    QVERIFY2(lines.size() >= 2, "the question file has fewer than two lines");
    clsSqlDb dictionary(m_package + "tamo.ini");
    SqlError error;
    QVERIFY2(dictionary.ConnectDB(m_package + "data/jex_char.db", error), "the character dictionary did not open");
    const CandidateTable candidates(IbusTable);
    QVERIFY(candidates.isOpen());
    auto typeable = [&](const QString& line) {
        QList<QPair<QString, QString>> out; // character, code
        for (const QChar c : line) {
            QStringList codes;
            if (c.script() != QChar::Script_Han || !content::lookupCodes(dictionary, 2, c, codes, error))
                continue;
            for (const QString& code : codes)
                if (candidates.first(code.toLower()) == QString(c)) {
                    out.append({QString(c), code.toLower()});
                    break;
                }
        }
        return out;
    };

    // Line 1: all its typeable characters but the last, then Enter hands the line in.
    QList<QPair<QString, QString>> first = typeable(lines[0]);
    QVERIFY2(first.size() >= 3, qPrintable("too few characters to type in " + lines[0]));
    first.removeLast();
    QTRY_VERIFY_WITH_TIMEOUT(m_devTools.connectTo(m_debugPort, "player.html", HiddenInputQuery), StepTimeoutMs);
    QTRY_VERIFY_WITH_TIMEOUT(hiddenInput().value("focused").toBool(), StepTimeoutMs);
    // The input method hears of the new window's text input a moment after the page has focused it
    // (over D-Bus, with nothing the test can watch); keys typed before that go past it. A pupil
    // reads the line first.
    QTest::qWait(1000);
    const QRect field1 = fieldOf(lastArgs("FIELD"));
    QVERIFY2(field1.isValid(), qPrintable(lastArgs("FIELD")));
    for (int i = 0; i < first.size(); ++i) {
        const QString commitKey = i % 2 == 0 ? QStringLiteral("space") : QStringLiteral("1");
        typeCode(first[i].second, QString());
        if (i == 0) {
            // Composing: what the input method composes (the table engine's first candidate, or the code)
            // shows at the field, and the input method's caret is in the field.
            QTRY_VERIFY_WITH_TIMEOUT(!hiddenInput().value("composing").toString().isEmpty(), StepTimeoutMs);
            verifyHiddenInputIn(field1);
            shoot(QStringLiteral("game%1-composing").arg(game), 500);
        }
        m_display.xdotool({"key", commitKey});
        QTest::qWait(200); // as in typeCode(): the next code must not overtake the commit
    }
    QTRY_COMPARE_WITH_TIMEOUT(hiddenInput().value("composing").toString(), QString(), StepTimeoutMs);
    QCOMPARE(countOf("SCORE"), 0);
    m_display.xdotool({"key", "Return"});
    QTRY_COMPARE_WITH_TIMEOUT(countOf("SCORE"), 1, StepTimeoutMs);
    QCOMPARE(scored(), int(first.size()));
    QTRY_COMPARE_WITH_TIMEOUT(lastArgs("QUESTION"), QString("2"), StepTimeoutMs);

    // Line 2: Enter while a code is composed is the input method's, not the game's.
    const QList<QPair<QString, QString>> second = typeable(lines[1]);
    QVERIFY2(second.size() >= 2, qPrintable("too few characters to type in " + lines[1]));
    typeCode(second[0].second, QString());
    QTRY_VERIFY_WITH_TIMEOUT(!hiddenInput().value("composing").toString().isEmpty(), StepTimeoutMs);
    m_display.xdotool({"key", "Return"});
    QTest::qWait(1500); // an Enter taken by the input method hands nothing in: nothing comes to wait for
    QCOMPARE(countOf("SCORE"), 1);

    // The keyboard goes to another window and comes back: typing goes on without a click.
    moveKeyboardAwayAndBack(player);
    QTRY_VERIFY_WITH_TIMEOUT(hiddenInput().value("focused").toBool(), StepTimeoutMs);
    const QRect field2 = fieldOf(lastArgs("FIELD"));
    QVERIFY2(field2.isValid(), qPrintable(lastArgs("FIELD")));
    verifyHiddenInputIn(field2);
    const int before = scored();
    typeCode(second[1].second, "space");
    QTest::qWait(300); // as in typeCode(): Enter must not overtake the commit
    m_display.xdotool({"key", "Return"});
    QTRY_COMPARE_WITH_TIMEOUT(countOf("SCORE"), 2, StepTimeoutMs);
    QCOMPARE(scored(), before + 1);
}

// Starts the launcher and opens the game by the keypad; the player's window, empty on failure.
QString TestInputMethod::openGame(int game) {
    {
        QTcpServer probe;
        if (!probe.listen(QHostAddress::LocalHost, 0))
            return {};
        m_debugPort = probe.serverPort();
    }
    startTamo(m_debugPort);
    const QString opening = waitForNewWindow("^Tamo$", {}, StartTimeoutMs);
    const QString home = opening.isEmpty() ? QString() : waitForNewWindow("^Tamo$", {opening}, StartTimeoutMs);
    if (home.isEmpty())
        return {};
    pressIn(home, "KP_1");
    const QString games = waitForNewWindow("^Tamo$", {opening, home}, StepTimeoutMs);
    if (games.isEmpty())
        return {};
    pressIn(games, QStringLiteral("KP_%1").arg(game));
    return waitForNewWindow(QStringLiteral("^Game%1$").arg(game), {}, StartTimeoutMs);
}

// Gives IBus another engine: "table:cangjie5", or "xkb:us::eng" for the input method switched off.
void TestInputMethod::setEngine(const QString& engine) {
    QProcess set;
    set.setProcessEnvironment(m_ibus->processEnvironment());
    set.start("ibus", {"engine", engine});
    QVERIFY(set.waitForFinished(10000));
    QTRY_COMPARE_WITH_TIMEOUT(
        [&] {
            QProcess asked;
            asked.setProcessEnvironment(m_ibus->processEnvironment());
            asked.start("ibus", {"engine"});
            asked.waitForFinished(10000);
            return QString::fromLocal8Bit(asked.readAllStandardOutput()).trimmed();
        }(),
        engine, StepTimeoutMs);
    QTest::qWait(500); // the focused input context takes the new engine over D-Bus a moment later, unseen
}

// A poem of characters that are their code's first candidate, typed on as a pupil does: the next line's
// first code typed at once after a line hands itself in (while its note shows) reaches that line, so the
// poem ends in full marks. On the result screen nothing composes: a code's letter is no composition, Enter
// plays again and the first Escape leaves. In the replay, a code ended with Enter, and letters typed with
// the input method switched off, bring the note on how to turn it on.
void TestInputMethod::typingGoesOnToTheEnd() {
    const QString poems = m_package + "data/GameData/game5/";
    QVERIFY(QDir(poems).removeRecursively() && QDir().mkpath(poems));
    QFile poem(poems + "01-test.txt");
    QVERIFY(poem.open(QIODevice::WriteOnly));
    poem.write("\xEF\xBB\xBF\r\n" + u"日月山木火，\r\n土大中人心。"_qs.toUtf8());
    poem.close();
    const QList<QPair<QString, QString>> lines[] = {{{"日", "a"}, {"月", "b"}, {"山", "u"}, {"木", "d"}, {"火", "f"}},
                                                    {{"土", "g"}, {"大", "k"}, {"中", "l"}, {"人", "o"}, {"心", "p"}}};
    const CandidateTable candidates(IbusTable);
    for (const auto& line : lines)
        for (const auto& [character, code] : line)
            QCOMPARE(candidates.first(code), character);

    const QString player = openGame(5);
    QVERIFY2(!player.isEmpty(), "the game's window did not come");
    QTRY_COMPARE_WITH_TIMEOUT(lastArgs("QUESTION"), QString("1"), StartTimeoutMs);
    QTRY_VERIFY_WITH_TIMEOUT(m_devTools.connectTo(m_debugPort, "player.html", HiddenInputQuery), StepTimeoutMs);
    QTRY_VERIFY_WITH_TIMEOUT(hiddenInput().value("focused").toBool(), StepTimeoutMs);
    QTest::qWait(1000); // the input method hears of the text input a moment later, unseen (as above)
    for (const auto& [character, code] : lines[0])
        typeCode(code, "space");
    typeCode(lines[1][0].second, "space");
    QTRY_COMPARE_WITH_TIMEOUT(lastArgs("QUESTION"), QString("2"), StepTimeoutMs);
    shoot("game5-typed-on", 500);
    for (const auto& [character, code] : lines[1].mid(1))
        typeCode(code, "space");
    QTRY_COMPARE_WITH_TIMEOUT(lastArgs("RESULT"), QString("10/10"), StepTimeoutMs);
    QCOMPARE(countOf("SCORE"), 2);

    // The result screen: the keyboard is off the text input, a code's letter composes nothing.
    QTRY_VERIFY_WITH_TIMEOUT(!hiddenInput().value("focused").toBool(), StepTimeoutMs);
    for (const char* letter : {"a", "b"}) {
        typeCode(QString::fromLatin1(letter), QString());
        QTest::qWait(800); // a letter that composes nothing shows nothing to wait for
        QCOMPARE(hiddenInput().value("composed").toString(), QString());
        QVERIFY(!hiddenInput().value("focused").toBool());
    }
    shoot("game5-result-after-letters");
    const int questions = countOf("QUESTION");
    m_display.xdotool({"key", "Return"});
    QTRY_COMPARE_WITH_TIMEOUT(countOf("QUESTION"), questions + 1, StepTimeoutMs);
    QCOMPARE(lastArgs("QUESTION"), QString("1"));

    // The replay: a code ended with Enter gives its letters, which the line refuses: the note says why.
    QTRY_VERIFY_WITH_TIMEOUT(hiddenInput().value("focused").toBool(), StepTimeoutMs);
    QTest::qWait(1000); // as above: the input method hears of the text input a moment later
    QCOMPARE(countOf("NOTICE"), 0);
    typeCode("a", "Return");
    QTRY_COMPARE_WITH_TIMEOUT(countOf("NOTICE"), 1, StepTimeoutMs);
    QVERIFY2(lastArgs("NOTICE").contains(u"Ctrl+空白鍵"_qs), qPrintable(lastArgs("NOTICE")));
    typeCode("a", "space"); // 日: the note goes
    // The input method switched off: the letters are refused, and the note comes again.
    setEngine("xkb:us::eng");
    typeCode("b", QString());
    QTRY_COMPARE_WITH_TIMEOUT(countOf("NOTICE"), 2, StepTimeoutMs);
    shoot("game5-input-method-off", 500);
    setEngine("table:cangjie5");

    // The rest of the poem, and on the last result screen the first Escape leaves the game.
    for (const auto& line : lines)
        for (const auto& [character, code] : line)
            if (character != "日")
                typeCode(code, "space");
    QTRY_COMPARE_WITH_TIMEOUT(countOf("RESULT"), 2, StepTimeoutMs);
    QCOMPARE(lastArgs("RESULT"), QString("10/10"));
    QTRY_VERIFY_WITH_TIMEOUT(!hiddenInput().value("focused").toBool(), StepTimeoutMs);
    for (const char* letter : {"a", "b"}) {
        typeCode(QString::fromLatin1(letter), QString());
        QTest::qWait(800); // as on the first result screen
        QCOMPARE(hiddenInput().value("composed").toString(), QString());
    }
    m_display.xdotool({"key", "Escape"});
    QTRY_COMPARE_WITH_TIMEOUT(countOf("QUIT"), 1, StepTimeoutMs);
}

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    TestInputMethod test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_inputmethod.moc"
