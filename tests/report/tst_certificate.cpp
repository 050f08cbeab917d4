// The certificate of a level, written as a PDF and read back the way a person would: its text with
// pdftotext, its fonts with pdffonts, its pages with pdfinfo and the first page as a picture (pdftoppm),
// saved to TAMO_SCREENSHOT_DIR when set, to be looked at.
#include "report/certificate.h"

#include <QGuiApplication>
#include <QImage>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

class TestCertificate : public QObject {
    Q_OBJECT
private slots:
    void readBack_data();
    void readBack();
    void fileNames();
    void unwritablePlace();
};

namespace {
QString run(const QString& program, const QStringList& arguments) {
    QProcess p;
    p.start(program, arguments);
    if (!p.waitForFinished(60000) || p.exitCode() != 0)
        return "(" + program + " failed: " + QString::fromUtf8(p.readAllStandardError()) + ")";
    return QString::fromUtf8(p.readAllStandardOutput());
}

// The text without the spaces pdftotext puts between characters of a line.
QString squeezed(QString text) {
    text.remove(' ');
    text.remove(QChar(0x3000));
    return text;
}

report::Certificate chan() {
    return {"陳大文", "4A", "小能手", 12.46, 95, 3, QDate(2027, 1, 3)};
}
} // namespace

// A page each, with the name (and class), the level, the figures it has and the date, all in an embedded
// Chinese font; a figure the pupil has not (no speed yet, no lessons) is left out, not printed as 0.
void TestCertificate::readBack_data() {
    QTest::addColumn<QList<report::Certificate>>("certificates");
    QTest::addColumn<QStringList>("present"); // in the text of the last page
    QTest::addColumn<QStringList>("absent");
    QTest::newRow("one pupil, both figures")
        << QList<report::Certificate>{chan()}
        << QStringList{"打字證書", "茲證明",      "陳大文（4A班）", "小能手", "每分鐘12.4字（準確度95%以上）",
                       "完成3課",  "2027年1月3日"}
        << QStringList{};
    report::Certificate lessonsOnly{"李小明", "", "小學徒", 0, 95, 1, QDate(2026, 12, 24)};
    QTest::newRow("a class: a page each, the last with lessons only")
        << QList<report::Certificate>{chan(), lessonsOnly}
        << QStringList{"李小明", "小學徒", "完成1課", "2026年12月24日"} << QStringList{"每分鐘", "陳大文", "班）"};
}

void TestCertificate::readBack() {
    QFETCH(QList<report::Certificate>, certificates);
    QFETCH(QStringList, present);
    QFETCH(QStringList, absent);
    QTemporaryDir dir;
    const QString pdf = dir.filePath("certificates.pdf");
    QVERIFY(report::writeCertificates(pdf, certificates));
    const QString info = run("pdfinfo", {pdf});
    QVERIFY2(info.contains(QRegularExpression("Pages:\\s+" + QString::number(certificates.size()) + "\\n")),
             qPrintable(info));
    QVERIFY2(info.contains("841.89 x 595.28 pts (A4)") || info.contains("842 x 595 pts (A4)"), qPrintable(info));
    const QString last = QString::number(certificates.size());
    const QString text = squeezed(run("pdftotext", {"-f", last, "-l", last, pdf, "-"}));
    for (const QString& p : present)
        QVERIFY2(text.contains(p), qPrintable(p + " not in: " + text));
    for (const QString& a : absent)
        QVERIFY2(!text.contains(a), qPrintable(a + " in: " + text));
    const QString fonts = run("pdffonts", {pdf});
    // Every font embedded (pdffonts' "emb" column), the Chinese one among them.
    QVERIFY2(fonts.contains("WenQuanYi"), qPrintable(fonts));
    const QStringList rows = fonts.split('\n', Qt::SkipEmptyParts).mid(2);
    QVERIFY(!rows.isEmpty());
    for (const QString& row : rows) {
        const QRegularExpressionMatch m =
            QRegularExpression("\\s(yes|no)\\s+(yes|no)\\s+(yes|no)\\s+\\d+\\s+\\d+$").match(row);
        QVERIFY2(m.hasMatch() && m.captured(1) == "yes", qPrintable(row));
    }

    // The first page as a picture: a landscape page, the red ribbon of the level in its middle.
    const QString picture = dir.filePath("page");
    run("pdftoppm", {"-r", "40", "-f", "1", "-l", "1", "-png", "-singlefile", pdf, picture});
    QImage page(picture + ".png");
    QVERIFY(!page.isNull());
    QVERIFY(page.width() > page.height());
    const QColor middle = page.pixelColor(page.width() / 2 - page.width() / 20, page.height() * 116 / 210);
    QVERIFY2(middle.red() > 150 && middle.green() < 90 && middle.blue() < 90, qPrintable(middle.name()));
    if (const QString shots = qEnvironmentVariable("TAMO_SCREENSHOT_DIR"); !shots.isEmpty())
        QVERIFY(page.save(shots + "/certificate-" + QString::number(certificates.size()) + ".png"));
}

void TestCertificate::fileNames() {
    QCOMPARE(report::certificateFileName(chan()), QString("證書-陳大文-小能手-2027-01-03.pdf"));
    report::Certificate odd = chan();
    odd.pupil = "a/b\\c:d*e?";
    odd.level = "<金>|\"章\"";
    QCOMPARE(report::certificateFileName(odd), QString("證書-abcde-金章-2027-01-03.pdf"));
}

// A certificate that cannot be written says so and leaves nothing behind.
void TestCertificate::unwritablePlace() {
    QTemporaryDir dir;
    const Status written = report::writeCertificates(dir.filePath("no-such-folder/c.pdf"), {chan()});
    QVERIFY(!written);
    QVERIFY(!QFile::exists(dir.filePath("no-such-folder")));
}

QTEST_MAIN(TestCertificate)
#include "tst_certificate.moc"
