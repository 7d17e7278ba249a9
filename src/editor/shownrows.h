#pragma once

#include <QMetaObject>

#include <functional>
#include <optional>
#include <vector>

class MenuNode;
class MenuTree;
class QModelIndex;

// The rows a view of the menu tree shows: every node whose ancestors are all expanded, in
// pre-order, one row a node. It keeps nothing per node: the expanded state is the nodes'
// own flag, and the rows are one list of node pointers, so a million shown nodes cost 8 bytes
// each. A local change leaves the rest of the list as it is: nodes added or removed under a
// shown, open parent (or at the top level) insert or erase their own rows, nodes under a
// hidden or closed one change no row, a node opened or closed inserts or erases its subtree's
// rows, a move among the children of one open parent (nach oben, nach unten) rotates the rows
// it passes, and any other move erases the moved rows and inserts them where the nodes went.
// Any other change has the rows rebuilt in one walk the first time they are needed after it.
class ShownRows
{
public:
    ShownRows() = default;
    ~ShownRows();
    ShownRows(const ShownRows &) = delete;
    ShownRows &operator=(const ShownRows &) = delete;

    // Follows tree from now on (nullptr: none). After each change of the tree, the rows are
    // out of date and then changed is called; it runs before any handler connected to the
    // tree later, so those find the rows marked.
    void setTree(MenuTree *tree, std::function<void()> changed = {});
    // The rows are out of date; they are rebuilt when next asked for.
    void invalidate() { m_outOfDate = true; }

    int count() const { return int(nodes().size()); }
    bool isEmpty() const { return nodes().empty(); }
    // The node in that row, or nullptr.
    MenuNode *nodeAt(int row) const;
    // The row of the node, or -1 when it is not shown. The nearCount rows from nearFrom (the
    // rows on the screen) are looked at one by one first; elsewhere a binary search on the
    // nodes' places in the tree finds it, so that a node far off the screen costs about
    // log2(rows) walks up from a row to where it meets the node's ancestors.
    int rowOf(const MenuNode *node, int nearFrom = 0, int nearCount = 0) const;
    // The level of the deepest row (0 for a top-level node).
    int deepestLevel() const;
    const std::vector<MenuNode *> &nodes() const;

    // Whether every ancestor of the node is expanded.
    static bool isShown(const MenuNode *node);

private:
    void rebuild() const;
    bool planRotation(const QModelIndex &parent, int first, int last, const QModelIndex &destination, int row);
    // Whether the children of the parent (the top level when nullptr) have rows.
    static bool childrenShown(const MenuNode *parent);
    // The row where the rows of the parent's child i start; past its last child, where the
    // parent's rows end. The rows must be up to date.
    int rowStart(const MenuNode *parent, int i) const;
    // The first row whose node comes after the node in pre-order: where its row goes.
    int insertionRow(const MenuNode *node) const;
    // The row of a shown node, the rows being up to date; looking counts as no read of them.
    int searchRow(const MenuNode *node) const;
    bool planRemoval(const QModelIndex &parent, int first, int last);
    bool insertRows(const QModelIndex &parent, int first, int last);
    // The rows of the count siblings from first and their shown subtrees, where they belong.
    void insertSiblings(MenuNode *first, int count);
    // The rows of the node's subtree come or go with its expanded state.
    bool toggleRows(MenuNode *node, bool expanded);
    // Whether changing the rows at a cost of work row moves stays within a rebuild's cost since
    // the rows were last read; counts it when it does.
    bool affordable(size_t work) const;
    // Counts the rows of each level, rows from..to having gone (-1) or come (+1).
    void countLevels(int from, int to, qsizetype sign) const;

    // The rows from first to end, whose part from middle on comes first once the move is done.
    struct Rotation
    {
        int first = 0;
        int middle = 0;
        int end = 0;
    };
    std::optional<Rotation> m_rotation;
    // The rows of the nodes about to go, from first to end; empty when none of them is shown.
    struct Removal
    {
        int first = 0;
        int end = 0;
    };
    std::optional<Removal> m_removal;
    // The nodes of a move that is not a rotation: their rows go with m_removal and come back
    // where the nodes went.
    struct Moved
    {
        MenuNode *first = nullptr;
        int count = 0;
    };
    std::optional<Moved> m_moved;

    MenuTree *m_tree = nullptr;
    std::vector<QMetaObject::Connection> m_connections;
    mutable std::vector<MenuNode *> m_rows;
    // The rows of each level, the deepest last with rows.
    mutable std::vector<qsizetype> m_levelCounts;
    mutable size_t m_workSinceRead = 0;
    mutable bool m_toggledSinceRead = false;
    mutable bool m_outOfDate = true;
    // The ancestors of the node rowOf looks for, kept to spare an allocation a look-up.
    mutable std::vector<const MenuNode *> m_path;
};
