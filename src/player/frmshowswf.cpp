#include "player/frmshowswf.h"

#include "player/swf.h"
#include "widgets/artwork.h"
#include "widgets/hotbutton.h"

#include <QCloseEvent>
#include <QLabel>

namespace {
// The close button's margin from the window's top and right edges.
constexpr int ExitMargin = 3;
} // namespace

frmShowSwf::frmShowSwf(const QString& moviePath, QWidget* parent) : MovieWindow(parent), m_moviePath(moviePath) {
    setWindowTitle(QStringLiteral("Form1"));

    // Above the movie, so the game can always be left even if its movie hangs.
    m_btnExit = new HotButton(this);
    Artwork::setButtonPictures(*m_btnExit, QStringLiteral("player_exit"));
    m_btnExit->setToolTip(tr("離開"));
    m_btnExit->setAccessibleName(m_btnExit->toolTip());
    m_btnExit->setAccessibleDescription(m_btnExit->toolTip());
    m_btnExit->move(width() - m_btnExit->width() - ExitMargin, ExitMargin);
    m_btnExit->raise();
    connect(m_btnExit, &HotButton::Click, this, &QWidget::close);

    // A game that cannot be played says so on one line; the close button stays above it.
    m_failure = new QLabel(this);
    m_failure->setObjectName(QStringLiteral("lblFailure"));
    m_failure->setAlignment(Qt::AlignCenter);
    m_failure->setStyleSheet(QStringLiteral("QLabel { background: #303030; color: white; font-size: 20px; }"));
    m_failure->setGeometry(0, (height() - 48) / 2, width(), 48);
    m_failure->hide();
    connect(player(), &swf::movieFailed, this, [this] {
        m_failure->setText(tr("This game cannot be played."));
        m_failure->show();
        m_failure->raise();
        m_btnExit->raise();
    });

    playMovie(m_moviePath);
}

QString frmShowSwf::MoviePath() const {
    return m_moviePath;
}

void frmShowSwf::onFSCommand(const QString& command, const QString& args) {
    const QString word = command.toUpper();
    if (word == QLatin1String("QUIT"))
        close();
    else if (word == QLatin1String("ANSWER"))
        emit answered(args);
    else if (word == QLatin1String("MODE"))
        emit modeChosen(args);
}

void frmShowSwf::closeEvent(QCloseEvent* event) {
    MovieWindow::closeEvent(event);
    if (event->isAccepted())
        hide();
}
