#include "editstep.h"

#include "nodetag.h"

EditStep::EditStep(EditorState &state) : m_state(state) {}

bool EditStep::perform(const std::function<void()> &edit)
{
    m_before = m_state.snapshot();
    const QString shownFunctionText = m_before.current ? functionTextOf(m_before.current) : QString();
    MenuTree &tree = m_state.tree();
    tree.setRecorder(&m_changes);
    try {
        edit();
    } catch (...) {
        // An edit cut short, by an allocation that failed, leaves no part of itself behind.
        tree.setRecorder(nullptr);
        m_changes.undo(tree);
        m_state.restore(m_before);
        throw;
    }
    tree.setRecorder(nullptr);
    m_after = m_state.snapshot();
    m_storedFunctionText = m_before.current && m_state.tree().contains(m_before.current)
                           && functionTextOf(m_before.current) != shownFunctionText;
    // The last key issued counts too: loading an empty file into an empty tree changes it.
    return !m_changes.isEmpty() || m_after.lastKey != m_before.lastKey;
}

// The selection is put back after the replay; until then no view may move it, nor scroll to
// a node of its own choice when rows leave.
void EditStep::undo()
{
    m_state.selectionModel()->clearCurrentIndex();
    m_changes.undo(m_state.tree());
    m_state.restore(m_before);
    // The text this step stored was taken back from the node, and from the field with it:
    // left there, the next click would store it again.
    if (m_storedFunctionText)
        m_state.setFunctionText(functionTextOf(m_before.current));
    if (MenuNode *restored = m_changes.restoredNode())
        m_state.setSelectedNode(restored);
}

void EditStep::redo()
{
    m_state.selectionModel()->clearCurrentIndex();
    m_changes.redo(m_state.tree());
    m_state.restore(m_after);
}
