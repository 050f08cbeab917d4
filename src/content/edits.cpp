#include "content/edits.h"

#include "content/gameformat.h"
#include "content/games.h"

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

QList<Lesson> lessonsOf(const QList<Lesson>& lessons, int game) {
    QList<Lesson> of;
    for (const Lesson& l : lessons)
        if (l.game == game)
            of << l;
    return of;
}
} // namespace

QMap<int, QStringList> Edits::emptyLists() {
    QMap<int, QStringList> lists;
    for (const GameInfo& g : Games)
        if (g.material == Material::List)
            lists.insert(g.number, {});
    return lists;
}

QMap<int, Edits::Codes> Edits::emptyCodes() {
    QMap<int, Codes> codes;
    for (const GameInfo& g : Games)
        if (g.dictionary)
            codes.insert(g.number, {});
    return codes;
}

bool Edits::sameGame(const Edits& other, int game) const {
    const GameInfo* g = gameInfo(game);
    if (!g)
        return true;
    switch (g->material) {
    case Material::Pictures:
        return pictures == other.pictures;
    case Material::List:
        return lines.value(game) == other.lines.value(game) && codes.value(game) == other.codes.value(game) &&
               (!g->speaks || soundsOf(sounds, game) == soundsOf(other.sounds, game)) &&
               lessonsOf(lessons, game) == lessonsOf(other.lessons, game);
    case Material::Texts:
        return poems == other.poems;
    }
    return true;
}

} // namespace content
