#include "menusearch.h"

#include "editorstate.h"
#include "menutree.h"
#include "nodetag.h"

#include <array>
#include <memory>

namespace {

// Every UTF-16 unit folded on its own: a surrogate stays itself, so a character beyond the
// basic plane matches only exactly. Looked up instead of asking Qt a character at a time, since
// a million entries are searched as the user types.
const char16_t *foldTable()
{
    static const std::unique_ptr<std::array<char16_t, 0x10000>> table = [] {
        auto folded = std::make_unique<std::array<char16_t, 0x10000>>();
        for (char32_t c = 0; c < 0x10000; ++c)
            (*folded)[c] = QChar::isSurrogate(c) ? char16_t(c) : char16_t(QChar::toCaseFolded(c));
        return folded;
    }();
    return table->data();
}

// What functionTextViewOf gives, here where the compiler sees it: the search asks it of every
// node, and the "|" mostly stands first.
QStringView functionTextIn(QStringView tag)
{
    const char16_t *const units = tag.utf16();
    for (qsizetype i = 0; i < tag.size(); ++i) {
        if (units[i] == u'|')
            return tag.sliced(i + 1);
    }
    return QStringView();
}

void prefetchText(const MenuNode *node)
{
#if defined(__GNUC__) || defined(__clang__)
    if (node)
        __builtin_prefetch(node->text().constData());
#else
    Q_UNUSED(node);
#endif
}

MenuNode *lastNode(const MenuTree &tree)
{
    if (tree.isEmpty())
        return nullptr;
    MenuNode *node = tree.topLevelAt(tree.topLevelCount() - 1);
    while (node->childCount() > 0)
        node = node->childAt(node->childCount() - 1);
    return node;
}

MenuNode *previousInPreOrder(const MenuNode *node)
{
    MenuNode *previous = node->previous();
    if (!previous)
        return node->parent();
    while (previous->childCount() > 0)
        previous = previous->childAt(previous->childCount() - 1);
    return previous;
}

// One step in the direction, round the end of the tree.
MenuNode *stepFrom(const MenuTree &tree, const MenuNode *node, MenuSearch::Direction direction)
{
    if (direction == MenuSearch::Direction::Forward) {
        MenuNode *next = node->nextInPreOrder();
        return next ? next : tree.first();
    }
    MenuNode *previous = previousInPreOrder(node);
    return previous ? previous : lastNode(tree);
}

} // namespace

namespace MenuSearch {

Needle::Needle(QStringView text)
{
    const char16_t *fold = foldTable();
    m_folded.resize(text.size());
    for (qsizetype i = 0; i < text.size(); ++i)
        m_folded[i] = QChar(fold[text[i].unicode()]);
    if (m_folded.isEmpty())
        return;
    size_t found = 0;
    for (char32_t c = 0; c < 0x10000 && found <= m_firstUnits.size(); ++c) {
        if (fold[c] == m_folded[0].unicode() && found++ < m_firstUnits.size())
            m_firstUnits[found - 1] = char16_t(c);
    }
    m_firstUnitsKnown = found <= m_firstUnits.size();
    for (size_t i = found; m_firstUnitsKnown && i < m_firstUnits.size(); ++i)
        m_firstUnits[i] = m_firstUnits[0];
}

qsizetype Needle::indexIn(QStringView text, qsizetype from) const
{
    const qsizetype size = m_folded.size();
    if (size == 0)
        return -1;
    const char16_t *fold = foldTable();
    const auto *const needle = reinterpret_cast<const char16_t *>(m_folded.utf16());
    const char16_t *const haystack = text.utf16();
    const char16_t first = needle[0];
    const auto [a, b, c, d] = m_firstUnits;
    for (qsizetype i = from, last = text.size() - size; i <= last; ++i) {
        const char16_t unit = haystack[i];
        if (m_firstUnitsKnown ? unit != a && unit != b && unit != c && unit != d : fold[unit] != first)
            continue;
        qsizetype j = 1;
        while (j < size && fold[haystack[i + j]] == needle[j])
            ++j;
        if (j == size)
            return i;
    }
    return -1;
}

bool Needle::isIn(QStringView text) const
{
    return indexIn(text, 0) >= 0;
}

qsizetype Needle::countIn(QStringView text) const
{
    qsizetype found = 0;
    for (qsizetype at = indexIn(text, 0); at >= 0; at = indexIn(text, at + m_folded.size()))
        ++found;
    return found;
}

QString Needle::replacedIn(QStringView text, QStringView replacement) const
{
    QString replaced;
    qsizetype copied = 0;
    for (qsizetype at = indexIn(text, 0); at >= 0; at = indexIn(text, copied)) {
        replaced.append(text.sliced(copied, at - copied)).append(replacement);
        copied = at + m_folded.size();
    }
    replaced.append(text.sliced(copied));
    return replaced;
}

bool matches(const MenuNode *node, const Needle &needle)
{
    return needle.isIn(node->text()) || needle.isIn(functionTextIn(node->tagView()));
}

MenuNode *find(const MenuTree &tree, const Needle &needle, const MenuNode *from, Direction direction, bool includeFrom)
{
    if (needle.isEmpty() || tree.isEmpty())
        return nullptr;
    if (!from) {
        from = direction == Direction::Forward ? tree.first() : lastNode(tree);
        includeFrom = true;
    }
    MenuNode *node = includeFrom ? const_cast<MenuNode *>(from) : stepFrom(tree, from, direction);
    for (qsizetype visited = 0, all = tree.nodeCount(); visited < all; ++visited) {
        // The next node's text is fetched while this one is compared: a large menu's nodes and
        // texts are far apart in memory, and waiting for each in turn costs most of the search.
        MenuNode *next = stepFrom(tree, node, direction);
        prefetchText(next);
        if (matches(node, needle))
            return node;
        node = next;
    }
    return nullptr;
}

Count count(const MenuTree &tree, const Needle &needle, const MenuNode *current)
{
    Count counted;
    if (needle.isEmpty())
        return counted;
    for (const MenuNode *node = tree.first(), *next = nullptr; node; node = next) {
        next = node->nextInPreOrder();
        prefetchText(next);
        if (!matches(node, needle))
            continue;
        ++counted.total;
        if (node == current)
            counted.index = counted.total;
    }
    return counted;
}

Replaced replaceInFunctionTexts(MenuTree &tree, const Needle &needle, QStringView replacement)
{
    Replaced replaced;
    if (needle.isEmpty())
        return replaced;
    const MenuTree::TagBatch batch(tree);
    for (MenuNode *node = tree.first(); node; node = node->nextInPreOrder()) {
        const QStringView function = functionTextViewOf(node);
        const qsizetype found = needle.countIn(function);
        if (found == 0)
            continue;
        const QString changed = needle.replacedIn(function, replacement);
        if (changed == function)
            continue;
        ++replaced.entries;
        replaced.matches += found;
        setFunctionTextOf(tree, node, changed);
    }
    return replaced;
}

Replaced replaceAll(EditorState &state, const Needle &needle, QStringView replacement)
{
    state.storeFunctionText();
    const Replaced replaced = replaceInFunctionTexts(state.tree(), needle, replacement);
    if (const MenuNode *current = state.currentNode())
        state.setFunctionText(functionTextOf(current));
    return replaced;
}

} // namespace MenuSearch
