#pragma once

#include "model/outcome.h"

#include <QObject>
#include <QUndoStack>

#include <functional>

class EditorState;
class MenuNode;

// Every change of the menu's content as one step that can be undone and redone: the
// popup commands, a rename in place, and the store of a function text by the
// node-selection step. Expanding, collapsing, saving and exporting change no content and
// leave the history as it is; an edit that changes nothing, a refused file among them,
// adds no step.
class EditHistory : public QObject
{
    Q_OBJECT

public:
    // Steps kept; the oldest go first.
    static constexpr int stepLimit = 200;

    explicit EditHistory(EditorState &state, QObject *parent = nullptr);

    QUndoStack &stack() { return m_stack; }
    void undo() { m_stack.undo(); }
    void redo() { m_stack.redo(); }

    // The popup command with this index; only load, save and export can fail, and any
    // command when the memory runs out: it is then refused and leaves no step.
    Outcome run(int index);
    // The node-selection step for a clicked node.
    void selectNode(MenuNode *node);
    // Renames the node in place; false, changing nothing, for a text the menu file cannot
    // hold.
    bool rename(MenuNode *node, const QString &text);

private:
    Outcome runCommand(int index);
    void perform(const QString &name, const std::function<void()> &edit);

    EditorState &m_state;
    QUndoStack m_stack;
};
