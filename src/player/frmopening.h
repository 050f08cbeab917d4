#pragma once
// frmOpening: the borderless 1024 x 768 window that plays AppPath + "opening.swf". "END" starts a
// 2000 ms timer, "LEFTCLICK" closes at once; every close emits closedAt with the window's position
// (the home screen is shown there). Deletes itself on close.
#include <QWidget>

class QTimer;
class swf;

class frmOpening : public QWidget {
    Q_OBJECT
public:
    explicit frmOpening(QWidget* parent = nullptr);

    swf* player() const { return m_swf; }
    // Single shot, 2000 ms; started by the movie's "END".
    QTimer* Timer1() const { return m_timer1; }

signals:
    void closedAt(QPoint topLeft);

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void onFSCommand(const QString& command, const QString& args);

    swf* m_swf = nullptr;
    QTimer* m_timer1 = nullptr;
    bool m_centred = false;
    bool m_closed = false;
};
