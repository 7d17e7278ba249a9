#pragma once

#include <QStringView>

#include <cstdint>
#include <vector>

class MenuNode;

// Finds a node by its key in constant time. Open addressing over one flat array of words,
// each a node's address with, in the bits no address uses, some bits of its key's hash and its
// distance from its home slot: probing touches a single cache line per step and reads a key's
// characters only when those bits match, removing reads no other node's key, which keeps
// loading a large menu close to linear, and a key costs the index a single word, half of what
// a hash and an address side by side would.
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
    // The slot where a table of slotCount slots, a power of two, looks for key first; for
    // tests that crowd keys around one slot.
    static size_t homeSlot(QStringView key, size_t slotCount) { return hashOf(key) & (slotCount - 1); }

private:
    class Slot
    {
    public:
        Slot() = default;
        // The node whose key has hash, standing distance slots after its home slot.
        Slot(size_t hash, MenuNode *node, size_t distance);
        MenuNode *node() const;
        // Whether the slot may hold a node whose key has this hash; the key decides.
        bool mayHold(size_t hash) const;
        // The home slot of the node the slot at index holds, in a table of mask + 1 slots.
        size_t home(size_t index, size_t mask) const;
        // The same slot moved distance slots closer to its home.
        Slot movedBack(size_t distance) const;

    private:
#if SIZE_MAX > 0xFFFFFFFFu
        std::uint64_t m_word = 0;
#else
        std::uint32_t m_hash = 0;
        MenuNode *m_node = nullptr;
#endif
    };

    static size_t hashOf(QStringView key);
    static size_t hashOf(const MenuNode *node);
    size_t mask() const
    {
        return m_slots.size() - 1;
    }
    void rehash(size_t slotCount) const;
    // Takes in the nodes handed over with insertNew.
    void indexPending() const;

    // The slots are filled when they are first needed, so a lookup may fill them.
    mutable std::vector<Slot> m_slots;
    mutable qsizetype m_size = 0;
    mutable std::vector<MenuNode *> m_pending;
    qsizetype m_reserved = 0;
};
