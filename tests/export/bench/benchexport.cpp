// bench_export: measures the export core against plain baselines and prints one line per figure,
// "NAME: VALUE UNIT | BASELINE: VALUE UNIT | ratio R" (R = ours / baseline).
//   lookup      LookupCode on a 100,000-row encrypted dictionary vs the same lookups on a plain indexed table,
//               and vs the literal full-scan query over DECRYPT(Text)
//   export      ExportGame of a game whose data folder holds 50 MB in 500 files vs cp -r plus a 2 KB file
//   game1-load  loading game 1 from 5,000 content files as the export does (the package's listing, links
//               checked, the names checked, one step per file) vs listing the folder once
// Usage: bench_export [scratch folder]   (default: the system's temporary folder)
#include "content/clssqldb.h"
#include "content/dictionaryfile.h"
#include "content/dictionarykeys.h"
#include "content/packagepath.h"
#include "export/exportprogress.h"
#include "export/gameexporter.h"
#include "export/launchercontext.h"
#include "services/appcontext.h"
#include "services/modfso.h"
#include "support/statuswords.h"
#include "support/testfiles.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <sqlite3.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <functional>

namespace {
// A bar that lets events run at every step, as the export window's does.
class EventProgress : public ExportProgress {
public:
    // The maximum and value are only kept, so a step costs little beyond the call and the pending
    // events it lets run.
    void setMax(double max) override { m_max = max; }
    double Max() const override { return m_max; }
    void setValue(double value) override { m_value = value; }
    double Value() const override { return m_value; }
    void processEvents() override { RunPendingEvents(); }

private:
    double m_max = 0, m_value = 0;
};

// Ends the whole run with exit code 1 when a write fails, so callers need no check and no figure
// is measured on a half-made fixture.
void writeFile(const QString& path, const QByteArray& bytes) {
    if (!TestFiles::writeFile(path, bytes)) {
        std::fprintf(stderr, "bench_export: cannot write %s\n", qPrintable(path));
        std::exit(1);
    }
}

// Median of runs of fn, in milliseconds; setup runs before each timed run, untimed.
double medianMs(int runs, const std::function<void()>& fn, const std::function<void()>& setup = {}) {
    // Runs must be at least 1, as the median is read from this list. With 11 runs it is
    // times.at(5), the sixth smallest; with a single run it is that run's own time.
    QList<double> times;
    for (int i = 0; i < runs; ++i) {
        if (setup)
            setup();
        QElapsedTimer timer;
        timer.start();
        fn();
        // Nanoseconds divided by 1e6 keep the fraction of a millisecond, which
        // QElapsedTimer::elapsed() would drop.
        times << timer.nsecsElapsed() / 1e6;
    }
    std::sort(times.begin(), times.end());
    return times.at(times.size() / 2);
}

// Medians of ours and of the baseline, run in turns so that both meet the same machine load.
QPair<double, double> interleavedMs(int runs, const std::function<void()>& ours, const std::function<void()>& baseline,
                                    const std::function<void()>& setup = {}) {
    // Each round times one run of ours and then one of the baseline, with setup before both, so
    // neither side finds what the other left behind. The two medians are picked separately and may
    // come from different rounds: with 21 rounds each is the eleventh smallest of its own list.
    QList<double> a, b;
    for (int i = 0; i < runs; ++i) {
        a << medianMs(1, ours, setup);
        b << medianMs(1, baseline, setup);
    }
    std::sort(a.begin(), a.end());
    std::sort(b.begin(), b.end());
    return {a.at(runs / 2), b.at(runs / 2)};
}

// One figure in the benchmarks' common form; what the two sides measure goes to stderr beside it.
void line(const char* name, const char* what, double ours, const char* baselineWhat, double baseline,
          const char* unit) {
    std::fprintf(stderr, "bench_export: %s = %s; baseline = %s\n", name, what, baselineWhat);
    // Only the figures go to stdout, so it can be read by a program while the explanations stay on
    // stderr. A baseline of zero gives ratio 0 instead of a division by zero.
    std::printf("%s: %.3f %s | BASELINE: %.3f %s | ratio %.3g\n", name, ours, unit, baseline, unit,
                baseline > 0 ? ours / baseline : 0.0);
    // A redirected stdout is buffered; flushing puts the figure out before the next benchmark
    // starts.
    std::fflush(stdout);
}

void benchLookup(const QString& root) {
    constexpr int kRows = 100000, kCalls = 200, kScanCalls = 5;
    const QString app = root + QStringLiteral("lookup/");
    writeFile(app + QStringLiteral("tamo.ini"), "[Dictionary]\nKey=bench key\n");
    QDir().mkpath(app + QStringLiteral("data"));
    // 60,000 texts: every third one has two codes, the rest one; 100,000 rows in all.
    QList<DictionaryFile::Entry> entries;
    entries.reserve(kRows);
    for (int i = 0; entries.size() < kRows; ++i) {
        const QString text = QString(QChar(0x4E00 + i % 20000)) + QString::number(i);
        entries.append({text, QStringLiteral("C%1").arg(i)});
        if (i % 3 == 0 && entries.size() < kRows)
            entries.append({text, QStringLiteral("D%1").arg(i)});
    }
    QElapsedTimer buildTimer;
    buildTimer.start();
    {
        DictionaryKeys::initSodium();
        const DictionaryKeys keys(QStringLiteral("bench key"));
        QString error;
        if (!succeeded(
                DictionaryFile::build(keys, QStringLiteral("Char"), entries, app + QStringLiteral("data/jex_char.db")),
                error)) {
            std::fprintf(stderr, "bench_export: %s\n", qPrintable(error));
            std::exit(1);
        }
    }
    const double buildMs = buildTimer.nsecsElapsed() / 1e6;

    // The same rows in a plain table indexed on Text.
    const QString plainPath = app + QStringLiteral("plain.db");
    sqlite3* plain = nullptr;
    sqlite3_open(plainPath.toUtf8().constData(), &plain);
    sqlite3_exec(plain, "PRAGMA journal_mode=OFF; BEGIN; CREATE TABLE Char (Text TEXT, Code TEXT)", nullptr, nullptr,
                 nullptr);
    sqlite3_stmt* insert = nullptr;
    sqlite3_prepare_v2(plain, "INSERT INTO Char VALUES (?1, ?2)", -1, &insert, nullptr);
    for (const auto& [text, code] : std::as_const(entries)) {
        const QByteArray t = text.toUtf8(), c = code.toUtf8();
        sqlite3_bind_text(insert, 1, t.constData(), int(t.size()), SQLITE_TRANSIENT);
        sqlite3_bind_text(insert, 2, c.constData(), int(c.size()), SQLITE_TRANSIENT);
        sqlite3_step(insert);
        sqlite3_reset(insert);
    }
    sqlite3_finalize(insert);
    sqlite3_exec(plain, "CREATE INDEX Char_Text ON Char (Text); COMMIT", nullptr, nullptr, nullptr);
    // Looked up through a fresh read-only connection set up as the dictionary's is.
    sqlite3_close(plain);
    sqlite3_open_v2(plainPath.toUtf8().constData(), &plain, SQLITE_OPEN_READONLY, nullptr);
    sqlite3_exec(plain, "PRAGMA mmap_size = 268435456", nullptr, nullptr, nullptr);

    QStringList questions;
    QRandomGenerator random(1);
    for (int i = 0; i < kCalls; ++i)
        questions << entries.at(random.bounded(kRows)).first;

    LauncherContext context;
    context.AppPath = app;
    const auto characters = LauncherContext::CharDictionary;
    if (!context.OpenDictionary(characters))
        std::exit(1);
    qsizetype found = 0;
    const auto [ours, baseline] = interleavedMs(
        21,
        [&] {
            for (const QString& text : std::as_const(questions))
                found += context.LookupCode(characters, text).size();
        },
        [&] {
            sqlite3_stmt* select = nullptr;
            sqlite3_prepare_v2(plain, "SELECT Code FROM Char WHERE Text = ?1", -1, &select, nullptr);
            for (const QString& text : std::as_const(questions)) {
                const QByteArray t = text.toUtf8();
                sqlite3_bind_text(select, 1, t.constData(), int(t.size()), SQLITE_TRANSIENT);
                QStringList codes;
                while (sqlite3_step(select) == SQLITE_ROW)
                    codes << QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(select, 0)),
                                               sqlite3_column_bytes(select, 0));
                found += codes.join(QLatin1Char('|')).size();
                sqlite3_reset(select);
            }
            sqlite3_finalize(select);
        });
    sqlite3_close(plain);

    // The literal query over the whole table, as a dictionary without a blind index would need.
    clsSqlDb scan(app + QStringLiteral("tamo.ini"));
    scan.ConnectDB(app + QStringLiteral("data/jex_char.db"));
    QElapsedTimer scanTimer;
    scanTimer.start();
    for (int i = 0; i < kScanCalls; ++i) {
        QList<QStringList> rows;
        SqlError error;
        scan.Exec(QStringLiteral("SELECT DECRYPT(Code) FROM Char WHERE DECRYPT(Text) = '%1'").arg(questions.at(i)), {},
                  rows, error);
        found += rows.size();
    }
    const double scanPerCall = scanTimer.nsecsElapsed() / 1e6 / kScanCalls;

    line("lookup", "200 LookupCode calls on 100,000 rows", ours, "the same lookups on a plain table indexed on Text",
         baseline, "ms");
    line("lookup", "one LookupCode call", ours / kCalls, "one full-scan query DECRYPT(Text) = '...' (mean of 5 calls)",
         scanPerCall, "ms");
    std::fprintf(stderr, "bench_export: dictionary of %d rows built in %.0f ms (%lld code characters found)\n", kRows,
                 buildMs, static_cast<long long>(found));
}

void benchExport(const QString& root) {
    const QString app = root + QStringLiteral("export/package/");
    const QString work = root + QStringLiteral("export/jextemp/");
    QRandomGenerator random(2);
    QByteArray block(100 * 1024, Qt::Uninitialized);
    for (int i = 0; i < 500; ++i) {
        random.fillRange(reinterpret_cast<quint32*>(block.data()), block.size() / 4);
        writeFile(app + QStringLiteral("data/game4/data/d%1/f%2.bin").arg(i / 100).arg(i), block);
    }
    // An engine movie of 20 KB; the export takes only what begins as a Flash movie does.
    writeFile(app + QStringLiteral("data/game4/typing04.swf"), "FWS" + QByteArray(20 * 1024 - 3, 'S'));
    QByteArray lines("\xEF\xBB\xBF\r\n");
    for (int i = 0; i < 200; ++i)
        lines += "f" + QByteArray::number(i) + "\t" + QByteArray(30, 'q') + QByteArray::number(i) + "\r\n";
    writeFile(app + QStringLiteral("data/GameData/game4.txt"), lines);
    LauncherContext context({app, QString(), work, QString()});

    const auto clearWork = [&] {
        QDir(work).removeRecursively();
        QDir().mkpath(work);
    };
    GameExporter exporter(context);
    EventProgress progress;
    exporter.setProgress(&progress);
    exporter.seedRandom(3);
    bool ok = true;
    const QByteArray twoKb(2048, 'x');
    const auto [ours, baseline] = interleavedMs(
        15, [&] { ok = ok && exporter.ExportGame(4, QString()); },
        [&] {
            ok = ok &&
                 QProcess::execute(QStringLiteral("cp"), {QStringLiteral("-r"), app + QStringLiteral("data/game4/data"),
                                                          work + QStringLiteral("copy")}) == 0;
            writeFile(work + QStringLiteral("copy/typing.xml"), twoKb);
        },
        clearWork);
    const auto [copyOnly, cpOnly] = interleavedMs(
        9, [&] { modFSO::CopyFolder_FSO(app + QStringLiteral("data/game4/data"), work + QStringLiteral("copy"), app); },
        [&] {
            QProcess::execute(QStringLiteral("cp"), {QStringLiteral("-r"), app + QStringLiteral("data/game4/data"),
                                                     work + QStringLiteral("copy")});
        },
        clearWork);
    std::fprintf(stderr, "bench_export: the folder copy alone: %.1f ms, cp -r alone: %.1f ms\n", copyOnly, cpOnly);
    QDir(root + QStringLiteral("export")).removeRecursively();
    if (!ok)
        std::fprintf(stderr, "bench_export: an export or a copy failed\n");
    line("export", "ExportGame of game 4, 50 MB in 500 files", ours, "cp -r of the data folder + a 2 KB file", baseline,
         "ms");
}

void benchGame1Load(const QString& root) {
    const QString app = root + QStringLiteral("game1/package/");
    const QString folder = app + content::Game1Folder;
    QDir().mkpath(folder);
    for (int i = 0; i < 5000; ++i)
        writeFile(folder + QStringLiteral("k%1-c%2.png").arg(QChar('A' + i % 26)).arg(i), QByteArray());
    LauncherContext context;
    context.AppPath = app;
    EventProgress progress;
    bool ok = true;
    qsizetype listed = 0;
    const auto [ours, baseline] = interleavedMs(
        21,
        [&] {
            // As the export lists the folder: only names inside the package, links checked.
            ok = ok && context.LoadGame1Files(content::packageFiles(app, content::Game1Folder, QString()), &progress) &&
                 context.Game1Files.size() == 5000;
        },
        [&] {
            // The plainest listing: names of the regular files, unsorted.
            std::error_code ec;
            QStringList names;
            for (std::filesystem::directory_iterator it(folder.toStdString(), ec), end; !ec && it != end;
                 it.increment(ec)) {
                if (it->is_regular_file(ec))
                    names << QString::fromStdString(it->path().filename().string());
            }
            listed += names.size();
        });
    const double listOnly = medianMs(11, [&] { listed += modFSO::ListFiles_FSO(folder, QString()).size(); });
    std::fprintf(stderr, "bench_export: the sorted listing of the game-1 load alone: %.1f ms\n", listOnly);
    if (!ok)
        std::fprintf(stderr, "bench_export: the game-1 load failed\n");
    line("game1-load", "loading game 1 from 5,000 files as the export lists them, one progress step each", ours,
         "one listing of the folder", baseline, "ms");
}
} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const QString base = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QDir::tempPath();
    // The X's are replaced to give a folder name not yet in use, and the folder is removed with
    // its content when main returns.
    QTemporaryDir scratch(base + QStringLiteral("/bench_export-XXXXXX"));
    if (!scratch.isValid()) {
        std::fprintf(stderr, "bench_export: cannot make a scratch folder in %s\n", qPrintable(base));
        return 1;
    }
    // The benchmarks append their folder names directly, so root must end in a slash.
    const QString root = scratch.path() + QLatin1Char('/');
    benchLookup(root);
    benchExport(root);
    benchGame1Load(root);
    return 0;
}
