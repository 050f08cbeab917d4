#pragma once
// The certificate the launcher offers a pupil who has reached a new level: after a game, the pupil's
// record is read (record::summariseRecord, with the package's lesson path) and the level measured on the
// package's scale (report/progressfigures.h). A level above the one the launcher last told the pupil
// about (the record's meta KnownLevelKey, by name) is offered once: yes writes the certificate
// (report/certificate.h) into the pupil's documents folder and opens it; the level is known either way.
#include "record/recordsummary.h"
#include "report/certificate.h"
#include "report/progressfigures.h"

#include <QDate>
#include <QString>
#include <QUrl>

#include <functional>
#include <optional>

namespace record {
class Recorder;
}

namespace certificate {

// The record's meta key of the level the pupil was last told about.
inline const QString KnownLevelKey = QStringLiteral("level.known");

// The certificate of the pupil's level when it is above known (a name of the scale's bands; a name it
// no longer has counts as none); none for the first band, which every pupil starts at.
std::optional<report::Certificate> newLevel(const record::RecordSummary& summary, const progress::LevelScale& scale,
                                            const QString& known, QDate today);

// Where the pupil finds their certificates: their documents folder (made when missing), else home.
QString certificateFolder();

// Offers the certificate of a new level in the record recorder writes, for the package packageId whose
// content is at contentRoot: asks (a message with Yes and No, No the default), writes it into certificateFolder() (a
// name taken already gets " (2)" and so on) and opens it with open, then says where it is; a failure to
// write is said. Does nothing when the level is not new or the record cannot be read.
void offer(record::Recorder& recorder, const QString& packageId, const QString& contentRoot, QObject* parent,
           const std::function<void(const QUrl&)>& open);

} // namespace certificate
