#pragma once

#include <QString>

#include <vector>

class MenuTree;

// The menus the benchmarks measure on, built straight into a tree.
namespace MenuShapes {

enum class Shape {
    // Menus of up to 32 short entries, opened breadth-first: the shape of a real device
    // menu, only larger, and within the submenus and byte-sized text lengths that the
    // device's tables can address, so it also exports.
    Wide,
    // Chains: every top-level entry heads a chain of submenus, one below the other.
    Deep,
    // One entry "Start" whose children form a single menu of all other nodes.
    OneMenu,
};

constexpr int chainLength = 100;

struct NamedShape
{
    Shape shape;
    const char *name;
};

inline constexpr NamedShape allShapes[] = {
    {Shape::Wide, "wide"},
    {Shape::Deep, "deep"},
    {Shape::OneMenu, "onemenu"},
};

inline constexpr int nodeCounts[] = {1000, 10000, 100000, 1000000};

// Fills an empty tree with nodeCount nodes keyed .1, .2, ... in the order they were added.
// Returns the last key issued.
QString build(MenuTree &tree, Shape shape, int nodeCount);

} // namespace MenuShapes

class MenuNode;

namespace MenuShapes {

// The nodes the commands are measured on, the same in every benchmark.
// The first node of the tree.
MenuNode *firstNode(const MenuTree &tree);
// The first child of the first node: deleting it shifts all its siblings.
MenuNode *firstChild(const MenuTree &tree);
// The first node in pre-order that has a previous sibling, so that "einrücken" moves it.
MenuNode *indentable(const MenuTree &tree);
// The first node below a top-level node: "ausrücken" re-creates it at the top level and
// moves its subtree there.
MenuNode *outdentable(const MenuTree &tree);
// A node in the middle of the tree in pre-order.
MenuNode *middleNode(const MenuTree &tree);

// Fixed iteration counts keep the set-up of each iteration (a fresh tree of a million
// nodes) from multiplying with the automatic count.
int iterationsFor(int nodeCount);

} // namespace MenuShapes
