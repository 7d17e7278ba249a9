#pragma once

#include "childlist.h"

#include <QString>
#include <QStringView>

#include <cstring>
#include <memory>
#include <new>
#include <vector>

// One entry of the device's menu. The tree owns its nodes; a node owns its children
// and knows its parent by a plain back pointer. Only MenuTree changes a node, so that
// every change reaches the views as a model signal.
//
// The key never changes, so its characters stand right behind the node, in the node's own
// block: a key costs no string of its own, and reading it touches the node's cache lines.
// The tag's characters follow the key in the same block, with room for the menu number the
// export writes in front of a command's tag; only a tag that outgrows that room gets a buffer
// of its own, whose address the room then holds. A menu read from a file thus costs no
// allocation per tag.
class MenuNode
{
public:
    static std::unique_ptr<MenuNode> create(QStringView key, QString text, QStringView tag = {});
    // The same with a tag of tagSize characters whose characters the maker writes.
    static std::unique_ptr<MenuNode> createWithTag(QStringView key, QString text, qsizetype tagSize);
    ~MenuNode();
    MenuNode(const MenuNode &) = delete;
    MenuNode &operator=(const MenuNode &) = delete;
    // The block holds the key too; it goes as a whole.
    static void operator delete(MenuNode *node, std::destroying_delete_t);

    QStringView keyView() const { return QStringView(keyCharacters(), qsizetype(m_keySize)); }
    QString key() const { return keyView().toString(); }
    const QString &text() const { return m_text; }
    // The menu number, "|", then the function text; empty until first written.
    QStringView tagView() const { return QStringView(tagCharacters(), qsizetype(m_tagSize)); }
    QString tag() const { return m_tagSize == 0 ? QString() : tagView().toString(); }
    bool isExpanded() const { return m_expanded != 0; }

    // The parent node, or nullptr for a top-level node.
    MenuNode *parent() const { return isTopLevel() ? nullptr : m_parent; }
    MenuNode *child() const { return m_children.empty() ? nullptr : m_children.front().get(); }
    MenuNode *next() const;
    MenuNode *previous() const;
    // The node after this one in pre-order: its first child, else its next sibling, else
    // the next sibling of the nearest ancestor that has one; nullptr after the last node.
    MenuNode *nextInPreOrder() const;
    // The same, but only within subtree, which is this node or one of its ancestors;
    // nullptr after subtree's last node. Works on a subtree outside the tree too.
    MenuNode *nextInPreOrderWithin(const MenuNode *subtree) const;

    bool isTopLevel() const { return m_parent && !m_parent->m_parent; }
    int childCount() const { return int(m_children.size()); }
    MenuNode *childAt(int row) const { return m_children[size_t(row)].get(); }
    // Position among the siblings, kept up to date by the tree so that walking a long
    // level list stays linear.
    int row() const { return m_row; }
    // Number of ancestors: 0 for a top-level node.
    int level() const;
    bool isAncestorOf(const MenuNode *node) const;

    // A word the tree keeps for an index that follows it (see MenuTree::claimIndexSlots), so
    // that the index finds its record of a node by it instead of hashing the node's address:
    // its records can then stand in the order of the nodes, as the nodes themselves do, and a
    // walk of the tree walks them front to back. The tree neither reads nor writes it; a new
    // node starts with 0. The word outlives the node's stay in the tree (a node taken out and
    // put back by undo keeps it), so an index must check that the record it names is the
    // node's own.
    quint32 indexSlot() const { return m_indexSlot; }
    void setIndexSlot(quint32 slot) const { m_indexSlot = slot; }

private:
    friend class MenuTree;

    // The tree's root has no key and is no block of its own.
    MenuNode() = default;
    MenuNode(qsizetype keySize, QString text, unsigned tagRoom)
        : m_text(std::move(text)), m_keySize(unsigned(keySize)), m_tagRoom(tagRoom)
    {}

    const char16_t *keyCharacters() const { return reinterpret_cast<const char16_t *>(this + 1); }
    char16_t *tagRoomCharacters() const
    {
        return const_cast<char16_t *>(reinterpret_cast<const char16_t *>(this + 1)) + m_keySize;
    }
    bool hasTagBuffer() const { return m_tagSize > m_tagRoom; }
    char16_t *tagBuffer() const
    {
        char16_t *buffer;
        std::memcpy(&buffer, tagRoomCharacters(), sizeof buffer);
        return buffer;
    }
    char16_t *tagCharacters() const { return hasTagBuffer() ? tagBuffer() : tagRoomCharacters(); }
    // The tag becomes head followed by tail; tail may lie in the tag itself, head may not.
    void writeTag(QStringView head, QStringView tail = {});
    void renumberChildrenFrom(int row);
    // Frees the node's subtree, leaving it without children, in constant memory.
    static void dismantleWithoutMemory(MenuNode *top);

    QString m_text;
    // The tree's invisible root for a top-level node; only the root itself has none.
    MenuNode *m_parent = nullptr;
    ChildList m_children;
    int m_row = 0;
    // Packed into one word with the key's size. A node takes 64 bytes before its key and its
    // tag.
    unsigned m_keySize : 31 = 0;
    unsigned m_expanded : 1 = 0;
    // The tag is in the room behind the key while it fits there.
    unsigned m_tagSize = 0;
    // The characters behind the key held for the tag, at least a pointer's worth; fixed when
    // the node is made.
    unsigned m_tagRoom = 0;
    mutable quint32 m_indexSlot = 0;
};
