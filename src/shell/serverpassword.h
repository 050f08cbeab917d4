#pragma once
// ServerPassword: asks the pupil for their own password to the school's results server, once, when the
// server wants one and the pupil's password file has none (or the one there was refused), and keeps it
// in the pupil's own password file (results/pgpass.h), never in the package. Then the sender starts
// again with it. A pupil who closes the dialog is not asked again until the next start; the answers
// wait in the record meanwhile, as for any server that cannot be reached.
//
// Watches the sender's progress on the GUI thread (a timer); the dialog is the launcher's only window
// that takes text, in plain Chinese.
#include <QObject>
#include <QString>

#include <functional>

class QTimer;

namespace results {
class Sender;
}

class ServerPassword : public QObject {
    Q_OBJECT
public:
    // restart starts the sender again (the launcher's startFromSettings).
    ServerPassword(results::Sender& sender, QString conninfo, std::function<void()> restart, QObject* parent = nullptr);

    // The dialog's answer, for tests: what the next ask() returns instead of showing the dialog
    // (an empty text: the pupil closed it).
    static void setNextAnswer(const QString& password);
    bool hasAsked() const { return m_asked > 0; }

private:
    void check();
    // The password from the pupil, or empty when they closed the dialog.
    QString ask(bool refusedBefore);

    results::Sender& m_sender;
    QString m_conninfo;
    std::function<void()> m_restart;
    QTimer* m_timer = nullptr;
    int m_asked = 0;
    bool m_gaveUp = false;
};
