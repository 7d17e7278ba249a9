#include "childlist.h"

#include "menunode.h"

#include <algorithm>
#include <limits>
#include <new>
#include <utility>

ChildList::ChildList(std::vector<Item> &&items)
{
    if (items.empty())
        return;
    Item *gap = openGap(0, items.size());
    for (std::size_t i = 0; i < items.size(); ++i)
        new (gap + i) Item(std::move(items[i]));
    items.clear();
}

ChildList &ChildList::operator=(ChildList &&other) noexcept
{
    std::swap(m_block, other.m_block);
    return *this;
}

ChildList::~ChildList()
{
    clear();
    ::operator delete(m_block);
}

void ChildList::reserve(std::size_t count)
{
    if (count <= capacity())
        return;
    Block *old = m_block;
    const std::size_t size = old ? old->size : 0;
    auto *block = static_cast<Block *>(::operator new(sizeof(Block) + count * sizeof(Item)));
    block->size = std::uint32_t(size);
    block->capacity = std::uint32_t(count);
    if (old) {
        std::uninitialized_move(old->items(), old->items() + size, block->items());
        std::destroy(old->items(), old->items() + size);
        ::operator delete(old);
    }
    m_block = block;
}

void ChildList::push_back(Item item)
{
    insert(end(), std::move(item));
}

ChildList::Item *ChildList::openGap(std::size_t index, std::size_t count)
{
    const std::size_t size = this->size();
    const std::size_t needed = size + count;
    if (needed > std::numeric_limits<std::uint32_t>::max())
        throw std::bad_alloc();
    if (needed > capacity() || !m_block) {
        const std::size_t room = std::max<std::size_t>({needed, 2 * capacity(), 1});
        auto *block = static_cast<Block *>(::operator new(sizeof(Block) + room * sizeof(Item)));
        block->size = std::uint32_t(needed);
        block->capacity = std::uint32_t(std::min<std::size_t>(room, std::numeric_limits<std::uint32_t>::max()));
        if (Block *old = m_block) {
            Item *from = old->items();
            std::uninitialized_move(from, from + index, block->items());
            std::uninitialized_move(from + index, from + size, block->items() + index + count);
            std::destroy(from, from + size);
            ::operator delete(old);
        }
        m_block = block;
        return block->items() + index;
    }
    Item *items = m_block->items();
    // The last count items move into raw room, the others within the list.
    for (std::size_t i = size; i-- > index;) {
        if (i + count >= size)
            new (items + i + count) Item(std::move(items[i]));
        else
            items[i + count] = std::move(items[i]);
    }
    // The gap's items that were live are emptied and ended, so that it is raw room throughout.
    std::destroy(items + index, items + std::min(index + count, size));
    m_block->size = std::uint32_t(needed);
    return items + index;
}

void ChildList::erase(const_iterator first, const_iterator last)
{
    Item *items = begin();
    const auto from = std::size_t(first - items);
    const auto to = std::size_t(last - items);
    const std::size_t size = this->size();
    std::move(items + to, items + size, items + from);
    std::destroy(items + size - (to - from), items + size);
    if (m_block)
        m_block->size = std::uint32_t(size - (to - from));
}

void ChildList::clear()
{
    if (!m_block)
        return;
    std::destroy(m_block->items(), m_block->items() + m_block->size);
    m_block->size = 0;
}

std::vector<ChildList::Item> ChildList::release()
{
    std::vector<Item> items;
    items.reserve(size());
    for (Item &item : *this)
        items.push_back(std::move(item));
    clear();
    ::operator delete(m_block);
    m_block = nullptr;
    return items;
}

void ChildList::swap(std::vector<Item> &items)
{
    std::vector<Item> outgoing;
    outgoing.reserve(size());
    ChildList incoming(std::move(items));
    for (Item &item : *this)
        outgoing.push_back(std::move(item));
    *this = std::move(incoming);
    items = std::move(outgoing);
}
