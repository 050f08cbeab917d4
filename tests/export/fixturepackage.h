#pragma once
// A package folder and a workspace built in a temporary folder for the export tests, with a launcher
// context whose AppPath and WorkPath are those folders.
#include "content/dictionaryfile.h"
#include "content/dictionarykeys.h"
#include "export/exportprogress.h"
#include "export/launchercontext.h"
#include "support/testfiles.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QList>
#include <QTemporaryDir>
#include <QTest>

class FixturePackage {
public:
    FixturePackage() {
        QVERIFY(m_dir.isValid());
        root = m_dir.path() + QStringLiteral("/");
        app = root + QStringLiteral("package/");
        work = root + QStringLiteral("jextemp/");
        QDir().mkpath(app + QStringLiteral("data/GameData"));
        QDir().mkpath(work);
        context.AppPath = app;
        context.WorkPath = work;
    }

    // Writes bytes to a package-relative path, making its folders.
    void write(const QString& relative, const QByteArray& bytes) const { writeAbsolute(app + relative, bytes); }
    static void writeAbsolute(const QString& path, const QByteArray& bytes) {
        QVERIFY2(TestFiles::writeFile(path, bytes), qPrintable(path));
    }
    static QByteArray read(const QString& path) {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

    // A game text file: BOM, CR LF, then the lines, each ending in CR LF.
    void writeGameText(int game, const QStringList& lines) const {
        QByteArray bytes("\xEF\xBB\xBF\r\n");
        for (const QString& line : lines)
            bytes += line.toUtf8() + "\r\n";
        write(QStringLiteral("data/GameData/game%1.txt").arg(game), bytes);
    }

    // The engine movie and a data folder holding one file, as an exported game needs them.
    void writeEngine(int game) const {
        write(QStringLiteral("data/game%1/typing0%1.swf").arg(game), "FWS-movie-" + QByteArray::number(game));
        write(QStringLiteral("data/game%1/data/Bg.png").arg(game), "png");
    }

    void writeKey(const QString& key = QStringLiteral("fixture key")) const {
        write(QStringLiteral("tamo.ini"), "[Dictionary]\nKey=" + key.toUtf8() + "\n");
    }

    // Builds a dictionary at a package-relative path with the key of writeKey().
    void writeDictionary(const QString& relative, const QString& table, const QList<DictionaryFile::Entry>& entries,
                         const QString& key = QStringLiteral("fixture key")) const {
        QVERIFY(DictionaryKeys::initSodium());
        QDir().mkpath(QFileInfo(app + relative).path());
        const DictionaryKeys keys(key);
        QString error;
        QVERIFY2(DictionaryFile::build(keys, table, entries, app + relative, error), qPrintable(error));
    }

    // Every file and folder under path, relative to it, sorted.
    static QStringList tree(const QString& path) {
        QStringList out;
        const QDir base(path);
        QList<QFileInfo> pending = base.entryInfoList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden);
        while (!pending.isEmpty()) {
            const QFileInfo info = pending.takeFirst();
            out << base.relativeFilePath(info.filePath()) + (info.isDir() ? QStringLiteral("/") : QString());
            if (info.isDir())
                pending += QDir(info.filePath()).entryInfoList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden);
        }
        out.sort();
        return out;
    }

    QString root, app, work;
    LauncherContext context;

private:
    QTemporaryDir m_dir;
};

// A game table as "sound|text" records, for comparing with a table of cases.
inline QStringList records(const QList<content::Entry>& entries) {
    QStringList out;
    for (const content::Entry& entry : entries)
        out << entry.sound + QLatin1Char('|') + entry.text;
    return out;
}

// Game table entries from "sound|text" records; a further field is no part of the entry.
inline QList<content::Entry> entries(const QStringList& records) {
    QList<content::Entry> out;
    for (const QString& record : records)
        out.append({record.section(QLatin1Char('|'), 0, 0), record.section(QLatin1Char('|'), 1, 1), true});
    return out;
}

// Records the bar as an export drives it and notes any value above the maximum.
class RecordingProgress : public ExportProgress {
public:
    void setMax(double max) override {
        m_max = max;
        maxima << max;
    }
    double Max() const override { return m_max; }
    void setValue(double value) override {
        if (value > m_max)
            overran = true;
        m_value = value;
        values << value;
    }
    double Value() const override { return m_value; }
    void processEvents() override { ++eventRuns; }

    QList<double> maxima, values;
    int eventRuns = 0;
    bool overran = false;

private:
    double m_max = 0, m_value = 0;
};
