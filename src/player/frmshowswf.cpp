#include "player/frmshowswf.h"

#include "widgets/artwork.h"
#include "widgets/hotbutton.h"

namespace {
// The close button's margin from the window's top and right edges.
constexpr int ExitMargin = 3;
} // namespace

frmShowSwf::frmShowSwf(const QString& moviePath, QWidget* parent) : MovieWindow(parent), m_moviePath(moviePath) {
    setWindowTitle(QStringLiteral("Form1"));

    // Above the movie, so the game can always be left even if its movie hangs.
    m_btnExit = new HotButton(this);
    Artwork::setButtonPictures(*m_btnExit, QStringLiteral("player_exit"));
    m_btnExit->setToolTip(QStringLiteral("離開"));
    m_btnExit->move(width() - m_btnExit->width() - ExitMargin, ExitMargin);
    m_btnExit->raise();
    connect(m_btnExit, &HotButton::Click, this, &QWidget::close);

    playMovie(m_moviePath);
}

QString frmShowSwf::MoviePath() const {
    return m_moviePath;
}

void frmShowSwf::onFSCommand(const QString& command, const QString& args) {
    Q_UNUSED(args);
    if (command.toUpper() == QLatin1String("QUIT"))
        close();
}

void frmShowSwf::closeEvent(QCloseEvent* event) {
    MovieWindow::closeEvent(event);
    hide();
}
