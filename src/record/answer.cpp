#include "record/answer.h"

#include <QRandomGenerator>

namespace record {

QString newAnswerUid() {
    quint32 words[4];
    QRandomGenerator::system()->fillRange(words);
    QString uid;
    for (quint32 word : words)
        uid += QStringLiteral("%1").arg(word, 8, 16, QLatin1Char('0'));
    return uid;
}

} // namespace record
