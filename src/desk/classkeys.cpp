#include "desk/classkeys.h"

#include "desk/deskdata.h"

#include <algorithm>

namespace desk {

record::KeyMastery classKeys(const ClassData& data) {
    record::KeyMastery sum;
    for (const record::KeyMastery& keys : data.pupilKeys)
        sum += keys;
    return sum;
}

QList<ClassConfusion> classConfusions(const ClassData& data, int count) {
    QList<ClassConfusion> out;
    for (const record::Confusion& c : classKeys(data).topConfusions(26 * 26)) {
        ClassConfusion made{c, 0};
        for (const record::KeyMastery& keys : data.pupilKeys)
            made.pupils += keys.key(c.right).typedFor.value(c.typed) > 0;
        out << made;
    }
    std::stable_sort(out.begin(), out.end(), [](const ClassConfusion& a, const ClassConfusion& b) {
        if (a.confusion.times != b.confusion.times)
            return a.confusion.times > b.confusion.times;
        return a.pupils > b.pupils;
    });
    if (out.size() > count)
        out.resize(count);
    return out;
}

} // namespace desk
