#include "content/packagelinks.h"

#include "services/modfso.h"

#include <QFileInfo>

namespace content {

void PackageLinks::reset(const QString& root) {
    m_root = root;
    m_links.clear();
    m_outsidePaths.clear();
}

void PackageLinks::note(int game, const OutsideLink& link) {
    QList<OutsideLink>& links = m_links[game];
    if (!link.where.isEmpty() && !links.contains(link))
        links.append(link);
}

bool PackageLinks::inside(int game, const QString& relative) {
    if (isInsidePackage(m_root, m_root + relative))
        return true;
    m_outsidePaths.insert(relative);
    note(game, outsideLinkOf(m_root, relative));
    return false;
}

QStringList PackageLinks::filesInside(int game, const QString& folder, const QString& suffix) {
    if (!modFSO::FolderExists_FSO(m_root + folder) || !inside(game, folder))
        return {};
    QStringList names = modFSO::ListFiles_FSO(m_root + folder, suffix);
    // Only a link can lead out of a folder that lies inside.
    names.removeIf([&](const QString& name) {
        return QFileInfo(m_root + folder + name).isSymLink() && !inside(game, folder + name);
    });
    return names;
}

void PackageLinks::noteLinksIn(int game, const QString& folder) {
    for (const OutsideLink& link : outsideLinksIn(m_root, folder))
        note(game, link);
}

} // namespace content
