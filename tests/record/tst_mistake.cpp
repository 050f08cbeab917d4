// The kind of a wrong code, over typical mistakes of pupils with the sample package's characters and their
// Cangjie 5 codes.
#include "record/mistake.h"

#include <QTest>

class TestMistake : public QObject {
    Q_OBJECT
private slots:
    void kindOfWrongCode_data();
    void kindOfWrongCode();
    void rightCodeIsNoMistake();
    void storedFormReadsBack();
};

void TestMistake::kindOfWrongCode_data() {
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QStringList>("codes");
    QTest::addColumn<QString>("mode");
    QTest::addColumn<bool>("timedOut");
    QTest::addColumn<QString>("kind");
    const QString cj = QStringLiteral("cangjie");
    const QString quick = QStringLiteral("quick");
    auto row = [](const char* name, const char* typed, const char* codes, const QString& mode, bool timedOut,
                  const char* kind) {
        QTest::newRow(name) << QString::fromUtf8(typed) << QString::fromUtf8(codes).split(QLatin1Char('|')) << mode
                            << timedOut << QString::fromUtf8(kind);
    };
    // 心 P and 尸 S, the pair pupils mix most.
    row("馬 心 for 尸", "pqsf", "sqsf", cj, false, "key:ps");
    row("長 心 for 尸", "pmv", "smv", cj, false, "key:ps");
    row("地 尸 for 心", "gsd", "gpd", cj, false, "key:sp");
    row("他 尸 for 心", "osd", "opd", cj, false, "key:sp");
    row("老 尸 for 心", "jks", "jkp", cj, false, "key:sp");
    row("聽 心 for 尸", "pgjwp", "sgjwp", cj, false, "key:ps");
    row("鳥 弓 for 卜", "hanf", "hayf", cj, false, "key:ny");
    row("書 手 for 土", "lqa", "lga", cj, false, "key:qg");
    row("北 山 for 中", "ump", "lmp", cj, false, "key:ul");
    row("朋友 火 for 水", "bb kf", "bb ke", cj, false, "key:fe");
    row("魚 Quick 木 for 火", "nd", "nwf", quick, false, "key:df");
    row("雨 out of time on a wrong key", "mk", "mlby", cj, true, "key:kl");
    // The right keys, in another order.
    row("明 月日", "ba", "ab", cj, false, "order");
    row("門 弓日", "na", "an", cj, false, "order");
    row("星 日手竹一", "aqhm", "ahqm", cj, false, "order");
    // A part typed whole where only some of its keys count.
    row("電 雨 whole", "mlbywu", "mbwu", cj, false, "extra");
    row("雲 雨 whole", "mlbymmi", "mbmmi", cj, false, "extra");
    row("筆 竹 whole", "hhlq", "hlq", cj, false, "extra");
    row("話 言 whole", "ymmrhjr", "yrhjr", cj, false, "extra");
    row("狗 犭 as KHH", "khhpr", "khpr", cj, false, "extra");
    // Keys left out.
    row("學 one key short", "hbd", "hbnd", cj, false, "missing");
    row("師 one key short", "hrlb", "hrmlb", cj, false, "missing");
    row("家 one key short", "jso", "jmso", cj, false, "missing");
    row("愛 夂 forgotten", "bbp", "bbpe", cj, false, "missing");
    row("學校 one key short", "hbnd dyk", "hbnd dyck", cj, false, "missing");
    // The other way of typing.
    row("雲 Quick in Cangjie", "mi", "mbmmi", cj, false, "quick");
    row("時間 Quick in Cangjie", "ai aa", "agdi ana", cj, false, "quick");
    row("學 Cangjie in Quick", "hbnd", "hbnd", quick, false, "cangjie");
    row("中午 the other code's Quick", "l xj", "l oj|l xoj", cj, false, "quick");
    // Out of time.
    row("雨 out of time part-way", "mlb", "mlby", cj, true, "timeout");
    row("花 nothing typed", "", "top", cj, true, "timeout");
    // Nothing to say.
    row("草 no key right", "mrk", "taj", cj, false, "other");
    row("學校 wrong in two ways", "hbd dyk", "hbnd dyck", cj, false, "missing");
    row("學校 a part cut short", "hbnd dy", "hbnd dyck", cj, false, "missing");
    row("同學 two kinds", "mb hbd", "bmr hbnd", cj, false, "other");
}

void TestMistake::kindOfWrongCode() {
    QFETCH(QString, typed);
    QFETCH(QStringList, codes);
    QFETCH(QString, mode);
    QFETCH(bool, timedOut);
    QFETCH(QString, kind);
    const record::Mistake mistake = record::classifyMistake(typed, codes, mode, timedOut);
    QCOMPARE(record::mistakeText(mistake), kind);
    QCOMPARE(record::parseMistake(kind), mistake);
}

void TestMistake::rightCodeIsNoMistake() {
    const QStringList wu{QStringLiteral("OJ"), QStringLiteral("XOJ")};
    QCOMPARE(record::classifyMistake(QStringLiteral("xoj"), wu, QStringLiteral("cangjie"), false).kind,
             record::MistakeKind::None);
    QCOMPARE(record::classifyMistake(QStringLiteral("XJ"), wu, QStringLiteral("quick"), false).kind,
             record::MistakeKind::None);
    QCOMPARE(record::mistakeText({}), QString());
}

void TestMistake::storedFormReadsBack() {
    const record::Mistake two{record::MistakeKind::WrongKey, {{u'p', u's'}, {u'a', u'b'}}};
    QCOMPARE(record::mistakeText(two), QStringLiteral("key:ps,ab"));
    QCOMPARE(record::parseMistake(QStringLiteral("key:ps,ab")), two);
    // A form of a later version reads as nothing known, its pairs as far as they are pairs.
    QCOMPARE(record::parseMistake(QStringLiteral("shape")).kind, record::MistakeKind::None);
    QCOMPARE(record::parseMistake(QStringLiteral("key:ps,X,")).swaps, (QList<record::KeySwap>{{u'p', u's'}}));
}

QTEST_GUILESS_MAIN(TestMistake)
#include "tst_mistake.moc"
