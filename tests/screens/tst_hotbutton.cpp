// The picture button driven through the window system's event path: hover, press, release,
// right button, disabled states, its pictures, size and cursor.
#include "screens/pointer.h"
#include "widgets/hotbutton.h"

#include <QSignalSpy>
#include <QTest>

namespace {
QPixmap filled(QSize size, Qt::GlobalColor colour) {
    QPixmap p(size);
    p.fill(colour);
    return p;
}
} // namespace

class TestHotButton : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void transitions_data();
    void transitions();
    void changeBmp_data();
    void changeBmp();
    void sizeFollowsNormalPicture();
    void disabledButtonAndDisabledFrame();

private:
    QString shownName() const;
    void runStep(const QString& step);

    QWidget* m_host = nullptr;
    QWidget* m_frame = nullptr;
    HotButton* m_button = nullptr;
    QStringList m_events;
    Pointer* m_pointer = nullptr;
    const QPixmap m_normal = filled({40, 30}, Qt::blue);
    const QPixmap m_hot = filled({40, 30}, Qt::yellow);
    const QPixmap m_down = filled({40, 30}, Qt::red);
    const QPixmap m_disabled = filled({40, 30}, Qt::gray);
};

void TestHotButton::init() {
    m_host = new QWidget;
    m_host->setGeometry(100, 100, 200, 150);
    m_frame = new QWidget(m_host);
    m_frame->setGeometry(50, 50, 40, 30);
    m_button = new HotButton(m_frame);
    m_button->setPictureHot(m_hot);
    m_button->setPictureDown(m_down);
    m_button->setPictureDisabled(m_disabled);
    m_button->setPictureNormal(m_normal);
    m_events.clear();
    connect(m_button, &HotButton::Click, this, [this] { m_events << "Click"; });
    connect(m_button, &HotButton::MouseIn, this, [this] { m_events << "MouseIn"; });
    connect(m_button, &HotButton::MouseOut, this, [this] { m_events << "MouseOut"; });
    connect(m_button, &HotButton::MouseDown, this, [this](Qt::MouseButton b) {
        QCOMPARE(b, Qt::LeftButton);
        m_events << "MouseDown";
    });
    connect(m_button, &HotButton::MouseUp, this, [this] { m_events << "MouseUp"; });
    m_host->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_host));
    m_pointer = new Pointer(m_host);
    m_pointer->moveTo({5, 5});
}

void TestHotButton::cleanup() {
    delete m_pointer;
    delete m_host;
}

QString TestHotButton::shownName() const {
    const QImage shown = m_button->shownPicture().toImage();
    const QList<QPair<QString, QPixmap>> known = {
        {"normal", m_normal}, {"hot", m_hot}, {"down", m_down}, {"disabled", m_disabled}};
    for (const auto& [name, picture] : known)
        if (picture.toImage() == shown)
            return name;
    return "unknown";
}

// Steps: in / out / edge (the column just right of the button) / far (outside the host's button
// area), pressL / releaseL / pressR / releaseR, wait (hover timer ticks), disable,
// =<picture> checks what is shown, !hover and !down check the timer is off.
void TestHotButton::runStep(const QString& step) {
    const QPoint origin = m_button->mapTo(m_host, QPoint(0, 0));
    if (step == "in")
        m_pointer->moveTo(origin + QPoint(10, 10));
    else if (step == "in2")
        m_pointer->moveTo(origin + QPoint(12, 11));
    else if (step == "out")
        m_pointer->moveTo(origin + QPoint(60, 10));
    else if (step == "edge")
        m_pointer->moveTo(origin + QPoint(m_button->width(), m_button->height()));
    else if (step == "pressL")
        m_pointer->press(Qt::LeftButton);
    else if (step == "releaseL")
        m_pointer->release(Qt::LeftButton);
    else if (step == "pressR")
        m_pointer->press(Qt::RightButton);
    else if (step == "releaseR")
        m_pointer->release(Qt::RightButton);
    else if (step == "wait")
        QTest::qWait(60); // the row's pause: the button's 10 ms timers tick meanwhile, as in a real pause
    else if (step == "disable")
        m_button->setEnabledState(false);
    else if (step.startsWith('='))
        QCOMPARE(shownName(), step.mid(1));
    else if (step == "!hover")
        QTRY_VERIFY(!m_button->hoverTimerActive());
    else if (step == "!down") {
        QTRY_VERIFY(!m_button->downTimerActive());
        QVERIFY(!m_button->isDown());
    } else
        QFAIL(qPrintable("unknown step " + step));
}

void TestHotButton::transitions_data() {
    QTest::addColumn<QString>("steps");
    QTest::addColumn<QString>("events");
    QTest::addColumn<QString>("picture");

    QTest::newRow("hover then leave") << "!hover in =hot out wait !hover"
                                      << "MouseIn MouseOut"
                                      << "normal";
    QTest::newRow("click inside") << "in pressL =down releaseL !down"
                                  << "MouseIn MouseDown MouseUp Click"
                                  << "hot";
    QTest::newRow("press inside, release outside") << "in pressL out =down releaseL wait !hover !down"
                                                   << "MouseIn MouseDown MouseUp MouseOut"
                                                   << "normal";
    QTest::newRow("out and back in") << "in pressL out in releaseL"
                                     << "MouseIn MouseDown MouseUp Click"
                                     << "hot";
    QTest::newRow("right button ignored") << "in pressR releaseR wait"
                                          << "MouseIn"
                                          << "hot";
    QTest::newRow("right button while left held") << "in pressL pressR releaseR =down releaseL"
                                                  << "MouseIn MouseDown MouseUp Click"
                                                  << "hot";
    QTest::newRow("left held when entering") << "out pressL in =normal releaseL =normal in2"
                                             << "MouseIn"
                                             << "hot";
    QTest::newRow("column right of the edge counts as inside") << "in edge wait =hot"
                                                               << "MouseIn"
                                                               << "hot";
    QTest::newRow("release on the edge pixel clicks") << "in pressL edge releaseL"
                                                      << "MouseIn MouseDown MouseUp Click"
                                                      << "hot";
    QTest::newRow("disabled while hovered") << "in disable =disabled wait !hover out wait"
                                            << "MouseIn"
                                            << "disabled";
}

void TestHotButton::transitions() {
    QFETCH(QString, steps);
    QFETCH(QString, events);
    QFETCH(QString, picture);
    for (const QString& step : steps.split(' ')) {
        runStep(step);
        if (QTest::currentTestFailed())
            QFAIL(qPrintable("at step " + step));
    }
    QCOMPARE(m_events.join(' '), events);
    QCOMPARE(shownName(), picture);
}

void TestHotButton::changeBmp_data() {
    QTest::addColumn<bool>("allPictures");
    QTest::addColumn<int>("id");
    QTest::addColumn<int>("state");
    QTest::addColumn<QString>("picture");
    QTest::addColumn<bool>("hand");

    QTest::newRow("-1 disabled") << true << -1 << -1 << "disabled" << false;
    QTest::newRow("0 normal") << true << 0 << 0 << "normal" << true;
    QTest::newRow("1 hot") << true << 1 << 1 << "hot" << true;
    QTest::newRow("2 down") << true << 2 << 2 << "down" << true;
    QTest::newRow("3 hot after release") << true << 3 << 3 << "hot" << true;
    QTest::newRow("7 leaves the picture") << true << 7 << 1 << "down" << true;
    QTest::newRow("no disabled picture") << false << -1 << -1 << "normal" << false;
    QTest::newRow("no hot picture") << false << 1 << 1 << "normal" << true;
    QTest::newRow("no down picture") << false << 2 << 2 << "normal" << true;
}

void TestHotButton::changeBmp() {
    QFETCH(bool, allPictures);
    QFETCH(int, id);
    QFETCH(int, state);
    QFETCH(QString, picture);
    QFETCH(bool, hand);

    HotButton* button = m_button;
    HotButton bare(m_host);
    if (!allPictures) {
        bare.setPictureNormal(m_normal);
        button = &bare;
    }
    // Start from something other than the expected picture, with the default pointer.
    button->ChangeBmp(-1);
    button->ChangeBmp(2);
    const bool otherMember = button == m_button;
    if (otherMember)
        QCOMPARE(shownName(), QString("down"));
    QCOMPARE(button->ChangeBmp(id), state);
    QCOMPARE(button->shownPicture().toImage(), (picture == "normal" ? m_normal
                                                : picture == "hot"  ? m_hot
                                                : picture == "down" ? m_down
                                                                    : m_disabled)
                                                   .toImage());
    QCOMPARE(button->testAttribute(Qt::WA_SetCursor), hand);
    if (hand) {
        QCOMPARE(button->cursor().shape(), Qt::BitmapCursor);
        QCOMPARE(button->cursor().hotSpot(), QPoint(5, 0));
    }
}

void TestHotButton::sizeFollowsNormalPicture() {
    HotButton button(m_host);
    button.resize(300, 300);
    button.setPictureNormal(filled({223, 344}, Qt::green));
    QCOMPARE(button.size(), QSize(223, 344));
    button.setPictureHot(filled({10, 10}, Qt::red));
    button.setPictureDown(filled({10, 10}, Qt::red));
    button.setPictureDisabled(filled({10, 10}, Qt::red));
    QCOMPARE(button.size(), QSize(223, 344));
    QCOMPARE(button.shownPicture().size(), QSize(223, 344));

    // The cursor pixel at the hot spot is the black fingertip.
    const QImage hand = HotButton::handCursor().bitmap().toImage();
    const QImage mask = HotButton::handCursor().mask().toImage();
    QCOMPARE(hand.size(), QSize(32, 32));
    // Set bits read as black: the fingertip is opaque black, the corner transparent.
    QCOMPARE(mask.pixelColor(5, 0), QColor(Qt::black));
    QCOMPARE(hand.pixelColor(5, 0), QColor(Qt::black));
    QCOMPARE(mask.pixelColor(0, 0), QColor(Qt::white));
    QCOMPARE(mask.pixelColor(31, 31), QColor(Qt::white));
}

void TestHotButton::disabledButtonAndDisabledFrame() {
    // A disabled frame blocks input and leaves the picture alone.
    m_frame->setEnabled(false);
    QCOMPARE(shownName(), QString("normal"));
    for (const char* step : {"in", "pressL", "releaseL", "wait"})
        runStep(QLatin1String(step));
    QCOMPARE(m_events, QStringList());
    QCOMPARE(shownName(), QString("normal"));
    QVERIFY(m_button->isEnabledState());
    m_frame->setEnabled(true);
    QCOMPARE(shownName(), QString("normal"));

    // QWidget::setEnabled on the button itself is its own flag: disabled picture, no input.
    runStep("out");
    m_button->setEnabled(false);
    QVERIFY(!m_button->isEnabledState());
    QCOMPARE(shownName(), QString("disabled"));
    QVERIFY(!m_button->testAttribute(Qt::WA_SetCursor));
    for (const char* step : {"in", "pressL", "releaseL"})
        runStep(QLatin1String(step));
    QCOMPARE(m_events, QStringList());
    QCOMPARE(shownName(), QString("disabled"));

    m_button->setEnabledState(true);
    QCOMPARE(shownName(), QString("normal"));
    runStep("in2");
    runStep("pressL");
    runStep("releaseL");
    QCOMPARE(m_events, QStringList({"MouseIn", "MouseDown", "MouseUp", "Click"}));
}

QTEST_MAIN(TestHotButton)
#include "tst_hotbutton.moc"
