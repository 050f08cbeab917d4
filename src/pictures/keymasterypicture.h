#pragma once
// The picture of each Cangjie key's radical (the pupil's progress screen, the class on the teacher's desk): a keyboard
// whose keys (letter and radical) are coloured by how often the pupil typed them right where they were needed, and
// beside it the three confusions that cost most, in words a pupil reads ("你常把 尸 S 打成 心 P"). Drawn with QPainter
// into a given area of the panel.
#include "record/keymastery.h"

#include <QColor>
#include <QRectF>
#include <QString>
#include <QStringList>

class QPainter;

namespace progress {

// How well a key is known, as the picture colours it.
enum class KeyLevel {
    Unseen,   // never needed yet (or Z, no radical of its own): grey
    Good,     // 90 % right or more: green
    Learning, // 70 % right or more: yellow
    Weak,     // less: red
};
KeyLevel keyLevel(const record::KeyMastery& mastery, QChar key);
QColor keyColour(KeyLevel level);

// A confusion in a pupil's words: "你常把 尸 S 打成 心 P（3 次）".
QString confusionText(const record::Confusion& confusion);
// The three confusions that cost most, in those words; none when the pupil mixed no keys.
QStringList confusionTexts(const record::KeyMastery& mastery);

// Draws the heading, the colours' key and the keyboard into area (at least 300 × 130 pixels): the
// keyboard takes its left 300 pixels.
void paintMasteryKeyboard(QPainter& p, const QRectF& area, const record::KeyMastery& mastery);
// Draws the keyboard and, right of it, the confusions into area (at least 500 × 130 pixels).
void paintKeyMastery(QPainter& p, const QRectF& area, const record::KeyMastery& mastery);

} // namespace progress
