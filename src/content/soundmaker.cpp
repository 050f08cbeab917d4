#include "content/soundmaker.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>

namespace content::sound {
namespace {
constexpr int kTimeoutMs = 60000;

QString tr(const char* text) {
    return QCoreApplication::translate("content::Sound", text);
}

QString missingProgram(const QString& program) {
    return tr("沒有安裝 %1（Debian：sudo apt-get install %1）").arg(program);
}

bool finished(QProcess& p, const QString& program, QString& error) {
    if (!p.waitForStarted(kTimeoutMs)) {
        error = missingProgram(program);
        return false;
    }
    if (!p.waitForFinished(kTimeoutMs) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0) {
        error = tr("%1 失敗：%2").arg(program, QString::fromLocal8Bit(p.readAllStandardError()).trimmed());
        p.kill();
        p.waitForFinished();
        return false;
    }
    return true;
}

bool nonEmpty(const QString& path, QString& error) {
    if (QFileInfo(path).size() > 0)
        return true;
    error = tr("沒有產生聲音檔 %1").arg(path);
    return false;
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

bool speak(Language language, const QString& text, const QString& mp3Path, QString& error) {
    const QStringList missing = missingSpeechTools();
    if (!missing.isEmpty()) {
        error = missingProgram(missing.join(QLatin1Char(' ')));
        return false;
    }
    QProcess espeak, lame;
    espeak.setStandardOutputProcess(&lame);
    // The text goes after "--", so a text starting with '-' is never taken for an option.
    espeak.start(QStringLiteral("espeak-ng"),
                 {QStringLiteral("-v"), voice(language), QStringLiteral("-s"), QStringLiteral("140"),
                  QStringLiteral("--stdout"), QStringLiteral("--"), text});
    lame.start(QStringLiteral("lame"), {QStringLiteral("--quiet"), QStringLiteral("-b"), QStringLiteral("48"),
                                        QStringLiteral("-m"), QStringLiteral("m"), QStringLiteral("-"), mp3Path});
    if (!finished(espeak, QStringLiteral("espeak-ng"), error)) {
        lame.kill(); // it would wait for the rest of a speech that never comes
        lame.waitForFinished();
        return false;
    }
    return finished(lame, QStringLiteral("lame"), error) && nonEmpty(mp3Path, error);
}

bool importRecording(const QString& source, const QString& mp3Path, QString& error) {
    const QString suffix = QFileInfo(source).suffix().toLower();
    if (suffix == QLatin1String("mp3")) {
        QFile::remove(mp3Path);
        if (!QFile::copy(source, mp3Path)) {
            error = tr("無法複製 %1").arg(source);
            return false;
        }
        return true;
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
    return finished(p, program, error) && nonEmpty(mp3Path, error);
}

} // namespace content::sound
