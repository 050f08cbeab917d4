#include "player/frmopening.h"

#include "player/modswfrightclick.h"
#include "player/swf.h"
#include "services/appcontext.h"

#include <QCloseEvent>
#include <QScreen>
#include <QTimer>

frmOpening::frmOpening(QWidget* parent) : QWidget(parent, Qt::Window | Qt::FramelessWindowHint) {
    setAttribute(Qt::WA_DeleteOnClose);
    setFixedSize(1024, 768);
    setWindowTitle(modMain::AppTitle);

    m_timer1 = new QTimer(this);
    m_timer1->setSingleShot(true);
    m_timer1->setInterval(2000);
    connect(m_timer1, &QTimer::timeout, this, &QWidget::close);

    m_swf = new swf(this);
    m_swf->setGeometry(rect());
    connect(m_swf, &swf::FSCommand, this, &frmOpening::onFSCommand);
    m_swf->setMovie(modMain::AppPath + QStringLiteral("opening.swf"));
    modSwfRightClick::HookFlashWindows(this, 0, -1);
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
    QWidget::showEvent(event);
    activateWindow();
    m_swf->setFocus();
}

void frmOpening::closeEvent(QCloseEvent* event) {
    m_timer1->stop();
    if (!m_closed) {
        m_closed = true;
        emit closedAt(pos());
    }
    event->accept();
}
