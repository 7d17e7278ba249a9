#pragma once

#include <QStringView>

#include <vector>

class MenuNode;

// Finds a node by its key in constant time. Open addressing over one flat array of hash
// and node: probing touches a single cache line per step and reads a key's characters
// only when the hashes match, which keeps loading a large menu close to linear.
class KeyIndex
{
public:
    MenuNode *find(QStringView key) const;
    // Adds node under its key. Returns nullptr when it was added, or the node that holds
    // the key already, in which case nothing changes.
    MenuNode *insert(MenuNode *node);
    void remove(const MenuNode *node);
    void clear();
    void reserve(qsizetype count);
    qsizetype size() const { return m_size; }

private:
    struct Slot
    {
        size_t hash = 0;
        MenuNode *node = nullptr;
    };

    static size_t hashOf(QStringView key);
    size_t mask() const { return m_slots.size() - 1; }
    void rehash(size_t slotCount);

    std::vector<Slot> m_slots;
    qsizetype m_size = 0;
};
