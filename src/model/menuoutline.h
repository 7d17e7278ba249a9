#pragma once

#include <QString>

#include <vector>

class MenuNode;

// Entries taken out of a tree, or read from a pasted text, without keys: what a copy, the
// clipboard and a paste carry. One entry a node in pre-order; the first entry and every other
// head of a copied subtree stand on level 0, a child one level below its parent. Each entry
// is at most one level below the one before it (MenuOutline::isWellFormed).
struct OutlineEntry
{
    int level = 0;
    QString text;
    // The node's whole tag ("menu number|function text"), or empty for a node without one.
    QString tag;
};

struct MenuOutline
{
    std::vector<OutlineEntry> entries;

    bool isEmpty() const { return entries.empty(); }
    qsizetype size() const { return qsizetype(entries.size()); }
    // The entries on level 0: the heads of the subtrees a paste adds as siblings.
    qsizetype headCount() const;
    bool isWellFormed() const;

    // The subtrees of count siblings from first on, with their texts and tags, in pre-order.
    static MenuOutline of(const MenuNode *first, int count = 1);
};
