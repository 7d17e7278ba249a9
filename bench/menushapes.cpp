/*
 * Generates the benchmark menus and finds the nodes in them that the benchmarks act on. The parent
 * of a node follows from its index and the shape alone, so equal arguments give equal trees. The
 * finders walk the finished tree and return null where no node fits.
 */
#include "menushapes.h"

#include "menutree.h"
#include "nodetag.h"

namespace MenuShapes {

namespace {

// An umlaut and an annotation here and there, a function text on two nodes of three.
QString entryText(int i)
{
    // Seven is tested before five: 35 gives "Menü :35", 5 gives "Ein" and 8 gives "Pkt8".
    return i % 7 == 0   ? QStringLiteral("Menü :%1").arg(i)
           : i % 5 == 0 ? QStringLiteral("Ein")
                        : QStringLiteral("Pkt%1").arg(i % 100);
}

// The parent of the i-th node, among the nodes added before it; nullptr for the top level.
MenuNode *parentOf(Shape shape, int i, const std::vector<MenuNode *> &nodes)
{
    constexpr int entriesPerMenu = 32;
    switch (shape) {
    case Shape::Wide:
        // Nodes 32 to 63 go below node 0, 64 to 95 below node 1; the parent's index is below i, so
        // it is already in the list.
        return i < entriesPerMenu ? nullptr : nodes[size_t(i / entriesPerMenu - 1)];
    case Shape::Deep:
        // Nodes 0, 100, 200 and so on start a chain.
        return i % chainLength == 0 ? nullptr : nodes[size_t(i - 1)];
    case Shape::OneMenu:
        return i == 0 ? nullptr : nodes.front();
    }
    return nullptr;
}

} // namespace

QString build(MenuTree &tree, Shape shape, int nodeCount)
{
    std::vector<MenuNode *> nodes;
    nodes.reserve(size_t(nodeCount));
    tree.reserve(nodeCount);
    QString key;
    MenuTree::BulkInsertion insertion(tree);
    for (int i = 0; i < nodeCount; ++i) {
        // Each key is derived from the one before, the first from ".".
        key = nextKey(key.isEmpty() ? QStringLiteral(".") : key);
        const QString text = shape == Shape::OneMenu && i == 0 ? QStringLiteral("Start") : entryText(i);
        MenuNode *node = tree.addChildTo(parentOf(shape, i, nodes), key, text);
        Q_ASSERT(node);
        if (i % 3 != 0)
            setFunctionTextOf(tree, node, QStringLiteral("Routine%1").arg(i));
        nodes.push_back(node);
    }
    return key;
}

} // namespace MenuShapes

namespace MenuShapes {

MenuNode *firstNode(const MenuTree &tree)
{
    return tree.first();
}

MenuNode *firstChild(const MenuTree &tree)
{
    return tree.first() ? tree.first()->child() : nullptr;
}

MenuNode *indentable(const MenuTree &tree)
{
    // In the deep shape this passes the whole first chain and stops at node 100, the second
    // top-level entry.
    for (MenuNode *node = tree.first(); node; node = node->nextInPreOrder()) {
        if (node->previous())
            return node;
    }
    return nullptr;
}

MenuNode *outdentable(const MenuTree &tree)
{
    for (MenuNode *node = tree.first(); node; node = node->nextInPreOrder()) {
        if (node->parent() && node->parent()->isTopLevel())
            return node;
    }
    return nullptr;
}

MenuNode *middleNode(const MenuTree &tree)
{
    qsizetype steps = tree.nodeCount() / 2;
    MenuNode *node = tree.first();
    while (node && steps-- > 0)
        node = node->nextInPreOrder();
    return node;
}

int iterationsFor(int nodeCount)
{
    return nodeCount >= 1000000 ? 3 : nodeCount >= 100000 ? 5 : 20;
}

} // namespace MenuShapes
