#pragma once
// frmShowSwf: the borderless 1024 x 768 game player window. Plays moviePath (read once, at
// construction, which stands for the window's load); "QUIT" from the movie or btnExit closes it,
// emitting closedAt with its position so game selection comes back there. Deletes itself on close.
#include <QWidget>

class frmShowSwf : public QWidget {
    Q_OBJECT
public:
    explicit frmShowSwf(const QString& moviePath, QWidget* parent = nullptr);
    QString MoviePath() const;
signals:
    void closedAt(QPoint topLeft);
};
