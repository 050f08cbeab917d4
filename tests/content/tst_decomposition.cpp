// How a character breaks into its codes: the matcher against a small fixture of splits (in the form of CJK
// Decomposition Data) and Cangjie codes, the package's file of breakdowns, and the parts a question carries.
#include "content/decomposition.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

using content::Breakdown;
using content::Decomposition;

namespace {

// Real shapes and Cangjie 5 codes; 99001 is a component without a character of its own (青's top 龶).
const char* const kSplits = "明:a(日,月)\n"
                            "晴:a(日,青)\n"
                            "睛:a(目,99001)\n"
                            "99001:d(龶,月)\n"
                            "謝:a(言,射)\n"
                            "射:a(身,寸)\n"
                            "你:a(亻,尔)\n"
                            "道:sbl(辶,首)\n"
                            "林:ra(木)\n"
                            "日:w(口,一)\n"
                            "一:c()\n"
                            "口:mc(囗)\n"
                            "雨:d(一,丨,冂,⺀)\n"
                            "小:w(亅,八)\n"
                            "西:d(一,儿,囗)\n"
                            "書:d(肀,土,曰)\n"
                            "風:st(几,丿,虫)\n"
                            "車:d(十,田,十)\n";

const QHash<QString, QStringList> kCodes{
    {QStringLiteral("日"), {QStringLiteral("a")}},    {QStringLiteral("月"), {QStringLiteral("b")}},
    {QStringLiteral("明"), {QStringLiteral("ab")}},   {QStringLiteral("青"), {QStringLiteral("qmb")}},
    {QStringLiteral("目"), {QStringLiteral("bu")}},   {QStringLiteral("言"), {QStringLiteral("ymmr")}},
    {QStringLiteral("射"), {QStringLiteral("hhdi")}}, {QStringLiteral("身"), {QStringLiteral("hxh")}},
    {QStringLiteral("寸"), {QStringLiteral("di")}},   {QStringLiteral("尔"), {QStringLiteral("nf")}},
    {QStringLiteral("首"), {QStringLiteral("thbu")}}, {QStringLiteral("木"), {QStringLiteral("d")}},
    {QStringLiteral("口"), {QStringLiteral("r")}},    {QStringLiteral("一"), {QStringLiteral("m")}},
    {QStringLiteral("亻"), {QStringLiteral("hl")}},   {QStringLiteral("辶"), {QStringLiteral("inno")}},
    {QStringLiteral("丨"), {QStringLiteral("xl")}},   {QStringLiteral("冂"), {QStringLiteral("ls")}},
    {QStringLiteral("亅"), {QStringLiteral("li")}},   {QStringLiteral("八"), {QStringLiteral("ho")}},
    {QStringLiteral("儿"), {QStringLiteral("lu")}},   {QStringLiteral("肀"), {QStringLiteral("js")}},
    {QStringLiteral("土"), {QStringLiteral("g")}},    {QStringLiteral("几"), {QStringLiteral("hn")}},
    {QStringLiteral("丿"), {QStringLiteral("xh")}},   {QStringLiteral("虫"), {QStringLiteral("lmi")}},
    {QStringLiteral("十"), {QStringLiteral("j")}},    {QStringLiteral("田"), {QStringLiteral("w")}},
};

Decomposition fixture() {
    return Decomposition(Decomposition::parseCjkDecomp(QString::fromUtf8(kSplits)),
                         [](const QString& c) { return kCodes.value(c); });
}

QString joined(const QString& text) {
    QString out;
    for (const content::CodePart& part : content::parseBreakdown(text))
        out += part.code;
    return out;
}

} // namespace

class TestDecomposition : public QObject {
    Q_OBJECT
private slots:
    void explainsTheCode_data();
    void explainsTheCode();
    void fileAndQuestionParts();
    void fileErrors();
};

void TestDecomposition::explainsTheCode_data() {
    QTest::addColumn<QString>("character");
    QTest::addColumn<QString>("code");
    QTest::addColumn<QString>("parts"); // formatBreakdown's form; empty: no breakdown
    QTest::newRow("two whole parts") << u"明"_qs << u"ab"_qs << u"日a 月b"_qs;
    QTest::newRow("body of three keys") << u"晴"_qs << u"aqmb"_qs << u"日a 青qmb"_qs;
    QTest::newRow("head first and last, body first, second and last") << u"謝"_qs << u"yrhhi"_qs << u"言yr 射hhi"_qs;
    QTest::newRow("auxiliary shape") << u"你"_qs << u"onf"_qs << u"亻o 尔nf"_qs;
    QTest::newRow("surrounding shape first") << u"道"_qs << u"ythu"_qs << u"辶y 首thu"_qs;
    QTest::newRow("component without a character is split") << u"睛"_qs << u"buqmb"_qs << u"目bu 龶qm 月b"_qs;
    QTest::newRow("repeated part") << u"林"_qs << u"dd"_qs << u"木d 木d"_qs;
    // Characters Cangjie codes stroke group by stroke group: each group is the shape a key stands for, not the
    // key's own radical (丨 and 冂 have other codes as characters; X codes are never a part's).
    QTest::newRow("stroke groups") << u"雨"_qs << u"mlby"_qs << u"一m 丨l 冂b ⺀y"_qs;
    QTest::newRow("hook of 弓, 八 of 金") << u"小"_qs << u"nc"_qs << u"亅n 八c"_qs;
    QTest::newRow("legs of 金 inside a frame") << u"西"_qs << u"mcw"_qs << u"一m 儿c 囗w"_qs;
    QTest::newRow("brush of 中") << u"書"_qs << u"lga"_qs << u"肀l 土g 曰a"_qs;
    QTest::newRow("body first, second and last over two parts") << u"風"_qs << u"hnhli"_qs << u"几hn 丿h 虫li"_qs;
    QTest::newRow("a part again after another") << u"車"_qs << u"jwj"_qs << u"十j 田w 十j"_qs;
    QTest::newRow("one key is the character itself") << u"日"_qs << u"a"_qs << u"日a"_qs;
    QTest::newRow("upper case code") << u"明"_qs << u"AB"_qs << u"日a 月b"_qs;
    QTest::newRow("no split in the data") << u"馬"_qs << u"sqsf"_qs << QString();
    QTest::newRow("split that does not yield the code") << u"明"_qs << u"abc"_qs << QString();
    QTest::newRow("parts whose codes are unknown") << u"謝"_qs << u"yrhhx"_qs << QString();
    QTest::newRow("not letters") << u"明"_qs << u"a b"_qs << QString();
}

void TestDecomposition::explainsTheCode() {
    QFETCH(QString, character);
    QFETCH(QString, code);
    QFETCH(QString, parts);
    const Breakdown breakdown = fixture().explain(character, code);
    QCOMPARE(content::formatBreakdown(breakdown), parts);
    // Whatever is shown must give the real code.
    if (!parts.isEmpty())
        QCOMPARE(joined(content::formatBreakdown(breakdown)), code.toLower());
}

void TestDecomposition::fileAndQuestionParts() {
    QTemporaryDir dir;
    const QString path = dir.filePath(u"decomp.txt"_qs);
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(u"明\tab\t日a 月b\n晴\taqmb\t日a 青qmb\n天\tmk\t一m 大k\n"_qs.toUtf8());
    file.close();
    content::DecompositionFile decomp;
    QVERIFY(decomp.load(path).isOk());
    QCOMPARE(decomp.size(), 3);
    QCOMPARE(content::displayBreakdown(decomp.find(u"晴"_qs, u"AQMB"_qs)), u"日A+青QMB"_qs);
    // Another code of the character has no breakdown of its own here.
    QVERIFY(decomp.find(u"晴"_qs, u"xamb"_qs).isEmpty());
    // A phrase: one item per character, "-" where a character has none.
    QCOMPARE(content::questionParts(decomp, u"明天"_qs, u"ab mk"_qs), u"日A+月B 一M+大K"_qs);
    QCOMPARE(content::questionParts(decomp, u"明白"_qs, u"ab ha"_qs), u"日A+月B -"_qs);
    QCOMPARE(content::questionParts(decomp, u"白"_qs, u"ha"_qs), QString());
    // A code that does not fit the text (one code for two characters) carries nothing.
    QCOMPARE(content::questionParts(decomp, u"明天"_qs, u"abmk"_qs), QString());
}

void TestDecomposition::fileErrors() {
    QTemporaryDir dir;
    content::DecompositionFile decomp;
    QVERIFY(decomp.load(dir.filePath(u"none.txt"_qs)).is(Status::Code::NotFound));
    const QString path = dir.filePath(u"bad.txt"_qs);
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(u"明\tab\t日a 月b\n晴\taqmb\n"_qs.toUtf8());
    file.close();
    const Status status = decomp.load(path);
    QVERIFY(status.is(Status::Code::Corrupt));
    QVERIFY(status.detail().contains(u"line 2"_qs));
    QCOMPARE(decomp.size(), 0);
}

QTEST_GUILESS_MAIN(TestDecomposition)
#include "tst_decomposition.moc"
