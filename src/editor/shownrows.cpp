#include "shownrows.h"

#include "model/menutree.h"

#include <algorithm>

namespace {

// Whether a comes before b in pre-order: an ancestor before its subtree, and of two nodes
// in different subtrees the one under the earlier sibling. Costs a walk up from each.
bool precedes(const MenuNode *a, const MenuNode *b)
{
    const int levelA = a->level();
    const int levelB = b->level();
    const MenuNode *upA = a;
    const MenuNode *upB = b;
    for (int level = levelA; level > levelB; --level)
        upA = upA->parent();
    for (int level = levelB; level > levelA; --level)
        upB = upB->parent();
    if (upA == upB)
        return levelA < levelB;
    while (upA->parent() != upB->parent()) {
        upA = upA->parent();
        upB = upB->parent();
    }
    return upA->row() < upB->row();
}

} // namespace

ShownRows::~ShownRows()
{
    setTree(nullptr);
}

void ShownRows::setTree(MenuTree *tree, std::function<void()> changed)
{
    for (const QMetaObject::Connection &connection : m_connections)
        QObject::disconnect(connection);
    m_connections.clear();
    m_tree = tree;
    invalidate();
    if (!tree)
        return;
    const auto marked = [this, changed = std::move(changed)] {
        invalidate();
        if (changed)
            changed();
    };
    m_connections = {
        QObject::connect(tree, &QAbstractItemModel::rowsInserted, marked),
        QObject::connect(tree, &QAbstractItemModel::rowsRemoved, marked),
        QObject::connect(tree, &QAbstractItemModel::rowsAboutToBeMoved, marked),
        QObject::connect(tree, &QAbstractItemModel::rowsMoved, marked),
        QObject::connect(tree, &QAbstractItemModel::modelAboutToBeReset, marked),
        QObject::connect(tree, &QAbstractItemModel::modelReset, marked),
        QObject::connect(tree, &QAbstractItemModel::layoutAboutToBeChanged, marked),
        QObject::connect(tree, &QAbstractItemModel::layoutChanged, marked),
        QObject::connect(tree, &MenuTree::expandedChanged, marked),
    };
}

const std::vector<MenuNode *> &ShownRows::nodes() const
{
    if (m_outOfDate)
        rebuild();
    return m_rows;
}

void ShownRows::rebuild() const
{
    m_rows.clear();
    m_deepestLevel = 0;
    int level = 0;
    MenuNode *node = m_tree ? m_tree->first() : nullptr;
    while (node) {
        m_rows.push_back(node);
        m_deepestLevel = std::max(m_deepestLevel, level);
        if (node->isExpanded() && node->child()) {
            node = node->child();
            ++level;
            continue;
        }
        while (node && !node->next()) {
            node = node->parent();
            --level;
        }
        if (node)
            node = node->next();
    }
    // After "alles schliessen" on a million rows the list need not keep their room.
    if (m_rows.capacity() > 2 * m_rows.size() + 4096)
        m_rows.shrink_to_fit();
    m_outOfDate = false;
}

MenuNode *ShownRows::nodeAt(int row) const
{
    const auto &shown = nodes();
    return row >= 0 && row < int(shown.size()) ? shown[size_t(row)] : nullptr;
}

int ShownRows::deepestLevel() const
{
    nodes();
    return m_deepestLevel;
}

bool ShownRows::isShown(const MenuNode *node)
{
    for (const MenuNode *up = node->parent(); up; up = up->parent()) {
        if (!up->isExpanded())
            return false;
    }
    return true;
}

int ShownRows::rowOf(const MenuNode *node) const
{
    if (!node || !isShown(node))
        return -1;
    const auto &shown = nodes();
    const auto found = std::lower_bound(shown.begin(), shown.end(), node, precedes);
    return found != shown.end() && *found == node ? int(found - shown.begin()) : -1;
}
