// The Debian package's life at a school: the real .deb of this build is installed into a throw-away root
// (dpkg --root), a teacher changes the content through the content library as the editor does, and the
// school's content must come through a reinstall and an upgrade to a higher version whole, be what the
// launcher and tamo-check read, survive the package's removal and go with its purge. The package's shipped
// files must stay as shipped (dpkg --verify) the whole time.
#include "content/packagecheck.h"
#include "content/packagecontent.h"
#include "export/launchercontext.h"
#include "services/contentroot.h"
#include "services/message.h"
#include "support/statuswords.h"
#include "support/testfiles.h"

#include <QCryptographicHash>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

namespace {
// Runs program with args; its standard output, or a line saying how it failed.
QString run(const QString& program, const QStringList& args, int* exitCode = nullptr,
            const QString& workingFolder = QString()) {
    QProcess p;
    p.setProcessChannelMode(QProcess::SeparateChannels);
    if (!workingFolder.isEmpty())
        p.setWorkingDirectory(workingFolder);
    p.start(program, args);
    if (!p.waitForFinished(600000))
        return QStringLiteral("%1 did not finish").arg(program);
    const QString out = QString::fromUtf8(p.readAllStandardOutput());
    if (exitCode)
        *exitCode = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    else if (p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0)
        return QStringLiteral("%1 %2 failed (%3): %4")
            .arg(program, args.join(' '))
            .arg(p.exitCode())
            .arg(QString::fromUtf8(p.readAllStandardError()));
    return out;
}

// What a teacher adds: a sentence of game 4 and a character of game 2 with its code (no sounds made).
const QString TeachersSentence = QStringLiteral("s900\t老師自己加的句子，升級後也要在。");
const QString TeachersCharacter = QStringLiteral("森");
const QString TeachersCode = QStringLiteral("ddd");
} // namespace

class TestUpgrade : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void schoolContentOutlivesThePackage();

private:
    // dpkg on the throw-away root; empty when it succeeded, else what it said.
    QString dpkg(const QStringList& args) const;
    QString packageFolder() const { return m_root + "/usr/lib/tamo/"; }
    QString schoolFolder() const { return m_root + "/var/lib/tamo/"; }
    // The school's content as the launcher, the content library and tamo-check find it through the package.
    void schoolContentIsRead();

    QTemporaryDir m_scratch;
    QString m_root;
    QString m_first;  // this build's package
    QString m_second; // the same with a higher version and a changed sample
    QByteArray m_secondSample;
};

void TestUpgrade::initTestCase() {
    QVERIFY(m_scratch.isValid());
    // This build's package, made as scripts/package makes it, in a folder of the test's own (cpack first
    // builds what is out of date: on a built tree, as the test suite runs, that is nothing).
    const QString packages = m_scratch.filePath("packages");
    QVERIFY(QDir().mkpath(packages));
    const QString made = run(TAMO_CPACK, {"-G", "DEB", "--config", TAMO_BUILD_DIR "/CPackConfig.cmake", "-B",
                                          m_scratch.filePath("cpack"), "-D", "CPACK_OUTPUT_FILE_PREFIX=" + packages});
    const QStringList debs = QDir(packages).entryList({"tamo_*.deb"}, QDir::Files);
    QVERIFY2(debs.size() == 1, qPrintable(made));
    m_first = packages + "/" + debs.first();

    // The next release: the same package with a higher version and a sample list of its own.
    const QString tree = m_scratch.filePath("next");
    QCOMPARE(run("dpkg-deb", {"--raw-extract", m_first, tree}), QString());
    QFile control(tree + "/DEBIAN/control");
    QVERIFY(control.open(QIODevice::ReadOnly));
    QByteArray fields = control.readAll();
    control.close();
    const QRegularExpressionMatch version =
        QRegularExpression("^Version: (.+)$", QRegularExpression::MultilineOption).match(QString::fromUtf8(fields));
    QVERIFY(version.hasMatch());
    fields.replace("Version: " + version.captured(1).toUtf8(), "Version: " + version.captured(1).toUtf8() + ".1");
    QVERIFY(TestFiles::writeFile(tree + "/DEBIAN/control", fields));
    const QString list = "usr/lib/tamo/data/GameData/game4.txt";
    m_secondSample = TestFiles::readFile(tree + "/" + list) + "s901\t新版本的範例句子。\r\n";
    QVERIFY(TestFiles::writeFile(tree + "/" + list, m_secondSample));
    // Its checksum too, so that dpkg --verify holds the upgrade to it.
    const QByteArray sum = QCryptographicHash::hash(m_secondSample, QCryptographicHash::Md5).toHex();
    QStringList sums = QString::fromUtf8(TestFiles::readFile(tree + "/DEBIAN/md5sums")).split('\n', Qt::SkipEmptyParts);
    QCOMPARE(sums.filter(QRegularExpression("^[0-9a-f]{32}  " + QRegularExpression::escape(list) + "$")).size(), 1);
    for (QString& line : sums)
        if (line.endsWith("  " + list))
            line = QString::fromLatin1(sum) + "  " + list;
    QVERIFY(TestFiles::writeFile(tree + "/DEBIAN/md5sums", (sums.join('\n') + '\n').toUtf8()));
    m_second = packages + "/next.deb";
    const QString built = run("dpkg-deb", {"--root-owner-group", "-Znone", "--build", tree, m_second});
    QVERIFY2(built.contains("building package"), qPrintable(built));

    // The throw-away root: an empty dpkg database.
    m_root = m_scratch.filePath("root");
    for (const char* folder : {"var/lib/dpkg/info", "var/lib/dpkg/updates"})
        QVERIFY(QDir().mkpath(m_root + "/" + QLatin1String(folder)));
    QVERIFY(TestFiles::writeFile(m_root + "/var/lib/dpkg/status", ""));
}

QString TestUpgrade::dpkg(const QStringList& args) const {
    // The package's dependencies are not installed into the throw-away root, and its maintainer scripts run
    // outside it (with DPKG_ROOT naming it) so that no shell is needed inside.
    int code = 0;
    const QString out = run("dpkg",
                            QStringList{"--root=" + m_root, "--force-not-root", "--force-depends",
                                        "--force-script-chrootless", "--force-unsafe-io", "--log=/dev/null"} +
                                args,
                            &code);
    return code == 0 ? QString() : QStringLiteral("dpkg %1 (exit %2): %3").arg(args.join(' ')).arg(code).arg(out);
}

void TestUpgrade::schoolContentIsRead() {
    QCOMPARE(ContentRoot::of(packageFolder()), schoolFolder());
    // The content library (the editor and tamo-check read through it).
    content::PackageContent content;
    QString error;
    QVERIFY(succeeded(content.open(packageFolder()), error));
    QCOMPARE(content.folder(), schoolFolder());
    QVERIFY(content.lines(4).contains(TeachersSentence));
    QCOMPARE(content.codes(2, TeachersCharacter), QStringList{TeachersCode});
    QVERIFY2(!content::hasError(content::checkPackage(content)), "the school's content has an error");
    // The launcher's context, with the folders start-up gives it.
    Msg::AnswerHook messages;
    LauncherContext launcher;
    launcher.AppPath = packageFolder();
    launcher.ContentPath = ContentRoot::of(launcher.AppPath);
    QVERIFY(launcher.LoadGameData(4));
    QVERIFY(launcher.Game4Items.contains(content::parseLine(TeachersSentence)));
    QVERIFY(launcher.OpenDictionary(LauncherContext::CharDictionary));
    QCOMPARE(launcher.LookupCode(LauncherContext::CharDictionary, TeachersCharacter), TeachersCode);
    QCOMPARE(messages.texts(), QStringList());
    // The installed tamo-check names the teacher's character, whose sounds are not made yet, at its line of the
    // school's list.
    int code = -1;
    const QString report = run(m_root + "/usr/bin/tamo-check", {packageFolder()}, &code);
    QCOMPARE(code, 0);
    QVERIFY2(report.contains(QStringLiteral("warning: data/GameData/game2.txt:%1: ").arg(content.lines(2).size())),
             qPrintable(report));
}

void TestUpgrade::schoolContentOutlivesThePackage() {
    QCOMPARE(dpkg({"--install", m_first}), QString());
    QVERIFY(QFileInfo(packageFolder() + "tamo").isExecutable());
    QCOMPARE(ContentRoot::of(packageFolder()), packageFolder());
    // The results server's schema is shipped whole: every step init.sql runs lies beside it.
    {
        const QString server = m_root + "/usr/share/tamo/server/";
        QFile init(server + "init.sql");
        QVERIFY(init.open(QIODevice::ReadOnly));
        QRegularExpressionMatchIterator steps =
            QRegularExpression("^\\\\ir (\\S+)$", QRegularExpression::MultilineOption)
                .globalMatch(QString::fromUtf8(init.readAll()));
        QVERIFY(steps.hasNext());
        while (steps.hasNext()) {
            const QString step = steps.next().captured(1);
            QVERIFY2(QFileInfo::exists(server + step), qPrintable(step));
        }
    }

    // The teacher's first save makes the school folder.
    {
        content::PackageContent content;
        QString error;
        QVERIFY(succeeded(content.open(packageFolder()), error));
        content.lines(4).append(TeachersSentence);
        content.lines(2).append(QStringLiteral("t900\t") + TeachersCharacter);
        content.edits().codes[2].insert(TeachersCharacter, {TeachersCode});
        QVERIFY2(succeeded(content.save(), error), qPrintable(error));
    }
    QCOMPARE(run("dpkg", {"--root=" + m_root, "--verify", "tamo"}), QString());
    const QStringList school = TestFiles::contents(schoolFolder());
    schoolContentIsRead();

    struct Step {
        const char* name;
        QString deb;
        QByteArray sample;
    };
    const QByteArray firstSample = TestFiles::readFile(packageFolder() + "data/GameData/game4.txt");
    for (const Step& step : {Step{"reinstall", m_first, firstSample}, Step{"upgrade", m_second, m_secondSample}}) {
        QCOMPARE(dpkg({"--install", step.deb}), QString());
        QCOMPARE(TestFiles::readFile(packageFolder() + "data/GameData/game4.txt"), step.sample);
        QCOMPARE(run("dpkg", {"--root=" + m_root, "--verify", "tamo"}), QString());
        QVERIFY2(TestFiles::contents(schoolFolder()) == school, step.name);
        schoolContentIsRead();
    }
    QVERIFY(run("dpkg-query", {"--root=" + m_root, "--show", "--showformat=${Version}", "tamo"}).endsWith(".1"));

    QCOMPARE(dpkg({"--remove", "tamo"}), QString());
    QVERIFY(!QFileInfo::exists(packageFolder() + "tamo"));
    QCOMPARE(TestFiles::contents(schoolFolder()), school);
    QCOMPARE(dpkg({"--purge", "tamo"}), QString());
    QVERIFY(!QFileInfo::exists(schoolFolder()));
}

QTEST_GUILESS_MAIN(TestUpgrade)
#include "tst_upgrade.moc"
