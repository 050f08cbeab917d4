#pragma once
// A fixture package with a launcher context on it: the context's AppPath and WorkPath are the
// fixture's package folder and workspace. Needs tamo_export. Also the game tables as "sound|text"
// records, so that tests can state tables as tables of cases.
#include "export/launchercontext.h"
#include "support/packagefixture.h"

class LauncherFixture : public FixturePackage {
public:
    LauncherFixture() {
        context.AppPath = app;
        context.WorkPath = work;
    }
    LauncherContext context;
};

// A game table as "sound|text" records.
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
