#include "content/packagecheck.h"

#include "content/games.h"
#include "content/lessonpath.h"
#include "content/namedlists.h"
#include "content/poemtext.h"
#include "services/regularfile.h"

#include <QCoreApplication>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QSet>

#include <algorithm>

namespace content {
namespace {
QString tr(const char* text) {
    return QCoreApplication::translate("content::Checker", text);
}

QString languageName(Language l) {
    return l == Language::Cantonese ? tr("粵語") : tr("普通話");
}

class Collector {
public:
    explicit Collector(QList<Problem>& out) : m_out(out) {}
    void error(const QString& where, const QString& what, int game = 0, int index = -1, const QString& subject = {}) {
        m_out.append({Severity::Error, where, what, game, index, subject});
    }
    void warning(const QString& where, const QString& what, int game = 0, int index = -1, const QString& subject = {}) {
        m_out.append({Severity::Warning, where, what, game, index, subject});
    }

private:
    QList<Problem>& m_out;
};

QString entryWhere(const QString& list, int index) {
    return list + QLatin1Char(':') + QString::number(index + 1);
}

// A file of the game the launcher copies but cannot read fails the copy, and with it the export.
// relative names the file in the report; full is where it is read (the package's engine, or the material).
void unreadableError(Collector& out, int game, const QString& relative, const QString& full) {
    QFile in;
    if (const Status open = RegularFile::open(full, in); !open)
        out.error(relative, tr("無法讀取：%1，無法匯出遊戲 %2").arg(open.detail(), QString::number(game)), game);
}

// Each link of the game's material that leads out of the package: the launcher takes what it points to
// as missing (a game-1 picture is passed over, any other file fails the export), and the editor writes
// nothing through it. The checks below say
// nothing more of a file read as missing for that reason.
void checkLinks(const PackageMaterial& c, Collector& out, int game) {
    for (const OutsideLink& link : c.outsideLinks(game)) {
        // A picture linked out is one picture fewer: the export passes over it as over a missing one.
        if (gameInfo(game)->material == Material::Pictures && link.where.startsWith(Game1Folder) &&
            link.where.size() > Game1Folder.size()) {
            out.warning(link.where,
                        link.target.isEmpty()
                            ? tr("連結繞成迴圈，沒有真正的位置：啟動程式把這張圖片當作不存在，會略過它")
                            : tr("連結到套件資料夾以外的 %1：啟動程式把這張圖片當作不存在，會略過它").arg(link.target),
                        game);
            continue;
        }
        out.error(link.where,
                  link.target.isEmpty()
                      ? tr("連結繞成迴圈，沒有真正的位置：遊戲 %1 把它當作不存在").arg(game)
                      : tr("連結到套件資料夾以外的 %1：遊戲 %2 把它當作不存在，編輯器也不會經由它寫入或刪除")
                            .arg(link.target, QString::number(game)),
                  game);
    }
}

void checkEngine(const PackageMaterial& c, Collector& out, int game) {
    // The engine is the package's own, also when the material is a school's (services/contentroot.h).
    const QString movie = engineMovie(game);
    // A link out of the package is reported by checkLinks, and nothing behind it is read. The engines are
    // always the package's own, also when the material lives in a school folder.
    if (c.leadsOutside(movie))
        ;
    else if (!QFileInfo::exists(c.packagePath(movie)))
        out.error(movie, tr("找不到遊戲 %1 的引擎影片，無法匯出這個遊戲").arg(game), game);
    else if (const QString kind = RegularFile::kindOf(c.packagePath(movie)); !kind.isEmpty())
        out.error(movie, tr("遊戲 %1 的引擎影片%2，無法匯出這個遊戲").arg(QString::number(game), kind), game);
    else if (QFile in; !RegularFile::open(c.packagePath(movie), in))
        unreadableError(out, game, movie, c.packagePath(movie));
    else if (!isSwfFile(c.packagePath(movie)))
        out.error(movie, tr("不是 Flash 影片（開頭不是 FWS、CWS 或 ZWS），遊戲 %1 播放不了。請重新安裝 Tamo").arg(game),
                  game);
    const QString data = gameFolder(game) + QStringLiteral("data/");
    if (c.leadsOutside(data))
        return;
    if (!QFileInfo(c.path(data)).isDir()) {
        out.error(data, tr("找不到遊戲 %1 的資料夾，無法匯出這個遊戲").arg(game), game);
        return;
    }
    // The data folder is copied whole; game 1's pictures are looked at one by one with the pictures.
    QDirIterator files(c.path(data), QDir::Files | QDir::Hidden | QDir::System, QDirIterator::Subdirectories);
    while (files.hasNext()) {
        const QString relative = data + QDir(c.path(data)).relativeFilePath(files.next());
        if (!relative.startsWith(Game1Folder))
            unreadableError(out, game, relative, c.path(relative));
    }
}

void checkGame1(const PackageMaterial& c, Collector& out) {
    const QString folder = Game1Folder;
    const QList<Picture>& pictures = c.edits().pictures;
    if (c.leadsOutside(folder) && pictures.isEmpty())
        return;
    if (!QFileInfo(c.path(folder)).isDir() && pictures.isEmpty()) {
        out.error(folder, tr("找不到遊戲 1 的圖片資料夾"), 1);
        return;
    }
    // The launcher's rules: a picture whose name makes no question, or whose file is no PNG image, is
    // skipped and does not count; one it cannot read fails the copy of the game's data.
    int usable = 0;
    for (int i = 0; i < pictures.size(); ++i) {
        const Picture& picture = pictures.at(i);
        const QString& name = picture.fileName;
        const auto warn = [&](const QString& what) { out.warning(folder + name, what, 1, i, name); };
        switch (pictureFault(name)) {
        case PictureFault::NotPicture:
            warn(tr("不是 PNG 圖片檔（.png），啟動程式會略過它"));
            continue;
        case PictureFault::UnsafeName:
            warn(tr("檔名有 # ? % 或控制字元（如換行），或不是有效的文字，遊戲載入不到這張圖片，啟動程式會略過它"));
            continue;
        case PictureFault::NoKey:
            warn(tr("檔名的第二個字不是可按的字母鍵（A 至 Z），這一題答不了，啟動程式會略過它"));
            continue;
        case PictureFault::None:
            break;
        }
        if (picture.newBytes.isEmpty() && !picture.originalName.isEmpty()) {
            const QString file = c.path(folder + picture.originalName);
            QFile in;
            if (const Status open = RegularFile::open(file, in); !open) {
                out.error(folder + name, tr("無法讀取：%1，無法匯出遊戲 1").arg(open.detail()), 1, i, name);
                continue;
            }
            const PictureFile png = inspectPicture(file);
            if (png.fault == PictureFile::NotPng) {
                warn(tr("內容不是 PNG 圖片，遊戲顯示不出來，啟動程式會略過它"));
                continue;
            }
            if (png.fault == PictureFile::TooLarge) {
                warn(tr("圖片太大（%1 × %2 像素，%3 MB），最大是 %4 像素、%5 MB：遊戲顯示不出來，啟動程式會略過它。"
                        "請把它縮小")
                         .arg(png.width)
                         .arg(png.height)
                         .arg(double(png.bytes) / (1024 * 1024), 0, 'f', 1)
                         .arg(MaxPicturePixels)
                         .arg(MaxPictureBytes / (1024 * 1024)));
                continue;
            }
        }
        ++usable;
    }
    if (usable < QuestionsPerExport)
        out.error(folder,
                  tr("只有 %1 張可用的圖片（PNG，檔名第二個字是 A 至 Z），遊戲 1 至少要 %2 張")
                      .arg(usable)
                      .arg(QuestionsPerExport),
                  1);
}

// A list or text the launcher refuses: one it cannot read, one in UTF-16, one with a line that is not
// UTF-8. Reported on the file as read; false when there is nothing to report.
bool encodingError(Collector& out, const QString& where, const TextFile& file, int game, int index = -1) {
    if (!file.readable)
        out.error(where, tr("無法讀取：%1").arg(file.error), game, index);
    else if (file.utf16)
        out.error(where, tr("是 UTF-16 編碼的文字，不是 UTF-8，啟動程式讀不出來，無法匯出遊戲 %1").arg(game), game,
                  index);
    else if (!file.validUtf8)
        out.error(where,
                  tr("第 %1 行不是有效的 UTF-8 文字，啟動程式不會匯出遊戲 %2（有些字會變成亂碼）")
                      .arg(file.invalidLine)
                      .arg(game),
                  game, index);
    else if (file.nulLine > 0) // the export drops them, the rest of the file is read as written
        out.warning(where,
                    tr("第 %1 行有 NUL 位元組（0x00），不是正常的文字：遊戲會略過它們。請用文字編輯器刪掉它們")
                        .arg(file.nulLine),
                    game, index);
    else
        return false;
    return !file.readable || !file.validUtf8;
}

// A list entry's sound: its name once in the list, usable as a file name, and a file of each language.
template <typename Warn>
void checkSound(const PackageMaterial& c, int game, const Entry& entry, QHash<QString, int>& firstOfSound, int i,
                const Warn& warn) {
    const auto first = firstOfSound.constFind(entry.sound);
    if (first != firstOfSound.cend())
        warn(tr("聲音名稱「%1」和第 %2 項重複").arg(entry.sound, QString::number(*first + 1)));
    else
        firstOfSound.insert(entry.sound, i);
    // The launcher's own rule: a name it refuses gets no sound, whatever the folder holds.
    if (!isPlainFileName(entry.sound)) {
        warn(tr("聲音名稱「%1」不能當作檔名（不可有 / \\ * ? 或只是 ..），啟動程式不會播放它的聲音").arg(entry.sound));
    } else {
        for (Language l : Languages) {
            const QString sound = soundFolder(game, l) + entry.sound + QStringLiteral(".mp3");
            if (!c.hasSound(game, l, entry.sound))
                warn(tr("沒有%1聲音 %2").arg(languageName(l), sound));
            else if (!isMp3File(c.soundFile(game, l, entry.sound)))
                warn(tr("%1聲音 %2 不是 MP3 聲音檔（是空的檔案、文字或其他內容），遊戲播放不了它")
                         .arg(languageName(l), sound));
        }
    }
}

void checkLeftOverCodes(const PackageMaterial& c, Collector& out, int game, const QHash<QString, int>& firstOfText) {
    // Codes of texts no entry has: new ones of this session, and for phrases those the dictionary keeps (the
    // character dictionary holds every character, listed or not, for the phrases to be checked against).
    QStringList leftOver;
    const Edits::Codes pending = c.edits().codes.value(game);
    for (auto it = pending.cbegin(); it != pending.cend(); ++it)
        if (!firstOfText.contains(it.key()))
            leftOver << it.key();
    if (listText(game) == ListText::Phrase)
        for (const QString& text : c.dictionaryTexts(game))
            if (!firstOfText.contains(text) && !leftOver.contains(text))
                leftOver << text;
    for (const QString& text : std::as_const(leftOver))
        out.warning(dictionaryPath(game), tr("「%1」已不在清單上，字典裡卻還有它的輸入碼").arg(text), game, -1, text);
}

// One list of game: where (package-relative) is the file, read as file; lines are its lines now (asRead:
// as read). The texts of its usable lines are added to texts (text -> its first line). Only the first
// list's problems name their entry by index (the editor's lines of the game).
void checkListLines(const PackageMaterial& c, Collector& out, int game, const QString& where, const TextFile& file,
                    const QStringList& lines, bool asRead, QHash<QString, int>& texts) {
    const bool first = where == c.editedListPath(game);
    const GameInfo& g = *gameInfo(game);
    if (asRead && !file.exists) {
        if (!c.leadsOutside(where))
            out.error(where, tr("找不到遊戲 %1 的題目檔，無法匯出這個遊戲").arg(game), game);
        return;
    }
    if (asRead && encodingError(out, where, file, game) && (!file.readable || file.utf16))
        return;

    int usable = 0;
    QHash<QString, int> firstOfSound;
    QHash<QString, int> firstOfText;
    for (int i = 0; i < lines.size(); ++i) {
        const Entry entry = parseLine(lines.at(i));
        // Where a problem is, made only for an entry that has one.
        const auto warn = [&](const QString& what) {
            out.warning(entryWhere(where, i), what, game, first ? i : -1, entry.hasTab ? entry.text : lines.at(i));
        };
        switch (lineFault(entry)) {
        case LineFault::NoTab:
            warn(tr("這一行沒有 TAB，啟動程式會略過它"));
            continue;
        case LineFault::EmptyText:
            warn(tr("題目是空的（或只有空格、TAB），啟動程式會略過它"));
            continue;
        case LineFault::TooLong:
            warn(tr("題目超過 %1 個字，遊戲載入不了，啟動程式會略過它").arg(MaxQuestionLength));
            continue;
        case LineFault::None:
            break;
        }
        ++usable;
        {
            const auto twice = firstOfText.constFind(entry.text);
            if (twice != firstOfText.cend())
                warn(tr("「%1」和第 %2 項重複，同一題會出現兩次").arg(entry.text, QString::number(*twice + 1)));
            else
                firstOfText.insert(entry.text, i);
        }
        if (g.listText == ListText::Character && !entry.text.isEmpty() && entry.text.toUcs4().size() != 1)
            warn(tr("「%1」不是一個字：遊戲 %2 每一項只能有一個字").arg(entry.text, QString::number(game)));
        if (g.listText == ListText::Phrase && !entry.text.isEmpty()) {
            for (const QString& code : c.codes(game, entry.text)) {
                if (!c.isPhraseCodeForm(entry.text, code)) {
                    const QString example = c.proposePhraseCodes(entry.text).value(0);
                    warn(example.isEmpty()
                             ? tr("「%1」的輸入碼「%2」不是每個字的倉頡碼用空格分開").arg(entry.text, code)
                             : tr("「%1」的輸入碼「%2」不是每個字的倉頡碼用空格分開（應該像「%3」）")
                                   .arg(entry.text, code, example));
                }
            }
        }
        if (g.speaks)
            checkSound(c, game, entry, firstOfSound, i, warn);
        if (c.dictionaryOpen(game) && !entry.text.isEmpty() && c.codes(game, entry.text).isEmpty())
            warn(tr("「%1」在字典中沒有輸入碼").arg(entry.text));
    }
    if (usable < QuestionsPerExport)
        out.error(where, tr("只有 %1 個可用的項目，遊戲 %2 至少要 %3 個").arg(usable).arg(game).arg(QuestionsPerExport),
                  game);
    for (auto it = firstOfText.cbegin(); it != firstOfText.cend(); ++it)
        texts.insert(it.key(), it.value());
}

// Every list of game: its first list as it is now, each further list as it lies in the package, and the
// index's names of them.
void checkList(const PackageMaterial& c, Collector& out, int game) {
    QHash<QString, int> texts;
    const QStringList& lines = c.lines(game);
    checkListLines(c, out, game, c.editedListPath(game), c.listFile(game), lines, lines == c.saved().lines.value(game),
                   texts);
    const ListIndex index = readListIndex(c.folder());
    const QString name = index.mainName.value(game);
    if (!name.isEmpty() && !isListName(name))
        out.warning(ListIndexPath,
                    tr("「%1」不能當清單的名稱（不能有 / \\ * ? 或控制字元，不能以 . 開頭，最多 %2 個字）")
                        .arg(name, QString::number(MaxListName)),
                    game);
    for (const NamedList& list : gameLists(c.folder(), game)) {
        if (list.path == c.editedListPath(game))
            continue;
        const TextFile file = readTextFile(c.path(list.path));
        checkListLines(c, out, game, list.path, file, linesOf(file.text), true, texts);
    }
    if (gameInfo(game)->dictionary)
        checkLeftOverCodes(c, out, game, texts);
}

// The index's default of game: a name that is no list of the game leaves the package's first list (game
// 5: a poem at random) as the one practised.
void checkDefault(const PackageMaterial& c, Collector& out, int game) {
    const QString name = readListIndex(c.folder()).defaultName.value(game);
    if (!name.isEmpty() && findList(c.folder(), game, name).path.isEmpty())
        out.warning(ListIndexPath,
                    tr("預設的清單「%1」不在遊戲 %2 裡，沒有功課時會練習%3")
                        .arg(name, QString::number(game), hasList(game) ? listPath(game) : tr("隨機選出的一篇文章")),
                    game);
}

void checkDictionary(const PackageMaterial& c, Collector& out, int game) {
    if (c.dictionaryOpen(game))
        return;
    const QString where = dictionaryPath(game);
    if (c.leadsOutside(where))
        return;
    if (!QFileInfo(c.path(where)).isFile()) {
        if (c.edits().codes.value(game).isEmpty())
            out.error(where, tr("找不到字典，無法匯出遊戲 %1").arg(game), game);
        return;
    }
    // An empty dictionary gets its codes at the next save.
    if (c.dictionaryEmpty(game) && !c.edits().codes.value(game).isEmpty())
        return;
    out.error(where, tr("字典不能用（%1），無法匯出遊戲 %2").arg(c.dictionaryError(game), QString::number(game)), game);
}

void checkGame5(const PackageMaterial& c, Collector& out) {
    const QString folder = Game5Folder;
    const QList<Poem>& poems = c.edits().poems;
    if (poems.isEmpty() && c.leadsOutside(folder))
        return;
    if (poems.isEmpty()) {
        out.error(folder, tr("沒有遊戲 5 的文章（.txt 檔），無法匯出這個遊戲"), 5);
        return;
    }
    // The launcher reads every text: one it cannot read as UTF-8 refuses the export; an empty or overlong
    // one is never chosen.
    int usable = 0;
    for (int i = 0; i < poems.size(); ++i) {
        const Poem& poem = poems.at(i);
        const QString where = folder + poem.fileName;
        const bool asRead = !poem.originalName.isEmpty() && poem.text == poem.file.text;
        if (asRead && encodingError(out, where, poem.file, 5, i))
            continue;
        switch (textFault(poem.text)) {
        case TextFault::Empty:
            out.warning(where, tr("文章是空的，啟動程式會略過它"), 5, i, poem.fileName);
            break;
        case TextFault::TooLong:
            out.warning(where, tr("文章超過 %1 個字，遊戲載入不了，啟動程式會略過它").arg(MaxTextLength), 5, i,
                        poem.fileName);
            break;
        case TextFault::None:
            ++usable;
            break;
        }
        // A title line alone leaves nothing to type.
        const PoemText parts = splitPoem(poem.text);
        if (textFault(poem.text) == TextFault::None && parts.body.trimmed().isEmpty())
            out.warning(where, tr("文章是空的"), 5, i, parts.title.isEmpty() ? poem.fileName : parts.title);
    }
    if (usable == 0)
        out.error(folder, tr("沒有可用的遊戲 5 文章（每一篇都是空的、太長或讀不出來），無法匯出這個遊戲"), 5);
}
} // namespace

QString Problem::line() const {
    // One problem, one line: a control character of a file name (a CR or LF in a picture's name) is
    // written as an escape.
    QString place;
    place.reserve(where.size());
    for (const QChar c : where) {
        if (c == QLatin1Char('\n'))
            place += QLatin1String("\\n");
        else if (c == QLatin1Char('\r'))
            place += QLatin1String("\\r");
        else if (c.unicode() < 0x20 || c.unicode() == 0x7F)
            place += QStringLiteral("\\x%1").arg(c.unicode(), 2, 16, QLatin1Char('0'));
        else
            place += c;
    }
    // "error:" and "warning:" stay English without a translation, for the scripts that read them.
    return (severity == Severity::Error ? tr("error: %1: %2") : tr("warning: %1: %2")).arg(place, what);
}

bool hasError(const QList<Problem>& problems) {
    return std::any_of(problems.cbegin(), problems.cend(),
                       [](const Problem& p) { return p.severity == Severity::Error; });
}

QList<Problem> checkSettings(const PackageMaterial& c) {
    QList<Problem> problems;
    Collector out(problems);
    if (!c.keyError().isEmpty())
        out.error(QStringLiteral("tamo.ini"), tr("讀不到字典的鑰匙：%1").arg(c.keyError()));
    for (const SettingProblem& p : c.practiceOnDisk().problems)
        out.warning(QStringLiteral("tamo.ini"), p.what);
    // The levels: values that cannot be used, and lessons more than the path has (such a band asks them all).
    const LevelSettings levels = levelSettings(c.folder());
    for (const SettingProblem& p : levels.problems)
        out.warning(QStringLiteral("tamo.ini"), p.what);
    LessonPath path; // as the editor holds it now: the file's lessons until they are changed
    path.lessons = c.edits().lessons;
    const int lessons = int(path.ofGame(2).size() + path.ofGame(3).size());
    for (const LevelBand& b : levels.bands)
        if (lessons > 0 && b.lessons > lessons)
            out.warning(
                QStringLiteral("tamo.ini"),
                tr("[Levels] 「%1」要完成 %2 課，課程只有 %3 課：要全部完成").arg(b.name).arg(b.lessons).arg(lessons));
    return problems;
}

// The lessons of the path that are game's (and, with the character game, the lines of the path file that
// could not be read and the lessons of games that cannot have one).
void checkPath(const PackageMaterial& c, Collector& out, int game) {
    LessonPath path;
    path.lessons = c.edits().lessons;
    if (game == characterGame()) {
        for (const PathProblem& p : c.pathProblems())
            out.warning(entryWhere(PathFile, p.line - 1), tr("這一行課程設定無法使用：%1").arg(p.what), game);
        for (const Lesson& l : path.lessons)
            if (!hasList(l.game) || !hasDictionary(l.game))
                out.warning(
                    PathFile,
                    tr("課程「%1」的遊戲 %2 不能有課程（只有遊戲 2 和 3 可以），不會用到").arg(l.name).arg(l.game),
                    game);
    }
    QSet<QString> texts, seen;
    for (const QString& line : c.lines(game))
        if (const Entry entry = parseLine(line); lineFault(entry) == LineFault::None)
            texts.insert(entry.text);
    for (const Lesson& l : path.ofGame(game)) {
        if (l.entries.isEmpty())
            out.warning(PathFile, tr("課程「%1」沒有題目，會被略過").arg(l.name), game);
        if (l.accuracy < 50)
            out.warning(PathFile, tr("課程「%1」的目標只要答對 %2%，太低了").arg(l.name).arg(l.accuracy), game);
        if (l.seconds > c.practiceOnDisk().seconds.value(game))
            out.warning(PathFile, tr("課程「%1」每字 %2 秒的目標比遊戲每題的時間還長").arg(l.name).arg(l.seconds),
                        game);
        for (const QString& e : l.entries) {
            if (!texts.contains(e)) {
                // The export passes over it; the lesson is the smaller for it.
                out.warning(PathFile,
                            tr("課程「%1」的「%2」不在遊戲 %3 的題目清單裡，不會出題").arg(l.name, e).arg(game), game);
                continue;
            }
            if (seen.contains(e))
                out.warning(PathFile, tr("「%1」在課程「%2」之前已經出現過").arg(e, l.name), game);
            seen.insert(e);
            if (l.minCodes == 0 || listText(game) != ListText::Character)
                continue;
            const QStringList codes = c.codes(game, e);
            const bool fits = std::any_of(codes.cbegin(), codes.cend(), [&](const QString& k) {
                return k.size() >= l.minCodes && k.size() <= l.maxCodes;
            });
            if (!fits)
                out.warning(
                    PathFile,
                    tr("課程「%1」的「%2」沒有這一課說的碼長（%3）").arg(l.name, e, codes.join(QLatin1Char(' '))),
                    game);
        }
    }
}

QList<Problem> checkGame(const PackageMaterial& c, int game) {
    QList<Problem> problems;
    const GameInfo* g = gameInfo(game);
    if (!g)
        return problems;
    Collector out(problems);
    checkLinks(c, out, game);
    checkEngine(c, out, game);
    if (g->material == Material::Pictures)
        checkGame1(c, out);
    if (g->dictionary)
        checkDictionary(c, out, game);
    if (g->material == Material::List)
        checkList(c, out, game);
    if (g->material == Material::List && g->dictionary)
        checkPath(c, out, game);
    if (g->material == Material::Texts)
        checkGame5(c, out);
    if (g->material == Material::List || g->material == Material::Texts)
        checkDefault(c, out, game);
    return problems;
}

QList<Problem> reportOrder(const QMap<int, QList<Problem>>& byGame) {
    QList<Problem> report;
    for (const Severity severity : {Severity::Error, Severity::Warning})
        for (const QList<Problem>& problems : byGame)
            for (const Problem& p : problems)
                if (p.severity == severity)
                    report.append(p);
    return report;
}

QList<Problem> checkPackage(const PackageMaterial& c) {
    QMap<int, QList<Problem>> byGame;
    byGame[0] = checkSettings(c);
    for (const GameInfo& g : Games)
        byGame[g.number] = checkGame(c, g.number);
    return reportOrder(byGame);
}

} // namespace content
