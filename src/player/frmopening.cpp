#include "player/frmopening.h"

#include "player/swf.h"
#include "services/appcontext.h"

#include <QScreen>
#include <QTimer>

frmOpening::frmOpening(QWidget* parent) : MovieWindow(parent) {
    setWindowTitle(modMain::AppTitle);

    m_timer1 = new QTimer(this);
    m_timer1->setSingleShot(true);
    m_timer1->setInterval(2000);
    connect(m_timer1, &QTimer::timeout, this, &QWidget::close);
    // A missing opening movie, or one that Ruffle cannot play, ends as if it had sent "END".
    connect(player(), &swf::movieFailed, this, [this] { onFSCommand(QStringLiteral("END"), QString()); });

    playMovie(modMain::AppPath + QStringLiteral("opening.swf"));
}

void frmOpening::onFSCommand(const QString& command, const QString& args) {
    Q_UNUSED(args);
    const QString word = command.toUpper();
    if (word == QLatin1String("END")) {
        // A second "END" leaves the running timer alone, as enabling an enabled timer does.
        if (!m_timer1->isActive())
            m_timer1->start();
    } else if (word == QLatin1String("LEFTCLICK")) {
        close();
    }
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
