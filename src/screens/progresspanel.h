#pragma once
// ProgressPanel: the body of the pupil's progress screen, drawn with QPainter from the pupil's record
// summary. For the game shown: rounds played, accuracy and speed, stars and a level a child
// understands, and a chart of the last eight weeks (accuracy as bars, speed as a line); beside it the
// ten characters to practise most with their Cangjie codes and the radicals of the code's letters; for
// the code games (2 and 3) under a shorter chart the keyboard of the radicals' mastery. A
// record without answers shows a friendly empty state instead. The same words are the panel's
// accessible description, so screen readers (and tests) get what it shows.
//
// The figures' words come from report::reportfigures, as in the teacher's report.
#include "content/games.h"
#include "record/recordsummary.h"
#include "report/progressfigures.h"

#include <QDate>
#include <QList>
#include <QString>
#include <QWidget>

// A character to practise, as the panel lists it.
struct PractiseCharacter {
    QString character;
    QString code;     // the first Cangjie code in upper case ("AMYO"), empty when no dictionary has it
    QString radicals; // the radicals of the code's letters ("日一卜人")
    qint64 misses = 0;
    qint64 rounds = 0;
    bool operator==(const PractiseCharacter&) const = default;
};

namespace progress {

// The characters to practise most: the radicals of the keys missed in game 1 (with their key as the
// code), the characters of the entries missed in games 2 and 3 (a phrase's misses counting for each of
// its characters) and the characters missed in the lines of games 4 and 5; one character's misses in
// several games summed; most missed first (then fewer rounds, then the character), at most count. The
// codes and radicals of all but game 1's are left empty.
QList<PractiseCharacter> charactersToPractise(const record::RecordSummary& summary, int count = 10);

// The key a game-1 entry asks for (the picture "content/kA-ri.png" asks for A), or the empty text.
QString game1Key(const QString& entry);

// What the progress screen counts for a game, in a pupil's words: 答了幾題 (games 1 to 3, a question
// each), 打了幾句 (game 4), 打了幾行 (game 5); and the count in a sentence: 答了 5 題, 打了 5 句.
QString roundsLabel(int game);
QString roundsText(int game, qint64 rounds);

// The radicals of a code's letters A to Z (either case), 日月金木水火土竹戈十大中一弓人心手口尸廿山女田難卜重;
// anything else is left out.
QString cangjieRadicals(const QString& code);

} // namespace progress

class ProgressPanel : public QWidget {
    Q_OBJECT
public:
    explicit ProgressPanel(QWidget* parent = nullptr);

    // What to show: the pupil's summary, the characters (with their codes) and today; unreadable
    // says that a record exists but could not be read (the empty state says so too).
    void setRecord(const record::RecordSummary& summary, const QList<PractiseCharacter>& characters, QDate today,
                   bool unreadable = false);
    // The bands and lessons the level is measured against (the default bands without a path until set);
    // set before setRecord.
    void setLevelScale(const progress::LevelScale& scale) { m_scale = scale; }
    // The pupil's skill and level as setRecord found them.
    const progress::Skill& skill() const { return m_skill; }
    QString level() const;
    // What the next level asks, in a pupil's words ("下一級「小能手」：每分鐘 10 字，完成 3 課"), or empty at
    // the top level.
    QString nextLevelText() const;
    // Shows game 1 to 5.
    void showGame(int game);
    int shownGame() const { return m_game; }
    // The game with the most rounds, or 2 when there are none.
    int mostPlayedGame() const;
    // True when the game shown has the keyboard of the radicals' mastery under its chart.
    bool showsKeyMastery() const { return content::hasDictionary(m_game) && !m_keys.isEmpty(); }
    // True when the record holds no answers: the empty state is shown.
    bool isEmptyState() const;
    // The words of the figures of the game shown, e.g. "單字練習區：答了 12 題，準確度 75%，速度 2.5 秒/字，
    // ★★☆，小學徒" (the level is the pupil's, the same for every game); the empty state's message when the record holds
    // no answers.
    QString summaryText() const;
    const QList<PractiseCharacter>& characters() const { return m_characters; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void paintEmpty(QPainter& p);
    void paintGame(QPainter& p);
    void paintChart(QPainter& p, const QRectF& area);
    void paintCharacters(QPainter& p, const QRectF& area);
    void updateDescription();

    record::PupilReport m_pupil;
    record::KeyMastery m_keys; // games 2 and 3: each key's radical (keymasterypicture.h)
    QList<PractiseCharacter> m_characters;
    QDate m_today;
    bool m_unreadable = false;
    int m_game = 2;
    progress::LevelScale m_scale;
    progress::Skill m_skill;
};
