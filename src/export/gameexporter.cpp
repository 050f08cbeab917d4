#include "export/gameexporter.h"

#include "content/clssqldb.h"
#include "content/decomposition.h"
#include "content/gameformat.h"
#include "content/games.h"
#include "content/lessonpath.h"
#include "content/namedlists.h"
#include "content/packagepath.h"
#include "content/poemtext.h"
#include "content/practicesettings.h"
#include "export/questionchoice.h"
#include "record/mistake.h"
#include "record/packageidentity.h"
#include "record/pathchoice.h"
#include "record/pathplacement.h"
#include "record/practicechoice.h"
#include "record/recorder.h"
#include "record/reviewchoice.h"
#include "record/teachermove.h"
#include "services/appcontext.h"
#include "services/message.h"
#include "services/modfso.h"
#include "services/modreadwritefile_ado.h"
#include "services/regularfile.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QXmlStreamReader>

#include <cctype>
#include <utility>

namespace {
constexpr int kQuestions = content::QuestionsPerExport;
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

// Whether XML 1.0 allows the character c in a document: tab, LF, CR, U+0020 to U+D7FF, U+E000 to
// U+FFFD and U+10000 to U+10FFFF.
bool isXmlChar(char32_t c) {
    return c == 0x9 || c == 0xA || c == 0xD || (c >= 0x20 && c <= 0xD7FF) || (c >= 0xE000 && c <= 0xFFFD) ||
           (c >= 0x10000 && c <= 0x10FFFF);
}

// The length of the entity reference that starts at the '&' at from and that the question file can keep
// as written, or 0: one of XML's five predefined entities ("&amp;", "&lt;", "&gt;", "&quot;", "&apos;"),
// or a character reference ("&#digits;", "&#xhex;") to a character XML allows. Any other reference
// ("&nbsp;", "&#0;") would leave the file not well-formed, so its '&' is escaped.
qsizetype referenceLength(const QString& value, qsizetype from) {
    const QStringView rest = QStringView(value).mid(from);
    for (const QLatin1String named : {QLatin1String("&amp;"), QLatin1String("&lt;"), QLatin1String("&gt;"),
                                      QLatin1String("&quot;"), QLatin1String("&apos;")}) {
        if (rest.startsWith(named))
            return named.size();
    }
    if (!rest.startsWith(QLatin1String("&#")))
        return 0;
    const bool hex = rest.size() > 2 && rest.at(2) == QLatin1Char('x');
    qsizetype i = hex ? 3 : 2;
    const qsizetype digits = i;
    char32_t code = 0;
    for (; i < rest.size() && rest.at(i).unicode() < 128; ++i) {
        const int c = rest.at(i).unicode();
        const int digit = hex ? (std::isxdigit(c) ? (std::isdigit(c) ? c - '0' : std::tolower(c) - 'a' + 10) : -1)
                              : (std::isdigit(c) ? c - '0' : -1);
        if (digit < 0)
            break;
        if (code <= 0x10FFFF) // beyond it stays beyond, without overflowing
            code = code * (hex ? 16 : 10) + char32_t(digit);
    }
    if (i == digits || i >= rest.size() || rest.at(i) != QLatin1Char(';') || !isXmlChar(code))
        return 0;
    return i + 1;
}

// Values from the package's data go into attribute values and element text: the characters that would
// end or break them become entities. An entity reference that a package author wrote on purpose
// ("&quot;", "&#12288;") is already one and stays as written, when XML defines it.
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

// The steps of each game's assembly, planned before it starts: the game folder, the dictionary (games 2
// and 3), the data and the movie, the question file's own (one per question, and game 1 one per picture
// listed).
double planSize(int game, qsizetype listed) {
    switch (game) {
    case 1:
        return double(listed) + kQuestions + 3 + 1;
    case 2:
    case 3:
        return 26;
    case 4:
        return 24;
    default:
        return 9;
    }
}

// Says why a game of a text file cannot be exported: the file and how many usable lines it gave. The
// screen's warning follows.
bool tooFewLines(const QString& root, int game, qsizetype usable) {
    Msg::ShowMessage(
        QCoreApplication::translate("GameExporter", "File: %1 has too few usable lines: %2 found, %3 needed.")
            .arg(QDir::toNativeSeparators(root + content::listPath(game)), QString::number(usable),
                 QString::number(kQuestions)),
        MsgIcon::Critical);
    return false;
}

// The seconds per question of game, as the package's tamo.ini sets them now (the editor may have changed
// them since the launcher started); a value the settings cannot use is the game's default.
QString secondsOf(const QString& appPath, int game) {
    return QString::number(content::practiceSettings(appPath).seconds.value(game));
}

// gameAttributes: attributes of the <game> element, each with a space before it; total: the questions.
QString head(const QString& gameAttributes, qsizetype total) {
    return QStringLiteral("<?xml version=\"1.0\" encoding=\"utf-8\"?>\r\n"
                          "<typing>\r\n"
                          "   <game%2/>\r\n"
                          "   <questions total_que=\"%1\">\r\n")
        .arg(total)
        .arg(gameAttributes);
}

// XML 1.0 allows tab, LF, CR, U+0020 to U+D7FF, U+E000 to U+FFFD and U+10000 to U+10FFFF; a package's
// text may hold anything else (NUL, control characters, U+FFFE, a lone surrogate), which would leave
// the question file not well-formed. Those characters are dropped.
QString withoutXmlInvalid(const QString& text) {
    QString out;
    out.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (c.isHighSurrogate() && i + 1 < text.size() && text.at(i + 1).isLowSurrogate()) {
            out += c;
            out += text.at(++i);
        } else if (!c.isSurrogate() && isXmlChar(c.unicode())) {
            out += c;
        }
    }
    return out;
}

// A value as the movie reads it back from the question file: written escaped() (and without the characters
// XML does not allow), read by an XML parser, which turns the entity references into characters.
QString asRead(const QString& value) {
    QXmlStreamReader reader(QStringLiteral("<q v=\"") + withoutXmlInvalid(escaped(value)) + QStringLiteral("\"/>"));
    while (!reader.atEnd()) {
        if (reader.readNext() == QXmlStreamReader::StartElement)
            return reader.attributes().value(QLatin1String("v")).toString();
    }
    return value;
}

// A question file that could not be written (a full workspace) is said, naming the file and what is wrong:
// the game would otherwise wait for its questions forever.
bool writeUtf8(const QString& text, const QString& path) {
    const Status written = modReadWriteFile_ADO::writeText(withoutXmlInvalid(text), path,
                                                           modReadWriteFile_ADO::ModeReplace, QStringLiteral("UTF-8"));
    if (written.isOk())
        return true;
    Msg::ShowMessage(
        QCoreApplication::translate("GameExporter", "遊戲的題目無法寫入，遊戲不能開始。%1").arg(written.message()),
        MsgIcon::Critical);
    return false;
}

} // namespace

GameExporter::GameExporter(LauncherContext& context)
    : m_noProgress(std::make_unique<NoProgress>()), m_context(context) {}
GameExporter::~GameExporter() = default;

void GameExporter::setProgress(ExportProgress* progress) {
    m_progress = progress;
}

void GameExporter::setHandoff(MovieHandoff* handoff) {
    m_handoff = handoff;
}

void GameExporter::setRecorder(record::Recorder* recorder) {
    m_recorder = recorder;
}

const GameExporter::ExportedGame* GameExporter::exported(const QString& F) const {
    for (const auto& [folder, game] : m_exported)
        if (folder == F)
            return &game;
    return nullptr;
}

QList<content::Lesson> GameExporter::pathLessons(int game, const QStringList& keys) const {
    const content::PracticeSettings settings = content::practiceSettings(m_context.contentRoot());
    // The lessons are made of the game's own list: a homework list or another default list is practised
    // as a whole.
    const bool ownList = m_context.practisedList(game).isEmpty() &&
                         content::defaultList(m_context.contentRoot(), game).path == content::listPath(game);
    if (!m_recorder || !settings.adaptive || !settings.path || !ownList || !content::hasList(game) ||
        !content::hasDictionary(game))
        return {};
    return record::lessonsOf(keys, content::readLessonPath(m_context.contentRoot()).ofGame(game));
}

GameExporter::PathView GameExporter::pathViewOf(int game, const QList<content::Lesson>& lessons) {
    PathView view;
    if (lessons.isEmpty() || !m_recorder)
        return view;
    const QString package = record::packageIdentity(m_context.AppPath);
    const auto answersOf = [&](const content::Lesson& lesson) {
        return m_recorder->recentAnswers(package, game, lesson.entries, lesson.answers);
    };
    // The pupil's placement (record/pathplacement.h), with a lesson the teacher moved them to since it was
    // last read (fetched from the results server into the record) taken in once.
    const std::optional<record::TeacherMove> move =
        record::teacherMoveOf(record::teacherMovesOf(m_recorder->meta(record::TeacherMovesMeta)), game);
    bool moved = false;
    view.lessons = lessons;
    view.placement = record::withTeacherMove(record::parsePlacement(m_recorder->meta(record::placementKey(game))), move,
                                             m_recorder->meta(record::teacherMoveTakenKey(game)).toLongLong(), lessons,
                                             answersOf, &moved);
    if (moved) {
        m_recorder->setMeta(record::placementKey(game), record::placementText(view.placement));
        m_recorder->setMeta(record::teacherMoveTakenKey(game), QString::number(move->since));
    }
    view.progress = record::pathProgress(lessons, answersOf, view.placement);
    return view;
}

GameExporter::PathView GameExporter::pathView(int game) {
    if (!content::hasList(game) || !content::hasDictionary(game))
        return {};
    // The game's own list as the package has it now, read quietly: an export says what is wrong with it.
    const content::TextFile file = content::readTextFile(m_context.contentRoot() + content::listPath(game));
    QStringList keys;
    for (const content::Entry& entry : content::questionEntries(content::linesOf(file.text)))
        keys << entry.text;
    return pathViewOf(game, pathLessons(game, keys));
}

void GameExporter::choosePathLesson(int game, int index) {
    const PathView view = pathView(game);
    if (view.lessons.isEmpty())
        return;
    const record::PathPlacement chosen =
        record::pupilChoice(view.placement, view.lessons, index, view.progress.reached);
    m_recorder->setMeta(record::placementKey(game), record::placementText(chosen));
}

bool GameExporter::offersPlacement(int game) {
    const PathView view = pathView(game);
    // A pupil the teacher has moved on the path is placed already.
    if (view.lessons.isEmpty() || view.placement.offered || !view.placement.start.isEmpty() ||
        !view.placement.chosen.isEmpty())
        return false;
    // Answers fetched from the results server are in the record too: a pupil who played elsewhere is
    // no new pupil.
    return m_recorder->answerCounts(record::packageIdentity(m_context.AppPath), game).isEmpty();
}

void GameExporter::placementOffered(int game) {
    if (!m_recorder)
        return;
    record::PathPlacement placement = record::parsePlacement(m_recorder->meta(record::placementKey(game)));
    placement.offered = true;
    m_recorder->setMeta(record::placementKey(game), record::placementText(placement));
}

QList<qsizetype> GameExporter::chooseEntries(int game, const QStringList& keys, qsizetype count) {
    QList<qsizetype> all(keys.size());
    for (qsizetype i = 0; i < all.size(); ++i)
        all[i] = i;
    m_written.game = game;
    if (m_written.package.isEmpty())
        m_written.package = record::packageIdentity(m_context.AppPath);
    if (m_review && m_recorder && content::hasDictionary(game))
        return chooseReviewEntries(game, keys, count);
    const content::PracticeSettings settings = content::practiceSettings(m_context.contentRoot());
    if (m_recorder && settings.adaptive) {
        // Texts are chosen one at a time, the least practised first; a list's entries by their schedules,
        // along the lesson path when the package has lessons of the game.
        m_view = pathViewOf(game, pathLessons(game, keys));
        if (!m_view.lessons.isEmpty())
            return record::choosePath(keys, m_view.lessons, m_view.progress.practised,
                                      m_recorder->schedules(m_written.package, game), count,
                                      m_recorder->now().toMSecsSinceEpoch(), m_random);
        if (content::gameInfo(game)->material == content::Material::Texts) {
            const QHash<QString, qint64> counts = m_recorder->answerCounts(m_written.package, game);
            if (!counts.isEmpty())
                return {record::leastPractised(keys, counts, m_random)};
        } else {
            const QHash<QString, record::Schedule> schedules = m_recorder->schedules(m_written.package, game);
            if (!schedules.isEmpty())
                return record::choosePractice(keys, schedules, count, m_recorder->now().toMSecsSinceEpoch(), m_random);
        }
    }
    // The same draws as choosing from the entries themselves: the permutation depends on the size alone.
    return ChooseQuestions(all, count, m_random);
}

bool GameExporter::hasReview(int game) {
    if (!m_recorder || !content::hasDictionary(game))
        return false;
    return m_recorder->hasReview(record::packageIdentity(m_context.AppPath), game);
}

QList<qsizetype> GameExporter::chooseReviewEntries(int game, const QStringList& keys, qsizetype count) {
    // Each entry's code as the pupil types it: the first of its codes (the one the hint shows), in Quick
    // mode its Quick form. An entry the dictionary cannot look up has none here; its question fails the
    // export later, as in any round.
    const bool quick = m_recorder->meta(QStringLiteral("pref.game%1.mode").arg(game)) == QLatin1String("quick");
    const LauncherContext::DictionaryMode dictionary = LauncherContext::dictionaryOf(game);
    QStringList codes;
    for (const QString& key : keys) {
        QString found;
        m_context.LookupCodes(dictionary, key, found);
        const QString first = found.section(QLatin1Char('|'), 0, 0);
        codes << (quick ? record::quickCode(first) : first);
    }
    const record::ReviewHistory history = m_recorder->reviewHistory(m_written.package, game);
    return record::chooseReview(keys, codes, history, count, m_recorder->now().toMSecsSinceEpoch(), m_random).chosen;
}

// The placement round: a few entries of each lesson, the lessons in path order.
QList<qsizetype> GameExporter::choosePlacement(const QStringList& keys) {
    QHash<QString, qsizetype> index;
    for (qsizetype i = keys.size() - 1; i >= 0; --i)
        index.insert(keys.at(i), i);
    QList<qsizetype> out;
    for (const QString& entry : record::placementQuestions(m_written.placementLessons, PlacementPerLesson, m_random))
        out << index.value(entry);
    return out;
}

void GameExporter::seedRandom(quint64 seed) {
    m_random.seed(quint32(seed ^ (seed >> 32)));
}

ExportProgress& GameExporter::progress() {
    return m_progress ? *m_progress : *m_noProgress;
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
    if (!content::isGame(game))
        return false;
    const QString F = modMain::GetFreeGameFolder(m_context.WorkPath, QStringLiteral("game"));
    if (F.isEmpty()) {
        // Folders are let go as games end, so 999 of them means games that could not be cleared away.
        if (!m_context.WorkPath.isEmpty())
            Msg::ShowMessage(QCoreApplication::translate(
                                 "GameExporter", "工作區 %1 已經有 999 個遊戲資料夾，沒有空位再匯出遊戲。"
                                                 "請關閉 Tamo 和它開啟的遊戲，再重新開啟 Tamo，工作區就會清空。")
                                 .arg(QDir::toNativeSeparators(m_context.WorkPath)),
                             MsgIcon::Critical);
        return false;
    }
    bool result = false;
    m_written = ExportedGame{game, record::packageIdentity(m_context.AppPath), {}, {}, {}};
    switch (game) {
    case 1:
        result = ExportGame1(F);
        break;
    case 2:
    case 3:
        result = ExportGame23(game, F, lang);
        break;
    case 4:
        result = ExportGame4(F);
        break;
    case 5:
        result = ExportGame5(F);
        break;
    }
    if (result) {
        // The folders of the games the launcher may still be playing: eight ended ones and the running one.
        m_exported.append({F, m_written});
        while (m_exported.size() > 16)
            m_exported.removeFirst();
    }
    if (result && m_handoff)
        m_handoff->setMovie(F + QStringLiteral("start.swf"), QStringLiteral("Game") + QString::number(game));
    return result;
}

bool GameExporter::copyDataAndMovie(int game, const QString& F) {
    // The game's data folder is material (game 1's pictures), from the content root; the engine movie is
    // program, always the package's own, so that an upgrade's engines reach a school's own material too.
    const QString root = m_context.contentRoot();
    const QString data = root + content::gameFolder(game) + QStringLiteral("data");
    QStringList leftOut;
    if (modFSO::FolderExists_FSO(data) && !content::isInsidePackage(root, data))
        leftOut << data;
    else if (!modFSO::CopyFolder_FSO(data, F + QStringLiteral("data"), root, &leftOut))
        return false;
    // A link out of the package is not copied: a picture of game 1 so linked is one picture fewer (the
    // question file passes over it), any other file of the game is missing and the game would break.
    // The copy names what it left out by its real path, under the data folder's real location.
    const QString pictures = QFileInfo(root + content::Game1Folder).canonicalFilePath() + QLatin1Char('/');
    for (const QString& link : std::as_const(leftOut)) {
        if (content::gameInfo(game)->material == content::Material::Pictures && link.startsWith(pictures) &&
            !link.mid(pictures.size()).contains(QLatin1Char('/')))
            continue;
        const QString target = content::realLocation(link);
        Msg::ShowMessage(
            (target.isEmpty()
                 ? QCoreApplication::translate("GameExporter",
                                               "%1 是繞成迴圈的連結，遊戲 %2 把它當作不存在，無法匯出遊戲。")
                       .arg(QDir::toNativeSeparators(link), QString::number(game))
                 : QCoreApplication::translate("GameExporter",
                                               "%1 連結到套件資料夾以外的 %2，遊戲 %3 把它當作不存在，無法匯出遊戲。")
                       .arg(QDir::toNativeSeparators(link), QDir::toNativeSeparators(target), QString::number(game))),
            MsgIcon::Critical);
        return false;
    }
    step();
    // The sounds of a game that speaks are copied into data/content/.
    if (content::speaks(game)) {
        const QString content = F + QStringLiteral("data/content/");
        if (!modFSO::FolderExists_FSO(content))
            modFSO::CreateFolder_FSO(content);
    }
    if (!engineUsable(game))
        return false;
    if (!modFSO::CopyFile_FSO(m_context.AppPath + content::engineMovie(game), F + QStringLiteral("start.swf"),
                              m_context.AppPath))
        return false;
    step();
    return true;
}

bool GameExporter::engineUsable(int game) const {
    // An engine that is missing, linked out of the package or no Flash movie would leave the player with
    // nothing to play: the export is refused, naming the file. The engines come with the program, so the
    // remedy is to install it again.
    const QString movie = m_context.AppPath + content::engineMovie(game);
    const QString native = QDir::toNativeSeparators(movie);
    QString why;
    if (!content::isInsidePackage(m_context.AppPath, movie))
        why = QCoreApplication::translate("GameExporter", "連結到套件資料夾以外的 %1")
                  .arg(QDir::toNativeSeparators(content::realLocation(movie)));
    else if (!QFileInfo::exists(movie))
        why = QCoreApplication::translate("GameExporter", "不存在");
    else if (const QString kind = RegularFile::kindOf(movie); !kind.isEmpty())
        why = kind;
    else if (QFile in; !RegularFile::open(movie, in))
        why = RegularFile::open(movie, in).detail();
    else if (!content::isSwfFile(movie))
        why = QCoreApplication::translate("GameExporter", "不是 Flash 影片（開頭不是 FWS、CWS 或 ZWS）");
    if (why.isEmpty())
        return true;
    Msg::ShowMessage(
        QCoreApplication::translate("GameExporter", "遊戲 %1 的引擎影片 %2 %3，無法匯出遊戲。請重新安裝 Tamo。")
            .arg(QString::number(game), native, why),
        MsgIcon::Critical);
    return false;
}

// Every assembly makes its game folder with modMain::CreateGameFolder, which writes only into the
// user's own private workspace: a linked or shared one could hand the files to someone else, who
// could then swap the movie before it plays.
bool GameExporter::assemble(int game, const QString& F,
                            const std::function<bool(const QString& dataDir)>& writeQuestions) {
    if (!modMain::CreateGameFolder(F))
        return false;
    step();
    if (content::hasDictionary(game)) {
        if (!m_context.OpenDictionary(LauncherContext::dictionaryOf(game)))
            return false;
        step();
    }
    if (!copyDataAndMovie(game, F))
        return false;
    const bool result = writeQuestions(F + QStringLiteral("data/"));
    finishPlan();
    return result;
}

bool GameExporter::ExportGame1(const QString& F) {
    // One listing gives both the count for the plan and the table's names.
    const QStringList names = content::packageFiles(m_context.contentRoot(), content::Game1Folder, QString());
    startPlan(planSize(1, names.size()));
    if (!m_context.LoadGame1Files(names, &progress()))
        return false;
    return assemble(1, F, [this](const QString& dir) { return WriteGame1Xml(dir); });
}

bool GameExporter::ExportGame23(int game, const QString& F, const QString& lang) {
    if (!m_context.LoadGameData(game))
        return false;
    startPlan(planSize(game, 0));
    return assemble(game, F, [&](const QString& dir) { return writeGame23Xml(game, dir, lang); });
}

bool GameExporter::ExportGame4(const QString& F) {
    if (!m_context.LoadGameData(4))
        return false;
    startPlan(planSize(4, 0));
    return assemble(4, F, [this](const QString& dir) { return WriteGame4Xml(dir); });
}

bool GameExporter::ExportGame5(const QString& F) {
    if (!m_context.LoadGameData(5))
        return false;
    startPlan(planSize(5, 0));
    return assemble(5, F, [this](const QString& dir) { return WriteGame5Xml(dir); });
}

bool GameExporter::writeQuestionList(const QString& dir, const QStringList& questionLines,
                                     const QString& gameAttributes) {
    const QString text = head(gameAttributes, questionLines.size()) + questionLines.join(kCrLf) + kCrLf +
                         QStringLiteral("   </questions>") + kCrLf + QStringLiteral("</typing>");
    return writeUtf8(text, dir + QStringLiteral("typing.xml"));
}

bool GameExporter::WriteGame1Xml(const QString& dir) {
    if (m_context.Game1Files.size() < kQuestions)
        return false;
    // The pictures in the random order; the first twenty the game can show are the questions. A file that
    // is not a PNG image (a renamed JPEG, a damaged file) would show as an empty question: it is passed
    // over. Only the pictures looked at are opened, about twenty, not the whole folder.
    const QString time = secondsOf(m_context.contentRoot(), 1);
    QStringList lines;
    m_written.entryOf.clear();
    QList<qsizetype> order = chooseEntries(1, m_context.Game1Files, kQuestions);
    // The pictures not chosen follow in a random order, to stand in for a chosen one that is no PNG image.
    QList<bool> taken(m_context.Game1Files.size(), false);
    for (const qsizetype i : order)
        taken[i] = true;
    QStringList tooLarge; // looked at and passed over for their size
    QList<qsizetype> rest;
    for (qsizetype i = 0; i < taken.size(); ++i)
        if (!taken[i])
            rest << i;
    ShuffleArray(rest, m_random);
    order += rest;
    for (const qsizetype i : order) {
        const QString& name = m_context.Game1Files.at(i);
        if (lines.size() == kQuestions)
            break;
        const content::PictureFile picture = content::inspectPicture(dir + QStringLiteral("content/") + name);
        if (picture.fault == content::PictureFile::TooLarge)
            tooLarge << name;
        if (picture.fault != content::PictureFile::None)
            continue;
        m_written.entryOf.insert(asRead(QStringLiteral("content/") + name), name);
        lines << QStringLiteral("       <question time=\"") + time + QStringLiteral("\" qn=\"content/") +
                     escaped(name) + QStringLiteral("\" ans=\"") + escaped(content::pictureKey(name)) +
                     QStringLiteral("\" />");
        step();
    }
    if (lines.size() < kQuestions) {
        Msg::ShowMessage(
            QCoreApplication::translate("GameData",
                                        "Error loading game1 data: %1 holds %2 usable pictures (PNG files whose second "
                                        "character is a letter A to Z), %3 needed.")
                    .arg(QDir::toNativeSeparators(m_context.contentRoot() + content::Game1Folder),
                         QString::number(lines.size()), QString::number(kQuestions)) +
                (tooLarge.isEmpty()
                     ? QString()
                     : QCoreApplication::translate("GameData", "\n\n這些圖片太大（超過 %1 像素或 %2 MB），已略過：%3")
                           .arg(QString::number(content::MaxPicturePixels),
                                QString::number(content::MaxPictureBytes / (1024 * 1024)),
                                tooLarge.join(QStringLiteral(", ")))),
            MsgIcon::Critical);
        return false;
    }
    return writeQuestionList(dir, lines);
}

bool GameExporter::WriteGame4Xml(const QString& dir) {
    const QList<content::Entry>& table = m_context.Game4Items;
    if (table.size() < kQuestions)
        return tooFewLines(m_context.contentRoot(), 4, table.size());
    QStringList keys;
    for (const content::Entry& entry : table)
        keys << entry.text;
    const QString time = secondsOf(m_context.contentRoot(), 4);
    QStringList lines;
    m_written.entryOf.clear();
    for (const qsizetype i : chooseEntries(4, keys, kQuestions)) {
        const content::Entry& entry = table.at(i);
        m_written.entryOf.insert(asRead(entry.text), entry.text);
        lines << QStringLiteral("       <question time=\"") + time + QStringLiteral("\" qn=\"") + escaped(entry.text) +
                     QStringLiteral("\"/>");
        step();
    }
    return writeQuestionList(dir, lines);
}

QString GameExporter::lessonAttributes(const PathView& view) const {
    if (view.lessons.isEmpty())
        return {};
    QStringList names, stars;
    for (const record::LessonState& lesson : view.progress.lessons) {
        // "|" separates the names.
        names << QString(lesson.name).replace(QLatin1Char('|'), QChar(0xFF5C));
        stars << QString::number(lesson.stars);
    }
    return QStringLiteral(" lessons=\"%1\" stars=\"%2\" lesson=\"%3\" reached=\"%4\"")
        .arg(escaped(names.join(QLatin1Char('|'))), stars.join(QLatin1Char('|')))
        .arg(view.progress.practised + 1)
        .arg(view.progress.reached + 1);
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
        soundFolder = content::soundFolder(game, content::Language::Cantonese);
    else if (language == QLatin1String("MAND"))
        soundFolder = content::soundFolder(game, content::Language::Mandarin);

    const QList<content::Entry>& table = m_context.items(game);
    if (table.size() < kQuestions)
        return tooFewLines(m_context.contentRoot(), game, table.size());
    QStringList keys;
    for (const content::Entry& entry : table)
        keys << entry.text;
    QList<content::Entry> chosen;
    m_written.entryOf.clear();
    m_written.codesOf.clear();
    // The placement round, once asked for, when the game is on its path; else the twenty of the choice.
    m_view = {};
    const bool placement = std::exchange(m_placementNext, false);
    m_written.placementLessons = placement ? pathLessons(game, keys) : QList<content::Lesson>();
    const QList<qsizetype> order =
        m_written.placementLessons.isEmpty() ? chooseEntries(game, keys, kQuestions) : choosePlacement(keys);
    for (const qsizetype i : order) {
        chosen << table.at(i);
        m_written.entryOf.insert(asRead(table.at(i).text), table.at(i).text);
    }
    // The mode and hints the pupil chose last time, for the start screen of the code games, and the
    // lessons with their stars (or that this is the placement round).
    QString gameAttributes =
        m_written.placementLessons.isEmpty() ? lessonAttributes(m_view) : QStringLiteral(" placement=\"1\"");
    if (m_recorder) {
        const QString prefix = QStringLiteral("pref.game%1.").arg(game);
        const QString mode = m_recorder->meta(prefix + QStringLiteral("mode"));
        const QString hints = m_recorder->meta(prefix + QStringLiteral("hints"));
        if (mode == QLatin1String("cangjie") || mode == QLatin1String("quick"))
            gameAttributes += QStringLiteral(" mode=\"%1\"").arg(mode);
        if (hints == QLatin1String("1") || hints == QLatin1String("0"))
            gameAttributes += QStringLiteral(" hints=\"%1\"").arg(hints);
    }
    step();
    const QString time = secondsOf(m_context.contentRoot(), game);
    const LauncherContext::DictionaryMode dictionary = LauncherContext::dictionaryOf(game);
    // How each character breaks into the code the game shows first, for its hints; a package without the
    // file (or with one it cannot read) plays with the radicals of the code's letters alone.
    content::DecompositionFile decomposition;
    const QString decompositionPath = m_context.contentRoot() + content::DecompositionPath;
    if (content::isFileInPackage(m_context.contentRoot(), decompositionPath)) {
        if (const Status status = decomposition.load(decompositionPath); !status)
            qWarning("%s", qPrintable(status.toString()));
    }
    QStringList lines;
    QStringList missingSounds;
    QStringList notSounds; // there, but no MP3 sound the game can play
    for (const content::Entry& entry : chosen) {
        const QString& text = entry.text;
        QString soundName;
        if (!lang.isEmpty()) {
            soundName = entry.sound + QStringLiteral(".mp3");
            const QString source = m_context.contentRoot() + soundFolder + soundName;
            const QString copy = dir + QStringLiteral("content/") + soundName;
            const bool copied =
                content::isPlainFileName(entry.sound) && modFSO::CopyFile_FSO(source, copy, m_context.contentRoot());
            if (!copied) {
                missingSounds << source;
            } else if (!content::isMp3File(copy)) {
                notSounds << source;
                modFSO::DeleteFile_FSO(copy);
            }
        }
        // A question without its code cannot be answered: a dictionary that fails a lookup (damaged) fails
        // the export, after its one message naming the file.
        QString codes;
        if (!m_context.LookupCodes(dictionary, text, codes))
            return false;
        const QStringList alternatives = codes.split(QLatin1Char('|'), Qt::SkipEmptyParts);
        m_written.codesOf.insert(asRead(text), alternatives);
        const QString parts =
            alternatives.isEmpty() ? QString() : content::questionParts(decomposition, text, alternatives.first());
        lines << QStringLiteral("       <question time=\"") + time + QStringLiteral("\" qn=\"") + escaped(text) +
                     QStringLiteral("\" ans=\"") + escaped(codes) + QStringLiteral("\" audio=\"content/") +
                     escaped(soundName) +
                     (parts.isEmpty() ? QString() : QStringLiteral("\" parts=\"") + escaped(parts)) +
                     QStringLiteral("\" />");
        step();
    }
    // The game plays without the missing sounds and those that are no MP3 sound; they are said in one
    // message, not one box each.
    QStringList said;
    if (missingSounds.size() == 1)
        said << QCoreApplication::translate("GameExporter", "File: %1 not found.").arg(missingSounds.first());
    else if (missingSounds.size() > 1)
        said << QCoreApplication::translate("GameExporter", "找不到這 %1 個聲音檔，這些題目會沒有聲音：\n%2")
                    .arg(QString::number(missingSounds.size()), missingSounds.join(QLatin1Char('\n')));
    if (!notSounds.isEmpty())
        said << QCoreApplication::translate("GameExporter",
                                            "這 %1 個聲音檔不是 MP3 聲音（是空的檔案、文字或其他內容），"
                                            "這些題目會沒有聲音：\n%2")
                    .arg(QString::number(notSounds.size()), notSounds.join(QLatin1Char('\n')));
    if (!said.isEmpty())
        Msg::ShowMessage(said.join(QStringLiteral("\n\n")), MsgIcon::Critical);
    return writeQuestionList(dir, lines, gameAttributes);
}

bool GameExporter::WriteGame5Xml(const QString& dir) {
    // The texts as the load counted them: a text linked out of the package is none of them.
    const QString folder = m_context.contentRoot() + content::Game5Folder;
    const QStringList texts =
        content::packageFiles(m_context.contentRoot(), content::Game5Folder, QStringLiteral("txt"));
    const int n = int(texts.size());
    step();
    if (n == 0)
        return false;
    step();
    // The usable texts by file name (the record's key); Game5Numbers holds their numbers in that list.
    QStringList keys;
    for (const QString& number : m_context.Game5Numbers)
        keys << texts.value(number.toInt() - 1);
    const QList<qsizetype> chosen = chooseEntries(5, keys, 1);
    const int k = chosen.isEmpty() ? 0 : m_context.Game5Numbers.value(chosen.first()).toInt();
    step();
    const QString name = k >= 1 ? texts.value(k - 1) : QString();
    m_written.entryOf.clear();
    m_written.onlyEntry = name;
    step();
    QString content;
    if (!name.isEmpty()) {
        QString errorText;
        modReadWriteFile_ADO::ReadTextFile(content, folder + name, QStringLiteral("UTF-8"), errorText);
    }
    step();
    // The poem's title and author go to the game as attributes (a movie that knows them shows them), and a
    // time per character of a line other than the game's own as "seconds"; the text is what is left to type.
    // A file without a title, with the default time, gives the question file it always gave.
    const content::PoemText poem = content::splitPoem(content);
    const QString seconds = secondsOf(m_context.contentRoot(), 5);
    QString attributes;
    if (seconds != QString::number(content::defaultSeconds(5)))
        attributes += QStringLiteral(" seconds=\"") + seconds + QLatin1Char('"');
    if (!poem.title.isEmpty())
        attributes += QStringLiteral(" title=\"") + escaped(poem.title) + QLatin1Char('"');
    if (!poem.author.isEmpty())
        attributes += QStringLiteral(" author=\"") + escaped(poem.author) + QLatin1Char('"');
    const QString text =
        QStringLiteral("<?xml version=\"1.0\" encoding=\"utf-8\"?>\r\n<game graphic=\"Bg.png\" retry=\"1\"") +
        attributes + QStringLiteral(">\r\n<text>") + escaped(content::trimSpaces(poem.body)) +
        QStringLiteral("</text>\r\n</game>");
    return writeUtf8(text, dir + QStringLiteral("typing.xml"));
}
