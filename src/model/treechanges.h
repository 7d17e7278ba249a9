#pragma once

#include "keyindex.h"

#include <QString>

#include <memory>
#include <vector>

class MenuNode;
class MenuTree;

// The changes one edit made to the tree, in order, so that the edit can be taken back and
// made again on the very same nodes. A node that leaves the tree is kept here instead of
// being destroyed, and comes back with its key, text, tag and subtree; so every node that
// an editor state refers to before or after the edit is there again when that state is.
class TreeChanges
{
public:
    TreeChanges();
    ~TreeChanges();
    TreeChanges(const TreeChanges &) = delete;
    TreeChanges &operator=(const TreeChanges &) = delete;

    bool isEmpty() const { return m_changes.empty(); }
    // The nodes these changes keep out of the tree while the edit stands: the subtrees it
    // removed and the tree it replaced, counted as they left. Those left behind by an undo
    // are counted by the edit that takes them out again, or stand in the newest tree.
    qsizetype heldNodeCount() const { return m_heldNodeCount; }
    // Both run on the tree the changes were recorded on, in the state the edit left it
    // (undo) or found it (redo).
    void undo(MenuTree &tree);
    void redo(MenuTree &tree);
    // The node that the edit took out, moved, renamed or gave another tag, which undoing it
    // brings back where it was; nullptr for an edit that only added nodes, replaced the whole
    // tree or changed the tags of several nodes in a row.
    MenuNode *restoredNode() const;

private:
    friend class MenuTree;

    enum class Kind { Added, Removed, Moved, Text, Tag, Replaced };

    struct Change
    {
        Kind kind;
        // Added, Removed, Text, Tag: the node; Moved: the first node moved.
        MenuNode *node = nullptr;
        // Added, Removed: the node while it is out of the tree.
        std::unique_ptr<MenuNode> held{};
        // Added, Removed: where the node stands in the tree; Moved: where the nodes came from.
        MenuNode *parent = nullptr;
        int row = 0;
        // Moved: where the nodes went, and how many.
        MenuNode *to = nullptr;
        int toRow = 0;
        int count = 0;
        // Text.
        QString before{};
        QString after{};
        // Tag: the tags that changed one after the other, the first of them in node. Kept in one
        // change, so that an edit of many function texts costs a small record a node.
        struct TagEdit
        {
            MenuNode *node;
            QString before;
            QString after;
        };
        std::vector<TagEdit> tags{};
        // Replaced: the top-level nodes that are not in the tree, with their keys.
        std::vector<std::unique_ptr<MenuNode>> otherNodes{};
        KeyIndex otherKeys{};
    };

    bool onlyTags() const;

    std::vector<Change> m_changes;
    qsizetype m_heldNodeCount = 0;
};
