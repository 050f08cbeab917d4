#include "report/recordowner.h"

#include <QFile>

#ifdef Q_OS_UNIX
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace report {

QString ownerAccount(const QString& path) {
#ifdef Q_OS_UNIX
    struct stat st {};
    if (::stat(QFile::encodeName(path).constData(), &st) != 0 || st.st_uid == 0 || st.st_uid == ::geteuid())
        return {};
    const passwd* owner = ::getpwuid(st.st_uid);
    return owner && owner->pw_name ? QString::fromLocal8Bit(owner->pw_name) : QString();
#else
    Q_UNUSED(path);
    return {};
#endif
}

void takeOwnerAccount(const QString& path, record::RecordSummary* summary) {
    const QString owner = ownerAccount(path);
    if (!owner.isEmpty())
        summary->pupil.account = owner;
}

QString differingAccount(const record::PupilReport& pupil) {
    return pupil.statedAccount.isEmpty() || pupil.statedAccount == pupil.account ? QString() : pupil.statedAccount;
}

} // namespace report
