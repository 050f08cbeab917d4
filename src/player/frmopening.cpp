#include "player/frmopening.h"

#include "player/swf.h"
#include "services/appcontext.h"
#include "widgets/artwork.h"
#include "widgets/picturebox.h"

#include <QApplication>
#include <QKeyEvent>
#include <QPainter>
#include <QScreen>
#include <QTimer>

#include <cmath>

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

// Six dots in the colours of the opening's key caps, hopping one after another: the launcher is
// at work while the movie is not on the screen yet (the web engine starting, Ruffle compiling).
class BusyDots : public QWidget {
public:
    static constexpr int Dots = 6;
    static constexpr int Diameter = 18;
    static constexpr int Spacing = 34;
    static constexpr int Hop = 14;

    explicit BusyDots(QWidget* parent) : QWidget(parent) {
        setObjectName(QStringLiteral("busyDots"));
        setAttribute(Qt::WA_TransparentForMouseEvents);
        resize((Dots - 1) * Spacing + Diameter + 4, Diameter + Hop + 4);
        auto* timer = new QTimer(this);
        // Ten steps a second: enough to be seen moving, little drawing taken from the engine's start.
        timer->setInterval(100);
        connect(timer, &QTimer::timeout, this, [this] {
            m_phase += 0.5;
            update();
        });
        timer->start();
    }

protected:
    void paintEvent(QPaintEvent*) override {
        static const QColor colours[Dots] = {0xFF6B6B, 0xFFA94D, 0xFFD43B, 0x69DB7C, 0x4DABF7, 0xB197FC};
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(QPen(QColor(255, 255, 255, 220), 2));
        for (int i = 0; i < Dots; ++i) {
            const double lift = std::max(0.0, std::sin(m_phase - i * 0.6));
            p.setBrush(colours[i]);
            p.drawEllipse(QRectF(2 + i * Spacing, 2 + Hop * (1 - lift), Diameter, Diameter));
        }
    }

private:
    double m_phase = 0;
};

bool isSkipKey(int key) {
    return key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_Space || key == Qt::Key_Escape;
}
} // namespace

// Enter, Space and Escape anywhere in the opening window (the movie has the keyboard) skip the
// opening when released, as a click does; the movie does not see them. Only a key pressed in this
// window counts: the release of a key held down from before the window showed does nothing.
class frmOpening::SkipKeys : public QObject {
public:
    explicit SkipKeys(frmOpening* window) : QObject(window), m_window(window) { qApp->installEventFilter(this); }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        const QEvent::Type type = event->type();
        if (type != QEvent::KeyPress && type != QEvent::KeyRelease && type != QEvent::ShortcutOverride)
            return false;
        if (!watched->isWidgetType() || static_cast<QWidget*>(watched)->window() != m_window)
            return false;
        const auto* key = static_cast<QKeyEvent*>(event);
        if (!isSkipKey(key->key()))
            return false;
        if (type == QEvent::KeyPress && !key->isAutoRepeat())
            m_pressed = key->key();
        else if (type == QEvent::KeyRelease && !key->isAutoRepeat() && key->key() == m_pressed)
            QTimer::singleShot(0, m_window, &QWidget::close);
        return true;
    }

private:
    frmOpening* m_window;
    int m_pressed = 0;
};

frmOpening::frmOpening(const QString& appPath, QWidget* parent, std::chrono::milliseconds longest)
    : MovieWindow(parent, swf::Start::Later), m_appPath(appPath) {
    setWindowTitle(modMain::AppTitle);
    const QPixmap picture = Artwork::pixmap(QStringLiteral("opening"));
    setFirstPicture(picture.toImage());

    auto* cover = new FirstPicture(this);
    cover->setPixmap(picture);
    cover->setGeometry(rect());
    cover->raise();
    m_cover = cover;
    auto* dots = new BusyDots(cover);
    dots->move((width() - dots->width()) / 2, 380);
    connect(cover, &FirstPicture::painted, player(), &swf::start, Qt::QueuedConnection);
    // The view shows what the page drew a moment after the page drew it; until then it is blank.
    connect(player(), &swf::firstFrameDrawn, this, [this] { QTimer::singleShot(250, this, &frmOpening::uncover); });

    m_timer1 = new QTimer(this);
    m_timer1->setSingleShot(true);
    m_timer1->setInterval(2000);
    connect(m_timer1, &QTimer::timeout, this, &QWidget::close);
    // A missing opening movie, or one that Ruffle cannot play, ends as if it had sent "END".
    connect(player(), &swf::movieFailed, this, [this] { onFSCommand(QStringLiteral("END"), QString()); });

    m_limit = new QTimer(this);
    m_limit->setSingleShot(true);
    m_limit->setInterval(longest);
    connect(m_limit, &QTimer::timeout, this, &QWidget::close);
    new SkipKeys(this);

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
        m_limit->start();
    }
    MovieWindow::showEvent(event);
}

void frmOpening::closeEvent(QCloseEvent* event) {
    m_timer1->stop();
    m_limit->stop();
    MovieWindow::closeEvent(event);
}

#include "frmopening.moc"
