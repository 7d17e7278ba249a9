#pragma once

#include "editorstate.h"
#include "treechanges.h"

#include <functional>

// One edit of the menu as one step of the history. The edit runs once, while the tree
// records what it changes; undo and redo then replay those changes on the same nodes and
// put the rest of the editor state back as the edit found or left it.
class EditStep
{
public:
    explicit EditStep(EditorState &state);

    // Runs the edit. Returns false when it changed neither the tree nor the last key issued;
    // such an edit is no step. An edit that throws is taken back before the exception leaves.
    bool perform(const std::function<void()> &edit);

    void undo();
    void redo();

    // The nodes the step keeps out of the tree while it stands, as its changes count them.
    qsizetype heldNodeCount() const { return m_changes.heldNodeCount(); }

private:
    EditorState &m_state;
    TreeChanges m_changes;
    EditorState::Snapshot m_before;
    EditorState::Snapshot m_after;
    // The edit stored the field into the node it showed.
    bool m_storedFunctionText = false;
};
