#pragma once
// Where a successful export hands its game: the game player window, which loads the movie named by
// moviePath when the caption is set ("Game" + number). Kept an interface so the core needs no widgets.
#include <QString>

class MovieHandoff {
public:
    virtual ~MovieHandoff() = default;
    virtual void setMovie(const QString& moviePath, const QString& caption) = 0;
};
