#include "findings.h"

#include "asmexport.h"
#include "menutree.h"

#include <algorithm>
#include <limits>

namespace {

// The last node of node's subtree in pre-order.
const MenuNode *lastInSubtree(const MenuNode *node)
{
    while (node->childCount() > 0)
        node = node->childAt(node->childCount() - 1);
    return node;
}

const MenuNode *previousInPreOrder(const MenuNode *node)
{
    if (const MenuNode *sibling = node->previous())
        return lastInSubtree(sibling);
    return node->parent();
}

const MenuNode *lastOfTree(const MenuTree &tree)
{
    return tree.isEmpty() ? nullptr : lastInSubtree(tree.topLevelAt(tree.topLevelCount() - 1));
}

} // namespace

Findings::Findings(MenuTree &tree, int displayWidth, QObject *parent)
    : QObject(parent)
    , m_tree(tree)
    , m_displayWidth(displayWidth)
{
    connect(&tree, &QAbstractItemModel::modelReset, this, [this] {
        const int errors = m_errors;
        const int warnings = m_warnings;
        rebuild();
        finishEdit(errors, warnings);
    });
    connect(&tree, &QAbstractItemModel::rowsAboutToBeRemoved, this, &Findings::rowsAboutToBeRemoved);
    connect(&tree, &QAbstractItemModel::rowsRemoved, this,
            [this](const QModelIndex &parent) { rowsRemoved(parent); });
    connect(&tree, &QAbstractItemModel::rowsInserted, this, &Findings::rowsInserted);
    connect(&tree, &QAbstractItemModel::rowsAboutToBeMoved, this,
            [this](const QModelIndex &from, int first, int last) { rowsAboutToBeMoved(from, first, last); });
    connect(&tree, &QAbstractItemModel::rowsMoved, this,
            [this](const QModelIndex &from, int, int, const QModelIndex &to) { rowsMoved(from, to); });
    connect(&tree, &QAbstractItemModel::dataChanged, this,
            [this](const QModelIndex &topLeft, const QModelIndex &bottomRight) { dataChanged(topLeft, bottomRight); });
    rebuild();
}

void Findings::setDisplayWidth(int displayWidth)
{
    if (displayWidth == m_displayWidth)
        return;
    const int errors = m_errors;
    const int warnings = m_warnings;
    m_displayWidth = displayWidth;
    rebuild();
    finishEdit(errors, warnings);
}

QString Findings::countsText() const
{
    return QStringLiteral("%1 Fehler, %2 %3")
        .arg(m_errors)
        .arg(m_warnings)
        .arg(m_warnings == 1 ? QStringLiteral("Warnung") : QStringLiteral("Warnungen"));
}

bool Findings::isRoutineAsMenu(const Entry &entry) const
{
    return entry.hasKnownWord && ::isRoutineAsMenu(entry.word, m_menuCount);
}

int Findings::errorsOf(const MenuNode *node) const
{
    const auto found = m_entries.find(node);
    if (found == m_entries.end())
        return 0;
    int errors = found->second.errors + int(isRoutineAsMenu(found->second));
    if (node->row() == 0) {
        const auto level = m_levels.find(node->parent());
        if (level != m_levels.end())
            errors += level->second.errors;
    }
    return errors;
}

int Findings::warningsOf(const MenuNode *node) const
{
    const auto found = m_entries.find(node);
    return found == m_entries.end() ? 0 : found->second.warnings;
}

std::vector<NodeFinding> Findings::findingsOf(const MenuNode *node) const
{
    const auto found = m_entries.find(node);
    if (found == m_entries.end() || !hasFindings(node))
        return {};
    std::vector<NodeFinding> findings;
    if (node->row() == 0) {
        const auto level = m_levels.find(node->parent());
        if (level != m_levels.end() && level->second.errors > 0)
            findings = checkLevelAsMenu(m_tree, node, level->second.textLength);
    }
    EntryCheck check = checkEntry(m_tree, node, m_displayWidth);
    if (isRoutineAsMenu(found->second))
        check.findings.insert(check.findings.begin() + check.errors,
                              routineAsMenuFinding(node, found->second.word, m_menuCount));
    findings.insert(findings.end(), std::make_move_iterator(check.findings.begin()),
                    std::make_move_iterator(check.findings.end()));
    return findings;
}

MenuNode *Findings::nextWithFinding(const MenuNode *node) const
{
    if (m_errors + m_warnings == 0 || m_tree.isEmpty())
        return nullptr;
    const MenuNode *start = node ? node : lastOfTree(m_tree);
    const MenuNode *at = start;
    do {
        at = at->nextInPreOrder();
        if (!at)
            at = m_tree.first();
        if (hasFindings(at))
            return const_cast<MenuNode *>(at);
    } while (at != start);
    return nullptr;
}

MenuNode *Findings::previousWithFinding(const MenuNode *node) const
{
    if (m_errors + m_warnings == 0 || m_tree.isEmpty())
        return nullptr;
    const MenuNode *start = node ? node : m_tree.first();
    const MenuNode *at = start;
    do {
        at = previousInPreOrder(at);
        if (!at)
            at = lastOfTree(m_tree);
        if (hasFindings(at))
            return const_cast<MenuNode *>(at);
    } while (at != start);
    return nullptr;
}

void Findings::rebuild()
{
    m_entries.clear();
    m_levels.clear();
    m_knownWords.clear();
    m_submenus = 0;
    m_errors = 0;
    m_warnings = 0;
    m_entries.reserve(size_t(m_tree.nodeCount()));
    // The number of menus first, so that each routine is judged once.
    m_tree.forEachNode([this](MenuNode *node) { m_submenus += node->childCount() > 0; });
    m_menuCount = int(std::min<qsizetype>(m_submenus + 1, std::numeric_limits<int>::max()));
    m_submenus = 0;
    m_tree.forEachNode([this](MenuNode *node) { addEntry(node); });
    m_levels.try_emplace(nullptr);
    m_tree.forEachNode([this](MenuNode *node) {
        if (node->childCount() > 0)
            recheckLevel(node);
    });
    recheckLevel(nullptr);
}

Findings::Entry Findings::entryOf(const MenuNode *node) const
{
    const EntryCheck check = checkEntry(m_tree, node, m_displayWidth, Detail::Counts);
    Entry entry;
    entry.bytes = check.bytes;
    entry.errors = check.errors;
    entry.warnings = check.warnings;
    entry.submenu = check.submenu;
    entry.hasKnownWord = check.hasKnownWord;
    entry.word = check.word;
    return entry;
}

// Adds what the entry contributes to the counts, its menu's text length and the routines of
// known value (sign 1), or takes it away (sign -1).
void Findings::count(const MenuNode *node, const Entry &entry, int sign)
{
    m_errors += sign * (entry.errors + int(isRoutineAsMenu(entry)));
    m_warnings += sign * entry.warnings;
    m_submenus += sign * int(entry.submenu);
    if (entry.hasKnownWord) {
        if (sign > 0) {
            m_knownWords.emplace(entry.word, node);
        } else {
            auto [begin, end] = m_knownWords.equal_range(entry.word);
            const auto known = std::find_if(begin, end, [node](const auto &pair) { return pair.second == node; });
            if (known != end)
                m_knownWords.erase(known);
        }
    }
    m_levels[node->parent()].textLength += sign * (entry.bytes + 1);
}

void Findings::addEntry(const MenuNode *node)
{
    const Entry entry = entryOf(node);
    count(node, entry, 1);
    m_entries[node] = entry;
}

void Findings::removeEntry(const MenuNode *node)
{
    const auto found = m_entries.find(node);
    if (found == m_entries.end())
        return;
    count(node, found->second, -1);
    m_entries.erase(found);
}

// In place: the export rewrites the tag of every node, and most stay as they were.
void Findings::recheckEntry(const MenuNode *node)
{
    const Entry entry = entryOf(node);
    const auto found = m_entries.find(node);
    if (found == m_entries.end()) {
        count(node, entry, 1);
        m_entries.emplace(node, entry);
    } else if (found->second == entry) {
        return;
    } else {
        count(node, found->second, -1);
        count(node, entry, 1);
        found->second = entry;
    }
    emit nodeChanged(node);
}

void Findings::addSubtree(const MenuNode *top)
{
    for (const MenuNode *node = top; node; node = node->nextInPreOrderWithin(top))
        addEntry(node);
    for (const MenuNode *node = top; node; node = node->nextInPreOrderWithin(top)) {
        if (node->childCount() > 0)
            recheckLevel(node);
        emit nodeChanged(node);
    }
}

void Findings::removeSubtree(const MenuNode *top)
{
    for (const MenuNode *node = top; node; node = node->nextInPreOrderWithin(top))
        removeEntry(node);
    for (const MenuNode *node = top; node; node = node->nextInPreOrderWithin(top)) {
        const auto level = m_levels.find(node);
        if (level != m_levels.end()) {
            m_errors -= level->second.errors;
            m_levels.erase(level);
        }
    }
}

// The level list's findings as a menu follow from its entry count and its text length, both
// known without looking at its entries.
void Findings::recheckLevel(const MenuNode *parent)
{
    const qsizetype entries = parent ? parent->childCount() : m_tree.topLevelCount();
    if (entries == 0 && parent) {
        const auto level = m_levels.find(parent);
        if (level != m_levels.end()) {
            m_errors -= level->second.errors;
            m_levels.erase(level);
        }
        return;
    }
    Level &level = m_levels[parent];
    const int errors = int(entries > maxMenuByteValue) + int(level.textLength > maxMenuByteValue);
    m_errors += errors - level.errors;
    if (errors != level.errors && entries > 0)
        emit nodeChanged(parent ? parent->child() : m_tree.first());
    level.errors = errors;
}

// A routine whose value lies between the old and the new number of menus changes its verdict.
void Findings::updateMenuCount()
{
    const int menuCount = int(std::min<qsizetype>(m_submenus + 1, std::numeric_limits<int>::max()));
    if (menuCount == m_menuCount)
        return;
    const int low = std::min(menuCount, m_menuCount);
    const int high = std::max(menuCount, m_menuCount);
    const int sign = menuCount > m_menuCount ? 1 : -1;
    m_menuCount = menuCount;
    const auto end = m_knownWords.upper_bound(quint16(std::min(high, 0xFFFF)));
    for (auto known = m_knownWords.upper_bound(quint16(std::min(low, 0xFFFF))); known != end && low < 0xFFFF; ++known) {
        m_errors += sign;
        emit nodeChanged(known->second);
    }
}

void Findings::finishEdit(int errorsBefore, int warningsBefore)
{
    if (m_errors != errorsBefore || m_warnings != warningsBefore)
        emit countsChanged();
}

void Findings::rowsAboutToBeRemoved(const QModelIndex &parent, int first, int last)
{
    m_errorsBefore = m_errors;
    m_warningsBefore = m_warnings;
    MenuNode *opener = m_tree.nodeAt(parent);
    for (int row = first; row <= last; ++row)
        removeSubtree(opener ? opener->childAt(row) : m_tree.topLevelAt(row));
}

void Findings::rowsRemoved(const QModelIndex &parent)
{
    MenuNode *opener = m_tree.nodeAt(parent);
    if (opener)
        recheckEntry(opener);
    recheckLevel(opener);
    updateMenuCount();
    finishEdit(m_errorsBefore, m_warningsBefore);
}

void Findings::rowsInserted(const QModelIndex &parent, int first, int last)
{
    const int errors = m_errors;
    const int warnings = m_warnings;
    MenuNode *opener = m_tree.nodeAt(parent);
    for (int row = first; row <= last; ++row)
        addSubtree(opener ? opener->childAt(row) : m_tree.topLevelAt(row));
    if (opener)
        recheckEntry(opener);
    recheckLevel(opener);
    if (first == 0 && last + 1 < (opener ? opener->childCount() : m_tree.topLevelCount()))
        emit nodeChanged(opener ? opener->childAt(last + 1) : m_tree.topLevelAt(last + 1));
    updateMenuCount();
    finishEdit(errors, warnings);
}

void Findings::rowsAboutToBeMoved(const QModelIndex &from, int first, int last)
{
    MenuNode *opener = m_tree.nodeAt(from);
    m_moving.clear();
    m_errorsBefore = m_errors;
    m_warningsBefore = m_warnings;
    for (int row = first; row <= last; ++row) {
        const MenuNode *node = opener ? opener->childAt(row) : m_tree.topLevelAt(row);
        removeEntry(node);
        m_moving.push_back(node);
    }
}

void Findings::rowsMoved(const QModelIndex &from, const QModelIndex &to)
{
    for (const MenuNode *node : m_moving) {
        addEntry(node);
        emit nodeChanged(node);
    }
    m_moving.clear();
    MenuNode *source = m_tree.nodeAt(from);
    MenuNode *target = m_tree.nodeAt(to);
    if (source)
        recheckEntry(source);
    if (target && target != source)
        recheckEntry(target);
    recheckLevel(source);
    if (target != source)
        recheckLevel(target);
    updateMenuCount();
    finishEdit(m_errorsBefore, m_warningsBefore);
}

void Findings::dataChanged(const QModelIndex &topLeft, const QModelIndex &bottomRight)
{
    if (!topLeft.isValid())
        return;
    const int errors = m_errors;
    const int warnings = m_warnings;
    MenuNode *opener = m_tree.nodeAt(topLeft.parent());
    for (int row = topLeft.row(); row <= bottomRight.row(); ++row)
        recheckEntry(opener ? opener->childAt(row) : m_tree.topLevelAt(row));
    recheckLevel(opener);
    updateMenuCount();
    finishEdit(errors, warnings);
}

QString findingsText(const Findings &findings, const MenuNode *node)
{
    if (!node || !findings.hasFindings(node))
        return {};
    QStringList lines;
    for (const NodeFinding &finding : findings.findingsOf(node))
        lines.append((finding.severity == NodeFinding::Severity::Error ? QStringLiteral("Fehler: ")
                                                                         : QStringLiteral("Warnung: "))
                     + finding.message);
    return lines.join(u'\n');
}
