#include "content/soundmaker.h"

#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>

namespace content::sound {
namespace {
constexpr int kTimeoutMs = 60000;

// A program the sounds need is not installed: NotFound, naming it, with the Debian package to install.
Status missingProgram(const QString& program) {
    return Status::notFound(program, QStringLiteral("Debian: sudo apt-get install ") + program);
}

Status finished(QProcess& p, const QString& program) {
    if (!p.waitForStarted(kTimeoutMs))
        return missingProgram(program);
    if (!p.waitForFinished(kTimeoutMs) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0) {
        const QString said = QString::fromLocal8Bit(p.readAllStandardError()).trimmed();
        p.kill();
        p.waitForFinished();
        return Status::ioError(program, said);
    }
    return {};
}

Status nonEmpty(const QString& path) {
    if (QFileInfo(path).size() > 0)
        return {};
    return Status::ioError(path, QStringLiteral("no sound was made"));
}
} // namespace

QStringList missingSpeechTools() {
    QStringList missing;
    for (const QString& tool : {QStringLiteral("espeak-ng"), QStringLiteral("lame")})
        if (QStandardPaths::findExecutable(tool).isEmpty())
            missing << tool;
    return missing;
}

QString voice(Language language) {
    return language == Language::Cantonese ? QStringLiteral("yue") : QStringLiteral("cmn-latn-pinyin");
}

Status speak(Language language, const QString& text, const QString& mp3Path) {
    const QStringList missing = missingSpeechTools();
    if (!missing.isEmpty())
        return missingProgram(missing.join(QLatin1Char(' ')));
    QProcess espeak, lame;
    espeak.setStandardOutputProcess(&lame);
    // The text goes after "--", so a text starting with '-' is never taken for an option.
    espeak.start(QStringLiteral("espeak-ng"),
                 {QStringLiteral("-v"), voice(language), QStringLiteral("-s"), QStringLiteral("140"),
                  QStringLiteral("--stdout"), QStringLiteral("--"), text});
    lame.start(QStringLiteral("lame"), {QStringLiteral("--quiet"), QStringLiteral("-b"), QStringLiteral("48"),
                                        QStringLiteral("-m"), QStringLiteral("m"), QStringLiteral("-"), mp3Path});
    if (const Status spoken = finished(espeak, QStringLiteral("espeak-ng")); !spoken) {
        lame.kill(); // it would wait for the rest of a speech that never comes
        lame.waitForFinished();
        return spoken;
    }
    TAMO_RETURN_IF_ERROR(finished(lame, QStringLiteral("lame")));
    return nonEmpty(mp3Path);
}

Status importRecording(const QString& source, const QString& mp3Path) {
    const QString suffix = QFileInfo(source).suffix().toLower();
    if (suffix == QLatin1String("mp3")) {
        QFile::remove(mp3Path);
        QFile in(source);
        return in.copy(mp3Path) ? Status() : Status::ioError(source, in.errorString());
    }
    QProcess p;
    QString program;
    if (suffix == QLatin1String("wav") || suffix == QLatin1String("aif") || suffix == QLatin1String("aiff")) {
        program = QStringLiteral("lame");
        p.start(program, {QStringLiteral("--quiet"), QStringLiteral("-b"), QStringLiteral("48"), QStringLiteral("-m"),
                          QStringLiteral("m"), source, mp3Path});
    } else {
        program = QStringLiteral("ffmpeg");
        p.start(program,
                {QStringLiteral("-v"), QStringLiteral("error"), QStringLiteral("-y"), QStringLiteral("-i"), source,
                 QStringLiteral("-ac"), QStringLiteral("1"), QStringLiteral("-b:a"), QStringLiteral("48k"), mp3Path});
    }
    TAMO_RETURN_IF_ERROR(finished(p, program));
    return nonEmpty(mp3Path);
}

} // namespace content::sound
