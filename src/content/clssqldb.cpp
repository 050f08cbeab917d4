#include "content/clssqldb.h"

#include "content/dictionarykeys.h"
#include "services/appcontext.h"
#include "services/message.h"
#include "services/regularfile.h"

#include <QCoreApplication>

#include <sqlite3.h>

namespace {
// DECRYPT(value): the plain text of a value sealed with the connection's cipher key; NULL stays NULL.
// A value the key cannot open is an SQL error, so a query never returns garbage as a code.
void decryptFunction(sqlite3_context* context, int, sqlite3_value** argv) {
    if (sqlite3_value_type(argv[0]) == SQLITE_NULL) {
        sqlite3_result_null(context);
        return;
    }
    const auto* keys = static_cast<const DictionaryKeys*>(sqlite3_user_data(context));
    const void* data = sqlite3_value_blob(argv[0]);
    const int size = sqlite3_value_bytes(argv[0]);
    QByteArray plain;
    if (!keys->decrypt(data, size, plain)) {
        sqlite3_result_error(context, "DECRYPT: the value cannot be opened with this dictionary key", -1);
        return;
    }
    sqlite3_result_text(context, plain.constData(), int(plain.size()), SQLITE_TRANSIENT);
}
} // namespace

clsSqlDb::clsSqlDb(const QString& iniPath) : m_iniPath(iniPath) {}

clsSqlDb::~clsSqlDb() {
    CloseDB();
}

Status SqlError::toStatus(const QString& context) const {
    const QString detail = QStringLiteral("Error %1: %2").arg(QString::number(number), description);
    switch (number) {
    case SQLITE_BUSY:
    case SQLITE_LOCKED:
        return Status::busy(context, detail);
    case SQLITE_CORRUPT:
    case SQLITE_NOTADB:
    case WrongKey:
    case NotADictionary:
        return Status::corrupt(context, detail);
    case NoKey:
        return Status::invalid(context, detail);
    case NoCrypto:
        return Status::error(Status::Code::Unsupported, context, detail);
    default:
        return Status::ioError(context, detail);
    }
}

bool clsSqlDb::fail(SqlError& error, int number, const QString& description) {
    error.number = number;
    error.description = description;
    closeConnection();
    return false;
}

bool clsSqlDb::ConnectDB(const QString& path) {
    SqlError error;
    if (ConnectDB(path, error))
        return true;
    showError(error);
    return false;
}

bool clsSqlDb::ConnectDB(const QString& path, SqlError& error) {
    closeConnection();
    if (!DictionaryKeys::initSodium())
        return fail(error, SqlError::NoCrypto,
                    QCoreApplication::translate("clsSqlDb", "The cryptography library cannot be initialised."));

    const QString& iniPath = m_iniPath;
    QString keyText;
    if (const Status key = DictionaryKeys::readKeyText(iniPath, keyText); !key)
        return fail(error, SqlError::NoKey, key.toString());

    // SQLite's open of a FIFO would wait for a writer for ever.
    if (const QString kind = RegularFile::kindOf(path); !kind.isEmpty())
        return fail(error, SQLITE_CANTOPEN, QStringLiteral("%1: \"%2\"").arg(kind, path));
    sqlite3* opened = nullptr;
    const int openRc = sqlite3_open_v2(path.toUtf8().constData(), &opened, SQLITE_OPEN_READONLY, nullptr);
    m_db.reset(opened); // SQLite hands over a connection to close even when the open failed
    if (openRc != SQLITE_OK) {
        const QString message =
            m_db ? QString::fromUtf8(sqlite3_errmsg(m_db.get())) : QString::fromUtf8(sqlite3_errstr(openRc));
        return fail(error, openRc, QStringLiteral("%1: \"%2\"").arg(message, path));
    }
    // The dictionary is read only and looked up at random places: mapping it saves a read call per page.
    sqlite3_exec(m_db.get(), "PRAGMA mmap_size = 268435456", nullptr, nullptr, nullptr);
    m_keys = std::make_unique<DictionaryKeys>(keyText);
    const int fnRc = sqlite3_create_function_v2(m_db.get(), "DECRYPT", 1, SQLITE_UTF8 | SQLITE_DETERMINISTIC,
                                                m_keys.get(), decryptFunction, nullptr, nullptr, nullptr);
    if (fnRc != SQLITE_OK)
        return fail(error, fnRc, QString::fromUtf8(sqlite3_errmsg(m_db.get())));

    // The key check: the meta row "check" holds a known value sealed with the dictionary's key.
    sqlite3_stmt* prepared = nullptr;
    const int prepareRc =
        sqlite3_prepare_v2(m_db.get(), "SELECT Value FROM Meta WHERE Name = 'check'", -1, &prepared, nullptr);
    Sqlite::Statement statement(prepared);
    if (prepareRc != SQLITE_OK) {
        const QString message = QString::fromUtf8(sqlite3_errmsg(m_db.get()));
        if (prepareRc == SQLITE_ERROR)
            return fail(
                error, SqlError::NotADictionary,
                QCoreApplication::translate("clsSqlDb", "\"%1\" is not a code dictionary (%2).").arg(path, message));
        return fail(error, prepareRc, QStringLiteral("%1: \"%2\"").arg(message, path));
    }
    const int stepRc = sqlite3_step(statement.get());
    QByteArray plain;
    bool keyFits = false;
    if (stepRc == SQLITE_ROW)
        keyFits =
            m_keys->decrypt(sqlite3_column_blob(statement.get(), 0), sqlite3_column_bytes(statement.get(), 0), plain) &&
            plain == DictionaryKeys::checkValue();
    statement.reset();
    if (stepRc == SQLITE_ROW && !keyFits)
        return fail(error, SqlError::WrongKey,
                    QCoreApplication::translate("clsSqlDb", "The dictionary key in \"%1\" does not open \"%2\".")
                        .arg(iniPath, path));
    if (stepRc == SQLITE_DONE)
        return fail(error, SqlError::NotADictionary,
                    QCoreApplication::translate("clsSqlDb", "\"%1\" is not a code dictionary.").arg(path));
    if (stepRc != SQLITE_ROW)
        return fail(error, stepRc,
                    QStringLiteral("%1: \"%2\"").arg(QString::fromUtf8(sqlite3_errmsg(m_db.get())), path));
    return true;
}

bool clsSqlDb::Exec(const QString& sql, const QVariantList& params, QList<QStringList>& rows, SqlError& error) {
    rows.clear();
    if (!m_db) {
        error = {SqlError::NotConnected, QCoreApplication::translate("clsSqlDb", "No dictionary is open.")};
        return false;
    }
    sqlite3* db = m_db.get();
    Sqlite::Statement& kept = m_statements[sql];
    if (!kept) {
        const QByteArray text = sql.toUtf8();
        sqlite3_stmt* prepared = nullptr;
        const int rc =
            sqlite3_prepare_v3(db, text.constData(), int(text.size()), SQLITE_PREPARE_PERSISTENT, &prepared, nullptr);
        kept.reset(prepared);
        if (rc != SQLITE_OK) {
            m_statements.erase(sql);
            error = {rc, QString::fromUtf8(sqlite3_errmsg(db))};
            return false;
        }
    }
    sqlite3_stmt* statement = kept.get();
    for (int i = 0; i < params.size(); ++i) {
        const QVariant& value = params.at(i);
        int rc;
        if (value.typeId() == QMetaType::QByteArray) {
            const QByteArray blob = value.toByteArray();
            rc = sqlite3_bind_blob(statement, i + 1, blob.constData(), int(blob.size()), SQLITE_TRANSIENT);
        } else {
            const QByteArray text = value.toString().toUtf8();
            rc = sqlite3_bind_text(statement, i + 1, text.constData(), int(text.size()), SQLITE_TRANSIENT);
        }
        if (rc != SQLITE_OK) {
            error = {rc, QString::fromUtf8(sqlite3_errmsg(db))};
            sqlite3_clear_bindings(statement);
            return false;
        }
    }
    const int columns = sqlite3_column_count(statement);
    int rc;
    while ((rc = sqlite3_step(statement)) == SQLITE_ROW) {
        QStringList row;
        row.reserve(columns);
        for (int c = 0; c < columns; ++c)
            row << Sqlite::columnText(statement, c);
        rows << row;
    }
    const bool ok = rc == SQLITE_DONE;
    if (!ok) {
        error = {sqlite3_errcode(db), QString::fromUtf8(sqlite3_errmsg(db))};
        rows.clear();
    }
    sqlite3_reset(statement);
    sqlite3_clear_bindings(statement);
    return ok;
}

int clsSqlDb::closeConnection() {
    m_statements.clear();
    const int rc = Sqlite::close(m_db);
    if (rc == SQLITE_OK)
        m_keys.reset();
    return rc;
}

bool clsSqlDb::CloseDB() {
    const int rc = closeConnection();
    if (rc != SQLITE_OK) {
        showError({rc, QString::fromUtf8(sqlite3_errmsg(m_db.get()))});
        return false;
    }
    return true;
}

QByteArray clsSqlDb::blindIndex(const QString& text) const {
    return m_keys ? m_keys->blindIndex(text.toUtf8()) : QByteArray();
}

void clsSqlDb::showError(const SqlError& error) {
    Msg::ShowMessage(
        QCoreApplication::translate("clsSqlDb", "Error: %1\r\n%2").arg(error.number).arg(error.description),
        MsgIcon::None);
}
