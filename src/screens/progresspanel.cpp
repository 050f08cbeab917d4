#include "screens/progresspanel.h"

#include "screens/painting.h"

#include "content/games.h"
#include "pictures/keymasterypicture.h"
#include "report/reportfigures.h"

#include <QHash>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <cmath>

namespace progress {

QString game1Key(const QString& entry) {
    const QString name = entry.section(QLatin1Char('/'), -1);
    const QChar key = name.size() >= 2 ? name.at(1).toUpper() : QChar();
    return key >= u'A' && key <= u'Z' ? QString(key) : QString();
}

// What a round of the game is: a sentence of a list, a line of a text, or a question.
bool roundIsSentence(int game) {
    return content::listText(game) == content::ListText::Sentence;
}
bool roundIsLine(int game) {
    const content::GameInfo* g = content::gameInfo(game);
    return g && g->material == content::Material::Texts;
}

QString roundsLabel(int game) {
    if (roundIsSentence(game))
        return ProgressPanel::tr("打了幾句");
    if (roundIsLine(game))
        return ProgressPanel::tr("打了幾行");
    return ProgressPanel::tr("答了幾題");
}

QString roundsText(int game, qint64 rounds) {
    if (roundIsSentence(game))
        return ProgressPanel::tr("打了 %1 句").arg(rounds);
    if (roundIsLine(game))
        return ProgressPanel::tr("打了 %1 行").arg(rounds);
    return ProgressPanel::tr("答了 %1 題").arg(rounds);
}

QList<PractiseCharacter> charactersToPractise(const record::RecordSummary& summary, int count) {
    QList<PractiseCharacter> all;
    QHash<QString, qsizetype> at;
    auto count1 = [&](const QString& character, const QString& code, const record::MissedEntry& entry) {
        const auto it = at.constFind(character);
        if (it == at.constEnd()) {
            at.insert(character, all.size());
            all.append({character, code, cangjieRadicals(code), entry.misses, entry.rounds});
        } else {
            all[*it].misses += entry.misses;
            all[*it].rounds += entry.rounds;
        }
    };
    for (const QList<record::MissedEntry>* list : {&summary.missed, &summary.missedCharacters}) {
        for (const record::MissedEntry& entry : *list) {
            const content::GameInfo* g = content::gameInfo(entry.game);
            if (g && g->material == content::Material::Pictures) {
                const QString key = game1Key(entry.entry);
                if (!key.isEmpty())
                    count1(cangjieRadicals(key), key, entry);
                continue;
            }
            // Games 4 and 5 come in missedCharacters, one character an entry; their lines in missed are
            // whole sentences.
            if (content::typesLines(entry.game) && list == &summary.missed)
                continue;
            for (const QChar c : entry.entry) {
                // CJK characters only (a phrase's spaces or punctuation are nothing to practise);
                // characters beyond the basic plane come as two halves and are left out with them.
                if (c.isSpace() || c.isPunct() || c.isSurrogate())
                    continue;
                count1(QString(c), QString(), entry);
            }
        }
    }
    std::sort(all.begin(), all.end(), [](const PractiseCharacter& a, const PractiseCharacter& b) {
        if (a.misses != b.misses)
            return a.misses > b.misses;
        if (a.rounds != b.rounds)
            return a.rounds < b.rounds;
        return a.character < b.character;
    });
    if (all.size() > count)
        all.resize(count);
    return all;
}

QString cangjieRadicals(const QString& code) {
    return record::cangjieRadicals(code);
}

} // namespace progress

namespace {

QColor gameColour(int game) {
    const content::GameInfo* g = content::gameInfo(game);
    return g ? QColor(QRgb(g->colour)) : QColor(120, 120, 140);
}

const QColor Ink(40, 60, 100);
const QColor SoftInk(100, 115, 140);

using painting::cjk;
using painting::drawStar;

QString starText(int stars) {
    return QString(stars, QChar(0x2605)) + QString(3 - stars, QChar(0x2606));
}

QString speedText(int game, const record::Figures& f) {
    const double s = report::speed(game, f);
    return s < 0 ? QStringLiteral("–") : report::oneDecimal(s) + QLatin1Char(' ') + report::speedUnit(game);
}

} // namespace

ProgressPanel::ProgressPanel(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("ProgressPanel"));
    setAttribute(Qt::WA_TransparentForMouseEvents); // clicks on it drag the screen as on any background
    m_pupil.games = QList<record::Figures>(content::GameCount);
    updateDescription();
}

void ProgressPanel::setRecord(const record::RecordSummary& summary, const QList<PractiseCharacter>& characters,
                              QDate today, bool unreadable) {
    m_pupil = summary.pupil;
    m_pupil.games.resize(content::GameCount);
    m_keys = summary.keys;
    m_characters = characters;
    m_today = today;
    m_unreadable = unreadable;
    m_skill = progress::skillOf(summary.pupil, summary.lessonsDone, m_scale);
    m_game = mostPlayedGame();
    updateDescription();
    update();
}

void ProgressPanel::showGame(int game) {
    if (!content::isGame(game) || game == m_game)
        return;
    m_game = game;
    updateDescription();
    update();
}

int ProgressPanel::mostPlayedGame() const {
    int best = 2;
    for (int g = content::FirstGame; g <= content::LastGame; ++g)
        if (m_pupil.games[g - 1].rounds > m_pupil.games[best - 1].rounds)
            best = g;
    return best;
}

QString ProgressPanel::level() const {
    return progress::levelFor(m_skill, m_scale);
}

QString ProgressPanel::nextLevelText() const {
    const int next = progress::bandOf(m_skill, m_scale) + 1;
    if (next >= m_scale.settings.bands.size())
        return {};
    const content::LevelBand& band = m_scale.settings.bands.at(next);
    QStringList asks;
    if (band.speed > 0)
        asks << tr("每分鐘 %1 字").arg(band.speed);
    const int lessons = std::min<int>(band.lessons, int(m_scale.lessons.size()));
    if (lessons > 0)
        asks << tr("完成 %1 課").arg(lessons);
    return asks.isEmpty() ? tr("下一級「%1」").arg(band.name)
                          : tr("下一級「%1」：%2").arg(band.name, asks.join(tr("，")));
}

bool ProgressPanel::isEmptyState() const {
    return record::totalOf(m_pupil).rounds == 0;
}

QString ProgressPanel::summaryText() const {
    if (isEmptyState())
        return tr("還沒有練習紀錄。玩過遊戲以後，這裏會看到你的進步！");
    const record::Figures& f = m_pupil.games[m_game - 1];
    if (f.rounds == 0)
        return tr("%1：還沒有玩過。").arg(report::gameName(m_game));
    return tr("%1：%2，準確度 %3%，速度 %4，%5，%6")
        .arg(report::gameName(m_game), progress::roundsText(m_game, f.rounds))
        .arg(std::lround(report::accuracy(f)))
        .arg(speedText(m_game, f), starText(progress::starsFor(f)), level());
}

void ProgressPanel::updateDescription() {
    QString text = summaryText();
    if (!isEmptyState() && !m_characters.isEmpty()) {
        QStringList chars;
        for (const PractiseCharacter& c : std::as_const(m_characters))
            chars << (c.code.isEmpty() ? c.character : c.character + QLatin1Char(' ') + c.code);
        text += QLatin1Char('\n') + tr("最要練習的字：%1").arg(chars.join(tr("，")));
    }
    if (!isEmptyState() && !nextLevelText().isEmpty())
        text += QLatin1Char('\n') + nextLevelText();
    if (!isEmptyState() && content::hasDictionary(m_game))
        for (const QString& confusion : progress::confusionTexts(m_keys))
            text += QLatin1Char('\n') + confusion;
    setAccessibleName(tr("我的進度"));
    setAccessibleDescription(text);
}

void ProgressPanel::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);
    const QRectF card = QRectF(rect()).adjusted(2, 2, -2, -2);
    p.setPen(QPen(QColor(255, 255, 255), 3));
    p.setBrush(QColor(255, 255, 255, 228));
    p.drawRoundedRect(card, 22, 22);
    if (isEmptyState())
        paintEmpty(p);
    else
        paintGame(p);
}

void ProgressPanel::paintEmpty(QPainter& p) {
    const QRectF r = rect();
    drawStar(p, QPointF(r.center().x() - 70, 110), 34, true);
    drawStar(p, QPointF(r.center().x(), 90), 44, true);
    drawStar(p, QPointF(r.center().x() + 70, 110), 34, true);
    p.setPen(Ink);
    p.setFont(cjk(34, true));
    p.drawText(QRectF(0, 160, r.width(), 50), Qt::AlignCenter, tr("還沒有練習紀錄"));
    p.setFont(cjk(21));
    p.setPen(SoftInk);
    p.drawText(QRectF(40, 225, r.width() - 80, 70), Qt::AlignCenter,
               tr("玩過遊戲以後，這裏會看到你做了多少題、答對多少、\n打字有多快，還有最要練習的字。"));
    p.setFont(cjk(24, true));
    p.setPen(QColor(230, 110, 40));
    p.drawText(QRectF(0, 315, r.width(), 40), Qt::AlignCenter, tr("按 9 返回主頁，再按 1 開始玩遊戲吧！"));
    if (m_unreadable) {
        p.setFont(cjk(16));
        p.setPen(SoftInk);
        p.drawText(QRectF(0, 380, r.width(), 30), Qt::AlignCenter, tr("（這部電腦上的學習紀錄暫時無法讀取。）"));
    }
}

void ProgressPanel::paintGame(QPainter& p) {
    const record::Figures& f = m_pupil.games[m_game - 1];
    const QColor colour = gameColour(m_game);

    // The heading: the game's name, its stars and the level.
    p.setFont(cjk(28, true));
    p.setPen(colour.darker(150));
    const QString name = report::gameName(m_game);
    p.drawText(QRectF(24, 14, 300, 44), Qt::AlignLeft | Qt::AlignVCenter, name);
    const double nameWidth = QFontMetricsF(p.font()).horizontalAdvance(name);
    const int stars = progress::starsFor(f);
    for (int i = 0; i < 3; ++i)
        drawStar(p, QPointF(24 + nameWidth + 34 + i * 38, 36), 16, i < stars);
    {
        const QString level = this->level();
        p.setFont(cjk(18, true));
        const double lw = QFontMetricsF(p.font()).horizontalAdvance(level) + 24;
        const QRectF pill(24 + nameWidth + 34 + 3 * 38, 22, lw, 30);
        p.setPen(Qt::NoPen);
        p.setBrush(colour);
        p.drawRoundedRect(pill, 15, 15);
        p.setPen(Qt::white);
        p.drawText(pill, Qt::AlignCenter, level);
        // What the next level asks, in small letters after it.
        p.setFont(cjk(13));
        p.setPen(SoftInk);
        const double x = pill.right() + 10;
        p.drawText(QRectF(x, 14, 548 - x, 46), Qt::AlignLeft | Qt::AlignVCenter | Qt::TextWordWrap, nextLevelText());
    }

    // Three tiles: rounds, accuracy, speed.
    const QString values[] = {QString::number(f.rounds),
                              f.rounds > 0 ? QStringLiteral("%1%").arg(std::lround(report::accuracy(f)))
                                           : QStringLiteral("–"),
                              speedText(m_game, f)};
    const QString labels[] = {progress::roundsLabel(m_game), tr("準確度"), tr("速度")};
    for (int i = 0; i < 3; ++i) {
        const QRectF tile(24 + i * 178, 68, 166, 76);
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(colour.red(), colour.green(), colour.blue(), 36));
        p.drawRoundedRect(tile, 14, 14);
        p.setPen(SoftInk);
        p.setFont(cjk(15));
        p.drawText(tile.adjusted(0, 6, 0, -46), Qt::AlignCenter, labels[i]);
        p.setPen(Ink);
        p.setFont(cjk(i == 2 ? 22 : 28, true));
        p.drawText(tile.adjusted(4, 26, -4, -4), Qt::AlignCenter, values[i]);
    }

    if (content::hasDictionary(m_game) && !m_keys.isEmpty()) {
        paintChart(p, QRectF(24, 158, 524, 160));
        progress::paintKeyMastery(p, QRectF(24, 326, 524, 136), m_keys);
    } else {
        paintChart(p, QRectF(24, 158, 524, 304));
    }
    paintCharacters(p, QRectF(574, 14, 290, 450));
}

void ProgressPanel::paintChart(QPainter& p, const QRectF& area) {
    const QColor colour = gameColour(m_game);
    const QList<record::WeekFigures> weeks = progress::lastWeeks(m_pupil, m_game, m_today);
    p.setPen(Ink);
    p.setFont(cjk(17, true));
    p.drawText(QRectF(area.left(), area.top(), area.width(), 24), Qt::AlignLeft | Qt::AlignVCenter, tr("最近八個星期"));
    // The key: bars for accuracy, the line for speed.
    p.setFont(cjk(14));
    const double keyX = area.left() + 150;
    p.setPen(Qt::NoPen);
    p.setBrush(colour);
    p.drawRoundedRect(QRectF(keyX, area.top() + 6, 14, 14), 3, 3);
    p.setPen(SoftInk);
    p.drawText(QRectF(keyX + 20, area.top(), 120, 24), Qt::AlignLeft | Qt::AlignVCenter, tr("準確度 (%)"));
    p.setPen(QPen(Ink, 3));
    p.drawLine(QPointF(keyX + 130, area.top() + 13), QPointF(keyX + 152, area.top() + 13));
    p.setPen(SoftInk);
    p.drawText(QRectF(keyX + 158, area.top(), 200, 24), Qt::AlignLeft | Qt::AlignVCenter,
               tr("速度 (%1)").arg(report::speedUnit(m_game)));

    const QRectF plot(area.left() + 40, area.top() + 40, area.width() - 84, area.height() - 72);
    if (m_pupil.games[m_game - 1].rounds == 0) {
        p.setPen(SoftInk);
        p.setFont(cjk(20));
        p.drawText(plot, Qt::AlignCenter | Qt::TextWordWrap,
                   tr("還沒有玩過這個遊戲。\n按 9 返回主頁，再按 1 去玩吧！"));
        return;
    }
    double topSpeed = 0;
    for (const record::WeekFigures& w : weeks)
        topSpeed = std::max(topSpeed, report::speed(m_game, w.figures));
    // A scale of four even steps (1, 2 or 5 times a power of ten, or 2.5) that holds the fastest week.
    double step = 0.1;
    for (double unit = 0.1; step * 4 < topSpeed * 1.1; unit *= 10)
        for (double k : {1.0, 2.0, 2.5, 5.0})
            if (step * 4 < topSpeed * 1.1)
                step = k * unit;
    topSpeed = step * 4;

    // Grid and the two scales (accuracy on the left, speed on the right).
    p.setFont(cjk(12));
    for (int i = 0; i <= 4; ++i) {
        const double y = plot.bottom() - plot.height() * i / 4;
        p.setPen(QPen(QColor(220, 228, 240), 1));
        p.drawLine(QPointF(plot.left(), y), QPointF(plot.right(), y));
        p.setPen(SoftInk);
        p.drawText(QRectF(plot.left() - 40, y - 9, 34, 18), Qt::AlignRight | Qt::AlignVCenter, QString::number(25 * i));
        p.drawText(QRectF(plot.right() + 6, y - 9, 40, 18), Qt::AlignLeft | Qt::AlignVCenter,
                   QString::number(step * i, 'g', 4));
    }
    const double slot = plot.width() / weeks.size();
    QPolygonF line;
    for (int i = 0; i < weeks.size(); ++i) {
        const record::Figures& f = weeks[i].figures;
        const double x = plot.left() + slot * i + slot / 2;
        p.setPen(SoftInk);
        p.setFont(cjk(12));
        p.drawText(QRectF(x - slot / 2, plot.bottom() + 4, slot, 18), Qt::AlignCenter,
                   weeks[i].week.toString(QStringLiteral("M/d")));
        if (f.rounds == 0)
            continue;
        const double h = plot.height() * report::accuracy(f) / 100;
        p.setPen(Qt::NoPen);
        p.setBrush(colour);
        p.drawRoundedRect(QRectF(x - slot * 0.3, plot.bottom() - h, slot * 0.6, h), 4, 4);
        const double s = report::speed(m_game, f);
        if (s >= 0)
            line << QPointF(x, plot.bottom() - plot.height() * s / topSpeed);
    }
    p.setPen(QPen(Ink, 3, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.setBrush(Qt::NoBrush);
    p.drawPolyline(line);
    p.setBrush(Qt::white);
    for (const QPointF& pt : std::as_const(line))
        p.drawEllipse(pt, 5, 5);
}

void ProgressPanel::paintCharacters(QPainter& p, const QRectF& area) {
    p.setPen(QPen(QColor(225, 232, 245), 2));
    p.drawLine(QPointF(area.left() - 12, area.top() + 6), QPointF(area.left() - 12, area.bottom()));
    p.setPen(Ink);
    p.setFont(cjk(21, true));
    p.drawText(QRectF(area.left(), area.top(), area.width(), 34), Qt::AlignLeft | Qt::AlignVCenter,
               tr("最要練習的十個字"));
    if (m_characters.isEmpty()) {
        p.setPen(SoftInk);
        p.setFont(cjk(18));
        p.drawText(area.adjusted(0, 50, 0, 0), Qt::AlignHCenter | Qt::AlignTop | Qt::TextWordWrap,
                   tr("還沒有答錯的字，真棒！"));
        return;
    }
    const double rowH = 40;
    for (int i = 0; i < m_characters.size(); ++i) {
        const PractiseCharacter& c = m_characters[i];
        const double y = area.top() + 44 + i * rowH;
        const QRectF box(area.left(), y, 36, 36);
        p.setPen(Qt::NoPen);
        p.setBrush(i % 2 ? QColor(255, 240, 225) : QColor(255, 229, 205));
        p.drawRoundedRect(box, 8, 8);
        p.setPen(Ink);
        p.setFont(cjk(26, true));
        p.drawText(box, Qt::AlignCenter, c.character);
        QFont code = cjk(18, true);
        code.setFamilies({QStringLiteral("DejaVu Sans Mono"), QStringLiteral("monospace")});
        p.setFont(code);
        p.setPen(QColor(30, 110, 200));
        p.drawText(QRectF(area.left() + 46, y, 76, 36), Qt::AlignLeft | Qt::AlignVCenter,
                   c.code.isEmpty() ? QStringLiteral("–") : c.code);
        p.setFont(cjk(18));
        p.setPen(Ink);
        p.drawText(QRectF(area.left() + 124, y, 110, 36), Qt::AlignLeft | Qt::AlignVCenter, c.radicals);
        p.setFont(cjk(13));
        p.setPen(SoftInk);
        p.drawText(QRectF(area.left() + 230, y, area.width() - 230, 36), Qt::AlignRight | Qt::AlignVCenter,
                   tr("錯 %1 次").arg(c.misses));
    }
}
