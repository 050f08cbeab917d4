#pragma once
// swf: plays one Flash movie (given by full path) through Ruffle in a web view, scaled to show
// all of it with its aspect ratio kept, and raises FSCommand for every fscommand of the movie.
// The movie sees the files under its own folder and nothing else. A player takes a warm page
// from the shared pool when one is ready and gives it back when it goes, so only the first movie
// of a run waits for Ruffle to compile.
// Made with Start::Later, the player starts the web engine only when start() is called, so a window
// can show a picture of its own before the engine's start-up holds the application up; a movie set
// before that waits for it.
// Until the movie's first frame is on the screen the player shows the page's plain colour, never
// what its page showed before (a page is reused by the next player).
#include <QPointer>
#include <QWidget>

class PlayerPage;
class QWebEngineView;

class swf : public QWidget {
    Q_OBJECT
public:
    enum class Start { Now, Later };
    explicit swf(QWidget* parent = nullptr, Start start = Start::Now);
    ~swf() override;
    // Loads and plays the movie at fullPath; only files under its folder are served to it.
    void setMovie(const QString& fullPath);
    QString Movie() const;
    // Starts the web engine and the movie set so far (for a player made with Start::Later).
    void start();
    bool isStarted() const { return m_view != nullptr; }

    // The web view the movie is drawn in (its render child is created later, when it is shown);
    // none before start().
    QWebEngineView* view() const { return m_view; }

signals:
    void FSCommand(const QString& command, const QString& args);
    // Ruffle could not load or run the movie (for a developer trace; nothing is shown).
    void movieFailed(const QString& reason);
    // The movie's first frame is on the screen.
    void firstFrameDrawn();

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    // How long the view takes to show what its page drew.
    static constexpr int UncoverDelayMs = 250;
    void endMovie();
    void playNow();
    void uncover();

    QWebEngineView* m_view = nullptr;
    QWidget* m_cover = nullptr; // in the page's colour, over the view until the movie shows
    QPointer<PlayerPage> m_page;
    QString m_movie;
    QString m_token;
    int m_movieId = 0;
};
