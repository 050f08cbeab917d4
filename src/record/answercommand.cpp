#include "record/answercommand.h"

#include <QUrlQuery>

#include <cmath>

namespace record {

std::optional<ReportedAnswer> parseAnswerCommand(const QString& args) {
    // QUrlQuery leaves '+' as it is: it is a space in a query the movie encoded.
    const QUrlQuery query(QString(args).replace(QLatin1Char('+'), QLatin1String("%20")));
    auto value = [&query](const char* key) { return query.queryItemValue(QLatin1String(key), QUrl::FullyDecoded); };
    ReportedAnswer answer;
    answer.question = value("q");
    const QString ok = value("ok");
    bool secondsOk = false;
    bool charsOk = false;
    answer.seconds = value("seconds").toDouble(&secondsOk);
    answer.chars = value("chars").toInt(&charsOk);
    if (answer.question.isEmpty() || (ok != QLatin1String("1") && ok != QLatin1String("0")) || !secondsOk ||
        !std::isfinite(answer.seconds) || answer.seconds < 0 || !charsOk || answer.chars < 0)
        return std::nullopt;
    answer.correct = ok == QLatin1String("1");
    answer.wrong = value("wrong");
    answer.mode = value("mode");
    if (answer.mode != QLatin1String("cangjie") && answer.mode != QLatin1String("quick"))
        answer.mode.clear();
    answer.hints = value("hints") == QLatin1String("1");
    answer.typed = value("typed");
    answer.timedOut = value("timeout") == QLatin1String("1");
    return answer;
}

std::optional<ModeChoice> parseModeCommand(const QString& args) {
    const QStringList parts = args.trimmed().toLower().split(QLatin1Char(','));
    if (parts.size() != 2 || (parts[0] != QLatin1String("cangjie") && parts[0] != QLatin1String("quick")) ||
        (parts[1] != QLatin1String("hints") && parts[1] != QLatin1String("nohints")))
        return std::nullopt;
    return ModeChoice{parts[0], parts[1] == QLatin1String("hints")};
}

} // namespace record
