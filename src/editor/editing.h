#pragma once
// What an editor page needs of the editor: the package's material to read, the one undoable way to change
// it, a folder for the session's new files, and a way to tell the user something. Pages and models hold
// this, not the window that provides it, so each depends only on what it uses.
#include "content/packagecontent.h"
#include "services/message.h"

#include <QString>
#include <functional>

namespace editor {

class Editing {
public:
    virtual const content::PackageContent& content() const = 0;
    // Makes one undoable change: mutate gets the current edits to change. A mutate that changes nothing
    // makes no step. The pages of the games the change touched show it, and those games are checked again.
    virtual void change(const QString& description, const std::function<void(content::Edits&)>& mutate,
                        int mergeId = -1) = 0;
    // Changes the package's named lists on the files (content::PackageContent's list operations): no
    // undoable change. Refused, the user told why, while anything is unsaved; after it every page shows
    // the package anew and it is checked again. False when it did not happen.
    virtual bool changeLists(const std::function<Status(content::PackageContent&)>& operation) = 0;
    // A folder that lives as long as the session, for sounds made or imported before they are saved.
    virtual QString scratchFolder() const = 0;
    // Shows text to the user: a warning unless another icon is given.
    virtual void tell(const QString& text, MsgIcon icon = MsgIcon::Exclamation) = 0;

protected:
    ~Editing() = default;
};

} // namespace editor
