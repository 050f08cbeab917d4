// bench_package: the package library and the checker against reading the same files and looking the same
// codes up directly, on the sample package and on a generated one of 10,000 entries per list. Prints one
// line per figure, "NAME: VALUE UNIT | BASELINE: VALUE UNIT | ratio R" (R = ours / baseline).
//   package-open   PackageContent::open, then every game-2/3 entry's codes and both sounds' status
//   package-check  the same open, then checkPackage (what tamo-check does, without starting a process)
//   baseline       read the three lists, the game-5 texts and the picture folder listing, open both
//                  dictionaries, look every game-2/3 text up with the launcher's query, and test every sound
// Usage: bench_package SAMPLE_PACKAGE_FOLDER [scratch folder]
#include "content/clssqldb.h"
#include "content/contentwords.h"
#include "content/dictionaryfile.h"
#include "content/dictionarykeys.h"
#include "content/packagecheck.h"
#include "content/packagecontent.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <functional>

namespace {
using content::Language;
using content::PackageContent;

// Times each of the functions runs times, taking turns (first, second, ..., first, second, ...), so a change
// in the machine's load (the cores are shared) falls on all of them alike; returns each one's median.
QList<double> medianMs(int runs, const QList<std::function<void()>>& fns) {
    QList<QList<double>> times(fns.size());
    for (int i = 0; i < runs; ++i) {
        for (qsizetype f = 0; f < fns.size(); ++f) {
            QElapsedTimer timer;
            timer.start();
            fns.at(f)();
            times[f] << timer.nsecsElapsed() / 1e6;
        }
    }
    QList<double> medians;
    for (QList<double>& t : times) {
        std::sort(t.begin(), t.end());
        medians << t.at(t.size() / 2);
    }
    return medians;
}

void report(const char* name, double ours, double baseline) {
    std::printf("%s: %.2f ms | BASELINE: %.2f ms | ratio %.3g\n", name, ours, baseline, ours / baseline);
    std::fflush(stdout);
}

long long g_sink = 0; // keeps the work of every run observable

// Reading the same material and looking the same codes up with nothing of the library in between.
void directRead(const QString& folder) {
    QStringList texts[2];
    for (int game = 2; game <= 4; ++game) {
        QFile f(folder + content::listPath(game));
        if (!f.open(QIODevice::ReadOnly))
            continue;
        const QStringList lines =
            QString::fromUtf8(f.readAll().mid(5)).split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
        g_sink += lines.size();
        if (game == 4)
            continue;
        for (const QString& line : lines) {
            const QStringList fields = line.split(QLatin1Char('\t'));
            texts[game - 2] << fields.value(1);
            for (Language l : content::Languages)
                g_sink += QFile::exists(folder + content::soundFolder(game, l) + fields.value(0) + ".mp3");
        }
    }
    for (const QString& name : QDir(folder + content::Game5Folder).entryList({"*.txt"}, QDir::Files)) {
        QFile f(folder + content::Game5Folder + name);
        if (f.open(QIODevice::ReadOnly))
            g_sink += f.readAll().size();
    }
    g_sink += QDir(folder + content::Game1Folder).entryList(QDir::Files, QDir::Name).size();
    for (int game = 2; game <= 3; ++game) {
        clsSqlDb db(folder + "tamo.ini");
        SqlError error;
        if (!db.ConnectDB(folder + content::dictionaryPath(game), error))
            continue;
        const QString sql = QStringLiteral("SELECT DECRYPT(Code) FROM %1 WHERE TextKey = ?1 ORDER BY rowid")
                                .arg(content::dictionaryTable(game));
        for (const QString& text : std::as_const(texts[game - 2])) {
            QList<QStringList> rows;
            db.Exec(sql, {db.blindIndex(text)}, rows, error);
            g_sink += rows.size();
        }
    }
}

void libraryOpen(const QString& folder, bool check) {
    PackageContent content;
    if (const Status opened = content.open(folder); !opened) {
        std::fprintf(stderr, "bench_package: %s\n", qPrintable(content::describe(opened)));
        std::exit(1);
    }
    for (int game = 2; game <= 3; ++game) {
        for (const QString& line : content.lines(game)) {
            const content::Entry entry = content::parseLine(line);
            g_sink += content.codes(game, entry.text).size();
            for (Language l : content::Languages)
                g_sink += content.hasSound(game, l, entry.sound);
        }
    }
    if (check)
        g_sink += content::checkPackage(content).size();
}

bool write(const QString& path, const QByteArray& bytes) {
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size();
}

// A package with entries lines in each of games 2 to 4, every sound, every code.
bool makeLargePackage(const QString& folder, int entries) {
    const QString key = QStringLiteral("bench-key");
    bool ok = write(folder + "tamo.ini", ("[Dictionary]\r\nKey=" + key + "\r\n").toUtf8());
    for (int game = 1; game <= 5; ++game)
        ok = ok && write(folder + QStringLiteral("data/game%1/typing0%1.swf").arg(game), "FWS") &&
             QDir().mkpath(folder + QStringLiteral("data/game%1/data").arg(game));
    for (int i = 0; i < 20; ++i)
        ok = ok && write(folder + QStringLiteral("data/game1/data/content/k%1-x.png").arg(QChar('A' + i)),
                         QByteArray("\x89PNG\r\n\x1A\n", 8));
    ok = ok && write(folder + "data/GameData/game5/01.txt", "\xEF\xBB\xBF\r\ntext");
    DictionaryKeys::initSodium();
    const DictionaryKeys keys(key);
    for (int game = 2; game <= 4; ++game) {
        QByteArray bytes("\xEF\xBB\xBF\r\n");
        QList<DictionaryFile::Entry> dict;
        for (int i = 0; i < entries; ++i) {
            // Texts of one or two CJK characters, all different.
            QString text = QChar(0x4E00 + i % 20000);
            if (game == 3 || i >= 20000)
                text += QChar(0x4E00 + (i * 7 + 1) % 20000);
            const QString name = QStringLiteral("n%1").arg(i + 1, 5, 10, QLatin1Char('0'));
            bytes += (name + '\t' + text + "\r\n").toUtf8();
            if (game == 4)
                continue;
            dict.append({text, QStringLiteral("abc")});
            for (Language l : content::Languages)
                ok = ok && write(folder + content::soundFolder(game, l) + name + ".mp3", "ID3");
        }
        ok = ok && write(folder + content::listPath(game), bytes);
        if (game != 4)
            ok = ok && DictionaryFile::build(keys, content::dictionaryTable(game), dict,
                                             folder + content::dictionaryPath(game))
                           .isOk();
    }
    return ok;
}

void measure(const char* openName, const char* checkName, const QString& folder, int runs) {
    directRead(folder); // warm the file cache for both sides alike
    const QList<double> ms = medianMs(
        runs, {[&] { directRead(folder); }, [&] { libraryOpen(folder, false); }, [&] { libraryOpen(folder, true); }});
    report(openName, ms.at(1), ms.at(0));
    report(checkName, ms.at(2), ms.at(0));
}
} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() < 2) {
        std::fputs("usage: bench_package SAMPLE_PACKAGE_FOLDER [scratch folder]\n", stderr);
        return 2;
    }
    const QString sample = QDir(args.at(1)).absolutePath() + '/';
    measure("package-open-sample", "package-check-sample", sample, 15);

    QTemporaryDir scratch(args.size() > 2 ? args.at(2) + "/bench_package-XXXXXX" : QString());
    const QString large = scratch.path() + "/pkg/";
    if (!makeLargePackage(large, 10000)) {
        std::fputs("bench_package: cannot write the generated package\n", stderr);
        return 1;
    }
    measure("package-open-10000", "package-check-10000", large, 7);
    std::fprintf(stderr, "bench_package: (%lld)\n", g_sink);
    return 0;
}
