#pragma once
// The package's practice settings, the [Practice] group of its tamo.ini: how an export chooses its
// questions. One reader for every setting of the group, so a new key is added here.
#include <QString>

namespace content {

struct PracticeSettings {
    // Choice=adaptive (the default, also for a missing or unknown value): questions from the pupil's
    // learning record; Choice=random: twenty random questions, exactly as without a record.
    bool adaptive = true;
};

// Reads packageRoot + "tamo.ini" (packageRoot ends in '/'); a missing file or group gives the defaults.
PracticeSettings practiceSettings(const QString& packageRoot);

} // namespace content
