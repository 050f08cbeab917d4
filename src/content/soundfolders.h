#pragma once
// SoundFolders: the names of the sounds a package's sound folders hold (data/GameData/gameN_cant/ and
// gameN_mand/ of the games that speak), read once when the package is read and asked for each list line.
// A folder or a sound linked out of the package is no sound of it. A value; read() replaces what it held.
#include "content/gameformat.h"

#include <QMap>
#include <QSet>
#include <QString>
#include <utility>

namespace content {

class PackageLinks;

class SoundFolders {
public:
    // Reads the folders of the games that speak under root (the content root, ending in '/'), noting links out.
    void read(const QString& root, PackageLinks& links);
    // Whether the folder of game and language holds "<sound>.mp3".
    bool contains(int game, Language language, const QString& sound) const {
        const auto it = m_names.constFind({game, language});
        return it != m_names.cend() && it->contains(sound);
    }

private:
    QMap<std::pair<int, Language>, QSet<QString>> m_names; // (game, language) -> sound names
};

} // namespace content
