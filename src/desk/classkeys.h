#pragma once
// A class's Cangjie keys on the teacher's desk: every pupil's key mastery (record::KeyMastery, from the
// typed codes of games 2 and 3) added up, and the confusions that cost the class most, each with how many
// of its pupils made it. Qt Core only.
#include "record/keymastery.h"

#include <QList>

namespace desk {

struct ClassData;

// A confusion of the class: how often its pupils made it, and how many of them.
struct ClassConfusion {
    record::Confusion confusion;
    int pupils = 0;
    bool operator==(const ClassConfusion&) const = default;
};

record::KeyMastery classKeys(const ClassData& data);
// The confusions that cost the class most: most often first, then made by most pupils, then by the
// needed key and the typed one; at most count.
QList<ClassConfusion> classConfusions(const ClassData& data, int count);

} // namespace desk
