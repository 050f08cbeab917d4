#include "content/dictionaryfile.h"

#include "content/clssqldb.h"
#include "content/dictionarykeys.h"
#include "services/atomicfile.h"
#include "sqlite/sqlite.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringDecoder>
#include <QTemporaryFile>
#include <sqlite3.h>

namespace DictionaryFile {

bool isTableName(const QString& table) {
    return table == QLatin1String("Char") || table == QLatin1String("Phrase");
}

bool readEntries(const QString& inputPath, QList<Entry>& entries, QString& error) {
    QFile file(inputPath);
    if (!file.open(QIODevice::ReadOnly)) {
        error = QStringLiteral("Cannot read \"%1\": %2").arg(inputPath, file.errorString());
        return false;
    }
    QByteArray bytes = file.readAll();
    if (bytes.startsWith("\xEF\xBB\xBF"))
        bytes.remove(0, 3);
    entries.clear();
    int lineNumber = 0;
    qsizetype start = 0;
    while (start < bytes.size()) {
        qsizetype end = bytes.indexOf('\n', start);
        if (end < 0)
            end = bytes.size();
        ++lineNumber;
        QByteArrayView line(bytes.constData() + start, end - start);
        start = end + 1;
        if (line.endsWith('\r'))
            line.chop(1);
        if (line.isEmpty())
            continue;
        QStringDecoder decoder(QStringDecoder::Utf8);
        const QString text = decoder.decode(line);
        if (decoder.hasError()) {
            error = QStringLiteral("%1: line %2 is not valid UTF-8").arg(inputPath, QString::number(lineNumber));
            return false;
        }
        const qsizetype tab = text.indexOf(QLatin1Char('\t'));
        if (tab < 0) {
            error = QStringLiteral("%1: line %2 has no TAB between text and code")
                        .arg(inputPath, QString::number(lineNumber));
            return false;
        }
        const QString entryText = text.left(tab);
        const QString code = text.mid(tab + 1);
        if (entryText.isEmpty() || code.isEmpty()) {
            error = QStringLiteral("%1: line %2 has an empty %3")
                        .arg(inputPath, QString::number(lineNumber),
                             entryText.isEmpty() ? QStringLiteral("text") : QStringLiteral("code"));
            return false;
        }
        if (code.contains(QLatin1Char('\t'))) {
            error = QStringLiteral("%1: line %2 has more than one TAB (one code per line)")
                        .arg(inputPath, QString::number(lineNumber));
            return false;
        }
        entries.append({entryText, code});
    }
    if (entries.isEmpty()) {
        error = QStringLiteral("%1: no \"text<TAB>code\" line").arg(inputPath);
        return false;
    }
    return true;
}

namespace {
// Runs one statement without rows; false with error.
bool run(sqlite3* db, const char* sql, QString& error) {
    char* message = nullptr;
    if (sqlite3_exec(db, sql, nullptr, nullptr, &message) == SQLITE_OK)
        return true;
    error = QString::fromUtf8(message ? message : sqlite3_errmsg(db));
    sqlite3_free(message);
    return false;
}

// The statement sql prepared on db; null with error when SQLite refuses it.
Sqlite::Statement prepare(sqlite3* db, const char* sql, QString& error) {
    sqlite3_stmt* prepared = nullptr;
    const int rc = sqlite3_prepare_v2(db, sql, -1, &prepared, nullptr);
    Sqlite::Statement statement(prepared);
    if (rc != SQLITE_OK) {
        error = QString::fromUtf8(sqlite3_errmsg(db));
        statement.reset();
    }
    return statement;
}

bool bindBlob(sqlite3_stmt* statement, int index, const QByteArray& value) {
    return sqlite3_bind_blob(statement, index, value.constData(), int(value.size()), SQLITE_TRANSIENT) == SQLITE_OK;
}

// Fills the open, empty database db; false with error.
bool fill(sqlite3* db, const DictionaryKeys& keys, const QString& table, const QList<Entry>& entries, QString& error) {
    const QByteArray name = table.toLatin1(); // one of the two known names, never outside input
    if (!run(db, "PRAGMA journal_mode = OFF; PRAGMA synchronous = OFF; BEGIN", error))
        return false;
    const QByteArray schema = "CREATE TABLE Meta (Name TEXT PRIMARY KEY, Value BLOB NOT NULL);"
                              "CREATE TABLE " +
                              name + " (TextKey BLOB NOT NULL, Text BLOB NOT NULL, Code BLOB NOT NULL);";
    if (!run(db, schema.constData(), error))
        return false;

    Sqlite::Statement meta = prepare(db, "INSERT INTO Meta (Name, Value) VALUES ('check', ?1)", error);
    if (!meta)
        return false;
    bindBlob(meta.get(), 1, keys.encrypt(DictionaryKeys::checkValue()));
    if (sqlite3_step(meta.get()) != SQLITE_DONE) {
        error = QString::fromUtf8(sqlite3_errmsg(db));
        return false;
    }

    const QByteArray insertSql = "INSERT INTO " + name + " (TextKey, Text, Code) VALUES (?1, ?2, ?3)";
    Sqlite::Statement insert = prepare(db, insertSql.constData(), error);
    if (!insert)
        return false;
    for (const Entry& entry : entries) {
        const QByteArray text = entry.first.toUtf8();
        const bool bound = bindBlob(insert.get(), 1, keys.blindIndex(text)) &&
                           bindBlob(insert.get(), 2, keys.encrypt(text)) &&
                           bindBlob(insert.get(), 3, keys.encrypt(entry.second.toUtf8()));
        if (!bound || sqlite3_step(insert.get()) != SQLITE_DONE) {
            error = QString::fromUtf8(sqlite3_errmsg(db));
            return false;
        }
        sqlite3_reset(insert.get());
    }
    insert.reset();
    // The index is made after the rows: one sort instead of 100,000 tree inserts.
    const QByteArray index = "CREATE INDEX " + name + "_TextKey ON " + name + " (TextKey); COMMIT";
    return run(db, index.constData(), error);
}
} // namespace

bool build(const DictionaryKeys& keys, const QString& table, const QList<Entry>& entries, const QString& outputPath,
           QString& error) {
    if (!isTableName(table)) {
        error = QStringLiteral("Unknown table \"%1\" (Char or Phrase).").arg(table);
        return false;
    }
    const QFileInfo target(outputPath);
    if (!target.dir().exists()) {
        error = QStringLiteral("The folder of \"%1\" does not exist.").arg(outputPath);
        return false;
    }
    if (target.isDir()) {
        error = QStringLiteral("\"%1\" is a folder.").arg(outputPath);
        return false;
    }
    QTemporaryFile temporary(target.absoluteDir().filePath(target.fileName() + QStringLiteral(".XXXXXX.part")));
    if (!temporary.open()) {
        error = QStringLiteral("Cannot create a file beside \"%1\": %2").arg(outputPath, temporary.errorString());
        return false;
    }
    const QString temporaryPath = temporary.fileName();
    temporary.close();

    sqlite3* opened = nullptr;
    bool ok = sqlite3_open_v2(temporaryPath.toUtf8().constData(), &opened, SQLITE_OPEN_READWRITE, nullptr) == SQLITE_OK;
    Sqlite::Connection db(opened);
    if (!ok)
        error = QString::fromUtf8(db ? sqlite3_errmsg(db.get()) : "cannot open the database");
    else
        ok = fill(db.get(), keys, table, entries, error);
    if (Sqlite::close(db) != SQLITE_OK && ok) {
        error = QStringLiteral("Cannot close \"%1\".").arg(temporaryPath);
        ok = false;
    }
    if (!ok) {
        error = QStringLiteral("Cannot build \"%1\": %2").arg(outputPath, error);
        return false; // the temporary file is removed with its object
    }
    // The temporary file is private to its maker; a dictionary is package content that every user reads.
    const QFile::Permissions permissions =
        target.exists() ? target.permissions()
                        : QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup | QFile::ReadOther;
    QFile::setPermissions(temporaryPath, permissions);
    // Only a regular file is replaced (never a device or a FIFO given as the output); a link is followed.
    temporary.setAutoRemove(false);
    if (const Status replaced = AtomicFile::replace(temporaryPath, outputPath); !replaced.isOk()) {
        error = QStringLiteral("Cannot replace \"%1\": %2").arg(outputPath, replaced.detail());
        return false;
    }
    return true;
}

bool dump(const QString& iniPath, const QString& table, const QString& dbPath, QList<Entry>& entries, QString& error) {
    if (!isTableName(table)) {
        error = QStringLiteral("Unknown table \"%1\" (Char or Phrase).").arg(table);
        return false;
    }
    if (!QFileInfo(dbPath).isFile()) {
        error = QStringLiteral("The dictionary \"%1\" does not exist.").arg(dbPath);
        return false;
    }
    clsSqlDb db(iniPath);
    SqlError sqlError;
    QList<QStringList> rows;
    const bool ok = db.ConnectDB(dbPath, sqlError) &&
                    db.Exec(QStringLiteral("SELECT DECRYPT(Text), DECRYPT(Code) FROM %1 ORDER BY rowid").arg(table), {},
                            rows, sqlError);
    if (!ok) {
        error = QStringLiteral("Error %1: %2").arg(sqlError.number).arg(sqlError.description);
        return false;
    }
    entries.clear();
    entries.reserve(rows.size());
    for (const QStringList& row : std::as_const(rows))
        entries.append({row.value(0), row.value(1)});
    return true;
}
} // namespace DictionaryFile
