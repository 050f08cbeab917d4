#pragma once
// swf: plays one Flash movie (given by full path) through Ruffle in a web view, scaled to show
// all of it with its aspect ratio kept, and raises FSCommand for every fscommand of the movie.
#include <QWidget>

class swf : public QWidget {
    Q_OBJECT
public:
    explicit swf(QWidget* parent = nullptr);
    ~swf() override;
    // Loads and plays the movie at fullPath; only files under its folder are served to it.
    void setMovie(const QString& fullPath);
    QString Movie() const;

signals:
    void FSCommand(const QString& command, const QString& args);
    // Ruffle could not load or run the movie (for a developer trace; nothing is shown).
    void movieFailed(const QString& reason);
};

namespace Player {
// Must run before the QApplication exists: registers the URL scheme movies are served from.
void registerScheme();
} // namespace Player
