#include "results/roster.h"

#include "results/pgconnection.h"

#include <QCoreApplication>
#include <QHash>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QSet>
#include <QStringDecoder>

namespace results {
namespace {

QString tr(const char* text) {
    return QCoreApplication::translate("results::Roster", text);
}

// The bytes as text, by the byte-order mark, else UTF-8 when they are valid UTF-8, else Big5.
bool decode(const QByteArray& bytes, QString* text) {
    if (auto encoding = QStringConverter::encodingForData(bytes)) {
        QStringDecoder decoder(*encoding, QStringDecoder::Flag::Stateless);
        *text = decoder(bytes);
        if (!decoder.hasError()) {
            if (text->startsWith(QChar::ByteOrderMark))
                text->remove(0, 1);
            return true;
        }
    }
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    *text = utf8(bytes);
    if (!utf8.hasError())
        return true;
    QStringDecoder big5("Big5-HKSCS", QStringDecoder::Flag::Stateless);
    if (!big5.isValid())
        return false;
    *text = big5(bytes);
    return !big5.hasError();
}

QChar separatorOf(const QString& heading) {
    if (heading.contains(u'\t'))
        return u'\t';
    if (heading.contains(u';') && !heading.contains(u','))
        return u';';
    return u',';
}

// The file's records, each with the line it starts on; quoted fields may hold separators, quotes ("")
// and line ends.
QList<QPair<int, QStringList>> records(const QString& text, QChar separator) {
    QList<QPair<int, QStringList>> out;
    QStringList fields;
    QString field;
    bool quoted = false;
    int line = 1;
    int start = 1;
    const auto endRecord = [&] {
        fields << field;
        field.clear();
        const bool blank = fields.size() == 1 && fields[0].trimmed().isEmpty();
        if (!blank)
            out.append({start, fields});
        fields.clear();
    };
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        if (quoted) {
            if (c == u'"' && i + 1 < text.size() && text[i + 1] == u'"') {
                field += u'"';
                ++i;
            } else if (c == u'"') {
                quoted = false;
            } else {
                if (c == u'\n')
                    ++line;
                field += c;
            }
        } else if (c == u'"' && field.trimmed().isEmpty()) {
            field.clear();
            quoted = true;
        } else if (c == separator) {
            fields << field;
            field.clear();
        } else if (c == u'\n' || c == u'\r') {
            if (c == u'\r' && i + 1 < text.size() && text[i + 1] == u'\n')
                ++i;
            endRecord();
            start = ++line;
        } else {
            field += c;
        }
    }
    if (!field.isEmpty() || !fields.isEmpty())
        endRecord();
    return out;
}

} // namespace

bool isUsableLogin(const QString& text) {
    static const QRegularExpression allowed(QStringLiteral("^[A-Za-z0-9_][A-Za-z0-9_.@-]*$"));
    static const QSet<QString> reserved{
        QStringLiteral("public"),       QStringLiteral("none"),         QStringLiteral("current_user"),
        QStringLiteral("session_user"), QStringLiteral("current_role"), QStringLiteral("user"),
        QStringLiteral("postgres"),     QStringLiteral("all"),
    };
    const QString lower = text.toLower();
    return text.toUtf8().size() <= 63 && allowed.match(text).hasMatch() && !lower.startsWith(QLatin1String("pg_")) &&
           !lower.startsWith(QLatin1String("tamo_")) && !reserved.contains(lower);
}

Status parseRoster(const QByteArray& bytes, const QString& fileName, Roster* roster) {
    *roster = {};
    QString text;
    if (!decode(bytes, &text))
        return Status::error(Status::Code::Unsupported, fileName, tr("不是 UTF-8、UTF-16 或 Big5 編碼的文字"));
    const QList<QPair<int, QStringList>> rows = records(text, separatorOf(text.section(u'\n', 0, 0)));
    if (rows.isEmpty())
        return Status::invalid(fileName, tr("檔案是空的"));
    const QStringList heading = rows[0].second;
    const auto column = [&heading](const char16_t* name) {
        for (qsizetype i = 0; i < heading.size(); ++i)
            if (heading[i].trimmed() == QStringView(name))
                return int(i);
        return -1;
    };
    const int classColumn = column(u"班別"), numberColumn = column(u"學號"), accountColumn = column(u"帳戶"),
              nameColumn = column(u"姓名");
    if (classColumn < 0 || numberColumn < 0 || accountColumn < 0 || nameColumn < 0)
        return Status::invalid(fileName, tr("第一行要有「班別」、「學號」、「帳戶」和「姓名」四欄"));

    QHash<QString, int> firstLine; // login → the line it first came on
    for (qsizetype r = 1; r < rows.size(); ++r) {
        const auto& [line, fields] = rows[r];
        const auto cell = [&fields](int c) { return c < fields.size() ? fields[c].trimmed() : QString(); };
        RosterPupil pupil{line, cell(classColumn), -1, cell(accountColumn), cell(nameColumn)};
        const auto problem = [&](const QString& what) { roster->problems.append({line, pupil.account, what}); };
        bool numberOk = true;
        const QString number = cell(numberColumn);
        if (!number.isEmpty())
            pupil.number = number.toInt(&numberOk);
        if (pupil.account.isEmpty())
            problem(tr("沒有帳戶"));
        else if (!isUsableLogin(pupil.account))
            problem(tr("帳戶「%1」不能用作資料庫的登入名稱").arg(pupil.account));
        else if (firstLine.contains(pupil.account.toLower()))
            problem(tr("帳戶「%1」在第 %2 行已經出現過")
                        .arg(pupil.account, QString::number(firstLine[pupil.account.toLower()])));
        else if (pupil.className.isEmpty() || pupil.className.size() > 32)
            problem(tr("班別要有 1 至 32 個字"));
        else if (!numberOk || pupil.number < -1 || pupil.number > 999)
            problem(tr("學號「%1」不是 0 至 999 的數字").arg(number));
        else if (pupil.name.size() > 100)
            problem(tr("姓名超過 100 個字"));
        else
            roster->pupils.append(pupil);
        firstLine.insert(pupil.account.toLower(), line);
    }
    return Status::ok();
}

QString generatePassword() {
    static constexpr char16_t Alphabet[] = u"abcdefghijkmnopqrstuvwxyzABCDEFGHJKLMNPQRSTUVWXYZ23456789";
    constexpr int Size = sizeof(Alphabet) / sizeof(Alphabet[0]) - 1;
    QString out;
    for (int i = 0; i < 10; ++i)
        out += QChar(Alphabet[QRandomGenerator::system()->bounded(Size)]);
    return out;
}

namespace {

// A server session for one administrative change, in one transaction.
class AdminSession {
public:
    AdminSession(const QString& conninfo, std::chrono::milliseconds timeout) : m_timeout(timeout) {
        if (const Status opened = m_server.open(conninfo, timeout); !opened)
            m_status = Status::error(Status::Code::Unavailable, tr("成績伺服器"), opened.detail());
    }
    Status status() const { return m_status; }
    PgConnection& server() { return m_server; }
    // Ends the session's work with failure; false, for the caller's return.
    bool fail(const Status& failure) {
        if (m_status.isOk())
            m_status = failure;
        return false;
    }

    // Runs sql; on failure the session's status says what the server said.
    bool exec(const QByteArray& sql, const QList<QByteArray>& parameters = {}, PgRows* rows = nullptr) {
        if (!m_status.isOk())
            return false;
        const Status ran = m_server.exec(sql, parameters, m_timeout, rows);
        if (ran.isOk())
            return true;
        const QByteArray state = m_server.sqlState();
        const Status::Code code = state.startsWith("42") ? Status::Code::Refused : Status::Code::IoError;
        m_status = Status::error(code, tr("成績伺服器"), ran.detail());
        return false;
    }
    // Runs a statement naming the role login: the server quotes the name itself (format's %I).
    bool execForRole(const char* pattern, const QString& login) {
        PgRows made;
        if (!exec("SELECT format($1, $2::text)", {QByteArray(pattern), login.toUtf8()}, &made))
            return false;
        return made.rows.isEmpty() ? fail(Status::error(Status::Code::Refused, tr("成績伺服器"), login))
                                   : exec(made.rows[0][0]);
    }
    bool isRole(const QString& login, bool* exists, bool* isPupil, bool* isTeacher) {
        PgRows rows;
        if (!exec("SELECT pg_has_role(oid, 'tamo_pupil', 'MEMBER') AND NOT rolsuper, "
                  "pg_has_role(oid, 'tamo_teacher', 'MEMBER') AND NOT rolsuper FROM pg_roles WHERE rolname = $1",
                  {login.toUtf8()}, &rows))
            return false;
        *exists = !rows.rows.isEmpty();
        *isPupil = *exists && rows.rows[0][0] == "t";
        *isTeacher = *exists && rows.rows[0][1] == "t";
        return true;
    }

private:
    PgConnection m_server;
    std::chrono::milliseconds m_timeout;
    Status m_status;
};

// The server's roster before the import: login → (class, number, name, in roster).
using Stored = QHash<QString, QStringList>;

bool readStored(AdminSession& session, Stored* stored, QSet<QString>* classes) {
    PgRows rows;
    if (!session.exec("SELECT account, class, coalesce(number::text, ''), name, in_roster::text FROM tamo.pupil", {},
                      &rows))
        return false;
    for (const auto& row : rows.rows)
        stored->insert(QString::fromUtf8(row[0]), {QString::fromUtf8(row[1]), QString::fromUtf8(row[2]),
                                                   QString::fromUtf8(row[3]), QString::fromUtf8(row[4])});
    PgRows names;
    if (!session.exec("SELECT name FROM tamo.class", {}, &names))
        return false;
    for (const auto& row : names.rows)
        classes->insert(QString::fromUtf8(row[0]));
    return true;
}

bool addPupil(AdminSession& session, const RosterPupil& pupil, const RosterOptions& options, RosterChanges* changes) {
    const QByteArray limit = QByteArray::number(options.connectionLimit);
    if (!session.execForRole(
            QByteArray("CREATE ROLE %I LOGIN CONNECTION LIMIT " + limit + " IN ROLE tamo_pupil").constData(),
            pupil.account))
        return false;
    if (options.makePasswords) {
        const QString password = generatePassword();
        QByteArray hash;
        if (const Status hashed = session.server().encryptPassword(password.toUtf8(), pupil.account.toUtf8(), &hash);
            !hashed)
            return session.fail(hashed.withContext(pupil.account));
        PgRows made;
        if (!session.exec("SELECT format('ALTER ROLE %I PASSWORD %L', $1::text, $2::text)",
                          {pupil.account.toUtf8(), hash}, &made))
            return false;
        if (made.rows.isEmpty())
            return session.fail(Status::error(Status::Code::Refused, tr("成績伺服器"), pupil.account));
        if (!session.exec(made.rows[0][0]))
            return false;
        changes->passwords.append({pupil.account, password});
    }
    changes->pupilsAdded << pupil.account;
    return true;
}

} // namespace

Status applyRoster(const QString& conninfo, Roster* roster, const RosterOptions& options, RosterChanges* changes,
                   const std::function<Status(const RosterChanges&)>& beforeCommit) {
    *changes = {};
    AdminSession session(conninfo, options.timeout);
    Stored stored;
    QSet<QString> classes;
    if (!session.exec("BEGIN") || !readStored(session, &stored, &classes))
        return session.status();

    // A login that is already someone else's role (a teacher, the owner, a system role) is never made a
    // pupil's: that would let the file's author take over the role's rights.
    QList<const RosterPupil*> fresh;
    for (const RosterPupil& pupil : roster->pupils) {
        bool exists = false, isPupil = false, isTeacher = false;
        if (!session.isRole(pupil.account, &exists, &isPupil, &isTeacher))
            return session.status();
        if (exists && (!isPupil || isTeacher))
            roster->problems.append(
                {pupil.line, pupil.account, tr("帳戶「%1」已是資料庫裏另一個角色（不是學生）").arg(pupil.account)});
        else if (!exists)
            fresh << &pupil;
    }
    if (!roster->problems.isEmpty())
        return Status::invalid(tr("名單"),
                               QCoreApplication::translate("results::Roster", "有 %n 行不能匯入，沒有改動伺服器",
                                                           nullptr, int(roster->problems.size())));

    for (const RosterPupil& pupil : roster->pupils) {
        if (!classes.contains(pupil.className)) {
            if (!session.exec("INSERT INTO tamo.class(name) VALUES ($1)", {pupil.className.toUtf8()}))
                return session.status();
            classes.insert(pupil.className);
            changes->classesAdded << pupil.className;
        }
    }
    for (const RosterPupil* pupil : fresh)
        if (!addPupil(session, *pupil, options, changes))
            return session.status();

    QSet<QString> inFile;
    for (const RosterPupil& pupil : roster->pupils) {
        inFile.insert(pupil.account);
        const QString number = pupil.number < 0 ? QString() : QString::number(pupil.number);
        const QStringList wanted{pupil.className, number, pupil.name, QStringLiteral("true")};
        const auto it = stored.constFind(pupil.account);
        if (it != stored.constEnd() && *it == wanted)
            continue;
        if (!session.exec("INSERT INTO tamo.pupil(account, class, number, name) VALUES ($1, $2, $3::int, $4) "
                          "ON CONFLICT (account) DO UPDATE SET class = EXCLUDED.class, number = EXCLUDED.number, "
                          "name = EXCLUDED.name, in_roster = true, updated_at = now()",
                          {pupil.account.toUtf8(), pupil.className.toUtf8(),
                           number.isEmpty() ? QByteArray() : number.toUtf8(), pupil.name.toUtf8()}))
            return session.status();
        if (it != stored.constEnd() && !changes->pupilsAdded.contains(pupil.account))
            changes->pupilsChanged << pupil.account;
        else if (it == stored.constEnd() && !changes->pupilsAdded.contains(pupil.account))
            changes->pupilsChanged << pupil.account; // a pupil role made by hand, now in a class
    }
    for (auto it = stored.constBegin(); it != stored.constEnd(); ++it) {
        if (inFile.contains(it.key()))
            continue;
        changes->pupilsMissing << it.key();
        if (it.value().value(3) == QLatin1String("true") &&
            !session.exec("UPDATE tamo.pupil SET in_roster = false, updated_at = now() WHERE account = $1",
                          {it.key().toUtf8()}))
            return session.status();
    }
    changes->pupilsMissing.sort();
    if (beforeCommit)
        TAMO_RETURN_IF_ERROR(beforeCommit(*changes));
    if (!session.exec("COMMIT"))
        return session.status();
    return Status::ok();
}

Status addTeacher(const QString& conninfo, const QString& login, const QStringList& classes,
                  std::chrono::milliseconds timeout) {
    if (!isUsableLogin(login))
        return Status::invalid(login, tr("不能用作資料庫的登入名稱"));
    AdminSession session(conninfo, timeout);
    bool exists = false, isPupil = false, isTeacher = false;
    if (!session.exec("BEGIN") || !session.isRole(login, &exists, &isPupil, &isTeacher))
        return session.status();
    if (isPupil)
        return Status::invalid(login, tr("這是學生的帳戶"));
    if (!exists && !session.execForRole("CREATE ROLE %I LOGIN IN ROLE tamo_teacher", login))
        return session.status();
    if (exists && !isTeacher && !session.execForRole("GRANT tamo_teacher TO %I", login))
        return session.status();
    for (const QString& name : classes) {
        PgRows known;
        if (!session.exec("SELECT 1 FROM tamo.class WHERE name = $1", {name.toUtf8()}, &known))
            return session.status();
        if (known.rows.isEmpty())
            return Status::notFound(name, tr("名單裏沒有這一班"));
        if (!session.exec("INSERT INTO tamo.teaches(teacher, class) VALUES ($1, $2) ON CONFLICT DO NOTHING",
                          {login.toUtf8(), name.toUtf8()}))
            return session.status();
    }
    if (!session.exec("COMMIT"))
        return session.status();
    return Status::ok();
}

} // namespace results
