#include "player/frmopening.h"

#include "player/swf.h"
#include "services/appcontext.h"
#include "widgets/artwork.h"
#include "widgets/picturebox.h"

#include <QScreen>
#include <QTimer>

namespace {
// A picture that reports its first painting: by then it goes to the screen with this event loop
// turn, and whatever holds the application up next no longer keeps the window black.
class FirstPicture : public PictureBox {
    Q_OBJECT
public:
    using PictureBox::PictureBox;
signals:
    void painted();

protected:
    void paintEvent(QPaintEvent* event) override {
        PictureBox::paintEvent(event);
        if (!m_painted) {
            m_painted = true;
            emit painted();
        }
    }

private:
    bool m_painted = false;
};
} // namespace

frmOpening::frmOpening(const QString& appPath, QWidget* parent)
    : MovieWindow(parent, swf::Start::Later), m_appPath(appPath) {
    setWindowTitle(modMain::AppTitle);

    auto* cover = new FirstPicture(this);
    cover->setPixmap(Artwork::pixmap(QStringLiteral("opening")));
    cover->setGeometry(rect());
    cover->raise();
    m_cover = cover;
    connect(cover, &FirstPicture::painted, player(), &swf::start, Qt::QueuedConnection);
    // The view shows what the page drew a moment after the page drew it; until then it is blank.
    connect(player(), &swf::firstFrameDrawn, this, [this] { QTimer::singleShot(250, this, &frmOpening::uncover); });

    m_timer1 = new QTimer(this);
    m_timer1->setSingleShot(true);
    m_timer1->setInterval(2000);
    connect(m_timer1, &QTimer::timeout, this, &QWidget::close);
    // A missing opening movie, or one that Ruffle cannot play, ends as if it had sent "END".
    connect(player(), &swf::movieFailed, this, [this] { onFSCommand(QStringLiteral("END"), QString()); });

    playMovie(m_appPath + QStringLiteral("opening.swf"));
}

void frmOpening::onFSCommand(const QString& command, const QString& args) {
    Q_UNUSED(args);
    // A movie that speaks is playing, drawn or not.
    uncover();
    const QString word = command.toUpper();
    if (word == QLatin1String("END")) {
        // A second "END" leaves the running timer alone, as enabling an enabled timer does.
        if (!m_timer1->isActive())
            m_timer1->start();
    } else if (word == QLatin1String("LEFTCLICK")) {
        close();
    }
}

void frmOpening::uncover() {
    delete m_cover;
}

void frmOpening::showEvent(QShowEvent* event) {
    if (!m_centred) {
        m_centred = true;
        // The whole screen, not the work area: on a 1024 x 768 display the window covers it.
        if (QScreen* s = screen()) {
            const QRect area = s->geometry();
            move(area.x() + (area.width() - width()) / 2, area.y() + (area.height() - height()) / 2);
        }
    }
    MovieWindow::showEvent(event);
}

void frmOpening::closeEvent(QCloseEvent* event) {
    m_timer1->stop();
    MovieWindow::closeEvent(event);
}

#include "frmopening.moc"
