#pragma once
// One undoable change of the package's material: the edits before and after it. Undo and redo put one of
// the two back and let the window show it. Changes with the same merge id in a row (typing in one text)
// become one step.
#include "content/edits.h"

#include <QUndoCommand>
#include <functional>

namespace editor {

class SnapshotCommand : public QUndoCommand {
public:
    using Apply = std::function<void(const content::Edits&)>;
    SnapshotCommand(const QString& text, content::Edits before, content::Edits after, Apply apply, int mergeId = -1)
        : QUndoCommand(text), m_before(std::move(before)), m_after(std::move(after)), m_apply(std::move(apply)),
          m_mergeId(mergeId) {}
    void undo() override { m_apply(m_before); }
    void redo() override {
        if (m_first) // the change is already made when the command is pushed
            m_first = false;
        else
            m_apply(m_after);
    }
    int id() const override { return m_mergeId; }
    bool mergeWith(const QUndoCommand* other) override {
        m_after = static_cast<const SnapshotCommand*>(other)->m_after;
        return true;
    }

private:
    content::Edits m_before, m_after;
    Apply m_apply;
    int m_mergeId;
    bool m_first = true;
};

} // namespace editor
