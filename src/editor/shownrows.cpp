#include "shownrows.h"

#include "menutree.h"

#include <algorithm>
#include <utility>

namespace {

// Whether the row's node comes before the node at the end of path in pre-order; path holds
// that node's ancestors from the top level down, then the node. An ancestor comes before its
// subtree, and of two nodes in different subtrees the one under the earlier sibling: the
// walk goes up from the row's node only, to where it meets the path.
bool comesBefore(const MenuNode *row, const std::vector<const MenuNode *> &path)
{
    const int pathLevel = int(path.size()) - 1;
    const int rowLevel = row->level();
    int level = rowLevel;
    const MenuNode *up = row;
    for (; level > pathLevel; --level)
        up = up->parent();
    if (up == path[size_t(level)])
        return rowLevel < pathLevel;
    while (up->parent() != path[size_t(level)]->parent()) {
        up = up->parent();
        --level;
    }
    return up->row() < path[size_t(level)]->row();
}

// The node after this one in pre-order among the shown nodes of the subtree, or nullptr.
MenuNode *nextShownWithin(MenuNode *node, const MenuNode *subtree)
{
    if (node->isExpanded() && node->child())
        return node->child();
    for (; node != subtree; node = node->parent()) {
        if (MenuNode *next = node->next())
            return next;
    }
    return nullptr;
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
    const auto marked = [this, changed] {
        invalidate();
        if (changed)
            changed();
    };
    m_connections =
        {
            QObject::connect(
                tree, &QAbstractItemModel::rowsInserted,
                [this, marked, changed](const QModelIndex &parent, int first, int last) {
        if (!insertRows(parent, first, last)) {
            marked();
            return;
        }
        if (changed)
            changed();
                }),
            QObject::connect(
                tree, &QAbstractItemModel::rowsAboutToBeRemoved,
                [this](const QModelIndex &parent, int first, int last) { planRemoval(parent, first, last); }),
            QObject::connect(
                tree, &QAbstractItemModel::rowsRemoved,
                [this, marked, changed] {
        if (!m_removal) {
            marked();
            return;
        }
        const Removal removal = *std::exchange(m_removal, std::nullopt);
        m_rows.erase(m_rows.begin() + removal.first, m_rows.begin() + removal.end);
        if (changed)
            changed();
                }),
    QObject::connect(
        tree, &QAbstractItemModel::rowsAboutToBeMoved,
        [this, marked](const QModelIndex &parent, int first, int last, const QModelIndex &destination, int row) {
        m_moved.reset();
        if (planRotation(parent, first, last, destination, row))
            return;
        // Elsewhere the moved rows go and the rows of the nodes at their new place come.
        if (!planRemoval(parent, first, last)) {
            marked();
            return;
        }
        const MenuNode *from = m_tree->nodeAt(parent);
        m_moved = Moved{from ? from->childAt(first) : m_tree->topLevelAt(first), last - first + 1};
        }),
        QObject::connect(
            tree, &QAbstractItemModel::rowsMoved,
            [this, marked, changed] {
        if (m_rotation) {
            const Rotation rotation = *std::exchange(m_rotation, std::nullopt);
            std::rotate(m_rows.begin() + rotation.first, m_rows.begin() + rotation.middle,
                        m_rows.begin() + rotation.end);
        } else if (m_moved && m_removal) {
            const Removal removal = *std::exchange(m_removal, std::nullopt);
            m_rows.erase(m_rows.begin() + removal.first, m_rows.begin() + removal.end);
            const Moved moved = *std::exchange(m_moved, std::nullopt);
            insertSiblings(moved.first, moved.count);
        } else {
            marked();
            return;
        }
        if (changed)
            changed();
            }),
        QObject::connect(tree, &QAbstractItemModel::modelAboutToBeReset, marked),
        QObject::connect(tree, &QAbstractItemModel::modelReset, marked),
        QObject::connect(tree, &QAbstractItemModel::layoutAboutToBeChanged, marked),
        QObject::connect(tree, &QAbstractItemModel::layoutChanged, marked),
        QObject::connect(
            tree, &MenuTree::expandedChanged,
            [this, marked, changed](const QModelIndex &index, bool expanded) {
        if (!toggleRows(m_tree->nodeAt(index), expanded)) {
            marked();
            return;
        }
        if (changed)
            changed();
            }),
        };
}

// A move among the children of one shown, open parent only rotates the rows from the first
// place to the last: the moved siblings' rows and those of the siblings they pass swap
// places. Any other move marks the rows out of date.
bool ShownRows::planRotation(const QModelIndex &parent, int first, int last, const QModelIndex &destination, int row)
{
    m_rotation.reset();
    if (m_outOfDate || parent != destination || !m_tree)
        return false;
    const MenuNode *node = m_tree->nodeAt(parent);
    if (!childrenShown(node))
        return false;
    Rotation rotation;
    if (row < first)
        rotation = {rowStart(node, row), rowStart(node, first), rowStart(node, last + 1)};
    else
        rotation = {rowStart(node, first), rowStart(node, last + 1), rowStart(node, row)};
    if (rotation.first < 0 || rotation.middle < rotation.first || rotation.end < rotation.middle)
        return false;
    m_rotation = rotation;
    return true;
}

bool ShownRows::childrenShown(const MenuNode *parent)
{
    return !parent || (parent->isExpanded() && isShown(parent));
}

// Past the last child, the parent's rows end at the next node after it in pre-order, which is
// shown as its parent is.
int ShownRows::rowStart(const MenuNode *parent, int i) const
{
    const int count = parent ? parent->childCount() : m_tree->topLevelCount();
    if (i < count)
        return searchRow(parent ? parent->childAt(i) : m_tree->topLevelAt(i));
    for (const MenuNode *up = parent; up; up = up->parent()) {
        if (const MenuNode *next = up->next())
            return searchRow(next);
    }
    return int(m_rows.size());
}

int ShownRows::insertionRow(const MenuNode *node) const
{
    m_path.clear();
    for (const MenuNode *up = node; up; up = up->parent())
        m_path.push_back(up);
    std::reverse(m_path.begin(), m_path.end());
    return int(std::partition_point(m_rows.begin(), m_rows.end(),
                                    [this](const MenuNode *row) { return comesBefore(row, m_path); })
               - m_rows.begin());
}

// Counted while the nodes are still in the tree, where their levels are known.
bool ShownRows::planRemoval(const QModelIndex &parent, int first, int last)
{
    m_removal.reset();
    if (m_outOfDate || !m_tree)
        return false;
    const MenuNode *node = m_tree->nodeAt(parent);
    if (!childrenShown(node)) {
        m_removal = Removal{};
        return true;
    }
    const Removal removal{rowStart(node, first), rowStart(node, last + 1)};
    if (removal.first < 0 || removal.end < removal.first || !affordable(m_rows.size() - size_t(removal.first)))
        return false;
    countLevels(removal.first, removal.end, -1);
    m_removal = removal;
    return true;
}

bool ShownRows::insertRows(const QModelIndex &parent, int first, int last)
{
    if (m_outOfDate || !m_tree)
        return false;
    const MenuNode *node = m_tree->nodeAt(parent);
    insertSiblings(node ? node->childAt(first) : m_tree->topLevelAt(first), last - first + 1);
    return true;
}

void ShownRows::insertSiblings(MenuNode *first, int count)
{
    if (!childrenShown(first->parent()))
        return;
    const int at = insertionRow(first);
    if (!affordable(m_rows.size() - size_t(at))) {
        invalidate();
        return;
    }
    std::vector<MenuNode *> added;
    MenuNode *child = first;
    for (int i = 0; i < count && child; ++i, child = child->next()) {
        for (MenuNode *shown = child; shown; shown = nextShownWithin(shown, child))
            added.push_back(shown);
    }
    m_rows.insert(m_rows.begin() + at, added.begin(), added.end());
    countLevels(at, at + int(added.size()), 1);
}

bool ShownRows::toggleRows(MenuNode *node, bool expanded)
{
    // Of nodes opened or closed one after the other with no look at the rows between ("alles
    // öffnen" opens each node on its own), the first changes its rows and the next rebuild them.
    if (m_outOfDate || !node || std::exchange(m_toggledSinceRead, true))
        return false;
    if (!node->child() || !isShown(node))
        return true;
    const int row = searchRow(node);
    if (row < 0)
        return false;
    if (expanded) {
        insertSiblings(node->child(), node->childCount());
        return true;
    }
    int end = int(m_rows.size());
    for (const MenuNode *up = node; up; up = up->parent()) {
        if (const MenuNode *next = up->next()) {
            end = searchRow(next);
            break;
        }
    }
    if (end <= row || !affordable(m_rows.size() - size_t(row)))
        return false;
    countLevels(row + 1, end, -1);
    m_rows.erase(m_rows.begin() + row + 1, m_rows.begin() + end);
    return true;
}

// Changes one after the other, with no look at the rows between them ("alles öffnen" opens
// each node on its own), would move the rows' tail again and again: beyond the work of a
// rebuild, the rows are rebuilt when next read instead. A row moved in memory costs about an
// eighth of a row found again by a rebuild's walk over the nodes; a change's binary searches
// count as a thousand rows.
bool ShownRows::affordable(size_t work) const
{
    work += 1024;
    if (m_workSinceRead + work > 8 * m_rows.size() + 4096)
        return false;
    m_workSinceRead += work;
    return true;
}

// A row's level follows from the row before it: one deeper below it, the same beside it;
// only a row that climbs out of a subtree counts its level up the tree.
void ShownRows::countLevels(int from, int to, qsizetype sign) const
{
    int level = 0;
    const MenuNode *previous = nullptr;
    for (int row = from; row < to; ++row) {
        const MenuNode *node = m_rows[size_t(row)];
        if (previous && node->parent() == previous)
            ++level;
        else if (!previous || node->parent() != previous->parent())
            level = node->level();
        previous = node;
        if (size_t(level) >= m_levelCounts.size())
            m_levelCounts.resize(size_t(level) + 1);
        m_levelCounts[size_t(level)] += sign;
    }
    while (!m_levelCounts.empty() && m_levelCounts.back() == 0)
        m_levelCounts.pop_back();
}

const std::vector<MenuNode *> &ShownRows::nodes() const
{
    m_workSinceRead = 0;
    m_toggledSinceRead = false;
    if (m_outOfDate)
        rebuild();
    return m_rows;
}

void ShownRows::rebuild() const
{
    m_rows.clear();
    m_levelCounts.clear();
    int level = 0;
    MenuNode *node = m_tree ? m_tree->first() : nullptr;
    while (node) {
        m_rows.push_back(node);
        if (size_t(level) >= m_levelCounts.size())
            m_levelCounts.resize(size_t(level) + 1);
        ++m_levelCounts[size_t(level)];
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
    return std::max(0, int(m_levelCounts.size()) - 1);
}

bool ShownRows::isShown(const MenuNode *node)
{
    for (const MenuNode *up = node->parent(); up; up = up->parent()) {
        if (!up->isExpanded())
            return false;
    }
    return true;
}

int ShownRows::rowOf(const MenuNode *node, int nearFrom, int nearCount) const
{
    if (!node || !isShown(node))
        return -1;
    const auto &shown = nodes();
    const auto begin = shown.begin();
    const int from = std::clamp(nearFrom, 0, int(shown.size()));
    const int to = std::clamp(nearFrom + std::max(0, nearCount), from, int(shown.size()));
    if (const auto near = std::find(begin + from, begin + to, node); near != begin + to)
        return int(near - begin);
    return searchRow(node);
}

int ShownRows::searchRow(const MenuNode *node) const
{
    const int row = insertionRow(node);
    return row < int(m_rows.size()) && m_rows[size_t(row)] == node ? row : -1;
}
