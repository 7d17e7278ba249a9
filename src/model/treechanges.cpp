#include "treechanges.h"

#include "menutree.h"

#include <algorithm>
#include <optional>

TreeChanges::TreeChanges() = default;

// Defined here, where menutree.h is included, because destroying the held nodes needs the complete
// MenuNode.
TreeChanges::~TreeChanges() = default;

// A replacement in many function texts changes only tags: views then hear of them once for
// each run of siblings, as the edit itself told them.
bool TreeChanges::onlyTags() const
{
    return !m_changes.empty() && std::all_of(m_changes.begin(), m_changes.end(), [](const Change &change) {
        return change.kind == Kind::Tag;
    });
}

void TreeChanges::undo(MenuTree &tree)
{
    std::optional<MenuTree::TagBatch> batch;
    if (onlyTags() && (m_changes.size() > 1 || m_changes.front().tags.size() > 1))
        batch.emplace(tree);
    for (auto change = m_changes.rbegin(); change != m_changes.rend(); ++change) {
        switch (change->kind) {
        case Kind::Added:
            change->held = tree.detach(change->node);
            break;
        case Kind::Removed:
            tree.attach(std::move(change->held), change->parent, change->row);
            break;
        case Kind::Moved:
            tree.moveRange(change->to, change->toRow, change->count, change->parent, change->row);
            break;
        case Kind::Text:
            tree.writeText(change->node, change->before);
            break;
        case Kind::Tag:
            for (auto tag = change->tags.rbegin(); tag != change->tags.rend(); ++tag)
                tree.writeTag(tag->node, tag->before);
            break;
        case Kind::Replaced:
            tree.swapNodes(change->otherNodes, change->otherKeys);
            break;
        }
    }
}

void TreeChanges::redo(MenuTree &tree)
{
    std::optional<MenuTree::TagBatch> batch;
    if (onlyTags() && (m_changes.size() > 1 || m_changes.front().tags.size() > 1))
        batch.emplace(tree);
    for (Change &change : m_changes) {
        switch (change.kind) {
        case Kind::Added:
            tree.attach(std::move(change.held), change.parent, change.row);
            break;
        case Kind::Removed:
            change.held = tree.detach(change.node);
            break;
        case Kind::Moved:
            tree.moveRange(change.parent, change.row, change.count, change.to, change.toRow);
            break;
        case Kind::Text:
            tree.writeText(change.node, change.after);
            break;
        case Kind::Tag:
            for (const Change::TagEdit &tag : change.tags)
                tree.writeTag(tag.node, tag.after);
            break;
        case Kind::Replaced:
            tree.swapNodes(change.otherNodes, change.otherKeys);
            break;
        }
    }
}

MenuNode *TreeChanges::restoredNode() const
{
    for (auto change = m_changes.rbegin(); change != m_changes.rend(); ++change) {
        if (change->kind == Kind::Removed)
            return change->node;
    }
    for (const Change &change : m_changes) {
        // Many tags at once are no node to take the user to.
        const bool singleMove = change.kind == Kind::Moved && change.count == 1;
        const bool singleTag = change.kind == Kind::Tag && change.tags.size() == 1;
        if (singleMove || singleTag || change.kind == Kind::Text)
            return change.node;
    }
    return nullptr;
}
