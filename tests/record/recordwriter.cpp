// tamo_recordwriter: writes answers into a learning record as fast as it can, one transaction each, and
// prints the number written after each commit; the crash test kills it in mid-write.
// Usage: tamo_recordwriter RECORD_FILE
#include "record/learningrecord.h"

#include <QCoreApplication>

#include <cstdio>

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    if (argc != 2)
        return 2;
    record::LearningRecord record;
    if (!record.open(QString::fromLocal8Bit(argv[1])).status.isOk())
        return 1;
    for (int i = 0; i < 1000000; ++i) {
        record::Answer a;
        a.uid = record::newAnswerUid();
        a.package = QStringLiteral("package");
        a.game = 2;
        a.entry = QStringLiteral("e%1").arg(i % 50);
        a.answeredAt = QDateTime::currentDateTime();
        a.correct = i % 3 != 0;
        a.seconds = 1.5;
        a.chars = 1;
        a.wrong = a.correct ? QString() : QStringLiteral("xy");
        if (!record.add(a).isOk())
            return 1;
        std::printf("%d\n", i + 1);
        std::fflush(stdout);
    }
    return 0;
}
