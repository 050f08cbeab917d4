#pragma once
// LessonStrip: the lessons of a code game's path on the progress screen, as tiles in path order: each
// lesson's number, name and stars (0 to 3), the lesson the next round takes framed in gold, the lessons
// not open yet in grey with a lock. The pupil picks an open lesson with the mouse, or moves the pick
// one lesson earlier or later (step(), keypad 7 and 8 on the progress screen); each pick is emitted
// as chosen(). Its words (summaryText()) are also its accessible description.
#include "record/pathplacement.h"

#include <QStringList>
#include <QWidget>

class LessonStrip : public QWidget {
    Q_OBJECT
public:
    explicit LessonStrip(QWidget* parent = nullptr);

    // The lessons' names and where the pupil stands (record::pathProgress).
    void setPath(const QStringList& names, const record::PathProgress& progress);
    int practised() const { return m_progress.practised; }
    // Picks the open lesson delta places from the one practised now, if there is one.
    void step(int delta);
    // e.g. "我的課程：第1課 ★★★，第2課 ★☆☆（現在練習），第3課 未開放"
    QString summaryText() const;

signals:
    void chosen(int index);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    QRectF tileRect(int index) const;
    int columns() const;

    QStringList m_names;
    record::PathProgress m_progress;
};
