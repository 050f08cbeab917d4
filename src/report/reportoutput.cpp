#include "report/reportoutput.h"

#include "services/atomicfile.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <filesystem>

namespace report {
namespace {

QString tr(const char* text) {
    return QCoreApplication::translate("report", text);
}

// True when both paths name one existing file (through links, hard links or other spellings).
bool sameFile(const QString& a, const QString& b) {
    std::error_code ec;
    const bool same = std::filesystem::equivalent(std::filesystem::path(QFile::encodeName(a).toStdString()),
                                                  std::filesystem::path(QFile::encodeName(b).toStdString()), ec);
    return same && !ec;
}

// Two outputs that do not exist yet are one file when their paths, made absolute and clean, are one.
bool samePath(const QString& a, const QString& b) {
    return QDir::cleanPath(QFileInfo(a).absoluteFilePath()) == QDir::cleanPath(QFileInfo(b).absoluteFilePath());
}

} // namespace

Status checkOutputs(const QStringList& outputs, const QStringList& inputs) {
    for (qsizetype i = 0; i < outputs.size(); ++i) {
        const QString& output = outputs[i];
        QString file;
        TAMO_RETURN_IF_ERROR(AtomicFile::targetOf(output, &file));
        for (const QString& input : inputs)
            if (sameFile(output, input) || samePath(file, input))
                return Status::invalid(output, input);
        for (qsizetype j = 0; j < i; ++j)
            if (sameFile(output, outputs[j]) || samePath(output, outputs[j]))
                return Status::invalid(output, outputs[j]);
    }
    return Status::ok();
}

Status writeOutput(const QString& path, const QByteArray& bytes) {
    return AtomicFile::write(path, bytes);
}

QString describe(const Status& status) {
    // The file and the detail are data (paths a user typed): they fill the patterns, never are one.
    switch (status.code()) {
    case Status::Code::Ok:
        return {};
    case Status::Code::InvalidInput:
        return tr("%1：和 %2 是同一個檔案，報告不會寫在它上面；請另選一個檔案名稱")
            .arg(status.context(), status.detail());
    case Status::Code::NotAFile:
        return tr("%1：%2，報告不會寫在它上面；請給一個檔案名稱").arg(status.context(), status.detail());
    case Status::Code::NoSpace:
        return tr("%1：磁碟已滿，無法寫入（%2）").arg(status.context(), status.detail());
    default:
        return tr("%1：無法寫入（%2）").arg(status.context(), status.detail());
    }
}

} // namespace report
