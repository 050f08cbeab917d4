#pragma once
// HelpWindow: the launcher's own window for the help page, for when the desktop cannot show it
// (no viewer installed, or the viewer failed). A web view in a profile of its own, kept in memory
// only; the page and whatever it links to may come from the help page's folder and nothing else:
// no network, no other local file. Links that lead elsewhere do nothing.
#include <QUrl>
#include <QWidget>

class QWebEngineProfile;
class QWebEngineView;

class HelpWindow : public QWidget {
    Q_OBJECT
public:
    // Shows page (a local file) in the one help window, made on first use, and brings it to the front.
    static HelpWindow* showPage(const QString& page);

    explicit HelpWindow(QWidget* parent = nullptr);
    ~HelpWindow() override;

    void load(const QString& page);
    QWebEngineView* view() const { return m_view; }

    // url may be shown in the help window whose page lies in folder (an absolute folder path):
    // a local file inside it, or data the page made itself (data:, blob:).
    static bool allows(const QString& folder, const QUrl& url);

private:
    QWebEngineProfile* m_profile = nullptr;
    QWebEngineView* m_view = nullptr;
    QString m_folder; // the help page's folder, canonical, ending in '/'
};
