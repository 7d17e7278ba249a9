#include "menunode.h"

#include "nodeblocks.h"

#include <algorithm>

namespace {

size_t blockSize(qsizetype keySize)
{
    return sizeof(MenuNode) + size_t(keySize) * sizeof(char16_t);
}

} // namespace

std::unique_ptr<MenuNode> MenuNode::create(QStringView key, QString text)
{
    static_assert(alignof(MenuNode) % alignof(char16_t) == 0 && alignof(MenuNode) <= 8);
    Q_ASSERT(key.size() < (qsizetype(1) << 31));
    void *block = NodeBlocks::allocate(blockSize(key.size()));
    auto *node = new (block) MenuNode(key.size(), std::move(text));
    std::copy(key.utf16(), key.utf16() + key.size(), reinterpret_cast<char16_t *>(node + 1));
    return std::unique_ptr<MenuNode>(node);
}

void MenuNode::operator delete(MenuNode *node, std::destroying_delete_t)
{
    const size_t size = blockSize(node->m_keySize);
    node->~MenuNode();
    NodeBlocks::release(node, size);
}

MenuNode::~MenuNode()
{
    // Dismantled level by level instead of recursively, so that a very deep menu cannot
    // exhaust the stack.
    std::vector<std::unique_ptr<MenuNode>> pending = std::move(m_children);
    while (!pending.empty()) {
        std::unique_ptr<MenuNode> node = std::move(pending.back());
        pending.pop_back();
        for (auto &child : node->m_children)
            pending.push_back(std::move(child));
        node->m_children.clear();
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
