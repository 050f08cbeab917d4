#include "screens/frmprogress.h"

#include "content/gameformat.h"
#include "content/games.h"
#include "export/gameexporter.h"
#include "export/launchercontext.h"
#include "record/packageidentity.h"
#include "record/recordlocation.h"
#include "record/recordsummary.h"
#include "screens/forms.h"
#include "screens/frmmain.h"
#include "screens/lessonstrip.h"
#include "screens/progresspanel.h"
#include "services/modfso.h"

#include <QFileInfo>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>

namespace {
// A soft golden glow behind the chosen tab.
class TabMark : public QWidget {
public:
    explicit TabMark(QWidget* parent) : QWidget(parent) {
        setObjectName(QStringLiteral("TabMark"));
        // The glow reaches beyond its tab, so mouse events have to pass through it to whatever
        // lies beneath.
        setAttribute(Qt::WA_TransparentForMouseEvents);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(QPen(QColor(255, 200, 40), 5));
        p.setBrush(QColor(255, 240, 150, 170));
        // Half of the 5 pixel pen, 2.5 pixels, falls outside the path; the inset of 3 keeps that
        // half from being cut off at the widget's edge.
        p.drawRoundedRect(QRectF(rect()).adjusted(3, 3, -3, -3), 24, 24);
    }
};
} // namespace

frmProgress::frmProgress(Forms& forms, QWidget* parent)
    : ScreenBase(forms, QStringLiteral("bg_progress"), false, parent) {
    // Frame, button, place (twips), tooltip, keypad code, picture.
    static const ButtonSpec Buttons[] = {
        {"Tab1Frame", "btnProgress1", 600, 1650, content::gameInfo(1)->name, Keypad1, "progress_game1"},
        {"Tab2Frame", "btnProgress2", 3150, 1650, content::gameInfo(2)->name, Keypad2, "progress_game2"},
        {"Tab3Frame", "btnProgress3", 5700, 1650, content::gameInfo(3)->name, Keypad3, "progress_game3"},
        {"Tab4Frame", "btnProgress4", 8250, 1650, content::gameInfo(4)->name, Keypad4, "progress_game4"},
        {"Tab5Frame", "btnProgress5", 10800, 1650, content::gameInfo(5)->name, Keypad5, "progress_game5"},
    };
    // The digits centred under the tabs, above the panel.
    static const LabelSpec Labels[] = {
        {"Label1", "1", 1635, 3540, 285, 570, false, 20.25},  {"Label2", "2", 4185, 3540, 285, 570, false, 20.25},
        {"Label3", "3", 6735, 3540, 285, 570, false, 20.25},  {"Label4", "4", 9285, 3540, 285, 570, false, 20.25},
        {"Label5", "5", 11835, 3540, 285, 570, false, 20.25},
    };
    m_mark = new TabMark(PicBg());
    for (int game = 1; game <= 5; ++game)
        addButton(Buttons[game - 1], [this, game] { showGame(game); });
    addCommonControls(true, [this] { SwitchScreen(QStringLiteral("Back")); });
    for (const LabelSpec& label : Labels)
        addNumberLabel(label);
    m_panel = new ProgressPanel(PicBg());
    m_panel->setGeometry(30, 280, 880, 476);
    // Over the weeks' chart of a code game on its lesson path; beside the panel, which lets clicks through
    // to the background.
    m_lessons = new LessonStrip(PicBg());
    m_lessons->hide();
    connect(m_lessons, &LessonStrip::chosen, this, [this](int index) {
        this->forms().exporter().choosePathLesson(m_panel->shownGame(), index);
        showLessons();
    });
    finishLoad();
    loadRecord();
    showGame(m_panel->mostPlayedGame());
}

void frmProgress::SwitchScreen(const QString& command) {
    if (command.toUpper() == QLatin1String("BACK"))
        handOver(forms().frmMain());
    else
        closeForHandOver();
}

void frmProgress::showGame(int game) {
    m_panel->showGame(game);
    showLessons();
    if (QWidget* tab = frame(QStringLiteral("Tab%1Frame").arg(m_panel->shownGame()))) {
        m_mark->setGeometry(tab->geometry().adjusted(-8, -8, 8, 8));
        m_mark->stackUnder(tab);
    }
}

void frmProgress::showLessons() {
    const GameExporter::PathView view = forms().exporter().pathView(m_panel->shownGame());
    m_lessons->setVisible(!view.lessons.isEmpty());
    if (view.lessons.isEmpty())
        return;
    QStringList names;
    for (const content::Lesson& lesson : view.lessons)
        names << lesson.name;
    m_lessons->setPath(names, view.progress);
    // The chart's place: above the keyboard of the radicals, or the whole height without it.
    const QRect panel = m_panel->geometry();
    m_lessons->setGeometry(panel.left() + 24, panel.top() + 158, 524, m_panel->showsKeyMastery() ? 160 : 304);
    m_lessons->raise();
}

void frmProgress::keyPressEvent(QKeyEvent* event) {
    const int code = keypadCode(event->key(), event->modifiers());
    if ((code == Keypad7 || code == Keypad8) && keyOwner() == this && m_lessons->isVisible()) {
        if (!event->isAutoRepeat() && PendingKey() == 0 && !MouseHeld())
            m_lessons->step(code == Keypad7 ? -1 : 1);
        return;
    }
    ScreenBase::keyPressEvent(event);
}

void frmProgress::loadRecord() {
    record::RecordSummary summary;
    Status read;
    const QString path = record::recordPath();
    const bool exists = QFileInfo::exists(path);
    LauncherContext& context = forms().context();
    // The answers given in this package only: a pupil who also practises in another package (another
    // school's, another edition) sees here the progress of what this one teaches.
    record::SummaryFilter filter;
    filter.package = record::packageIdentity(context.AppPath);
    const progress::LevelScale scale = progress::levelScale(context.contentRoot());
    filter.lessons = scale.lessons;
    if (exists)
        read = record::summariseRecord(path, filter, &summary);
    QList<PractiseCharacter> characters = progress::charactersToPractise(summary);
    // The codes from the package's character dictionary; a package without one shows none (and no
    // message: the pupil only looks at their progress here).
    if (!characters.isEmpty() && modFSO::FileExists_FSO(context.AppPath + content::dictionaryPath(2)) &&
        context.OpenDictionary(LauncherContext::CharDictionary)) {
        for (PractiseCharacter& c : characters) {
            if (!c.code.isEmpty())
                continue; // a key of game 1, its own code
            c.code = context.LookupCode(LauncherContext::CharDictionary, c.character)
                         .section(QLatin1Char('|'), 0, 0)
                         .remove(QLatin1Char(' '))
                         .toUpper();
            c.radicals = progress::cangjieRadicals(c.code);
        }
    }
    m_panel->setLevelScale(scale);
    m_panel->setRecord(summary, characters, QDate::currentDate(), exists && !read.isOk());
}
