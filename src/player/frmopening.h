#pragma once
// frmOpening: the borderless 1024 x 768 window that plays AppPath + "opening.swf". "END" starts a
// 2000 ms timer, "LEFTCLICK" closes at once; every close emits closedAt with the window's position
// (the home screen is shown there). Deletes itself on close.
#include <QWidget>

class frmOpening : public QWidget {
    Q_OBJECT
public:
    explicit frmOpening(QWidget* parent = nullptr);
signals:
    void closedAt(QPoint topLeft);
};
