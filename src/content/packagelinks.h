#pragma once
// PackageLinks: the links met while a package's material is read that lead out of its content root
// (content/packagepath.h). Whatever lies behind such a link is read as missing; the links are kept per game
// so that the checker can name them and a save refuses to write through them. One object serves one
// reading of one root: reset() starts it afresh, then the reader asks inside() and filesInside() for each
// path it is about to read. Not thread-safe; owned by the package material that reads with it.
#include "content/packagepath.h"

#include <QList>
#include <QMap>
#include <QSet>
#include <QString>
#include <QStringList>

namespace content {

class PackageLinks {
public:
    // Forgets what earlier readings met; root (ending in '/') is the content root read from now on.
    void reset(const QString& root);

    // Whether relative (package-relative) lies inside the root; when not, the link that leads out is noted
    // for game and relative counts as read outside.
    bool inside(int game, const QString& relative);
    // The files of a folder of game's material that lie inside the root, as modFSO lists them.
    QStringList filesInside(int game, const QString& folder, const QString& suffix);
    // Notes each link of folder (package-relative) and below it that leads out, for game. The launcher's
    // copy of a game's data folder refuses such a link.
    void noteLinksIn(int game, const QString& folder);

    // The links noted for game (1 to 5), in the order they were met.
    QList<OutsideLink> outsideLinks(int game) const { return m_links.value(game); }
    // Whether the package-relative path was read as missing because a link takes it out of the root.
    bool leadsOutside(const QString& relative) const { return m_outsidePaths.contains(relative); }

private:
    void note(int game, const OutsideLink& link);

    QString m_root;
    QMap<int, QList<OutsideLink>> m_links; // game -> links
    QSet<QString> m_outsidePaths;
};

} // namespace content
