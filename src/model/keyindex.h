#pragma once

#include <QStringView>

#include <vector>

class MenuNode;

// Finds a node by its key in constant time. Open addressing over one flat array of hash
// and node: probing touches a single cache line per step and reads a key's characters
// only when the hashes match, which keeps loading a large menu close to linear.
//
// A reader that knows its keys are new hands its nodes over with insertNew; they are taken in
// all at once when the index is next asked, a few slots fetched ahead of their use, instead of
// one cache miss after the other. A tree that is only read and never asked, as menu2asm reads
// one, needs no slots at all.
class KeyIndex
{
public:
    MenuNode *find(QStringView key) const;
    // Adds node under its key. Returns nullptr when it was added, or the node that holds
    // the key already, in which case nothing changes.
    MenuNode *insert(MenuNode *node);
    // Adds a node whose key no node in the index holds, as insert would.
    void insertNew(MenuNode *node) { m_pending.push_back(node); }
    void remove(const MenuNode *node);
    void clear();
    void reserve(qsizetype count);
    qsizetype size() const { return m_size + qsizetype(m_pending.size()); }

private:
    struct Slot
    {
        size_t hash = 0;
        MenuNode *node = nullptr;
    };

    static size_t hashOf(QStringView key);
    size_t mask() const { return m_slots.size() - 1; }
    void rehash(size_t slotCount) const;
    // Takes in the nodes handed over with insertNew.
    void indexPending() const;

    // The slots are filled when they are first needed, so a lookup may fill them.
    mutable std::vector<Slot> m_slots;
    mutable qsizetype m_size = 0;
    mutable std::vector<MenuNode *> m_pending;
    qsizetype m_reserved = 0;
};
