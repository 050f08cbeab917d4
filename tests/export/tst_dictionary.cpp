// The encrypted code dictionaries: building, connecting, looking up, and every way a connection fails.
#include "content/clssqldb.h"
#include "export/launchercontext.h"
#include "services/message.h"
#include "services/writefault.h"
#include "support/launcherfixture.h"
#include "support/statuswords.h"

#include <QTest>
#include <sqlite3.h>

#include <cerrno>
#include <sys/stat.h>
#include <sys/sysmacros.h>

namespace {
const QList<DictionaryFile::Entry> kEntries{{u"我"_qs, "HI"}, {u"你"_qs, "ONF"},      {u"我"_qs, "HQI"},
                                            {"it's", "Q"},    {"' OR '1'='1", "INJ"}, {u"中文"_qs, "LJYK"}};
}

class TestDictionary : public QObject {
    Q_OBJECT
private slots:
    void lookupReturnsCodesInStoredOrder_data();
    void lookupReturnsCodesInStoredOrder();
    void valuesAreStoredSealed();
    void connectFailuresShowErrorMessage_data();
    void connectFailuresShowErrorMessage();
    void dictionaryWithoutCodesIsRefused_data();
    void dictionaryWithoutCodesIsRefused();
    void lookupDecryptsOnlyItsOwnRows();
    void missingDictionaryFile_data();
    void missingDictionaryFile();
    void unknownModeLeavesNoConnection();
    void reopeningReplacesConnection();
    void builderReplacesOnlyRegularFiles_data();
    void builderReplacesOnlyRegularFiles();
};

void TestDictionary::lookupReturnsCodesInStoredOrder_data() {
    QTest::addColumn<int>("mode");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("codes");
    QTest::newRow("no code") << 1 << u"他"_qs << "";
    QTest::newRow("one code") << 1 << u"你"_qs << "ONF";
    QTest::newRow("two codes joined in stored order") << 1 << u"我"_qs << "HI|HQI";
    QTest::newRow("single quote") << 1 << "it's"
                                  << "Q";
    QTest::newRow("quote is data, not SQL") << 1 << "' OR '1'='1"
                                            << "INJ";
    QTest::newRow("quote that matches nothing") << 1 << "x' OR 'a'='a"
                                                << "";
    QTest::newRow("empty text") << 1 << ""
                                << "";
    QTest::newRow("phrase dictionary") << 2 << u"中文"_qs << "LJYK";
}

void TestDictionary::lookupReturnsCodesInStoredOrder() {
    QFETCH(int, mode);
    QFETCH(QString, text);
    QFETCH(QString, codes);
    LauncherFixture package;
    QVERIFY(package.isValid());
    Msg::AnswerHook recorder;
    QVERIFY(package.writeKey());
    QVERIFY(package.writeDictionary("data/jex_char.db", "Char", kEntries));
    QVERIFY(package.writeDictionary("data/jex_phrase.db", "Phrase", kEntries));
    LauncherContext& context = package.context;
    const auto dictionary = LauncherContext::DictionaryMode(mode);
    QVERIFY(context.OpenDictionary(dictionary));
    QCOMPARE(context.LookupCode(dictionary, text), codes);
    QVERIFY(recorder.messages.isEmpty());
}

void TestDictionary::valuesAreStoredSealed() {
    LauncherFixture package;
    QVERIFY(package.isValid());
    QVERIFY(package.writeDictionary("data/jex_char.db", "Char", kEntries));
    const QByteArray bytes = TestFiles::readFile(package.app + "data/jex_char.db");
    QVERIFY(bytes.startsWith("SQLite format 3"));
    // Values of three bytes or more: shorter ones turn up in random ciphertext by chance.
    for (const auto& [text, code] : kEntries) {
        for (const QByteArray& plain : {text.toUtf8(), code.toUtf8()}) {
            if (plain.size() >= 3)
                QVERIFY2(!bytes.contains(plain), plain.constData());
        }
    }
}

void TestDictionary::connectFailuresShowErrorMessage_data() {
    QTest::addColumn<QByteArray>("ini");
    QTest::addColumn<QByteArray>("database"); // empty: a dictionary built with "fixture key"
    QTest::addColumn<int>("number");
    QTest::addColumn<QString>("description");
    const QByteArray goodIni("[Dictionary]\nKey=fixture key\n");
    QTest::newRow("wrong key") << QByteArray("[Dictionary]\nKey=another key\n") << QByteArray() << 1002
                               << "does not open";
    QTest::newRow("key missing") << QByteArray("[Other]\nKey=fixture key\n") << QByteArray() << 1001
                                 << "No dictionary key";
    QTest::newRow("settings file missing") << QByteArray() << QByteArray() << 1001 << "does not exist";
    QTest::newRow("not a database") << goodIni << QByteArray(4096, 'x') << 26 << "file is not a database";
    QTest::newRow("database without the meta table")
        << goodIni << QByteArray("plain") << 1003 << "is not a code dictionary";
}

void TestDictionary::connectFailuresShowErrorMessage() {
    QFETCH(QByteArray, ini);
    QFETCH(QByteArray, database);
    QFETCH(int, number);
    QFETCH(QString, description);
    LauncherFixture package;
    QVERIFY(package.isValid());
    Msg::AnswerHook recorder;
    if (!ini.isEmpty())
        QVERIFY(package.write("tamo.ini", ini));
    if (database.isEmpty()) {
        QVERIFY(package.writeDictionary("data/jex_char.db", "Char", kEntries));
    } else if (database == "plain") {
        // A real SQLite file with the table but without the key check of a dictionary.
        sqlite3* db = nullptr;
        QCOMPARE(sqlite3_open((package.app + "data/jex_char.db").toUtf8().constData(), &db), SQLITE_OK);
        QCOMPARE(sqlite3_exec(db, "CREATE TABLE Char (Text, Code)", nullptr, nullptr, nullptr), SQLITE_OK);
        sqlite3_close(db);
    } else {
        QVERIFY(package.write("data/jex_char.db", database));
    }
    LauncherContext& context = package.context;
    const auto mode = LauncherContext::CharDictionary;
    QVERIFY(!context.OpenDictionary(mode));
    QCOMPARE(recorder.messages.size(), 1);
    const Msg::Message& message = recorder.messages.at(0);
    QVERIFY2(message.text.startsWith(QStringLiteral("Error: %1\r\n").arg(number)), qPrintable(message.text));
    QVERIFY2(message.text.contains(description), qPrintable(message.text));
    QCOMPARE(message.icon, MsgIcon::None);
    QCOMPARE(message.caption, modMain::AppTitle);
    QVERIFY(context.dictionary(mode) && !context.dictionary(mode)->isConnected());
    QCOMPARE(context.LookupCode(mode, u"我"_qs), QString());
}

// A dictionary that opens with the key but cannot give the game's codes, the two files swapped or an
// empty one, is refused when it opens, in one message naming the file and what is wrong: a game of
// questions without codes cannot be answered.
void TestDictionary::dictionaryWithoutCodesIsRefused_data() {
    QTest::addColumn<QString>("table");
    QTest::addColumn<bool>("empty");
    QTest::addColumn<QString>("what");
    QTest::newRow("the character dictionary in the phrase dictionary's place")
        << "Char" << false << "no such table: Phrase";
    QTest::newRow("an empty phrase dictionary") << "Phrase" << true << u"是空的"_qs;
}

void TestDictionary::dictionaryWithoutCodesIsRefused() {
    QFETCH(QString, table);
    QFETCH(bool, empty);
    QFETCH(QString, what);
    LauncherFixture package;
    QVERIFY(package.isValid());
    Msg::AnswerHook recorder;
    QVERIFY(package.writeKey());
    QVERIFY(package.writeDictionary("data/jex_phrase.db", table, empty ? QList<DictionaryFile::Entry>{} : kEntries));
    LauncherContext& context = package.context;
    const auto mode = LauncherContext::PhraseDictionary;
    QVERIFY(!context.OpenDictionary(mode));
    QCOMPARE(context.LookupCode(mode, u"我"_qs), QString());
    QCOMPARE(context.LookupCode(mode, u"你"_qs), QString());
    QCOMPARE(recorder.messages.size(), 1);
    const QString text = recorder.messages.at(0).text;
    QVERIFY2(text.contains(package.app + "data/jex_phrase.db") && text.contains(what), qPrintable(text));
    QCOMPARE(recorder.messages.at(0).icon, MsgIcon::Critical);
}

void TestDictionary::lookupDecryptsOnlyItsOwnRows() {
    LauncherFixture package;
    QVERIFY(package.isValid());
    Msg::AnswerHook recorder;
    QVERIFY(package.writeKey());
    QVERIFY(package.writeDictionary("data/jex_char.db", "Char", kEntries));
    // Damage the sealed values of the first row (我 HI): only a query that decrypts it can notice.
    sqlite3* db = nullptr;
    QCOMPARE(sqlite3_open((package.app + "data/jex_char.db").toUtf8().constData(), &db), SQLITE_OK);
    QCOMPARE(sqlite3_exec(db, "UPDATE Char SET Text = x'00', Code = x'00' WHERE rowid = 1", nullptr, nullptr, nullptr),
             SQLITE_OK);
    sqlite3_close(db);

    LauncherContext& context = package.context;
    const auto mode = LauncherContext::CharDictionary;
    QVERIFY(context.OpenDictionary(mode));
    QCOMPARE(context.LookupCode(mode, u"你"_qs), "ONF");
    QCOMPARE(context.LookupCode(mode, "it's"), "Q");
    QVERIFY(recorder.messages.isEmpty());
    // The damaged row's own text fails: the empty code, one message, and later lookups still work.
    QCOMPARE(context.LookupCode(mode, u"我"_qs), QString());
    QCOMPARE(context.LookupCode(mode, u"你"_qs), "ONF");
    QCOMPARE(recorder.messages.size(), 1);
    QVERIFY(recorder.messages.at(0).text.startsWith("Error: 1\r\nDECRYPT:"));
    QVERIFY(recorder.messages.at(0).text.contains(package.app + "data/jex_char.db"));
    QCOMPARE(recorder.messages.at(0).icon, MsgIcon::None);
}

void TestDictionary::missingDictionaryFile_data() {
    QTest::addColumn<int>("mode");
    QTest::addColumn<QString>("file");
    QTest::newRow("character dictionary") << 1 << "data/jex_char.db";
    QTest::newRow("phrase dictionary keeps its old name in the message") << 2 << "data/jex_phrease.db";
}

void TestDictionary::missingDictionaryFile() {
    QFETCH(int, mode);
    QFETCH(QString, file);
    LauncherFixture package;
    QVERIFY(package.isValid());
    Msg::AnswerHook recorder;
    QVERIFY(package.writeKey());
    LauncherContext& context = package.context;
    QVERIFY(!context.OpenDictionary(LauncherContext::DictionaryMode(mode)));
    QCOMPARE(recorder.texts(), QStringList{"File " + package.app + file + " not found."});
    QCOMPARE(recorder.messages.at(0).icon, MsgIcon::Critical);
}

void TestDictionary::unknownModeLeavesNoConnection() {
    LauncherFixture package;
    QVERIFY(package.isValid());
    Msg::AnswerHook recorder;
    QVERIFY(package.writeKey());
    QVERIFY(package.writeDictionary("data/jex_char.db", "Char", kEntries));
    LauncherContext& context = package.context;
    QVERIFY(context.OpenDictionary(LauncherContext::CharDictionary));
    const auto mode = LauncherContext::NoDictionary;
    QVERIFY(!context.OpenDictionary(mode));
    QVERIFY(!context.dictionary(mode));
    QCOMPARE(context.LookupCode(mode, u"我"_qs), QString());
    QVERIFY(recorder.messages.isEmpty());
}

void TestDictionary::reopeningReplacesConnection() {
    LauncherFixture package;
    QVERIFY(package.isValid());
    QVERIFY(package.writeKey());
    QVERIFY(package.writeDictionary("data/jex_char.db", "Char", kEntries));
    LauncherContext& context = package.context;
    const auto mode = LauncherContext::CharDictionary;
    QVERIFY(context.OpenDictionary(mode));
    QCOMPARE(context.LookupCode(mode, u"你"_qs), "ONF");
    // The file is rebuilt between the exports: the new connection must see the new rows.
    QVERIFY(package.writeDictionary("data/jex_char.db", "Char", {{u"你"_qs, "NEW"}}));
    QVERIFY(context.OpenDictionary(mode));
    QVERIFY(context.dictionary(mode)->isConnected());
    QCOMPARE(context.LookupCode(mode, u"你"_qs), "NEW");
}

// The dictionary builder makes its database beside the output and renames it into place: only over a regular
// file (a link is followed), never over a device node or a FIFO given as the output; a rename the disk
// refuses leaves the old dictionary and nothing beside it.
void TestDictionary::builderReplacesOnlyRegularFiles_data() {
    QTest::addColumn<QString>("kind");
    QTest::addColumn<bool>("built");
    QTest::newRow("an old dictionary (control)") << "file" << true;
    QTest::newRow("a link to the old dictionary: followed") << "link" << true;
    QTest::newRow("a FIFO") << "fifo" << false;
    QTest::newRow("a device node") << "device" << false;
    QTest::newRow("the rename fails") << "rename" << false;
}

void TestDictionary::builderReplacesOnlyRegularFiles() {
    QFETCH(QString, kind);
    QFETCH(bool, built);
    LauncherFixture package;
    QVERIFY(package.isValid());
    QVERIFY(package.writeKey());
    const QString folder = package.app + "data/";
    const QString old = folder + "old.db";
    QVERIFY(package.writeDictionary("data/old.db", "Char", {{u"舊"_qs, "OLD"}}));
    const QByteArray oldBytes = TestFiles::readFile(old);
    QString output = old;
    if (kind == "link") {
        output = folder + "jex_char.db";
        QVERIFY(QFile::link("old.db", output));
    } else if (kind == "fifo") {
        output = folder + "fifo.db";
        QCOMPARE(::mkfifo(QFile::encodeName(output).constData(), 0600), 0);
    } else if (kind == "device") {
        output = folder + "null.db";
        if (::mknod(QFile::encodeName(output).constData(), S_IFCHR | 0666, ::makedev(1, 3)) != 0)
            QSKIP("a device node cannot be made here (mknod needs root)");
    }
    const QStringList before = QDir(folder).entryList(QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot);
    std::unique_ptr<WriteFault> fault;
    if (kind == "rename")
        fault = std::make_unique<WriteFault>(WriteFault::Step::Rename, EACCES);
    QString error;
    QVERIFY(DictionaryKeys::initSodium());
    QCOMPARE(succeeded(DictionaryFile::build(DictionaryKeys(fixture::Key), "Char", kEntries, output), error), built);
    QCOMPARE(QDir(folder).entryList(QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot), before);
    if (kind == "link")
        QVERIFY(QFileInfo(output).isSymLink());
    if (!built) {
        QVERIFY2(error.contains(output), qPrintable(error));
        QCOMPARE(TestFiles::readFile(old), oldBytes);
        if (kind != "rename")
            QVERIFY(!QFileInfo(output).isFile());
        return;
    }
    QVERIFY(TestFiles::readFile(old) != oldBytes);
    QVERIFY(TestFiles::readFile(old).startsWith("SQLite format 3"));
}

QTEST_GUILESS_MAIN(TestDictionary)
#include "tst_dictionary.moc"
