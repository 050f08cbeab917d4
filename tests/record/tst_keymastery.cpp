// Each Cangjie key's radical as a pupil's answers show it: the counts of one answer, the confusions that
// cost most, and a record file summed (one of the version before the typed codes included).
#include "record/keymastery.h"
#include "record/learningrecord.h"
#include "record/recordsummary.h"

#include <QTemporaryDir>
#include <QTest>

#include <sqlite3.h>

namespace {

record::Answer answer(int game, bool correct, const QString& typed, const QString& mistake) {
    record::Answer a;
    a.uid = record::newAnswerUid();
    a.package = QStringLiteral("/usr/lib/tamo");
    a.game = game;
    a.entry = QStringLiteral("馬");
    a.answeredAt = QDateTime(QDate(2026, 12, 15), QTime(9, 30));
    a.correct = correct;
    a.seconds = 2.5;
    a.chars = 1;
    a.mode = QStringLiteral("cangjie");
    a.typed = typed;
    a.mistake = mistake;
    return a;
}

bool runSql(const QString& path, const char* sql) {
    sqlite3* db = nullptr;
    bool ok = sqlite3_open(QFile::encodeName(path).constData(), &db) == SQLITE_OK &&
              sqlite3_exec(db, sql, nullptr, nullptr, nullptr) == SQLITE_OK;
    sqlite3_close(db);
    return ok;
}

// The tallies of the keys in keys as "key right confused", space-separated.
QString tallies(const record::KeyMastery& mastery, const char* keys) {
    QStringList out;
    for (const char* k = keys; *k; ++k) {
        const record::KeyTally& t = mastery.key(QLatin1Char(*k));
        out << QStringLiteral("%1%2/%3").arg(QLatin1Char(*k)).arg(t.right).arg(t.confused());
    }
    return out.join(QLatin1Char(' '));
}

} // namespace

class TestKeyMastery : public QObject {
    Q_OBJECT
private slots:
    void answerCounts_data();
    void answerCounts();
    void confusionsThatCostMost();
    void recordIsSummed();
};

void TestKeyMastery::answerCounts_data() {
    QTest::addColumn<bool>("correct");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("mistake");
    QTest::addColumn<QString>("tallies"); // of keys s, q, f, p, h, b
    QTest::newRow("right: each key typed") << true << "sqsf"
                                           << ""
                                           << "s2/0 q1/0 f1/0 p0/0 h0/0 b0/0";
    QTest::newRow("right phrase, upper case") << true << "BB HQ"
                                              << ""
                                              << "s0/0 q1/0 f0/0 p0/0 h1/0 b2/0";
    QTest::newRow("心 for 尸: the others right") << false << "pqsf"
                                                 << "key:ps"
                                                 << "s1/1 q1/0 f1/0 p0/0 h0/0 b0/0";
    QTest::newRow("two pairs") << false << "pqpf"
                               << "key:ps,ps"
                               << "s0/2 q1/0 f1/0 p0/0 h0/0 b0/0";
    QTest::newRow("a part typed whole says nothing") << false << "hhlq"
                                                     << "extra"
                                                     << "s0/0 q0/0 f0/0 p0/0 h0/0 b0/0";
    QTest::newRow("out of time says nothing") << false << ""
                                              << "timeout"
                                              << "s0/0 q0/0 f0/0 p0/0 h0/0 b0/0";
    QTest::newRow("an answer of before the typed codes") << true << ""
                                                         << ""
                                                         << "s0/0 q0/0 f0/0 p0/0 h0/0 b0/0";
}

void TestKeyMastery::answerCounts() {
    QFETCH(bool, correct);
    QFETCH(QString, typed);
    QFETCH(QString, mistake);
    QFETCH(QString, tallies);
    record::KeyMastery mastery;
    mastery.add(correct, typed, mistake);
    QCOMPARE(::tallies(mastery, "sqfphb"), tallies);
}

void TestKeyMastery::confusionsThatCostMost() {
    record::KeyMastery mastery;
    QVERIFY(mastery.isEmpty());
    QCOMPARE(mastery.mastery(u's'), -1.0);
    for (int i = 0; i < 3; ++i)
        mastery.add(false, QStringLiteral("pqsf"), QStringLiteral("key:ps"));
    mastery.add(false, QStringLiteral("gsd"), QStringLiteral("key:sp"));
    mastery.add(false, QStringLiteral("lqa"), QStringLiteral("key:qg"));
    mastery.add(false, QStringLiteral("hanf"), QStringLiteral("key:ny"));
    mastery.add(false, QStringLiteral("hanf"), QStringLiteral("key:ny"));
    mastery.add(true, QStringLiteral("sqsf"), QString());
    QCOMPARE(mastery.topConfusions(3), (QList<record::Confusion>{{u's', u'p', 3}, {u'y', u'n', 2}, {u'g', u'q', 1}}));
    QCOMPARE(mastery.topConfusions(-1).size(), 4);
    // S: right once in each pqsf and twice in sqsf (gsd's S was typed for P), P typed in its place thrice.
    QCOMPARE(mastery.key(u'S').right, 5);
    QCOMPARE(mastery.mastery(u's'), 5.0 / 8.0);
    record::KeyMastery twice = mastery;
    twice += mastery;
    QCOMPARE(twice.topConfusions(1), (QList<record::Confusion>{{u's', u'p', 6}}));
}

void TestKeyMastery::recordIsSummed() {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("record.sqlite"));
    {
        record::LearningRecord r;
        QVERIFY(r.open(path).status.isOk());
        QVERIFY(r.add(answer(2, false, QStringLiteral("pqsf"), QStringLiteral("key:ps"))).isOk());
        QVERIFY(r.add(answer(3, true, QStringLiteral("sqsf"), QString())).isOk());
        // Game 4's lines have no codes.
        QVERIFY(r.add(answer(4, false, QStringLiteral("pp"), QStringLiteral("key:ps"))).isOk());
    }
    record::RecordSummary summary;
    QVERIFY(record::summariseRecord(path, {}, &summary).isOk());
    QCOMPARE(tallies(summary.keys, "sqfp"), QStringLiteral("s3/1 q2/0 f2/0 p0/0"));
    record::SummaryFilter game3;
    game3.game = 3;
    QVERIFY(record::summariseRecord(path, game3, &summary).isOk());
    QCOMPARE(tallies(summary.keys, "sqfp"), QStringLiteral("s2/0 q1/0 f1/0 p0/0"));
    // A record of the version before is read without them.
    QVERIFY(runSql(path, "ALTER TABLE answer DROP COLUMN typed; ALTER TABLE answer DROP COLUMN mistake; "
                         "PRAGMA user_version = 3;"));
    QVERIFY(record::summariseRecord(path, {}, &summary).isOk());
    QVERIFY(summary.keys.isEmpty());
    QCOMPARE(summary.pupil.games.at(1).rounds, 1);
}

QTEST_GUILESS_MAIN(TestKeyMastery)
#include "tst_keymastery.moc"
