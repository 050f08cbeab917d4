#pragma once
// Whose a pupil's record file is. A record states its pupil's account in its own meta, which the pupil can
// change; the file's owner is set by the system. The launcher writes each pupil's record in their own home,
// so there the owner's login name is the account. A file owned by root or by the one making the report was
// copied (by the teacher or a technician) and says nothing of its pupil: the record's own account, else the
// name the copy was given, stands then, as the record summary finds it.
#include "record/recordsummary.h"

#include <QString>

namespace report {

// The login name of the owner of the file at path, when that owner tells the pupil (not root, not the
// user running this, a name the system knows); else empty.
QString ownerAccount(const QString& path);

// Gives summary the account of its file's owner when there is one (see ownerAccount), keeping the account
// the record states in PupilReport::statedAccount, which marks the pupil when it differs.
void takeOwnerAccount(const QString& path, record::RecordSummary* summary);

// The account a pupil's record states when it differs from the one the report shows (empty otherwise).
QString differingAccount(const record::PupilReport& pupil);

} // namespace report
