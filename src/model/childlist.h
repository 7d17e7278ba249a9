#pragma once

#include <cstddef>
#include <cstdint>
#include <iterator>
#include <utility>
#include <memory>
#include <new>
#include <vector>

class MenuNode;

// The children of a node, as a vector holds them, in one word: the address of a block with
// their count, its room and the children, or nothing for a node without children, as most
// nodes of a menu are. A std::vector takes three words in every node.
class ChildList
{
public:
    using Item = std::unique_ptr<MenuNode>;
    using iterator = Item *;
    using const_iterator = const Item *;

    ChildList() = default;
    explicit ChildList(std::vector<Item> &&items);
    ChildList(ChildList &&other) noexcept : m_block(other.m_block) { other.m_block = nullptr; }
    ChildList &operator=(ChildList &&other) noexcept;
    ChildList(const ChildList &) = delete;
    ChildList &operator=(const ChildList &) = delete;
    ~ChildList();

    std::size_t size() const { return m_block ? m_block->size : 0; }
    bool empty() const { return size() == 0; }
    std::size_t capacity() const { return m_block ? m_block->capacity : 0; }
    iterator begin() { return m_block ? m_block->items() : nullptr; }
    iterator end() { return begin() + size(); }
    const_iterator begin() const { return m_block ? m_block->items() : nullptr; }
    const_iterator end() const { return begin() + size(); }
    Item &operator[](std::size_t i) { return begin()[i]; }
    const Item &operator[](std::size_t i) const { return begin()[i]; }
    const Item &front() const { return *begin(); }

    // Each throws std::bad_alloc, changing nothing, when there is no room to grow.
    void reserve(std::size_t count);
    void push_back(Item item);
    // Puts the items of [first, last), which lie elsewhere, at position.
    template <typename MoveIterator>
    void insert(const_iterator position, MoveIterator first, MoveIterator last);
    void insert(const_iterator position, Item item) { insert(position, &item, &item + 1); }
    void erase(const_iterator first, const_iterator last);
    void erase(const_iterator position) { erase(position, position + 1); }
    void clear();
    // The children, moved into a vector; the list is left empty.
    std::vector<Item> release();
    // Exchanges the children with those of items; throws std::bad_alloc, changing nothing.
    void swap(std::vector<Item> &items);

private:
    struct Block
    {
        std::uint32_t size;
        std::uint32_t capacity;
        Item *items() { return reinterpret_cast<Item *>(this + 1); }
    };
    static_assert(sizeof(Block) % alignof(Item) == 0);

    // Room for at least count items, grown by doubling as a vector grows; returns the gap
    // of count - size() items opened at index.
    Item *openGap(std::size_t index, std::size_t count);

    Block *m_block = nullptr;
};

template <typename MoveIterator>
void ChildList::insert(const_iterator position, MoveIterator first, MoveIterator last)
{
    const std::size_t index = std::size_t(position - begin());
    const auto count = std::size_t(std::distance(first, last));
    Item *gap = openGap(index, count);
    for (std::size_t i = 0; i < count; ++i, ++first)
        new (gap + i) Item(std::move(*first));
}
