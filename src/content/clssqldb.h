#pragma once
// clsSqlDb: one read-only connection to an encrypted code dictionary (an SQLite file made by tamo-dict).
// ConnectDB opens the file, reads the key from the settings file and registers the SQL function
// DECRYPT(value) on the connection, which yields a sealed Text or Code value as plain text; it then
// checks the key against the dictionary's meta table, so a wrong key fails here and not in a lookup.
// Errors carry a number and a description; ConnectDB(path) and CloseDB() show them
// as "Error: " + number + CR LF + description with no icon.
#include "services/status.h"
#include "sqlite/sqlite.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <memory>
#include <unordered_map>

class DictionaryKeys;

struct SqlError {
    // An SQLite result code, or one of the numbers below for faults of the dictionary itself.
    int number = 0;
    QString description;

    enum : int {
        NoKey = 1001,          // the settings file or its key is missing
        WrongKey = 1002,       // the key does not open this dictionary
        NotADictionary = 1003, // an SQLite file without the meta row of a dictionary
        NoCrypto = 1004,       // libsodium could not be initialised
        NotConnected = 1005,
    };

    // The failure as a Status of the content library, for context (the dictionary's file): the number and
    // the description in its detail ("Error 1002: ..."), the code by the kind of fault.
    Status toStatus(const QString& context) const;
};

class clsSqlDb {
public:
    // The key is read from the INI file at iniPath (a package's "tamo.ini") when ConnectDB runs.
    explicit clsSqlDb(const QString& iniPath);
    // Closes the database (CloseDB).
    ~clsSqlDb();
    clsSqlDb(const clsSqlDb&) = delete;
    clsSqlDb& operator=(const clsSqlDb&) = delete;

    // Opens the dictionary at path; on failure shows the "Error: " message and returns false.
    bool ConnectDB(const QString& path);
    // The same without a message: the failure is left in error.
    bool ConnectDB(const QString& path, SqlError& error);

    // Runs one statement with params bound in order (QByteArray as a blob, anything else as text) and
    // returns its rows, each column as text. Prepared statements are kept for the connection's life, so
    // a repeated query is not parsed again. Errors are returned, never shown.
    bool Exec(const QString& sql, const QVariantList& params, QList<QStringList>& rows, SqlError& error);

    // Closes the database; on failure shows the "Error: " message and returns false. True when nothing
    // was open.
    bool CloseDB();

    bool isConnected() const { return bool(m_db); }
    // The blind index of text under this connection's key (empty when not connected).
    QByteArray blindIndex(const QString& text) const;

    // Shows error as "Error: " + number + CR LF + description, no icon.
    static void showError(const SqlError& error);

private:
    bool fail(SqlError& error, int number, const QString& description);
    // The one place the connection closes: its statements first, then the connection, then the
    // key its DECRYPT function uses. Returns SQLite's result; on failure the connection stays.
    int closeConnection();

    QString m_iniPath;
    // Declared before the connection and the statements, so that it outlives them.
    std::unique_ptr<DictionaryKeys> m_keys;
    Sqlite::Connection m_db;
    std::unordered_map<QString, Sqlite::Statement> m_statements;
};
