#pragma once
// frmShowSwf: the borderless 1024 x 768 game player window. Plays moviePath (read once, at
// construction, which stands for the window's load); "QUIT" from the movie or btnExit closes it,
// emitting closedAt with its position so game selection comes back there. Deletes itself on close.
// The caller sets the caption and the position before showing it.
#include <QWidget>

class HotButton;
class swf;

class frmShowSwf : public QWidget {
    Q_OBJECT
public:
    explicit frmShowSwf(const QString& moviePath, QWidget* parent = nullptr);
    QString MoviePath() const;

    swf* player() const { return m_swf; }
    HotButton* btnExit() const { return m_btnExit; }

signals:
    void closedAt(QPoint topLeft);

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void onFSCommand(const QString& command, const QString& args);

    const QString m_moviePath;
    swf* m_swf = nullptr;
    HotButton* m_btnExit = nullptr;
    bool m_closed = false;
};
