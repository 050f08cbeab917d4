// A stand-in for the launcher's recording side in tst_lesson: started like the launcher (its package
// folder as the only argument, the pupil's record where record::recordPath() says), it starts the same
// results::Sender the launcher starts, from the package's tamo.ini, then reads commands from its standard
// input, one a line:
//   answer ENTRY 1|0   records an answer (answer row and outbox row, as the launcher does) and nudges the
//                      sender; replies "recorded" at once
//   status             replies "connected" while the sender's last attempt reached the server, else
//                      "down"
//   quit               stops the sender as the launcher's exit does, replies "stopped", ends with 0
#include "record/recordlocation.h"
#include "results/sender.h"
#include "support/outboxfixture.h"

#include <QCoreApplication>
#include <QDir>

#include <cstdio>
#include <iostream>
#include <string>

int main(int argc, char* argv[]) {
    QCoreApplication app(argc, argv);
    const QString package = app.arguments().value(1);
    QDir().mkpath(record::recordFolder());
    // The pupil: pupil07 unless TAMO_LESSON_ACCOUNT names one (a pupil signed in with their own login).
    const QString account = qEnvironmentVariable("TAMO_LESSON_ACCOUNT", QStringLiteral("pupil07"));
    OutboxFixture record(record::recordPath(), account, QStringLiteral("李小龍"));
    if (!record.ok())
        return 1;
    // As the launcher does, with its deadlines and waits.
    results::Sender sender;
    results::startFromSettings(sender, record::recordPath(), package + QStringLiteral("/tamo.ini"));
    std::string line;
    while (std::getline(std::cin, line)) {
        const QStringList words = QString::fromStdString(line).split(QLatin1Char(' '), Qt::SkipEmptyParts);
        if (words.value(0) == QLatin1String("answer") && words.size() == 3) {
            if (!record.add(OutboxFixture::answer(words[1], words[2] == QLatin1String("1"))))
                return 1;
            sender.nudge();
            std::puts("recorded");
        } else if (words.value(0) == QLatin1String("status")) {
            std::puts(sender.progress().connected ? "connected" : "down");
        } else if (words.value(0) == QLatin1String("quit")) {
            sender.stop();
            std::puts("stopped");
            std::fflush(stdout);
            return 0;
        }
        std::fflush(stdout);
    }
    return 0;
}
