#include "menuoutline.h"

#include "menunode.h"

#include <algorithm>

qsizetype MenuOutline::headCount() const
{
    return std::count_if(entries.begin(), entries.end(), [](const OutlineEntry &entry) { return entry.level == 0; });
}

bool MenuOutline::isWellFormed() const
{
    int previous = -1;
    for (const OutlineEntry &entry : entries) {
        if (entry.level < 0 || entry.level > previous + 1)
            return false;
        previous = entry.level;
    }
    return true;
}

MenuOutline MenuOutline::of(const MenuNode *first, int count)
{
    MenuOutline outline;
    const MenuNode *head = first;
    for (int i = 0; i < count && head; ++i, head = head->next()) {
        // The level follows each step: a first child is one deeper, a sibling as deep, and
        // every ancestor left on the way up one less.
        int level = 0;
        for (const MenuNode *node = head; node;) {
            outline.entries.push_back({level, node->text(), node->tag()});
            if (const MenuNode *child = node->child()) {
                node = child;
                ++level;
                continue;
            }
            const MenuNode *up = node;
            node = nullptr;
            while (up != head) {
                if (const MenuNode *sibling = up->next()) {
                    node = sibling;
                    break;
                }
                up = up->parent();
                --level;
            }
        }
    }
    return outline;
}
