#include "content/edits.h"

#include "content/gameformat.h"

namespace content {
namespace {
// The new sounds of one game, both languages.
QMap<QString, QString> soundsOf(const QMap<QString, QString>& sounds, int game) {
    QMap<QString, QString> of;
    for (Language l : Languages) {
        const QString folder = soundFolder(game, l);
        for (auto it = sounds.lowerBound(folder); it != sounds.cend() && it.key().startsWith(folder); ++it)
            of.insert(it.key(), it.value());
    }
    return of;
}
} // namespace

bool Edits::sameGame(const Edits& other, int game) const {
    switch (game) {
    case 1:
        return pictures == other.pictures;
    case 2:
    case 3:
        return lines[game - 2] == other.lines[game - 2] && codes[game - 2] == other.codes[game - 2] &&
               soundsOf(sounds, game) == soundsOf(other.sounds, game);
    case 4:
        return lines[2] == other.lines[2];
    case 5:
        return poems == other.poems;
    }
    return true;
}

} // namespace content
