// Where a pupil stands on the lesson path: each lesson's stars and state, an earlier lesson chosen, a
// teacher's move, and the placement round's questions and decision from simulated answers.
#include "record/pathplacement.h"

#include <QTest>

using content::Lesson;
using record::PathPlacement;
using record::PlacementAnswer;
using record::RecentAnswer;

namespace {

constexpr qint64 Now = 1'800'000'000'000;

// Three lessons: one key (80 %, 4 s), two keys (90 %, 5 s), three keys (90 %, 6 s); each target looks at
// 4 answers.
QList<Lesson> lessons() {
    return {{QStringLiteral("一鍵"), 2, 1, 1, 80, 4, 4, {QStringLiteral("日"), QStringLiteral("月")}},
            {QStringLiteral("二鍵"), 2, 2, 2, 90, 5, 4, {QStringLiteral("明"), QStringLiteral("林")}},
            {QStringLiteral("三鍵"), 2, 3, 3, 90, 6, 4, {QStringLiteral("晶"), QStringLiteral("森")}}};
}

// Answers written as "entry:marks" words, a mark per answer, newest first: + right in 2 s, ~ right in
// 9 s (slow for every lesson), - wrong. "日:++ 月:++" answers 日 and 月 twice each, right and quick.
QHash<QString, QList<RecentAnswer>> answersOf(const QString& described) {
    QHash<QString, QList<RecentAnswer>> out;
    qint64 at = Now;
    for (const QString& word : described.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
        const QString entry = word.section(QLatin1Char(':'), 0, 0);
        for (const QChar mark : word.section(QLatin1Char(':'), 1))
            out[entry].append({mark != QLatin1Char('-'), mark == QLatin1Char('~') ? 9.0 : 2.0, 1, at -= 1000});
    }
    return out;
}

// The placement round's answers in the order asked, as "entry:mark" words (marks as above).
QList<PlacementAnswer> placementAnswers(const QString& described) {
    QList<PlacementAnswer> out;
    for (const QString& word : described.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
        const QChar mark = word.section(QLatin1Char(':'), 1).at(0);
        out.append(
            {word.section(QLatin1Char(':'), 0, 0), mark != QLatin1Char('-'), mark == QLatin1Char('~') ? 9.0 : 2.0, 1});
    }
    return out;
}

QString starsText(const record::PathProgress& progress) {
    QStringList out;
    for (const record::LessonState& s : progress.lessons)
        out << QString::number(s.stars) + (s.placedPast ? QStringLiteral("p") : QString()) +
                   (s.open ? QString() : QStringLiteral("x"));
    return out.join(QLatin1Char(' '));
}

} // namespace

Q_DECLARE_METATYPE(record::PathPlacement)

class TestPathPlacement : public QObject {
    Q_OBJECT
private slots:
    // Each lesson's stars ("p" placed past, "x" not open yet), the lesson reached and the one practised.
    void progress_data() {
        QTest::addColumn<QString>("answers");
        QTest::addColumn<PathPlacement>("placement");
        QTest::addColumn<QString>("stars");
        QTest::addColumn<int>("reached");
        QTest::addColumn<int>("practised");
        const PathPlacement none;
        QTest::newRow("empty record") << QString() << none << "0 0x 0x" << 0 << 0;
        QTest::newRow("lesson 1 begun") << "日:-+" << none << "1 0x 0x" << 0 << 0;
        QTest::newRow("lesson 1 near its target") << "日:++ 月:-+" << none << "2 0x 0x" << 0 << 0;
        QTest::newRow("lesson 1 right but slow") << "日:~~ 月:~~" << none << "1 0x 0x" << 0 << 0;
        QTest::newRow("lesson 1 done opens lesson 2") << "日:++ 月:++" << none << "3 0 0x" << 1 << 1;
        QTest::newRow("latest answers count") << "日:--++ 月:++" << none << "1 0x 0x" << 0 << 0;
        QTest::newRow("placed at lesson 3")
            << "" << PathPlacement{QStringLiteral("三鍵"), {}, {}, true} << "3p 3p 0" << 2 << 2;
        QTest::newRow("placed at lesson 2, lesson 2 done")
            << "明:++ 林:++" << PathPlacement{QStringLiteral("二鍵"), {}, {}, true} << "3p 3 0" << 2 << 2;
        QTest::newRow("chose the earlier lesson 1")
            << "日:++ 月:++" << PathPlacement{{}, QStringLiteral("一鍵"), {}, false} << "3 0 0x" << 1 << 0;
        QTest::newRow("a chosen lesson not open is no choice")
            << "" << PathPlacement{{}, QStringLiteral("三鍵"), {}, false} << "0 0x 0x" << 0 << 0;
        QTest::newRow("a name the path no longer has")
            << "日:++ 月:++" << PathPlacement{QStringLiteral("舊課"), QStringLiteral("舊課"), {}, false} << "3 0 0x"
            << 1 << 1;
        QTest::newRow("every lesson done")
            << "日:++ 月:++ 明:++ 林:++ 晶:++ 森:++" << PathPlacement{} << "3 3 3" << 3 << 3;
    }
    void progress() {
        QFETCH(QString, answers);
        QFETCH(PathPlacement, placement);
        const QHash<QString, QList<RecentAnswer>> all = answersOf(answers);
        const record::PathProgress p = record::pathProgress(
            lessons(),
            [&](const Lesson& lesson) {
                QHash<QString, QList<RecentAnswer>> out;
                for (const QString& e : lesson.entries)
                    if (all.contains(e))
                        out.insert(e, all.value(e));
                return out;
            },
            placement);
        QTEST(starsText(p), "stars");
        QTEST(p.reached, "reached");
        QTEST(p.practised, "practised");
        QCOMPARE(p.chosenEarlier(), p.practised < p.reached);
    }

    // The pupil picks among the open lessons; a teacher moves forward past lessons or back to one.
    void choices_data() {
        QTest::addColumn<PathPlacement>("before");
        QTest::addColumn<bool>("teacher");
        QTest::addColumn<int>("index");
        QTest::addColumn<int>("reached");
        QTest::addColumn<PathPlacement>("after");
        const QString one = QStringLiteral("一鍵"), two = QStringLiteral("二鍵"), three = QStringLiteral("三鍵");
        const QString pupil = QStringLiteral("pupil"), teacher = QStringLiteral("teacher");
        QTest::newRow("pupil: an earlier lesson")
            << PathPlacement{} << false << 0 << 2 << PathPlacement{{}, one, pupil, false};
        QTest::newRow("pupil: back to the current one")
            << PathPlacement{{}, one, pupil, true} << false << 2 << 2 << PathPlacement{{}, {}, pupil, true};
        QTest::newRow("pupil: a lesson not open")
            << PathPlacement{two, {}, {}, true} << false << 2 << 1 << PathPlacement{two, {}, pupil, true};
        QTest::newRow("teacher: forward")
            << PathPlacement{{}, one, pupil, false} << true << 2 << 1 << PathPlacement{three, {}, teacher, false};
        QTest::newRow("teacher: back") << PathPlacement{two, {}, {}, true} << true << 0 << 1
                                       << PathPlacement{two, one, teacher, true};
        QTest::newRow("teacher: past the end is the last lesson")
            << PathPlacement{} << true << 9 << 0 << PathPlacement{three, {}, teacher, false};
    }
    void choices() {
        QFETCH(PathPlacement, before);
        QFETCH(bool, teacher);
        QFETCH(int, index);
        QFETCH(int, reached);
        const PathPlacement after = teacher
                                        ? record::movedTo(before, lessons(), index, reached, QStringLiteral("teacher"))
                                        : record::pupilChoice(before, lessons(), index, reached);
        QTEST(after, "after");
        QCOMPARE(record::parsePlacement(record::placementText(after)), after);
    }

    void placementKeptAsText() {
        QCOMPARE(record::placementKey(3), QStringLiteral("path.game3"));
        const PathPlacement p{QStringLiteral("第二課 二鍵字"), QStringLiteral("第一課"), QStringLiteral("placement"),
                              true};
        QCOMPARE(record::parsePlacement(record::placementText(p)), p);
        QCOMPARE(record::parsePlacement(QStringLiteral("garbage\n=x\noffered=yes")), PathPlacement{});
    }

    // The round asks perLesson entries of each lesson, easiest lesson first, none twice.
    void placementQuestionsGrowHarder() {
        QRandomGenerator random(7);
        QList<Lesson> path = lessons();
        path[1].entries << QStringLiteral("日"); // also in lesson 1: asked once
        for (int perLesson : {1, 2, 3}) {
            const QStringList asked = record::placementQuestions(path, perLesson, random);
            QCOMPARE(asked.size(), std::min(perLesson, 2) * 3);
            QCOMPARE(QSet<QString>(asked.cbegin(), asked.cend()).size(), asked.size());
            int lesson = 0;
            for (const QString& e : asked) {
                while (lesson < path.size() && !path.at(lesson).entries.contains(e))
                    ++lesson;
                QVERIFY2(lesson < path.size(), qPrintable(e));
            }
            QVERIFY(path.at(2).entries.contains(asked.last()));
        }
    }

    // The lesson the pupil starts at, from the round's answers in the order asked.
    void placementStart_data() {
        QTest::addColumn<QString>("answers");
        QTest::addColumn<int>("start");
        QTest::newRow("no answer (left at once)") << "" << 0;
        QTest::newRow("misses the first") << "日:- 月:+" << 0;
        QTest::newRow("slow on one key") << "日:+ 月:~" << 0;
        QTest::newRow("one keys, then a miss") << "日:+ 月:+ 明:+ 林:-" << 1;
        QTest::newRow("one keys, then slow") << "日:+ 月:+ 明:~" << 1;
        QTest::newRow("round ended after lesson 2") << "日:+ 月:+ 明:+ 林:+" << 2;
        QTest::newRow("a later lesson right does not skip a missed one") << "日:+ 月:+ 明:- 晶:+ 森:+" << 1;
        QTest::newRow("every lesson right") << "日:+ 月:+ 明:+ 林:+ 晶:+ 森:+" << 3;
        QTest::newRow("answers of other entries are left out") << "日:+ 月:+ 外:- 明:+" << 2;
    }
    void placementStart() {
        QFETCH(QString, answers);
        QTEST(record::placementStart(lessons(), placementAnswers(answers)), "start");
    }

    // A phrase's time is per character.
    void placementTimePerCharacter() {
        const QList<Lesson> phrases = {
            {QStringLiteral("詞語"), 3, 0, 0, 90, 5, 4, {QStringLiteral("日月"), QStringLiteral("山水")}}};
        QCOMPARE(record::placementStart(phrases, {{QStringLiteral("日月"), true, 9.0, 2}}), 1);
        QCOMPARE(record::placementStart(phrases, {{QStringLiteral("日月"), true, 11.0, 2}}), 0);
    }
};

QTEST_GUILESS_MAIN(TestPathPlacement)
#include "tst_pathplacement.moc"
