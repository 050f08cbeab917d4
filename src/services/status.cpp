#include "services/status.h"

#include <QCoreApplication>

#include <cerrno>
#include <cstring>

namespace {
QString tr(const char* text) {
    return QCoreApplication::translate("Status", text);
}
} // namespace

Status Status::fromErrno(int errnoValue, const QString& context) {
    const QString detail = QString::fromLocal8Bit(std::strerror(errnoValue));
    switch (errnoValue) {
    case ENOSPC:
    case EDQUOT:
        return noSpace(context, detail);
    case ENOENT:
        return notFound(context, detail);
    case EISDIR:
        return notAFile(context, detail);
    case EBUSY:
    case EAGAIN:
    case ETXTBSY:
        return busy(context, detail);
    default:
        return ioError(context, detail);
    }
}

Status Status::withContext(const QString& outer) const {
    if (isOk())
        return *this;
    const QString inner = m_state->context.isEmpty() ? m_state->detail : toString();
    return Status(m_state->code, outer, inner);
}

QString Status::toString() const {
    if (isOk())
        return QStringLiteral("OK");
    if (m_state->context.isEmpty())
        return m_state->detail;
    if (m_state->detail.isEmpty())
        return m_state->context;
    return m_state->context + QStringLiteral(": ") + m_state->detail;
}

QString Status::message() const {
    if (isOk())
        return {};
    QString sentence;
    switch (m_state->code) {
    case Code::Ok:
        return {};
    case Code::NotFound:
        sentence = tr("找不到：%1");
        break;
    case Code::NotAFile:
        sentence = tr("不是一般的檔案：%1");
        break;
    case Code::OutsideRoot:
        sentence = tr("連結到資料夾以外的地方：%1");
        break;
    case Code::Corrupt:
        sentence = tr("內容已損壞或格式不對：%1");
        break;
    case Code::InvalidInput:
        sentence = tr("無法使用：%1");
        break;
    case Code::IoError:
        sentence = tr("無法讀寫：%1");
        break;
    case Code::NoSpace:
        sentence = tr("磁碟已滿，無法寫入：%1");
        break;
    case Code::Busy:
        sentence = tr("另一個程式正在使用：%1");
        break;
    case Code::Unsupported:
        sentence = tr("不支援：%1");
        break;
    case Code::Refused:
        sentence = tr("伺服器拒絕了：%1");
        break;
    case Code::Unavailable:
        sentence = tr("暫時無法連接：%1");
        break;
    case Code::Cancelled:
        sentence = tr("已取消：%1");
        break;
    }
    // The context is user data (a path, a name): it fills the pattern once and is never a pattern itself.
    QString text = sentence.arg(m_state->context);
    if (!m_state->detail.isEmpty())
        text += QStringLiteral("（") + m_state->detail + QStringLiteral("）");
    return text;
}

const char* Status::codeName(Code code) {
    switch (code) {
    case Code::Ok:
        return "Ok";
    case Code::NotFound:
        return "NotFound";
    case Code::NotAFile:
        return "NotAFile";
    case Code::OutsideRoot:
        return "OutsideRoot";
    case Code::Corrupt:
        return "Corrupt";
    case Code::InvalidInput:
        return "InvalidInput";
    case Code::IoError:
        return "IoError";
    case Code::NoSpace:
        return "NoSpace";
    case Code::Busy:
        return "Busy";
    case Code::Unsupported:
        return "Unsupported";
    case Code::Refused:
        return "Refused";
    case Code::Unavailable:
        return "Unavailable";
    case Code::Cancelled:
        return "Cancelled";
    }
    return "?";
}
