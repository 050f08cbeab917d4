// The answer's fields (record/answerfields.h) against the record's schema as createOrUpgrade makes it: each
// field a column of the answer table with its declared type, and no column beyond them but the row's id and
// day; and an answer written and read back through the fields comes back as it was.
#include "record/answerfields.h"
#include "record/recordschema.h"

#include <QMap>
#include <QTest>

#include <sqlite3.h>

Q_DECLARE_METATYPE(record::Answer)

class TestAnswerFields : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void recordSchemaHasEachField();
    void answerComesBackAsWritten_data();
    void answerComesBackAsWritten();

private:
    sqlite3* m_db = nullptr;
};

void TestAnswerFields::init() {
    QCOMPARE(sqlite3_open(":memory:", &m_db), SQLITE_OK);
    QVERIFY(record::createOrUpgrade(m_db));
}

void TestAnswerFields::cleanup() {
    sqlite3_close(m_db);
    m_db = nullptr;
}

void TestAnswerFields::recordSchemaHasEachField() {
    QMap<QString, QString> schema; // column -> declared type
    sqlite3_stmt* statement = nullptr;
    QCOMPARE(sqlite3_prepare_v2(m_db, "SELECT name, type FROM pragma_table_info('answer')", -1, &statement, nullptr),
             SQLITE_OK);
    while (sqlite3_step(statement) == SQLITE_ROW)
        schema.insert(QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(statement, 0))),
                      QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(statement, 1))));
    sqlite3_finalize(statement);
    QMap<QString, QString> fields{{QStringLiteral("id"), QStringLiteral("INTEGER")},
                                  {QStringLiteral("day"), QStringLiteral("TEXT")}};
    for (const record::AnswerField& field : record::AnswerFields)
        fields.insert(QString::fromLatin1(field.name.data(), qsizetype(field.name.size())),
                      QString::fromLatin1(field.recordType.data(), qsizetype(field.recordType.size())));
    QCOMPARE(schema, fields);
}

void TestAnswerFields::answerComesBackAsWritten_data() {
    QTest::addColumn<record::Answer>("answer");
    record::Answer plain;
    plain.uid = record::newAnswerUid();
    plain.package = QStringLiteral("/opt/tamo");
    plain.game = 2;
    plain.entry = QStringLiteral("日");
    plain.answeredAt = QDateTime(QDate(2026, 3, 2), QTime(9, 15, 30, 250), Qt::UTC);
    plain.seconds = 3.75;
    plain.chars = 1;
    plain.mode = QStringLiteral("cangjie");
    plain.host = QStringLiteral("lab-07");
    QTest::newRow("wrong, without hints") << plain;
    record::Answer every = plain;
    every.game = 5;
    every.entry = QStringLiteral("靜夜思.txt");
    every.correct = true;
    every.seconds = 0.125;
    every.chars = 2147483647;
    every.wrong = QStringLiteral("a\"b\\c,{}\t\n NULL");
    every.mode = QStringLiteral("quick");
    every.hints = true;
    every.typed = QStringLiteral("hbnd dyk");
    every.mistake = QStringLiteral("key:ps,ab");
    QTest::newRow("every field set") << every;
}

void TestAnswerFields::answerComesBackAsWritten() {
    QFETCH(record::Answer, answer);
    sqlite3_stmt* insert = nullptr;
    QCOMPARE(sqlite3_prepare_v2(m_db, record::answerInsertSql().constData(), -1, &insert, nullptr), SQLITE_OK);
    record::bindAnswer(insert, answer);
    QCOMPARE(sqlite3_step(insert), SQLITE_DONE);
    sqlite3_finalize(insert);
    sqlite3_stmt* select = nullptr;
    const QByteArray sql = "SELECT day, " + record::answerColumns() + " FROM answer";
    QCOMPARE(sqlite3_prepare_v2(m_db, sql.constData(), -1, &select, nullptr), SQLITE_OK);
    QCOMPARE(sqlite3_step(select), SQLITE_ROW);
    QCOMPARE(QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(select, 0))),
             answer.answeredAt.toLocalTime().date().toString(Qt::ISODate));
    const record::Answer back = record::readAnswer(select, 1);
    sqlite3_finalize(select);
    QCOMPARE(back, answer);
}

QTEST_GUILESS_MAIN(TestAnswerFields)
#include "tst_answerfields.moc"
