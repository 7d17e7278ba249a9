#include "menunode.h"

#include "nodeblocks.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <new>
#include <vector>

namespace {

size_t blockSize(size_t keySize, size_t tagRoom)
{
    return sizeof(MenuNode) + (keySize + tagRoom) * sizeof(char16_t);
}

// Room for a tag of size characters and the menu number 0 in front of it, widened to the end
// of the block's last word, which would be padding otherwise.
size_t tagRoomFor(size_t keySize, size_t tagSize)
{
    constexpr size_t charactersAWord = 8 / sizeof(char16_t);
    // A tag beyond its room leaves the buffer's address there.
    constexpr size_t pointerRoom = (sizeof(char16_t *) + sizeof(char16_t) - 1) / sizeof(char16_t);
    const size_t used = keySize + std::max(tagSize + 1, pointerRoom);
    return (used + charactersAWord - 1) / charactersAWord * charactersAWord - keySize;
}

// A tag beyond its room: buffers grow by doubling, so that a tag growing a character at a
// time is not copied each time. The size alone tells the buffer's capacity.
size_t tagBufferCapacity(size_t tagSize)
{
    return std::bit_ceil(std::max<size_t>(tagSize, 16));
}

} // namespace

std::unique_ptr<MenuNode> MenuNode::create(QStringView key, QString text, QStringView tag)
{
    auto node = createWithTag(key, std::move(text), tag.size());
    if (!tag.isEmpty())
        std::memcpy(node->tagRoomCharacters(), tag.utf16(), size_t(tag.size()) * sizeof(char16_t));
    return node;
}

std::unique_ptr<MenuNode> MenuNode::createWithTag(QStringView key, QString text, qsizetype tagSize)
{
    static_assert(alignof(MenuNode) % 8 == 0 && sizeof(MenuNode) % 8 == 0);
    Q_ASSERT(key.size() < (qsizetype(1) << 31) && tagSize < (qsizetype(1) << 31));
    const size_t tagRoom = tagRoomFor(size_t(key.size()), size_t(tagSize));
    void *block = NodeBlocks::allocate(blockSize(size_t(key.size()), tagRoom));
    auto *node = new (block) MenuNode(key.size(), std::move(text), unsigned(tagRoom));
    if (!key.isEmpty())
        std::memcpy(reinterpret_cast<char16_t *>(node + 1), key.utf16(), size_t(key.size()) * sizeof(char16_t));
    node->m_tagSize = unsigned(tagSize);
    return std::unique_ptr<MenuNode>(node);
}

void MenuNode::operator delete(MenuNode *node, std::destroying_delete_t)
{
    const size_t size = blockSize(node->m_keySize, node->m_tagRoom);
    node->~MenuNode();
    NodeBlocks::release(node, size);
}

void MenuNode::writeTag(QStringView head, QStringView tail)
{
    const size_t size = size_t(head.size()) + size_t(tail.size());
    Q_ASSERT(size < (size_t(1) << 31));
    Q_ASSERT(m_tagRoom * sizeof(char16_t) >= sizeof(char16_t *));
    const bool hadBuffer = hasTagBuffer();
    char16_t *const old = hadBuffer ? tagBuffer() : nullptr;
    char16_t *const room = tagRoomCharacters();
    char16_t *target = room;
    if (size > m_tagRoom)
        target = hadBuffer && tagBufferCapacity(m_tagSize) == tagBufferCapacity(size)
                     ? old
                     : new char16_t[tagBufferCapacity(size)];
    if (!tail.isEmpty())
        std::memmove(target + head.size(), tail.utf16(), size_t(tail.size()) * sizeof(char16_t));
    std::copy(head.utf16(), head.utf16() + head.size(), target);
    // The room holds the buffer's address only once the tail has left it.
    if (target != room)
        std::memcpy(room, &target, sizeof target);
    if (hadBuffer && target != old)
        delete[] old;
    m_tagSize = unsigned(size);
}

MenuNode::~MenuNode()
{
    if (hasTagBuffer())
        delete[] tagBuffer();
    if (m_children.empty())
        return;
    // Dismantled with a list of levels instead of recursively, so that a very deep menu cannot
    // exhaust the stack; in pre-order, the order in which a loaded menu's nodes stand in
    // memory, so that the walk reads it front to back. A node goes as soon as its children are
    // taken from it. Where the list cannot grow, the rest of that subtree goes the slower way
    // that needs no memory: a destructor that finds none can only end the program.
    struct Level
    {
        ChildList nodes;
        size_t next = 0;
    };
    std::vector<Level> levels;
    const auto roomForOneMore = [&levels]() noexcept {
        if (levels.size() < levels.capacity())
            return true;
        try {
            levels.reserve(std::max<size_t>(16, 2 * levels.capacity()));
            return true;
        } catch (const std::bad_alloc &) {
            return false;
        }
    };
    if (!roomForOneMore()) {
        dismantleWithoutMemory(this);
        return;
    }
    levels.push_back({std::move(m_children)});
    while (!levels.empty()) {
        Level &level = levels.back();
        if (level.next == level.nodes.size()) {
            levels.pop_back();
            continue;
        }
        std::unique_ptr<MenuNode> node = std::move(level.nodes[level.next++]);
        if (node->m_children.empty())
            continue;
        if (!roomForOneMore()) {
            dismantleWithoutMemory(node.get());
            continue;
        }
        ChildList children = std::move(node->m_children);
        node.reset();
        levels.push_back({std::move(children)});
    }
}

// Down to the last child's last child, which goes, then on from its parent, through the parent
// links set on the way down; each node goes once its children are gone, so its own destructor
// ends at once. Every node is read twice, against once from the list of levels.
void MenuNode::dismantleWithoutMemory(MenuNode *top)
{
    MenuNode *node = top;
    while (true) {
        if (!node->m_children.empty()) {
            MenuNode *last = node->m_children[node->m_children.size() - 1].get();
            last->m_parent = node;
            node = last;
            continue;
        }
        if (node == top)
            break;
        MenuNode *parent = node->m_parent;
        parent->m_children.erase(parent->m_children.end() - 1);
        node = parent;
    }
}

MenuNode *MenuNode::next() const
{
    if (!m_parent || m_row + 1 >= m_parent->childCount())
        return nullptr;
    return m_parent->childAt(m_row + 1);
}

MenuNode *MenuNode::previous() const
{
    if (!m_parent || m_row == 0)
        return nullptr;
    return m_parent->childAt(m_row - 1);
}

MenuNode *MenuNode::nextInPreOrder() const
{
    if (MenuNode *first = child())
        return first;
    for (const MenuNode *node = this; node; node = node->parent()) {
        if (MenuNode *sibling = node->next())
            return sibling;
    }
    return nullptr;
}

MenuNode *MenuNode::nextInPreOrderWithin(const MenuNode *subtree) const
{
    if (MenuNode *first = child())
        return first;
    for (const MenuNode *node = this; node && node != subtree; node = node->m_parent) {
        if (MenuNode *sibling = node->next())
            return sibling;
    }
    return nullptr;
}

int MenuNode::level() const
{
    int ancestors = 0;
    for (const MenuNode *node = parent(); node; node = node->parent())
        ++ancestors;
    return ancestors;
}

bool MenuNode::isAncestorOf(const MenuNode *node) const
{
    for (const MenuNode *up = node ? node->m_parent : nullptr; up; up = up->m_parent) {
        if (up == this)
            return true;
    }
    return false;
}

void MenuNode::renumberChildrenFrom(int row)
{
    for (int i = row; i < childCount(); ++i)
        m_children[size_t(i)]->m_row = i;
}
