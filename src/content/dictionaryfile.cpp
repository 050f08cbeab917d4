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

Status readEntries(const QString& inputPath, QList<Entry>& entries) {
    QFile file(inputPath);
    if (!file.open(QIODevice::ReadOnly))
        return Status::ioError(inputPath, QStringLiteral("Cannot read: ") + file.errorString());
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
        const QString where = QStringLiteral("line ") + QString::number(lineNumber);
        if (decoder.hasError())
            return Status::corrupt(inputPath, where + QStringLiteral(" is not valid UTF-8"));
        const qsizetype tab = text.indexOf(QLatin1Char('\t'));
        if (tab < 0)
            return Status::corrupt(inputPath, where + QStringLiteral(" has no TAB between text and code"));
        const QString entryText = text.left(tab);
        const QString code = text.mid(tab + 1);
        if (entryText.isEmpty() || code.isEmpty())
            return Status::corrupt(inputPath,
                                   where + QStringLiteral(" has an empty ") +
                                       (entryText.isEmpty() ? QStringLiteral("text") : QStringLiteral("code")));
        if (code.contains(QLatin1Char('\t')))
            return Status::corrupt(inputPath, where + QStringLiteral(" has more than one TAB (one code per line)"));
        entries.append({entryText, code});
    }
    if (entries.isEmpty())
        return Status::corrupt(inputPath, QStringLiteral("no \"text<TAB>code\" line"));
    return {};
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

Status build(const DictionaryKeys& keys, const QString& table, const QList<Entry>& entries, const QString& outputPath) {
    if (!isTableName(table))
        return Status::invalid(table, QStringLiteral("Unknown table (Char or Phrase)."));
    const QFileInfo target(outputPath);
    if (!target.dir().exists())
        return Status::notFound(outputPath, QStringLiteral("The folder does not exist."));
    if (target.isDir())
        return Status::notAFile(outputPath, QStringLiteral("It is a folder."));
    QTemporaryFile temporary(target.absoluteDir().filePath(target.fileName() + QStringLiteral(".XXXXXX.part")));
    if (!temporary.open())
        return Status::ioError(outputPath,
                               QStringLiteral("Cannot create a file beside it: ") + temporary.errorString());
    const QString temporaryPath = temporary.fileName();
    temporary.close();

    QString error;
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
    if (!ok) // the temporary file is removed with its object
        return Status::ioError(outputPath, QStringLiteral("Cannot build: ") + error);
    // The temporary file is private to its maker; a dictionary is package content that every user reads.
    const QFile::Permissions permissions =
        target.exists() ? target.permissions()
                        : QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup | QFile::ReadOther;
    QFile::setPermissions(temporaryPath, permissions);
    // Only a regular file is replaced (never a device or a FIFO given as the output); a link is followed.
    temporary.setAutoRemove(false);
    return AtomicFile::replace(temporaryPath, outputPath);
}

Status dump(const QString& iniPath, const QString& table, const QString& dbPath, QList<Entry>& entries) {
    if (!isTableName(table))
        return Status::invalid(table, QStringLiteral("Unknown table (Char or Phrase)."));
    if (!QFileInfo(dbPath).isFile())
        return Status::notFound(dbPath, QStringLiteral("The dictionary does not exist."));
    clsSqlDb db(iniPath);
    SqlError sqlError;
    QList<QStringList> rows;
    const bool ok = db.ConnectDB(dbPath, sqlError) &&
                    db.Exec(QStringLiteral("SELECT DECRYPT(Text), DECRYPT(Code) FROM %1 ORDER BY rowid").arg(table), {},
                            rows, sqlError);
    if (!ok)
        return sqlError.toStatus(dbPath);
    entries.clear();
    entries.reserve(rows.size());
    for (const QStringList& row : std::as_const(rows))
        entries.append({row.value(0), row.value(1)});
    return {};
}
} // namespace DictionaryFile
