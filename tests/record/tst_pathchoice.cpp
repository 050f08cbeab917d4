// The lesson path: its file read back, when a lesson is done, and which entries an export asks along it.
#include "content/lessonpath.h"
#include "record/pathchoice.h"
#include "record/recorder.h"

#include <QTemporaryDir>
#include <QTest>

using content::Lesson;
using record::RecentAnswer;
using record::Schedule;

namespace {

const QStringList OneKey =
    QStringLiteral("日 月 金 木 水 火 土 竹 戈 十 大 中 一 弓 人 心 手 口 尸 廿 山 女 田 卜").split(QLatin1Char(' '));
const QStringList TwoKeys = QStringLiteral("小 上 下 天 石 牛 羊 門 父 少").split(QLatin1Char(' '));
const QStringList ThreeKeys = QStringLiteral("地 花 草 魚 車 書 筆 老 母").split(QLatin1Char(' '));
constexpr qint64 Now = 1'800'000'000'000;

QList<Lesson> sampleLessons() {
    return {{QStringLiteral("第1課"), 2, 1, 1, 90, 4, 20, OneKey},
            {QStringLiteral("第2課"), 2, 2, 2, 90, 5, 20, TwoKeys},
            {QStringLiteral("第3課"), 2, 3, 3, 90, 6, 20, ThreeKeys}};
}

// Each entry answered times times, right or not, in secondsEach, a minute apart.
QHash<QString, QList<RecentAnswer>> answered(const QStringList& entries, int times, bool correct, double secondsEach) {
    QHash<QString, QList<RecentAnswer>> out;
    qint64 at = Now;
    for (const QString& e : entries)
        for (int k = 0; k < times; ++k)
            out[e].append({correct, secondsEach, 1, at -= 60'000});
    return out;
}

// Schedules of entries: due (a missed one) or known well and not due for a month.
QHash<QString, Schedule> scheduled(const QStringList& entries, bool due) {
    QHash<QString, Schedule> out;
    for (const QString& e : entries)
        out.insert(e, due ? Schedule{0, 2.5, 0, Now - 1000, Now - 1000, 1}
                          : Schedule{5, 2.6, 30, Now + 30 * record::MsPerDay, Now, 0});
    return out;
}

} // namespace

class TestPathChoice : public QObject {
    Q_OBJECT
private slots:
    void fileReadBack() {
        const QList<Lesson> lessons = sampleLessons();
        const content::LessonPath path = content::parseLessonPath(content::lessonPathText(lessons));
        QVERIFY(path.problems.isEmpty());
        QCOMPARE(path.lessons, lessons);
        const content::LessonPath bad = content::parseLessonPath(
            QByteArrayLiteral("\xEF\xBB\xBFGame=2\r\n[甲]\r\nGame=3\r\nCodes=6\r\nAccuracy=x\r\nColour=red\r\n"));
        QCOMPARE(bad.lessons.size(), 1);
        QCOMPARE(bad.lessons.at(0).name, QStringLiteral("甲"));
        QCOMPARE(bad.lessons.at(0).game, 3);
        QCOMPARE(bad.problems.size(), 4); // outside a lesson, Codes, Accuracy, an unknown key
    }

    void lessonDone_data() {
        QTest::addColumn<int>("times");
        QTest::addColumn<bool>("correct");
        QTest::addColumn<double>("seconds");
        QTest::addColumn<int>("unanswered");
        QTest::addColumn<bool>("done");
        QTest::newRow("no answers") << 0 << true << 2.0 << 0 << false;
        QTest::newRow("all right, quick") << 1 << true << 2.0 << 0 << true;
        QTest::newRow("all right, too slow") << 1 << true << 4.5 << 0 << false;
        QTest::newRow("all wrong") << 2 << false << 2.0 << 0 << false;
        QTest::newRow("one entry never answered") << 2 << true << 2.0 << 1 << false;
    }
    void lessonDone() {
        QFETCH(int, times);
        QFETCH(bool, correct);
        QFETCH(double, seconds);
        QFETCH(int, unanswered);
        QFETCH(bool, done);
        const Lesson lesson = sampleLessons().at(0);
        QCOMPARE(record::lessonDone(lesson, answered(OneKey.mid(unanswered), times, correct, seconds)), done);
    }

    void lessonDoneByLatestAnswers() {
        // 24 right answers long ago, then 4 misses of the latest 20: 80 % is short of 90 %; older right
        // answers do not count.
        const Lesson lesson = sampleLessons().at(0);
        QHash<QString, QList<RecentAnswer>> answers = answered(OneKey, 1, true, 2.0);
        for (int k = 0; k < 4; ++k)
            answers[OneKey.at(k)].prepend({false, 9, 1, Now + k});
        QVERIFY(!record::lessonDone(lesson, answers));
        for (int k = 0; k < 3; ++k) // three of the misses answered right again
            answers[OneKey.at(k)] = {{true, 2, 1, Now + 10 + k}};
        QVERIFY(record::lessonDone(lesson, answers)); // one miss in the latest 20: 95 %
    }

    void choice_data() {
        QTest::addColumn<int>("current");
        QTest::addColumn<bool>("earlierDue");
        QTest::addColumn<QStringList>("from");
        QTest::addColumn<int>("fromCurrent"); // at least
        QTest::newRow("empty record: lesson 1 only") << 0 << false << OneKey << 20;
        QTest::newRow("lesson 1 mastered, nothing due") << 1 << false << OneKey + TwoKeys << 10;
        QTest::newRow("mixed: lesson 1 due again") << 1 << true << OneKey + TwoKeys << 10;
        QTest::newRow("all done: the whole path") << 3 << true << OneKey + TwoKeys + ThreeKeys << 0;
    }
    void choice() {
        QFETCH(int, current);
        QFETCH(bool, earlierDue);
        QFETCH(QStringList, from);
        QFETCH(int, fromCurrent);
        const QStringList list = ThreeKeys + TwoKeys + OneKey + QStringList{QStringLiteral("龍")};
        const QList<Lesson> lessons = record::lessonsOf(list, sampleLessons());
        QHash<QString, Schedule> schedules;
        if (current > 0)
            schedules = scheduled(OneKey, earlierDue);
        QRandomGenerator random(7);
        const QList<qsizetype> chosen = record::choosePath(list, lessons, current, schedules, 20, Now, random);
        QCOMPARE(chosen.size(), 20);
        QSet<qsizetype> distinct(chosen.cbegin(), chosen.cend());
        QCOMPARE(distinct.size(), 20);
        int inCurrent = 0, inEarlier = 0;
        for (const qsizetype i : chosen) {
            QVERIFY2(from.contains(list.at(i)), qPrintable(list.at(i)));
            inCurrent += current < lessons.size() && lessons.at(current).entries.contains(list.at(i));
            inEarlier += current > 0 && current < lessons.size() && OneKey.contains(list.at(i));
        }
        QVERIFY(inCurrent >= fromCurrent);
        if (current == 1)
            QCOMPARE(inEarlier, 20 - TwoKeys.size()); // the whole second lesson, the rest from the first
        if (current == 1 && earlierDue) {
            // A larger current lesson leaves a quarter for the due entries of the earlier ones.
            QList<Lesson> big = lessons;
            big[1].entries = TwoKeys + ThreeKeys;
            big.removeLast();
            QRandomGenerator again(7);
            int due = 0;
            for (const qsizetype i : record::choosePath(list, big, 1, schedules, 20, Now, again))
                due += OneKey.contains(list.at(i));
            QCOMPARE(due, 5);
        }
    }

    void recordGivesLatestAnswers() {
        QTemporaryDir dir;
        record::Recorder recorder(dir.filePath(QStringLiteral("record.db")));
        for (int k = 0; k < 5; ++k) {
            record::Answer a;
            a.package = QStringLiteral("p");
            a.game = 2;
            a.entry = QStringLiteral("日");
            a.answeredAt = QDateTime::fromMSecsSinceEpoch(Now + k);
            a.correct = k % 2 == 0;
            a.seconds = k;
            a.chars = 1;
            recorder.record(a);
        }
        recorder.flush();
        const auto answers =
            recorder.recentAnswers(QStringLiteral("p"), 2, {QStringLiteral("日"), QStringLiteral("月")}, 3);
        QCOMPARE(answers.size(), 1);
        const QList<RecentAnswer> latest = answers.value(QStringLiteral("日"));
        QCOMPARE(latest.size(), 3);
        QCOMPARE(latest.at(0).at, Now + 4);
        QCOMPARE(latest.at(1).correct, false);
        QCOMPARE(latest.at(2).seconds, 2.0);
    }
};

QTEST_GUILESS_MAIN(TestPathChoice)
#include "tst_pathchoice.moc"
