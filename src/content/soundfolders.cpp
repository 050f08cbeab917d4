#include "content/soundfolders.h"

#include "content/games.h"
#include "content/packagelinks.h"

#include <QFile>
#include <QFileInfo>

#include <filesystem>
#include <system_error>

namespace content {

void SoundFolders::read(const QString& root, PackageLinks& links) {
    m_names.clear();
    for (const GameInfo& g : Games) {
        if (!g.speaks)
            continue;
        const int game = g.number;
        for (Language l : Languages) {
            QSet<QString>& names = m_names[{game, l}];
            // The folder's names only, the file type from the listing itself: a folder of thousands of sounds
            // is read without a file-information lookup per entry. The ending is matched exactly, as the
            // launcher copies "<name>.mp3" on a file system that tells case apart.
            // A folder or a sound linked out of the package is no sound of it.
            std::error_code error;
            const QString relative = soundFolder(game, l);
            if (!QFileInfo(root + relative).isDir() || !links.inside(game, relative))
                continue;
            const std::filesystem::path folder(QFile::encodeName(root + relative).toStdString());
            for (const auto& entry : std::filesystem::directory_iterator(folder, error)) {
                std::error_code typeError;
                if (!entry.is_regular_file(typeError))
                    continue;
                const QString name = QFile::decodeName(entry.path().filename().c_str());
                if (name.endsWith(QLatin1String(".mp3")) &&
                    (!entry.is_symlink(typeError) || links.inside(game, relative + name)))
                    names.insert(name.chopped(4));
            }
        }
    }
}

} // namespace content
