/*
 * Checks which request addresses a MovieSchemeHandler answers with a file, a built-in resource or
 * the blank movie and which it refuses, and how CjkFont reads face names from font bytes. Qt Test
 * runs initTestCase first; it builds a small folder tree and leaves one handler and three tokens
 * that the resolving tests share. Those tests add and revoke no roots, they only ask. A function
 * ending in _data supplies the rows on which its namesake without the ending runs, one row at a
 * time. The font tests use neither the handler nor the folder.
 */
#include "player/cjkfont.h"
#include "player/movieschemehandler.h"
#include "player/playertestmain.h"
#include "support/testfiles.h"

#include <QFile>
#include <QTemporaryDir>

namespace {} // namespace

class TestPlayerFiles : public QObject {
    Q_OBJECT
private:
    // Declared before the handler, so it is destroyed after it: the folders outlive the handler
    // that was given their paths.
    QTemporaryDir m_dir;
    MovieSchemeHandler m_handler;
    // m_tokenB and m_revoked were both issued for folder b; only the latter was withdrawn.
    QString m_tokenA, m_tokenB, m_revoked;

    // Absolute path with every symlink resolved, the form in which a served file is expected. The
    // temporary folder may itself lie behind a link, so comparing with the plain path could fail.
    // A file that does not exist gives an empty string.
    QString path(const QString& rel) const { return QFileInfo(m_dir.filePath(rel)).canonicalFilePath(); }

private slots:
    // Two players' folders side by side, a secret beside them, Ruffle's folder, a font.
    void initTestCase() {
        TestFiles::mustWrite(m_dir.filePath("a/start.swf"), "FWS");
        TestFiles::mustWrite(m_dir.filePath("a/data/typing.xml"), "<typing/>");
        TestFiles::mustWrite(m_dir.filePath("b/start.swf"), "FWS");
        TestFiles::mustWrite(m_dir.filePath("secret.txt"), "secret");
        TestFiles::mustWrite(m_dir.filePath("ruffle/ruffle.js"), "//");
        TestFiles::mustWrite(m_dir.filePath("fonts/face.ttc"), "ttcf");
        // The first argument is the target, the second the link. If a link could not be made, the
        // rows that expect a refusal through it would pass merely because the file is missing,
        // hence the checks.
        QVERIFY(QFile::link(m_dir.filePath("secret.txt"), m_dir.filePath("a/out.txt")));
        QVERIFY(QFile::link(m_dir.filePath("b"), m_dir.filePath("a/other")));
        QVERIFY(QFile::link(m_dir.filePath("a/data/typing.xml"), m_dir.filePath("a/in.xml")));
        m_handler.setRuffleDir(m_dir.filePath("ruffle/"));
        m_handler.setFontFile(m_dir.filePath("fonts/face.ttc"));
        // One root is given with a trailing slash and the other without; both have rows that
        // expect a served file.
        m_tokenA = m_handler.addMovieRoot(m_dir.filePath("a/"));
        m_tokenB = m_handler.addMovieRoot(m_dir.filePath("b"));
        m_revoked = m_handler.addMovieRoot(m_dir.filePath("b"));
        m_handler.removeMovieRoot(m_revoked);
        QVERIFY(m_tokenA != m_tokenB);
        QCOMPARE(m_tokenA.size(), 32);
    }

    void requestsStayInsideTheirRoot_data() {
        QTest::addColumn<QString>("request"); // path after tamo://player, {A} {B} {R} stand for tokens
        QTest::addColumn<QString>("served");  // file relative to the fixture, empty when refused
        QTest::newRow("movie") << "/movie/{A}/start.swf"
                               << "a/start.swf";
        QTest::newRow("file in a subfolder") << "/movie/{A}/data/typing.xml"
                                             << "a/data/typing.xml";
        // The answer carries the spelling on disk, so on a case-sensitive file system the handler
        // must find the real name itself.
        QTest::newRow("other letter case") << "/movie/{A}/DATA/Typing.XML"
                                           << "a/data/typing.xml";
        QTest::newRow("backslashes") << "/movie/{A}/data%5Ctyping.xml"
                                     << "a/data/typing.xml";
        QTest::newRow("symlink staying inside") << "/movie/{A}/in.xml"
                                                << "a/data/typing.xml";
        QTest::newRow("second player") << "/movie/{B}/start.swf"
                                       << "b/start.swf";
        QTest::newRow("ruffle") << "/ruffle/ruffle.js"
                                << "ruffle/ruffle.js";
        QTest::newRow("font") << "/font/face.ttc"
                              << "fonts/face.ttc";
        QTest::newRow("dot dot") << "/movie/{A}/../secret.txt"
                                 << "";
        // Collapsing the dots would give /movie/{B}/start.swf, a perfectly good address. It must
        // be refused all the same, not tidied up and served.
        QTest::newRow("dot dot to the other player") << "/movie/{A}/../{B}/start.swf"
                                                     << "";
        QTest::newRow("encoded dots") << "/movie/{A}/%2e%2e/%2e%2e/secret.txt"
                                      << "";
        QTest::newRow("encoded slash") << "/movie/{A}/..%2f..%2fsecret.txt"
                                       << "";
        QTest::newRow("encoded backslash") << "/movie/{A}/..%5C..%5Csecret.txt"
                                           << "";
        // %25 is an encoded percent sign: one decoding leaves %2e%2e, and only a second would turn
        // that into two dots.
        QTest::newRow("double encoded") << "/movie/{A}/%252e%252e/secret.txt"
                                        << "";
        QTest::newRow("overlong UTF-8 dot") << "/movie/{A}/%c0%ae%c0%ae/secret.txt"
                                            << "";
        // The part before the zero byte names an existing file, so a path cut off there would
        // wrongly be served.
        QTest::newRow("NUL byte") << "/movie/{A}/start.swf%00.xml"
                                  << "";
        QTest::newRow("absolute path") << "/movie/{A}/%2Fetc%2Fpasswd"
                                       << "";
        QTest::newRow("absolute path without token") << "/etc/passwd"
                                                     << "";
        QTest::newRow("symlink pointing out") << "/movie/{A}/out.txt"
                                              << "";
        // Folder b is a registered root, but token A opens only what really lies in a.
        QTest::newRow("symlink into the other player") << "/movie/{A}/other/start.swf"
                                                       << "";
        QTest::newRow("revoked token") << "/movie/{R}/start.swf"
                                       << "";
        // As long as a real token, 32 characters, so its length does not give it away.
        QTest::newRow("unknown token") << "/movie/0123456789abcdef0123456789abcdef/start.swf"
                                       << "";
        QTest::newRow("token folder itself") << "/movie/{A}/"
                                             << "";
        // The folder exists inside the root; existing is not enough, the target has to be a file.
        QTest::newRow("folder") << "/movie/{A}/data"
                                << "";
        QTest::newRow("ruffle escape") << "/ruffle/%2e%2e/secret.txt"
                                       << "";
        QTest::newRow("other font name") << "/font/secret.txt"
                                         << "";
        QTest::newRow("unknown route") << "/a/start.swf"
                                       << "";
    }
    void requestsStayInsideTheirRoot() {
        QFETCH(QString, request);
        QFETCH(QString, served);
        // The placeholders must go before the URL is built, since braces are not legal in it.
        request.replace("{A}", m_tokenA).replace("{B}", m_tokenB).replace("{R}", m_revoked);
        // Strict parsing does not repair a malformed address, and the validity check keeps a
        // refusal row from passing just because its URL was broken.
        const QUrl url("tamo://player" + request, QUrl::StrictMode);
        QVERIFY2(url.isValid(), qPrintable(url.errorString()));
        const MovieSchemeHandler::Target target = m_handler.resolve(url);
        if (served.isEmpty()) {
            QVERIFY2(target.kind == MovieSchemeHandler::Target::Refused, qPrintable(target.path));
        } else {
            QCOMPARE(target.kind, MovieSchemeHandler::Target::File);
            QCOMPARE(target.path, path(served));
        }
    }

    void pageAndWarmUpMovieAreBuiltIn_data() {
        QTest::addColumn<QString>("url");
        QTest::addColumn<int>("kind");
        QTest::newRow("page") << "tamo://player/player.html" << int(MovieSchemeHandler::Target::Resource);
        QTest::newRow("web channel") << "tamo://player/qwebchannel.js" << int(MovieSchemeHandler::Target::Resource);
        QTest::newRow("warm-up movie") << "tamo://player/blank.swf" << int(MovieSchemeHandler::Target::Blank);
        // This row and the next each change one part of the page's working address, so the refusal
        // must come from that part.
        QTest::newRow("other host") << "tamo://elsewhere/player.html" << int(MovieSchemeHandler::Target::Refused);
        QTest::newRow("other scheme") << "https://player/player.html" << int(MovieSchemeHandler::Target::Refused);
    }
    void pageAndWarmUpMovieAreBuiltIn() {
        QFETCH(QString, url);
        QFETCH(int, kind);
        const MovieSchemeHandler::Target target = m_handler.resolve(QUrl(url));
        QCOMPARE(int(target.kind), kind);
        // A resource's path must be one that QFile can find as it stands. The blank movie is
        // checked by its kind alone.
        if (target.kind == MovieSchemeHandler::Target::Resource)
            QVERIFY2(QFile::exists(target.path), qPrintable(target.path));
    }

    void faceNamesOfTheMachineFont() {
        const QString file = CjkFont::locate();
        if (file.isEmpty())
            QSKIP("no Chinese font on this machine");
        QFile f(file);
        QVERIFY(f.open(QIODevice::ReadOnly));
        const QStringList names = CjkFont::faceNames(f.readAll());
        QVERIFY(!names.isEmpty());
        // Exact names are known for this font only; with another font, one name of any kind is
        // enough.
        if (file.endsWith("wqy-microhei.ttc")) {
            // The name Ruffle registers the face under comes first.
            QCOMPARE(names.first(), QString("文泉驛微米黑"));
            QVERIFY(names.contains("WenQuanYi Micro Hei"));
        }
    }

    void faceNamesOfDamagedFiles_data() {
        QTest::addColumn<QByteArray>("data");
        QTest::newRow("empty") << QByteArray();
        QTest::newRow("collection of no faces") << QByteArray::fromHex("747463660001000000000000");
        QTest::newRow("collection pointing past its end") << QByteArray::fromHex("7474636600010000000000017fffffff");
        // The data is 12 bytes in all, so the many tables it claims cannot follow.
        QTest::newRow("face claiming many tables") << QByteArray::fromHex("00010000ffff000000000000");
        QTest::newRow("text") << QByteArray("not a font at all, just some words");
    }
    // Unreadable data must give an empty list, the same answer as no data at all.
    void faceNamesOfDamagedFiles() {
        QFETCH(QByteArray, data);
        QCOMPARE(CjkFont::faceNames(data), QStringList());
    }
};

// The moc include after this is needed because the Q_OBJECT class is declared in a .cpp file.
TAMO_PLAYER_TEST_MAIN(TestPlayerFiles)
#include "tst_playerfiles.moc"
