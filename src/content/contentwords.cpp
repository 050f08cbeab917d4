#include "content/contentwords.h"

#include <QCoreApplication>
#include <QDir>

namespace content {
namespace {
QString tr(const char* text) {
    return QCoreApplication::translate("content::PackageContent", text);
}
} // namespace

QString describe(const Status& status) {
    // The context and detail are paths and file names: each fills the sentence once.
    const QString context = status.context();
    const QString detail = status.detail();
    switch (status.code()) {
    case Status::Code::Ok:
        return {};
    case Status::Code::OutsideRoot:
        return tr("沒有儲存：%1 連結到套件資料夾以外的地方，編輯器不會寫入或刪除套件以外的檔案。請把連結換成套件裡的"
                  "檔案或資料夾，再重新開啟套件。")
            .arg(context);
    case Status::Code::Unsupported:
        return tr("沒有儲存：編輯器無法如實讀出 %1，儲存會毀掉其中讀不出的文字。請先用文字編輯器把它另存為 "
                  "UTF-8 編碼，再重新開啟套件。")
            .arg(context);
    case Status::Code::Busy:
        if (!detail.isEmpty())
            break;
        return tr("沒有儲存：%1 在開啟後被其他程式或另一個編輯器修改了，儲存會蓋掉那些修改。").arg(context);
    case Status::Code::Refused:
        if (detail.isEmpty())
            return tr("無法寫入 %1。請用檔案管理員或 chmod u+w 給予寫入權限，或把整個套件資料夾複製到可寫入的地方，"
                      "再在編輯器中開啟那個資料夾。")
                .arg(QDir::toNativeSeparators(context));
        return tr("無法寫入學校的內容資料夾 %1（不能寫入 %2）。請以系統管理員的身分開啟內容編輯器。")
            .arg(QDir::toNativeSeparators(context), QDir::toNativeSeparators(detail));
    default:
        break;
    }
    return status.message();
}

} // namespace content
