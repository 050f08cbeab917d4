#pragma once
// The page of game 1: its pictures with a preview. A new picture is converted to PNG and named from its key
// letter, so that the name's second character is the key the player types ("kA-…png"); pictures can be
// renamed and removed.
#include <QWidget>

class QLabel;
class QListWidget;

namespace editor {

class Editing;

class PicturesPage : public QWidget {
    Q_OBJECT
public:
    explicit PicturesPage(Editing& editing, QWidget* parent = nullptr);
    QListWidget* list() const { return m_list; }
    // Shows the material as the content holds it now (after a change of this game).
    void reload();
    void select(int row);

    // The actions, callable without their dialogs. Each says why when it cannot.
    bool addPicture(const QString& imageFile, const QString& key);
    bool renamePicture(int row, const QString& newName);
    void removePicture(int row);
    // The file name a new picture with this key gets ("k" + key + "-" + a name from the file + ".png").
    QString nameFor(const QString& imageFile, const QString& key) const;

private:
    void askAdd();
    void askRename();
    void showPreview();
    QPixmap pixmapOf(int row) const;

    Editing& m_editing;
    QListWidget* m_list;
    QLabel* m_preview;
};

} // namespace editor
