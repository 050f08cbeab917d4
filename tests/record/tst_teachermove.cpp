// A teacher's move of a pupil to a lesson: kept in the record as text, and taken into the pupil's path
// placement once, on or back from the lesson the pupil has reached.
#include "record/teachermove.h"

#include <QTest>

using content::Lesson;
using record::RecentAnswer;
using record::TeacherMove;

namespace {

constexpr qint64 Now = 1'800'000'000'000;

QList<Lesson> lessons() {
    return {{QStringLiteral("第1課"), 2, 1, 1, 90, 4, 2, {QStringLiteral("日"), QStringLiteral("月")}},
            {QStringLiteral("第2課"), 2, 2, 2, 90, 5, 2, {QStringLiteral("明"), QStringLiteral("林")}},
            {QStringLiteral("第3課"), 2, 3, 3, 90, 6, 2, {QStringLiteral("森"), QStringLiteral("晶")}}};
}

} // namespace

class TestTeacherMove : public QObject {
    Q_OBJECT
private slots:
    void keptAsText() {
        const QList<TeacherMove> moves{{2, QStringLiteral("第2課"), 2, Now}, {3, QStringLiteral("詞語"), 1, 5}};
        QCOMPARE(record::teacherMovesOf(record::teacherMovesText(moves)), moves);
        QCOMPARE(record::teacherMoveOf(moves, 3)->lesson, QStringLiteral("詞語"));
        QVERIFY(!record::teacherMoveOf(moves, 4));
        // Another game, no lesson at all, and text that is no list of moves are left out.
        QCOMPARE(
            record::teacherMovesOf(QStringLiteral(R"([{"game":4,"lesson":"x"},{"game":2},{"game":2,"number":3}])")),
            (QList<TeacherMove>{{2, QString(), 3, 0}}));
        QVERIFY(record::teacherMovesOf(QStringLiteral("not json")).isEmpty());
    }

    void takenIntoThePlacement_data() {
        QTest::addColumn<int>("doneLessons"); // lessons 1..doneLessons answered right
        QTest::addColumn<QString>("lesson");  // the move's lesson ("-": no move)
        QTest::addColumn<int>("number");
        QTest::addColumn<qint64>("taken"); // the last move taken in
        QTest::addColumn<bool>("changed");
        QTest::addColumn<int>("practised");
        QTest::addColumn<int>("reached");
        QTest::newRow("no move") << 1 << "-" << 0 << qint64(0) << false << 1 << 1;
        QTest::newRow("moved on, empty record") << 0 << "第3課" << 3 << qint64(0) << true << 2 << 2;
        QTest::newRow("moved back after both") << 2 << "第1課" << 1 << qint64(0) << true << 0 << 2;
        QTest::newRow("moved to the lesson reached") << 1 << "第2課" << 2 << qint64(0) << true << 1 << 1;
        QTest::newRow("taken already") << 0 << "第3課" << 3 << Now << false << 0 << 0;
        QTest::newRow("lesson renamed: its number") << 0 << "舊名" << 2 << qint64(0) << true << 1 << 1;
        QTest::newRow("number past the end: the last") << 0 << "舊名" << 9 << qint64(0) << true << 2 << 2;
        QTest::newRow("neither name nor number") << 1 << "" << 0 << qint64(0) << false << 1 << 1;
    }
    void takenIntoThePlacement() {
        QFETCH(int, doneLessons);
        QFETCH(QString, lesson);
        QFETCH(int, number);
        QFETCH(qint64, taken);
        QFETCH(bool, changed);
        QFETCH(int, practised);
        QFETCH(int, reached);
        const QList<Lesson> path = lessons();
        QHash<QString, QList<RecentAnswer>> answers;
        for (int l = 0; l < doneLessons; ++l)
            for (const QString& e : path.at(l).entries)
                answers[e] = {{true, 2, 1, Now - 1000}};
        const auto answersOf = [&](const Lesson&) { return answers; };
        std::optional<TeacherMove> move;
        if (lesson != u"-")
            move = TeacherMove{2, lesson, number, Now};
        bool moved = true;
        const record::PathPlacement placement = record::withTeacherMove({}, move, taken, path, answersOf, &moved);
        QCOMPARE(moved, changed);
        if (moved)
            QCOMPARE(placement.by, QStringLiteral("teacher"));
        const record::PathProgress progress = record::pathProgress(path, answersOf, placement);
        QCOMPARE(progress.practised, practised);
        QCOMPARE(progress.reached, reached);
    }

    void movedOnThenDoneGoesOn() {
        // A pupil moved to lesson 2 who then does it goes on to lesson 3, as by their own answers.
        const QList<Lesson> path = lessons();
        QHash<QString, QList<RecentAnswer>> answers;
        const auto answersOf = [&](const Lesson&) { return answers; };
        bool moved = false;
        const record::PathPlacement placement =
            record::withTeacherMove({}, TeacherMove{2, QStringLiteral("第2課"), 2, Now}, 0, path, answersOf, &moved);
        QCOMPARE(record::pathProgress(path, answersOf, placement).practised, 1);
        for (const QString& e : path.at(1).entries)
            answers[e] = {{true, 2, 1, Now + 1000}};
        QCOMPARE(record::pathProgress(path, answersOf, placement).practised, 2);
    }
};

QTEST_GUILESS_MAIN(TestTeacherMove)
#include "tst_teachermove.moc"
