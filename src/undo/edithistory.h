#pragma once

#include "outcome.h"

#include <QObject>

#include <functional>
#include <memory>
#include <vector>

class EditorState;
class EditStep;
class MenuNode;
namespace MenuCommands {
struct Command;
}

// Every change of the menu's content as one step that can be undone and redone: the
// popup commands, a rename in place, and the store of a function text by the
// node-selection step. Expanding, collapsing, saving and exporting change no content and
// leave the history as it is; an edit that changes nothing, a refused file among them,
// adds no step.
//
// The history is bounded twice: by its number of steps, and by the nodes its steps keep out
// of the tree (removed subtrees, replaced trees), where a step's memory lies. The oldest
// steps go first; the newest stays, however many nodes it holds, so the last edit can
// always be undone.
class EditHistory : public QObject
{
    Q_OBJECT

public:
    // Steps kept.
    static constexpr int stepLimit = 200;
    // Nodes kept out of the tree by all steps together, unless the newest alone holds more.
    // A node with its texts takes about 180 bytes: the bound is about 270 MB. A menu of a few
    // thousand nodes keeps all its steps, even 200 loads of it; a menu of a million keeps the
    // load of another million and the edits after it, but not two such loads.
    static constexpr qsizetype defaultNodeBudget = 1'500'000;

    explicit EditHistory(EditorState &state, QObject *parent = nullptr);
    EditHistory(EditorState &state, qsizetype nodeBudget, QObject *parent = nullptr);
    ~EditHistory() override;

    void undo();
    void redo();
    bool canUndo() const { return m_done > 0; }
    bool canRedo() const { return m_done < count(); }
    // Steps kept, and how many of them are done (the rest were undone and can be redone).
    int count() const { return int(m_steps.size()); }
    int index() const { return m_done; }
    // The nodes the kept steps hold out of the tree, as the budget counts them.
    qsizetype heldNodeCount() const { return m_heldNodes; }
    void clear();

    // Whether the menu is what was last saved or loaded: no step since, or undo and redo have
    // come back to it. A successful "speichern" or "laden" makes it so; at start the menu
    // counts as saved, unless markUnsaved says that it holds work no file has.
    bool isSaved() const { return m_done == m_saved; }
    void markUnsaved();

    // The popup command with this index, recorded as its row in the table of commands says;
    // only load, save and export can fail, and any command when the memory runs out: it is
    // then refused and leaves no step. Any other index does nothing.
    Outcome run(int index);
    // An edit that no row of the table of commands holds, as one step: a drop, a paste of given
    // entries, "alle ersetzen". An edit that changes nothing adds no step; one that fails gives
    // its outcome back, and should change nothing then. Refused, leaving no step, when the
    // memory runs out.
    Outcome runEdit(const std::function<Outcome()> &edit);
    // The node-selection step for a clicked node.
    void selectNode(MenuNode *node);
    // Renames the node in place; false, changing nothing, for a text the menu file cannot
    // hold.
    bool rename(MenuNode *node, const QString &text);

signals:
    // A step was added (older ones may have gone with it), undone or redone, or all went.
    void changed();
    // The menu was saved or loaded, or marked unsaved; undo, redo and new steps tell changed.
    void savedChanged();

private:
    Outcome run(const MenuCommands::Command &command);
    // Every step comes from here: the edit runs once while the step records what it changes.
    void perform(const std::function<void()> &edit);
    void push(std::unique_ptr<EditStep> step);
    void drop(int first, int last);
    void releaseDropped();

    EditorState &m_state;
    const qsizetype m_nodeBudget;
    std::vector<std::unique_ptr<EditStep>> m_steps;
    // The steps the last step added pushed out. Freeing the nodes of a large tree takes tens
    // of milliseconds, which the window spends once it has shown the edit, or the next edit
    // before it starts at the latest, so the memory is there for it again.
    std::vector<std::unique_ptr<EditStep>> m_dropped;
    int m_done = 0;
    // The number of steps done when the menu was last saved or loaded; -1 once no undo or
    // redo can come back there.
    int m_saved = 0;
    qsizetype m_heldNodes = 0;
};
