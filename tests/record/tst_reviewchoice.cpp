// The 重溫錯字 round's choice, pinned by a table of histories over a small list: the entries missed most
// (recent misses weighing more), entries that need the keys the pupil confuses, the list topping up a round
// with too few of either; and the history as a record file gives it.
#include "record/learningrecord.h"
#include "record/reviewchoice.h"

#include <QSet>
#include <QTemporaryDir>
#include <QTest>

namespace {
const QDateTime Now(QDate(2026, 12, 15), QTime(10, 0));

// Thirty entries e00..e29: e00..e04 need S (尸), the others neither S nor P.
QStringList entries() {
    QStringList out;
    for (int i = 0; i < 30; ++i)
        out << QStringLiteral("e%1").arg(i, 2, 10, QLatin1Char('0'));
    return out;
}
QStringList codes() {
    QStringList out{"s", "sa", "AS", "sb b", "bs"};
    for (int i = 5; i < 30; ++i)
        out << QString(QChar(u'a' + i % 10)) + QChar(u'k' + i / 10);
    return out;
}

// A history from lines "miss e03 -2d" (a wrong answer of e03 two days before Now) and "key ps 3" (three
// answers that typed P where S was needed).
record::ReviewHistory historyOf(const QStringList& lines) {
    record::ReviewHistory h;
    for (const QString& line : lines) {
        const QStringList f = line.split(' ');
        if (f.at(0) == "miss") {
            const qint64 days = f.at(2).chopped(1).toLongLong();
            h.missedAt[f.at(1)] << Now.addDays(days).toMSecsSinceEpoch();
        } else {
            for (int i = 0; i < f.at(2).toInt(); ++i)
                h.keys.add(false, f.at(1).left(1), QStringLiteral("key:") + f.at(1));
        }
    }
    return h;
}

QStringList range(int from, int to) {
    QStringList out;
    for (int i = from; i <= to; ++i)
        out << QStringLiteral("e%1").arg(i, 2, 10, QLatin1Char('0'));
    return out;
}
QStringList misses(const QStringList& names, const QString& ago) {
    QStringList out;
    for (const QString& n : names)
        out << QStringLiteral("miss %1 %2").arg(n, ago);
    return out;
}
} // namespace

class TestReviewChoice : public QObject {
    Q_OBJECT
private slots:
    void roundGoesBackOverTheMistakes_data();
    void roundGoesBackOverTheMistakes();
    void sameStateGivesTheSameRound();
    void recordGivesTheHistory();
};

void TestReviewChoice::roundGoesBackOverTheMistakes_data() {
    QTest::addColumn<QStringList>("history");
    QTest::addColumn<int>("count");
    QTest::addColumn<QStringList>("asked"); // must be among the chosen
    QTest::addColumn<QStringList>("notAsked");
    QTest::addColumn<int>("missed");
    QTest::addColumn<int>("forKeys");

    QTest::newRow("no mistakes: the list at random") << QStringList() << 20 << QStringList() << QStringList() << 0 << 0;
    QTest::newRow("a few misses, topped up from the list")
        << misses({"e10", "e11", "e12"}, "-1d") << 20 << QStringList{"e10", "e11", "e12"} << QStringList() << 3 << 0;
    QTest::newRow("key confusions only: the entries that need the key")
        << QStringList{"key ps 3"} << 20 << range(0, 4) << QStringList() << 0 << 5;
    QTest::newRow("misses and keys, both topped up") << (misses({"e20", "e21"}, "-3d") << "key ps 1") << 20
                                                     << (range(0, 4) << "e20"
                                                                     << "e21")
                                                     << QStringList() << 2 << 5;
    QTest::newRow("many misses keep a quarter for the keys")
        << (misses(range(5, 29), "-1d") << "key ps 2") << 20 << range(0, 4) << QStringList() << 15 << 5;
    QTest::newRow("a missed entry that needs the key counts once, as missed")
        << QStringList{"miss e00 -1d", "key ps 2"} << 20 << range(0, 4) << QStringList() << 1 << 4;
    QTest::newRow("the most missed first") << (misses({"e10", "e11", "e11", "e12", "e12", "e12"}, "-1d")) << 2
                                           << QStringList{"e11", "e12"} << QStringList{"e10"} << 2 << 0;
    QTest::newRow("a recent miss weighs more than two old ones")
        << (misses({"e10", "e10"}, "-60d") << misses({"e11"}, "-1d") << misses({"e12"}, "-10d")) << 2
        << QStringList{"e11", "e12"} << QStringList{"e10"} << 2 << 0;
    QTest::newRow("a small round still meets the keys")
        << (misses(range(5, 14), "-1d") << "key ps 1") << 4 << QStringList{"e05"} << QStringList() << 3 << 1;
    QTest::newRow("misses of entries no longer in the list are passed over")
        << QStringList{"miss gone -1d"} << 20 << QStringList() << QStringList() << 0 << 0;
    QTest::newRow("a key no entry needs adds nothing")
        << QStringList{"key pz 4"} << 20 << QStringList() << QStringList() << 0 << 0;
}

void TestReviewChoice::roundGoesBackOverTheMistakes() {
    QFETCH(QStringList, history);
    QFETCH(int, count);
    QFETCH(QStringList, asked);
    QFETCH(QStringList, notAsked);
    QFETCH(int, missed);
    QFETCH(int, forKeys);
    const QStringList list = entries();
    QRandomGenerator random(7);
    const record::ReviewChoice choice =
        record::chooseReview(list, codes(), historyOf(history), count, Now.toMSecsSinceEpoch(), random);
    QStringList chosen;
    for (const qsizetype i : choice.chosen)
        chosen << list.at(i);
    QCOMPARE(chosen.size(), count);
    QCOMPARE(QSet<QString>(chosen.cbegin(), chosen.cend()).size(), count);
    for (const QString& e : asked)
        QVERIFY2(chosen.contains(e), qPrintable(e + " not in " + chosen.join(' ')));
    for (const QString& e : notAsked)
        QVERIFY2(!chosen.contains(e), qPrintable(e + " in " + chosen.join(' ')));
    QCOMPARE(choice.missed, qsizetype(missed));
    QCOMPARE(choice.forKeys, qsizetype(forKeys));
}

void TestReviewChoice::sameStateGivesTheSameRound() {
    const record::ReviewHistory h = historyOf(misses({"e10", "e11"}, "-1d") << "key ps 1");
    QRandomGenerator a(11), b(11);
    const qint64 now = Now.toMSecsSinceEpoch();
    QCOMPARE(record::chooseReview(entries(), codes(), h, 20, now, a).chosen,
             record::chooseReview(entries(), codes(), h, 20, now, b).chosen);
    // A list smaller than the round gives every entry once.
    QRandomGenerator c(11);
    QCOMPARE(record::chooseReview(entries().mid(0, 6), codes(), h, 20, now, c).chosen.size(), qsizetype(6));
}

// The history a round reads from the record file: the game's wrong answers of the package with their times,
// and the key confusions of both code games.
void TestReviewChoice::recordGivesTheHistory() {
    QTemporaryDir dir;
    record::LearningRecord rec;
    QVERIFY(rec.open(dir.filePath("record.sqlite")).status.isOk());
    QVERIFY(!rec.reviewHistory("pkg", 2).hasMistakes());
    QVERIFY(!rec.hasReview("pkg", 2));
    const auto add = [&](const QString& package, int game, const QString& entry, bool correct, const QString& typed,
                         const QString& mistake, int daysAgo) {
        record::Answer a;
        a.uid = record::newAnswerUid();
        a.package = package;
        a.game = game;
        a.entry = entry;
        a.answeredAt = Now.addDays(-daysAgo);
        a.correct = correct;
        a.seconds = 2;
        a.chars = 1;
        a.mode = "cangjie";
        a.typed = typed;
        a.mistake = mistake;
        return rec.add(a).isOk();
    };
    // A right answer and a mistake of another package are nothing to review; a key confused in game 3
    // is something in game 2 too.
    QVERIFY(add("pkg", 2, "日", true, "a", "", 1));
    QVERIFY(add("other", 2, "月", false, "c", "key:cb", 1));
    QVERIFY(!rec.hasReview("pkg", 2));
    QVERIFY(add("pkg", 3, "山", false, "o", "key:ou", 5));
    QVERIFY(rec.hasReview("pkg", 2));
    QVERIFY(rec.reviewHistory("pkg", 2).hasMistakes());
    QVERIFY(rec.reviewHistory("pkg", 2).missedAt.isEmpty());
    QVERIFY(add("pkg", 2, "馬", false, "pqsf", "key:ps", 1));
    QVERIFY(add("pkg", 2, "馬", false, "pqsf", "key:ps", 3));
    QVERIFY(add("pkg", 3, "學校", false, "hbd dyk", "missing", 2));
    const record::ReviewHistory h = rec.reviewHistory("pkg", 2);
    QVERIFY(rec.hasReview("pkg", 2));
    QCOMPARE(h.missedAt.keys(), QStringList{"馬"});
    QList<qint64> times = h.missedAt.value("馬");
    std::sort(times.begin(), times.end());
    QCOMPARE(times, (QList<qint64>{Now.addDays(-3).toMSecsSinceEpoch(), Now.addDays(-1).toMSecsSinceEpoch()}));
    QCOMPARE(h.keys.topConfusions(3),
             (QList<record::Confusion>{{QChar('s'), QChar('p'), 2}, {QChar('u'), QChar('o'), 1}}));
    // Game 3 has its own misses and the same keys.
    QStringList missed3 = rec.reviewHistory("pkg", 3).missedAt.keys();
    missed3.sort();
    QCOMPARE(missed3, (QStringList{"學校", "山"}));
    QCOMPARE(rec.reviewHistory("pkg", 3).keys, h.keys);
}

QTEST_GUILESS_MAIN(TestReviewChoice)
#include "tst_reviewchoice.moc"
