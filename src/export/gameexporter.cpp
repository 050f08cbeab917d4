#include "export/gameexporter.h"

#include "export/gamedata.h"
#include "export/shufflearray.h"
#include "content/gameformat.h"
#include "services/appcontext.h"
#include "services/message.h"
#include "services/modfso.h"
#include "services/modreadwritefile_ado.h"

#include <QCoreApplication>
#include <QDir>

#include <cctype>

namespace {
constexpr int kQuestions = 20;
const QString kCrLf = QStringLiteral("\r\n");

// Stands in for the bar when the caller set none, so the steps need no null checks.
class NoProgress final : public ExportProgress {
public:
    void setMax(double max) override { m_max = max; }
    double Max() const override { return m_max; }
    void setValue(double value) override { m_value = value; }
    double Value() const override { return m_value; }
    void processEvents() override {}

private:
    double m_max = 0;
    double m_value = 0;
};

bool isNameStart(QChar c) {
    return c.isLetter() || c == QLatin1Char('_') || c == QLatin1Char(':');
}

bool isNameChar(QChar c) {
    return isNameStart(c) || c.isDigit() || c == QLatin1Char('-') || c == QLatin1Char('.');
}

// The length of the well-formed entity reference ("&name;", "&#digits;" or "&#xhex;") that starts at
// the '&' at from, or 0 when that '&' starts none.
qsizetype referenceLength(const QString& value, qsizetype from) {
    qsizetype i = from + 1;
    const qsizetype n = value.size();
    if (i < n && value.at(i) == QLatin1Char('#')) {
        ++i;
        const bool hex = i < n && value.at(i) == QLatin1Char('x');
        if (hex)
            ++i;
        const qsizetype digits = i;
        while (i < n && value.at(i).unicode() < 128 &&
               (hex ? std::isxdigit(value.at(i).unicode()) != 0 : std::isdigit(value.at(i).unicode()) != 0))
            ++i;
        if (i == digits)
            return 0;
    } else {
        if (i >= n || !isNameStart(value.at(i)))
            return 0;
        while (i < n && isNameChar(value.at(i)))
            ++i;
    }
    return i < n && value.at(i) == QLatin1Char(';') ? i + 1 - from : 0;
}

// Values from the package's data go into attribute values and element text: the characters that would
// end or break them become entities. An entity reference that a package author wrote on purpose
// ("&quot;", "&#12288;") is already one and stays as written.
QString escaped(const QString& value) {
    QString out;
    out.reserve(value.size());
    for (qsizetype i = 0; i < value.size(); ++i) {
        const QChar c = value.at(i);
        switch (c.unicode()) {
        case '&':
            if (const qsizetype length = referenceLength(value, i)) {
                out += QStringView(value).mid(i, length);
                i += length - 1;
            } else {
                out += QLatin1String("&amp;");
            }
            break;
        case '<':
            out += QLatin1String("&lt;");
            break;
        case '>':
            out += QLatin1String("&gt;");
            break;
        case '"':
            out += QLatin1String("&quot;");
            break;
        default:
            out += c;
        }
    }
    return out;
}

// Says why a game of a text file cannot be exported: the file and how many usable lines it gave (a
// table loaded from a file without any holds one empty placeholder). The screen's warning follows.
bool tooFewLines(int game, const QStringList& table) {
    const int usable = table.size() == 1 && table.first().isEmpty() ? 0 : int(table.size());
    Msg::ShowMessage(QCoreApplication::translate("GameExporter", "File: %1 has too few usable lines: %2 found, %3 needed.")
                         .arg(QDir::toNativeSeparators(modMain::AppPath + GameSources::textFile(game)))
                         .arg(usable)
                         .arg(kQuestions),
                     MsgIcon::Critical);
    return false;
}

// The second character of a file name (a whole code point, never half a surrogate pair).
QString secondCharacter(const QString& name) {
    const QList<uint> codePoints = name.toUcs4();
    if (codePoints.size() < 2)
        return QString();
    const char32_t c = codePoints.at(1);
    return QString::fromUcs4(&c, 1);
}

QString head() {
    return QStringLiteral("<?xml version=\"1.0\" encoding=\"utf-8\"?>\r\n"
                          "<typing>\r\n"
                          "   <game/>\r\n"
                          "   <questions total_que=\"20\">\r\n");
}

// XML 1.0 allows tab, LF, CR, U+0020 to U+D7FF, U+E000 to U+FFFD and U+10000 to U+10FFFF; a package's
// text may hold anything else (NUL, control characters, U+FFFE, a lone surrogate), which would leave
// the question file not well-formed. Those characters are dropped.
QString withoutXmlInvalid(const QString& text) {
    auto allowed = [](char32_t c) {
        return c == 0x9 || c == 0xA || c == 0xD || (c >= 0x20 && c <= 0xD7FF) || (c >= 0xE000 && c <= 0xFFFD) ||
               (c >= 0x10000 && c <= 0x10FFFF);
    };
    QString out;
    out.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (c.isHighSurrogate() && i + 1 < text.size() && text.at(i + 1).isLowSurrogate()) {
            out += c;
            out += text.at(++i);
        } else if (!c.isSurrogate() && allowed(c.unicode())) {
            out += c;
        }
    }
    return out;
}

bool writeUtf8(const QString& text, const QString& path) {
    QString errorText;
    return modReadWriteFile_ADO::WriteTextFile(withoutXmlInvalid(text), path, modReadWriteFile_ADO::ModeReplace, QStringLiteral("UTF-8"),
                                               errorText);
}

NoProgress& noProgress() {
    static NoProgress progress;
    return progress;
}
} // namespace

GameExporter::GameExporter() = default;
GameExporter::~GameExporter() = default;

void GameExporter::setProgress(ExportProgress* progress) {
    m_progress = progress;
}

void GameExporter::setHandoff(MovieHandoff* handoff) {
    m_handoff = handoff;
}

void GameExporter::seedRandom(quint64 seed) {
    m_random.seed(quint32(seed ^ (seed >> 32)));
}

ExportProgress& GameExporter::progress() {
    return m_progress ? *m_progress : noProgress();
}

void GameExporter::step() {
    StepProgress(progress());
}

void GameExporter::startPlan(double max) {
    progress().setMax(max);
    progress().setValue(0);
}

void GameExporter::finishPlan() {
    progress().setValue(progress().Max());
}

bool GameExporter::ExportGame(int game, const QString& lang) {
    if (game < 1 || game > 5)
        return false;
    const QString F = modMain::GetFreeGameFolder(modMain::WorkPath, QStringLiteral("game"));
    if (F.isEmpty())
        return false;
    bool result = false;
    switch (game) {
    case 1:
        result = ExportGame1(F);
        break;
    case 2:
    case 3:
        if (LoadGameData(game)) {
            DictMode = game == 2 ? CharDictionary : PhraseDictionary;
            result = ExportGame23(F, lang);
        }
        break;
    case 4:
        result = LoadGameData(4) && ExportGame4(F);
        break;
    case 5:
        result = LoadGameData(5) && ExportGame5(F);
        break;
    }
    if (result && m_handoff)
        m_handoff->setMovie(F + QStringLiteral("start.swf"), QStringLiteral("Game") + QString::number(game));
    return result;
}

bool GameExporter::copyDataAndMovie(int game, const QString& F) {
    const QString gameFolder = modMain::AppPath + QStringLiteral("data/game%1/").arg(game);
    if (!modFSO::CopyFolder_FSO(gameFolder + QStringLiteral("data"), F + QStringLiteral("data")))
        return false;
    step();
    if (game == 2 || game == 3) {
        const QString content = F + QStringLiteral("data/content/");
        if (!modFSO::FolderExists_FSO(content))
            modFSO::CreateFolder_FSO(content);
    }
    if (!modFSO::CopyFile_FSO(gameFolder + QStringLiteral("typing0%1.swf").arg(game), F + QStringLiteral("start.swf")))
        return false;
    step();
    return true;
}

// Every assembly makes its game folder with modMain::CreateGameFolder, which writes only into the
// user's own private workspace: a linked or shared one could hand the files to someone else, who
// could then swap the movie before it plays.
bool GameExporter::ExportGame1(const QString& F) {
    // One listing gives both the count for the plan and the table's names.
    const QStringList names = modFSO::ListFiles_FSO(modMain::AppPath + GameSources::Game1Content, QString());
    startPlan(double(names.size()) + kQuestions + 3 + 1);
    if (!LoadGame1Files(names, &progress()))
        return false;
    if (!modMain::CreateGameFolder(F))
        return false;
    step();
    if (!copyDataAndMovie(1, F))
        return false;
    const bool result = WriteGame1Xml(F + QStringLiteral("data/"));
    finishPlan();
    return result;
}

bool GameExporter::ExportGame23(const QString& F, const QString& lang) {
    startPlan(26);
    if (!modMain::CreateGameFolder(F))
        return false;
    step();
    if (!OpenDictionary())
        return false;
    step();
    const int game = DictMode == CharDictionary ? 2 : 3;
    if (!copyDataAndMovie(game, F))
        return false;
    const bool result = writeGame23Xml(game, F + QStringLiteral("data/"), lang);
    finishPlan();
    return result;
}

bool GameExporter::ExportGame4(const QString& F) {
    startPlan(24);
    if (!modMain::CreateGameFolder(F))
        return false;
    step();
    if (!copyDataAndMovie(4, F))
        return false;
    const bool result = WriteGame4Xml(F + QStringLiteral("data/"));
    finishPlan();
    return result;
}

bool GameExporter::ExportGame5(const QString& F) {
    startPlan(9);
    if (!modMain::CreateGameFolder(F))
        return false;
    step();
    if (!copyDataAndMovie(5, F))
        return false;
    const bool result = WriteGame5Xml(F + QStringLiteral("data/"));
    finishPlan();
    return result;
}

bool GameExporter::writeQuestionList(const QString& dir, const QStringList& questionLines) {
    const QString text = head() + questionLines.join(kCrLf) + kCrLf + QStringLiteral("   </questions>") + kCrLf +
                         QStringLiteral("</typing>");
    return writeUtf8(text, dir + QStringLiteral("typing.xml"));
}

bool GameExporter::WriteGame1Xml(const QString& dir) {
    QStringList& table = modMain::Game1Files;
    if (table.size() < kQuestions)
        return false;
    ShuffleArray(table, m_random);
    QStringList lines;
    for (int i = 0; i < kQuestions; ++i) {
        const QString& name = table.at(i);
        lines << QStringLiteral("       <question time=\"3\" qn=\"content/") + escaped(name) +
                     QStringLiteral("\" ans=\"") + escaped(secondCharacter(name)) + QStringLiteral("\" />");
        step();
    }
    return writeQuestionList(dir, lines);
}

bool GameExporter::WriteGame4Xml(const QString& dir) {
    QStringList& table = modMain::Game4Items;
    if (table.size() < kQuestions)
        return tooFewLines(4, table);
    ShuffleArray(table, m_random);
    QStringList lines;
    for (int i = 0; i < kQuestions; ++i) {
        const QString question = table.at(i).split(QLatin1Char('|')).value(1);
        lines << QStringLiteral("       <question time=\"120\" qn=\"") + escaped(question) + QStringLiteral("\"/>");
        step();
    }
    return writeQuestionList(dir, lines);
}

bool GameExporter::WriteGame2Xml(const QString& dir, const QString& lang) {
    return writeGame23Xml(2, dir, lang);
}

bool GameExporter::WriteGame3Xml(const QString& dir, const QString& lang) {
    return writeGame23Xml(3, dir, lang);
}

bool GameExporter::writeGame23Xml(int game, const QString& dir, const QString& lang) {
    const QString language = lang.toUpper();
    QString soundFolder;
    if (language == QLatin1String("CANT"))
        soundFolder = QStringLiteral("data/GameData/game%1_cant/").arg(game);
    else if (language == QLatin1String("MAND"))
        soundFolder = QStringLiteral("data/GameData/game%1_mand/").arg(game);

    QStringList& table = game == 2 ? modMain::Game2Items : modMain::Game3Items;
    if (table.size() < kQuestions)
        return tooFewLines(game, table);
    ShuffleArray(table, m_random);
    step();
    const QString time = game == 2 ? QStringLiteral("10") : QStringLiteral("15");
    QStringList lines;
    for (int i = 0; i < kQuestions; ++i) {
        const QStringList parts = table.at(i).split(QLatin1Char('|'));
        const QString text = parts.value(1);
        QString soundName;
        if (!lang.isEmpty()) {
            soundName = parts.value(0) + QStringLiteral(".mp3");
            const QString source = modMain::AppPath + soundFolder + soundName;
            const bool copied = content::isPlainFileName(parts.value(0)) &&
                                modFSO::CopyFile_FSO(source, dir + QStringLiteral("content/") + soundName);
            if (!copied)
                Msg::ShowMessage(QCoreApplication::translate("GameExporter", "File: %1 not found.").arg(source),
                                 MsgIcon::Critical);
        }
        const QString codes = LookupCode(text);
        lines << QStringLiteral("       <question time=\"") + time + QStringLiteral("\" qn=\"") + escaped(text) +
                     QStringLiteral("\" ans=\"") + escaped(codes) + QStringLiteral("\" audio=\"content/") +
                     escaped(soundName) + QStringLiteral("\" />");
        step();
    }
    return writeQuestionList(dir, lines);
}

bool GameExporter::WriteGame5Xml(const QString& dir) {
    const QString folder = modMain::AppPath + GameSources::Game5Folder;
    const QString suffix = QStringLiteral("txt");
    const int n = modFSO::CountFiles_FSO(folder, suffix);
    step();
    if (n == 0)
        return false;
    QString text =
        QStringLiteral("<?xml version=\"1.0\" encoding=\"utf-8\"?>\r\n<game graphic=\"Bg.png\" retry=\"1\">\r\n");
    step();
    ShuffleArray(modMain::Game5Numbers, m_random);
    step();
    const int k = modMain::Game5Numbers.value(0).toInt();
    const QString name = k >= 1 ? modFSO::GetFileByIndex_FSO(folder, suffix, k) : QString();
    step();
    QString content;
    if (!name.isEmpty()) {
        QString errorText;
        modReadWriteFile_ADO::ReadTextFile(content, folder + QLatin1Char('/') + name, QStringLiteral("UTF-8"),
                                           errorText);
    }
    step();
    text += QStringLiteral("<text>") + escaped(content::trimSpaces(content)) + QStringLiteral("</text>\r\n</game>");
    return writeUtf8(text, dir + QStringLiteral("typing.xml"));
}

bool GameExporter::OpenDictionary() {
    QString file, missingMessage;
    if (DictMode == CharDictionary) {
        file = QStringLiteral("data/jex_char.db");
        missingMessage = QCoreApplication::translate("GameExporter", "File %1 not found.").arg(modMain::AppPath + file);
    } else if (DictMode == PhraseDictionary) {
        file = QStringLiteral("data/jex_phrase.db");
        // "jex_phrease" is misspelt on purpose: it is the message text that packages and users know.
        missingMessage = QCoreApplication::translate("GameExporter", "File %1 not found.")
                             .arg(modMain::AppPath + QStringLiteral("data/jex_phrease.db"));
    } else {
        DictDb.reset();
        return false;
    }
    if (!modFSO::FileExists_FSO(modMain::AppPath + file)) {
        Msg::ShowMessage(missingMessage, MsgIcon::Critical);
        return false;
    }
    DictDb.reset(); // the previous connection closes before the new one opens
    DictDb = std::make_unique<clsSqlDb>();
    m_lookupErrorShown = false;
    return DictDb->ConnectDB(modMain::AppPath + file);
}

QString GameExporter::LookupCode(const QString& text) {
    if (!DictDb || (DictMode != CharDictionary && DictMode != PhraseDictionary))
        return QString();
    // The blind index (a keyed 256-bit hash of the text) finds the text's rows through the table's index,
    // so only their codes are ever decrypted. The text reaches the query as a bound value, never as SQL.
    static const QString charSql = QStringLiteral("SELECT DECRYPT(Code) FROM Char WHERE TextKey = ?1 ORDER BY rowid");
    static const QString phraseSql =
        QStringLiteral("SELECT DECRYPT(Code) FROM Phrase WHERE TextKey = ?1 ORDER BY rowid");
    const QString& sql = DictMode == CharDictionary ? charSql : phraseSql;
    QList<QStringList> rows;
    SqlError error;
    if (!DictDb->Exec(sql, {DictDb->blindIndex(text)}, rows, error)) {
        // One message per connection: a broken dictionary would otherwise raise one per question.
        if (!m_lookupErrorShown) {
            m_lookupErrorShown = true;
            clsSqlDb::showError(error);
        }
        return QString();
    }
    QStringList codes;
    codes.reserve(rows.size());
    for (const QStringList& row : std::as_const(rows))
        codes << row.value(0);
    return codes.join(QLatin1Char('|'));
}
