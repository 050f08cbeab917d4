#include "content/packagecheck.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QHash>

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

QString entryWhere(int game, int index) {
    return listPath(game) + QLatin1Char(':') + QString::number(index + 1);
}

void checkEngine(const PackageContent& c, Collector& out, int game) {
    // The engine is the package's own, also when the material is a school's (services/contentroot.h).
    const QString movie = engineMovie(game);
    if (!QFileInfo(c.packagePath(movie)).isFile())
        out.error(movie, tr("找不到遊戲 %1 的引擎影片，無法匯出這個遊戲").arg(game), game);
    const QString data = gameFolder(game) + QStringLiteral("data/");
    if (!QFileInfo(c.path(data)).isDir())
        out.error(data, tr("找不到遊戲 %1 的資料夾，無法匯出這個遊戲").arg(game), game);
}

void checkGame1(const PackageContent& c, Collector& out) {
    const QString folder = Game1Folder;
    const QList<Picture>& pictures = c.edits().pictures;
    if (!QFileInfo(c.path(folder)).isDir() && pictures.isEmpty()) {
        out.error(folder, tr("找不到遊戲 1 的圖片資料夾"), 1);
        return;
    }
    if (pictures.size() < QuestionsPerExport)
        out.error(folder, tr("只有 %1 張圖片，遊戲 1 至少要 %2 張").arg(pictures.size()).arg(QuestionsPerExport), 1);
    for (int i = 0; i < pictures.size(); ++i) {
        const QString& name = pictures.at(i).fileName;
        if (!isTypableKey(name))
            out.warning(folder + name, tr("檔名的第二個字不是可按的字母鍵（A 至 Z），這一題答不了"), 1, i, name);
    }
}

void checkList(const PackageContent& c, Collector& out, int game) {
    const QString where = listPath(game);
    const TextFile& file = c.listFile(game);
    const QStringList& lines = c.lines(game);
    const bool asRead = lines == c.saved().lines[game - 2];
    if (asRead && !file.exists) {
        out.error(where, tr("找不到遊戲 %1 的題目檔，無法匯出這個遊戲").arg(game), game);
        return;
    }
    if (asRead && !file.readable) {
        out.error(where, tr("無法讀取：%1").arg(file.error), game);
        return;
    }
    if (asRead && !file.validUtf8)
        out.error(where, tr("不是有效的 UTF-8 文字，有些字會變成亂碼"), game);

    int usable = 0;
    QHash<QString, int> firstOfSound;
    QHash<QString, int> firstOfText;
    for (int i = 0; i < lines.size(); ++i) {
        const Entry entry = parseLine(lines.at(i));
        // Where a problem is, made only for an entry that has one.
        const auto warn = [&](const QString& what) {
            out.warning(entryWhere(game, i), what, game, i, entry.hasTab ? entry.text : lines.at(i));
        };
        if (!entry.hasTab) {
            warn(tr("這一行沒有 TAB，啟動程式會略過它"));
            continue;
        }
        ++usable;
        if (entry.text.isEmpty())
            warn(tr("題目是空的"));
        if (!entry.text.isEmpty()) {
            const auto twice = firstOfText.constFind(entry.text);
            if (twice != firstOfText.cend())
                warn(tr("「%1」和第 %2 項重複，同一題會出現兩次").arg(entry.text).arg(*twice + 1));
            else
                firstOfText.insert(entry.text, i);
        }
        if (game == 4)
            continue;
        if (game == 2 && !entry.text.isEmpty() && entry.text.toUcs4().size() != 1)
            warn(tr("「%1」不是一個字：遊戲 2 每一項只能有一個字").arg(entry.text));
        if (game == 3 && !entry.text.isEmpty()) {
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
        const auto first = firstOfSound.constFind(entry.sound);
        if (first != firstOfSound.cend())
            warn(tr("聲音名稱「%1」和第 %2 項重複").arg(entry.sound).arg(*first + 1));
        else
            firstOfSound.insert(entry.sound, i);
        // The launcher's own rule: a name it refuses gets no sound, whatever the folder holds.
        if (!isPlainFileName(entry.sound)) {
            warn(tr("聲音名稱「%1」不能當作檔名（不可有 / \\ * ? 或只是 ..），啟動程式不會播放它的聲音")
                     .arg(entry.sound));
        } else {
            for (Language l : Languages)
                if (!c.hasSound(game, l, entry.sound))
                    warn(tr("沒有%1聲音 %2")
                             .arg(languageName(l),
                                  soundFolder(game, l) + entry.sound + QStringLiteral(".mp3")));
        }
        if (c.dictionaryOpen(game) && !entry.text.isEmpty() && c.codes(game, entry.text).isEmpty())
            warn(tr("「%1」在字典中沒有輸入碼").arg(entry.text));
    }
    if (usable < QuestionsPerExport)
        out.error(where, tr("只有 %1 個可用的項目，遊戲 %2 至少要 %3 個").arg(usable).arg(game).arg(QuestionsPerExport),
                  game);
    if (game == 4)
        return;
    // Codes of texts no entry has: new ones of this session, and for phrases those the dictionary keeps (the
    // character dictionary holds every character, listed or not, for the phrases to be checked against).
    QStringList leftOver;
    for (auto it = c.edits().codes[game - 2].cbegin(); it != c.edits().codes[game - 2].cend(); ++it)
        if (!firstOfText.contains(it.key()))
            leftOver << it.key();
    if (game == 3)
        for (const QString& text : c.dictionaryTexts(game))
            if (!firstOfText.contains(text) && !leftOver.contains(text))
                leftOver << text;
    for (const QString& text : std::as_const(leftOver))
        out.warning(dictionaryPath(game), tr("「%1」已不在清單上，字典裡卻還有它的輸入碼").arg(text), game, -1, text);
}

void checkDictionary(const PackageContent& c, Collector& out, int game) {
    if (c.dictionaryOpen(game))
        return;
    const QString where = dictionaryPath(game);
    if (!QFileInfo(c.path(where)).isFile()) {
        if (c.edits().codes[game - 2].isEmpty())
            out.error(where, tr("找不到字典，無法匯出遊戲 %1").arg(game), game);
        return;
    }
    out.error(where, tr("字典無法用 tamo.ini 的鑰匙開啟（%1），無法匯出遊戲 %2").arg(c.dictionaryError(game)).arg(game),
              game);
}

void checkGame5(const PackageContent& c, Collector& out) {
    const QString folder = Game5Folder;
    const QList<Poem>& poems = c.edits().poems;
    if (poems.isEmpty()) {
        out.error(folder, tr("沒有遊戲 5 的文章（.txt 檔），無法匯出這個遊戲"), 5);
        return;
    }
    for (int i = 0; i < poems.size(); ++i) {
        const Poem& poem = poems.at(i);
        const QString where = folder + poem.fileName;
        const bool asRead = !poem.originalName.isEmpty() && poem.text == poem.file.text;
        if (asRead && !poem.file.readable) {
            out.error(where, tr("無法讀取：%1").arg(poem.file.error), 5, i);
            continue;
        }
        if (asRead && !poem.file.validUtf8)
            out.error(where, tr("不是有效的 UTF-8 文字，有些字會變成亂碼"), 5, i);
        if (poem.text.trimmed().isEmpty())
            out.warning(where, tr("文章是空的"), 5, i, poem.fileName);
    }
}
} // namespace

QString Problem::line() const {
    return (severity == Severity::Error ? QStringLiteral("error: ") : QStringLiteral("warning: ")) + where +
           QStringLiteral(": ") + what;
}

bool hasError(const QList<Problem>& problems) {
    return std::any_of(problems.cbegin(), problems.cend(),
                       [](const Problem& p) { return p.severity == Severity::Error; });
}

QList<Problem> checkSettings(const PackageContent& c) {
    QList<Problem> problems;
    Collector out(problems);
    if (!c.keyError().isEmpty())
        out.error(QStringLiteral("tamo.ini"), tr("讀不到字典的鑰匙：%1").arg(c.keyError()));
    return problems;
}

QList<Problem> checkGame(const PackageContent& c, int game) {
    QList<Problem> problems;
    if (game < 1 || game > 5)
        return problems;
    Collector out(problems);
    checkEngine(c, out, game);
    if (game == 1)
        checkGame1(c, out);
    if (game == 2 || game == 3)
        checkDictionary(c, out, game);
    if (game >= 2 && game <= 4)
        checkList(c, out, game);
    if (game == 5)
        checkGame5(c, out);
    return problems;
}

QList<Problem> reportOrder(const QList<Problem> (&byGame)[6]) {
    QList<Problem> report;
    for (const Severity severity : {Severity::Error, Severity::Warning})
        for (const QList<Problem>& problems : byGame)
            for (const Problem& p : problems)
                if (p.severity == severity)
                    report.append(p);
    return report;
}

QList<Problem> checkPackage(const PackageContent& c) {
    QList<Problem> byGame[6];
    byGame[0] = checkSettings(c);
    for (int game = 1; game <= 5; ++game)
        byGame[game] = checkGame(c, game);
    return reportOrder(byGame);
}

} // namespace content
