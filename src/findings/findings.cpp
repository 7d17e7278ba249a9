#include "findings.h"

#include "asmexport.h"
#include "menutree.h"
#include "nodetag.h"

#include <algorithm>
#include <limits>
#include <utility>

namespace {

// No record's slot: a tree holds fewer nodes.
constexpr quint32 topLevel = std::numeric_limits<quint32>::max();

// The last node of node's subtree in pre-order.
const MenuNode *lastInSubtree(const MenuNode *node)
{
    while (node->childCount() > 0)
        node = node->childAt(node->childCount() - 1);
    return node;
}

// The node before this one is the deepest last entry under its previous sibling, or the parent
// when it is a first entry. The first node of the tree has neither and yields nullptr, which the
// caller takes as the sign to wrap round.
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
    : QObject(parent), m_tree(tree), m_displayWidth(displayWidth), m_ownsSlots(tree.claimIndexSlots(this))
{
    connect(&tree, &QAbstractItemModel::modelReset, this, [this] {
        m_typedNode = nullptr;
        const int errors = m_errors;
        const int warnings = m_warnings;
        rebuild();
        finishEdit(errors, warnings);
    });
    connect(&tree, &QAbstractItemModel::rowsAboutToBeRemoved, this, &Findings::rowsAboutToBeRemoved);
    connect(&tree, &QAbstractItemModel::rowsRemoved, this, [this](const QModelIndex &parent) { rowsRemoved(parent); });
    connect(&tree, &QAbstractItemModel::rowsInserted, this, &Findings::rowsInserted);
    connect(&tree, &QAbstractItemModel::rowsAboutToBeMoved, this,
            [this](const QModelIndex &from, int first, int last) { rowsAboutToBeMoved(from, first, last); });
    connect(&tree, &QAbstractItemModel::rowsMoved, this,
            [this](const QModelIndex &from, int, int, const QModelIndex &to) { rowsMoved(from, to); });
    // The export's menu numbers are checked by nothing: it writes one into every node.
    connect(&tree, &QAbstractItemModel::dataChanged, this,
            [this](const QModelIndex &topLeft, const QModelIndex &bottomRight, const QList<int> &roles) {
        if (roles != QList<int>{MenuTree::MenuNumberRole})
            dataChanged(topLeft, bottomRight);
    });
    rebuild();
}

Findings::~Findings()
{
    // A second index of the same tree never got the slots and has none to give back.
    if (m_ownsSlots)
        m_tree.releaseIndexSlots(this);
}

void Findings::setDisplayWidth(int displayWidth)
{
    if (displayWidth == m_displayWidth)
        return;
    const int errors = m_errors;
    const int warnings = m_warnings;
    // The width goes into the stored warning counts, so every entry has to be checked again, and
    // the new width must be in place before the walk.
    m_displayWidth = displayWidth;
    rebuild();
    finishEdit(errors, warnings);
}

void Findings::setCharset(DisplayCharset charset)
{
    if (charset == m_charset)
        return;
    const int errors = m_errors;
    const int warnings = m_warnings;
    m_charset = charset;
    rebuild();
    finishEdit(errors, warnings);
}

void Findings::setTypedFunctionText(const MenuNode *node, const QString &text)
{
    if (node == m_typedNode && text == m_typedText)
        return;
    const int errors = m_errors;
    const int warnings = m_warnings;
    const MenuNode *before = std::exchange(m_typedNode, node);
    m_typedText = text;
    if (before && before != node && recordOf(before))
        recheckEntry(before);
    if (node && recordOf(node))
        recheckEntry(node);
    finishEdit(errors, warnings);
}

EntryCheck Findings::check(const MenuNode *node, Detail detail) const
{
    if (node == m_typedNode)
        return checkEntry(m_tree, node, m_typedText, m_displayWidth, detail, m_charset, &m_shown);
    return checkEntry(m_tree, node, m_displayWidth, detail, m_charset, &m_shown);
}

int Findings::errorsBelow(const MenuNode *node) const
{
    const Record *record = recordOf(node);
    if (!record)
        return 0;
    int errors = record->errorsBelow;
    if (tooManySubmenusError() > 0) {
        const MenuNode *at = tooManySubmenusAt();
        errors += int(at && node->isAncestorOf(at) && at != node);
    }
    return errors;
}

int Findings::warningsBelow(const MenuNode *node) const
{
    const Record *record = recordOf(node);
    return record ? record->warningsBelow : 0;
}

QString Findings::belowText(const MenuNode *node) const
{
    const int errors = errorsBelow(node);
    const int warnings = warningsBelow(node);
    if (errors + warnings == 0)
        return {};
    return QStringLiteral("%1 Fehler, %2 %3 darunter")
        .arg(errors)
        .arg(warnings)
        .arg(warnings == 1 ? QStringLiteral("Warnung") : QStringLiteral("Warnungen"));
}

void Findings::addBelow(const MenuNode *node, int errors, int warnings)
{
    if (m_building || (errors == 0 && warnings == 0))
        return;
    for (const MenuNode *at = node; at; at = at->parent()) {
        if (Record *record = recordOf(at)) {
            record->errorsBelow += errors;
            record->warningsBelow += warnings;
        }
    }
}

// More submenus than menu numbers: the export refuses the entry that would get the first number
// beyond them, once.
int Findings::tooManySubmenusError() const
{
    return int(hasTooManySubmenus(m_submenus));
}

// The submenus are numbered breadth-first, as the export numbers them; the walk ends at the
// node found.
const MenuNode *Findings::tooManySubmenusAt() const
{
    if (!tooManySubmenusError())
        return nullptr;
    if (m_tooManyAt)
        return m_tooManyAt;
    std::vector<const MenuNode *> menus{m_tree.first()};
    qsizetype numbered = 0;
    for (size_t i = 0; i < menus.size(); ++i) {
        for (const MenuNode *node = menus[i]; node; node = node->next()) {
            if (const MenuNode *child = node->child()) {
                if (hasTooManySubmenus(++numbered))
                    return m_tooManyAt = node;
                menus.push_back(child);
            }
        }
    }
    return nullptr;
}

QString Findings::countsText() const
{
    // Only the warnings need a plural form: one of each gives "1 Fehler, 1 Warnung", none gives "0
    // Fehler, 0 Warnungen".
    return QStringLiteral("%1 Fehler, %2 %3")
        .arg(m_errors)
        .arg(m_warnings)
        .arg(m_warnings == 1 ? QStringLiteral("Warnung") : QStringLiteral("Warnungen"));
}

bool Findings::isRoutineAsMenu(const Entry &entry) const
{
    return entry.hasKnownWord && ::isRoutineAsMenu(entry.word, m_menuCount);
}

const Findings::Record *Findings::recordOf(const MenuNode *node) const
{
    if (m_ownsSlots) {
        const quint32 slot = node->indexSlot();
        // A slot number alone proves nothing: it may lie beyond the records in use, or name a
        // record since freed or given to another node. Only a record that points back at this node
        // counts as its own.
        return slot < m_records.size() && m_records[slot].node == node ? &m_records[slot] : nullptr;
    }
    const auto found = m_byNode.find(node);
    return found == m_byNode.end() ? nullptr : &m_records[found->second];
}

Findings::Record *Findings::recordOf(const MenuNode *node)
{
    return const_cast<Record *>(std::as_const(*this).recordOf(node));
}

// The record of node, which has none, in a free slot or a new one; returns the slot.
quint32 Findings::newRecord(const MenuNode *node)
{
    quint32 slot;
    // Freed slots are used up before the blocks grow. Appending does not move the records held, so
    // references to other records stay valid across this call.
    if (m_freeRecords.empty()) {
        slot = m_records.append({node, {}, {}});
    } else {
        slot = m_freeRecords.back();
        m_freeRecords.pop_back();
        m_records[slot] = {node, {}, {}};
    }
    if (m_ownsSlots)
        node->setIndexSlot(slot);
    else
        m_byNode[node] = slot;
    return slot;
}

quint32 Findings::slotOf(const Record &record) const
{
    return m_ownsSlots ? record.node->indexSlot() : m_byNode.at(record.node);
}

void Findings::freeRecord(Record &record)
{
    // The slot is found through record.node, so it has to be read before the record is cleared.
    // Clearing sets node to nullptr, which makes recordOf reject a node that still carries this
    // slot.
    const quint32 slot = slotOf(record);
    if (!m_ownsSlots)
        m_byNode.erase(record.node);
    record = {};
    m_freeRecords.push_back(slot);
}

// Parent must have its record already. Adding in pre-order and removing records last keep that
// true.
Findings::Level &Findings::levelOf(const MenuNode *parent)
{
    if (!parent)
        return m_topLevel;
    Record *record = recordOf(parent);
    Q_ASSERT(record);
    return record->level;
}

int Findings::errorsOf(const MenuNode *node) const
{
    const Record *record = recordOf(node);
    if (!record)
        return 0;
    int errors = ownErrors(record->entry);
    if (tooManySubmenusError() > 0 && node->childCount() > 0 && tooManySubmenusAt() == node)
        ++errors;
    if (node->row() == 0) {
        const MenuNode *parent = node->parent();
        const Record *opener = parent ? recordOf(parent) : nullptr;
        errors += parent ? (opener ? opener->level.errors : 0) : m_topLevel.errors;
    }
    return errors;
}

int Findings::warningsOf(const MenuNode *node) const
{
    const Record *record = recordOf(node);
    return record ? record->entry.warnings : 0;
}

std::vector<NodeFinding> Findings::findingsOf(const MenuNode *node) const
{
    const Record *record = recordOf(node);
    if (!record || !hasFindings(node))
        return {};
    std::vector<NodeFinding> findings;
    if (node->row() == 0) {
        const MenuNode *parent = node->parent();
        const Record *opener = parent ? recordOf(parent) : nullptr;
        const Level *level = parent ? (opener ? &opener->level : nullptr) : &m_topLevel;
        if (level && level->errors > 0)
            findings = checkLevelAsMenu(m_tree, node, level->textLength);
    }
    EntryCheck check = this->check(node, Detail::Messages);
    if (isRoutineAsMenu(record->entry))
        check.findings.insert(check.findings.begin() + check.errors,
                              node == m_typedNode
                                  ? routineAsMenuFinding(node, m_typedText, record->entry.word, m_menuCount)
                                  : routineAsMenuFinding(node, record->entry.word, m_menuCount));
    if (tooManySubmenusError() > 0 && node->childCount() > 0 && tooManySubmenusAt() == node)
        check.findings.insert(check.findings.begin(), {NodeFinding::Severity::Error, tooManySubmenusFault(node)});
    findings.insert(findings.end(), std::make_move_iterator(check.findings.begin()),
                    std::make_move_iterator(check.findings.end()));
    return findings;
}

MenuNode *Findings::nextWithFinding(const MenuNode *node) const
{
    if (m_errors + m_warnings == 0 || m_tree.isEmpty())
        return nullptr;
    // Without a node the search starts at the last one, so that its first step wraps to the tree's
    // first node.
    const MenuNode *start = node ? node : lastOfTree(m_tree);
    const MenuNode *at = start;
    // The start is tested last, after a full round. In a tree of A, B and C with a finding only at
    // B, a search from B looks at C, A and then B, and returns B.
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
    // The mirror of nextWithFinding: starting at the first node makes the first step wrap to the
    // last.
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
    const size_t nodeCount = size_t(m_tree.nodeCount());
    // A small menu loaded after a big one gives the big one's room back.
    if (m_records.capacity() > 2 * nodeCount + RecordBlocks<Record>::blockSize)
        m_records.release();
    m_records.clear();
    m_freeRecords.clear();
    m_shown.clear();
    m_byNode.clear();
    m_topLevel = {};
    m_knownWords.clear();
    m_submenus = 0;
    m_errors = 0;
    m_warnings = 0;
    if (!m_ownsSlots)
        m_byNode.reserve(nodeCount);
    // No menu counted yet: the routines of known value are judged once the walk has counted
    // them all.
    m_menuCount = 0;
    m_tooManyAt = nullptr;
    m_building = true;
    addAll();
    m_building = false;
    updateMenuCount();
    recheckLevel(nullptr);
}

// Every node's record in pre-order, and each level list judged as soon as its entries are
// counted. The walk keeps its own path instead of climbing back up through the ancestors at the
// end of each subtree, which in a deep menu reads a chain of nodes and their child lists again
// for every last entry; and the path holds each opener's record, so that an entry reaches its
// menu's sums without a look-up.
void Findings::addAll()
{
    struct Position
    {
        const MenuNode *opener;
        quint32 record;
        int next;
    };
    std::vector<Position> path;
    for (int row = 0; row < m_tree.topLevelCount(); ++row) {
        const MenuNode *top = m_tree.topLevelAt(row);
        path.push_back({top, addRecord(top, topLevel), 0});
        while (!path.empty()) {
            Position &at = path.back();
            const int entries = at.opener->childCount();
            if (at.next < entries) {
                const MenuNode *node = at.opener->childAt(at.next++);
                const quint32 opener = at.record;
                path.push_back({node, addRecord(node, opener), 0});
                continue;
            }
            Record &done = m_records[at.record];
            if (entries > 0)
                judgeLevel(at.opener, done.level, entries);
            done.errorsBelow += done.level.errors;
            const int errors = ownErrors(done.entry) + done.errorsBelow;
            const int warnings = done.entry.warnings + done.warningsBelow;
            path.pop_back();
            if (!path.empty()) {
                Record &above = m_records[path.back().record];
                above.errorsBelow += errors;
                above.warningsBelow += warnings;
            }
        }
    }
}

// The record of node, which has none, counted in the level list whose opener has the record in
// slot opener (or topLevel); returns its slot. No record is free while the index is built.
quint32 Findings::addRecord(const MenuNode *node, quint32 opener)
{
    const Entry entry = entryOf(node);
    const quint32 slot = m_records.append({node, entry, {}, 0, 0});
    if (m_ownsSlots)
        node->setIndexSlot(slot);
    else
        m_byNode.emplace(node, slot);
    Level &level = opener == topLevel ? m_topLevel : m_records[opener].level;
    // Most entries add only to their menu's sums.
    if (entry.errors == 0 && entry.warnings == 0 && !entry.hasKnownWord) {
        level.textLength += entry.bytes + 1;
        m_submenus += int(entry.submenu);
    } else {
        countIn(level, node, entry, 1);
    }
    return slot;
}

Findings::Entry Findings::entryOf(const MenuNode *node) const
{
    const EntryCounts check = countEntry(
        node, node == m_typedNode ? QStringView(m_typedText) : functionTextViewOf(node), m_displayWidth, m_charset);
    Entry entry;
    entry.bytes = check.bytes;
    // A handful at most: one a kind of fault.
    entry.errors = quint16(std::min(check.errors, 0xFFFF));
    entry.warnings = quint16(std::min(check.warnings, 0xFFFF));
    entry.submenu = check.submenu;
    entry.hasKnownWord = check.hasKnownWord;
    entry.word = check.word;
    return entry;
}

// Adds what the entry contributes to the counts, its menu's text length and the routines of
// known value (sign 1), or takes it away (sign -1).
void Findings::count(const MenuNode *node, const Entry &entry, int sign)
{
    // Reads the parent as it is now, so an entry must be taken away before its node leaves the
    // parent and added once it stands under the new one.
    countIn(levelOf(node->parent()), node, entry, sign);
}

void Findings::countIn(Level &level, const MenuNode *node, const Entry &entry, int sign)
{
    m_errors += sign * ownErrors(entry);
    m_warnings += sign * entry.warnings;
    addBelow(node->parent(), sign * ownErrors(entry), sign * entry.warnings);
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
    level.textLength += sign * (entry.bytes + 1);
}

// The node's parent has its record already.
void Findings::addEntry(const MenuNode *node)
{
    Q_ASSERT(!recordOf(node));
    const Entry entry = entryOf(node);
    m_records[newRecord(node)].entry = entry;
    count(node, entry, 1);
}

// In place: the export rewrites the tag of every node, and most stay as they were.
void Findings::recheckEntry(const MenuNode *node)
{
    const Entry entry = entryOf(node);
    if (Record *record = recordOf(node)) {
        // An equal entry changes no sum and sends no signal.
        if (record->entry == entry)
            return;
        // The old share goes out with the old values, so this has to happen before the record is
        // overwritten.
        count(node, record->entry, -1);
        count(node, entry, 1);
        record->entry = entry;
    } else {
        m_records[newRecord(node)].entry = entry;
        count(node, entry, 1);
    }
    emit nodeChanged(node);
}

// While a node is moved its record stays, with the level list it opens; only what the entry
// adds to its menu goes with it.
void Findings::uncountEntry(const MenuNode *node)
{
    if (const Record *record = recordOf(node)) {
        count(node, record->entry, -1);
        addBelow(node->parent(), -record->errorsBelow, -record->warningsBelow);
    }
}

void Findings::countEntryAgain(const MenuNode *node)
{
    Record *record = recordOf(node);
    Q_ASSERT(record);
    record->entry = entryOf(node);
    count(node, record->entry, 1);
    addBelow(node->parent(), record->errorsBelow, record->warningsBelow);
}

void Findings::addSubtree(const MenuNode *top)
{
    // The first pass gives every node its record, parents before entries, and fills the text
    // lengths. Only then can the second pass judge the lists and report nodes whose counts are
    // complete. The list that top itself stands in is left to the caller.
    for (const MenuNode *node = top; node; node = node->nextInPreOrderWithin(top))
        addEntry(node);
    for (const MenuNode *node = top; node; node = node->nextInPreOrderWithin(top)) {
        if (node->childCount() > 0)
            recheckLevel(node);
        emit nodeChanged(node);
    }
}

// The records go only once no entry of the subtree needs its parent's any more.
void Findings::removeSubtree(const MenuNode *top)
{
    if (top == m_typedNode || (m_typedNode && top->isAncestorOf(m_typedNode)))
        m_typedNode = nullptr;
    // What the subtree finds leaves the nodes above it at once; inside it, the records go.
    if (const Record *record = recordOf(top))
        addBelow(top->parent(), -(ownErrors(record->entry) + record->errorsBelow),
                 -(record->entry.warnings + record->warningsBelow));
    const bool building = std::exchange(m_building, true);
    for (const MenuNode *node = top; node; node = node->nextInPreOrderWithin(top)) {
        if (const Record *record = recordOf(node))
            count(node, record->entry, -1);
    }
    for (const MenuNode *node = top; node; node = node->nextInPreOrderWithin(top)) {
        if (Record *record = recordOf(node)) {
            m_errors -= record->level.errors;
            freeRecord(*record);
        }
    }
    m_building = building;
}

// The level list's findings as a menu follow from its entry count and its text length, both
// known without looking at its entries.
void Findings::recheckLevel(const MenuNode *parent)
{
    const qsizetype entries = parent ? parent->childCount() : m_tree.topLevelCount();
    Level &level = levelOf(parent);
    if (entries == 0 && parent) {
        m_errors -= level.errors;
        addBelow(parent, -level.errors, 0);
        level = {};
        return;
    }
    judgeLevel(parent, level, entries);
}

void Findings::judgeLevel(const MenuNode *parent, Level &level, qsizetype entries)
{
    const int errors = int(hasTooManyEntries(entries)) + int(isTextTooLong(level.textLength));
    m_errors += errors - level.errors;
    addBelow(parent, errors - level.errors, 0);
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
    m_errors += int(hasTooManySubmenus(menuCount - 1)) - int(hasTooManySubmenus(m_menuCount - 1));
    const int low = std::min(menuCount, m_menuCount);
    const int high = std::max(menuCount, m_menuCount);
    const int sign = menuCount > m_menuCount ? 1 : -1;
    m_menuCount = menuCount;
    const auto end = m_knownWords.upper_bound(quint16(std::min(high, 0xFFFF)));
    for (auto known = m_knownWords.upper_bound(quint16(std::min(low, 0xFFFF))); known != end && low < 0xFFFF; ++known) {
        m_errors += sign;
        addBelow(known->second->parent(), sign, 0);
        emit nodeChanged(known->second);
    }
}

void Findings::finishEdit(int errorsBefore, int warningsBefore)
{
    if (m_errors != errorsBefore || m_warnings != warningsBefore)
        emit countsChanged();
}

// Only a change of the tree's shape moves the entry that gets the first number beyond the last
// one: a rename or a function text leaves it.
void Findings::rowsAboutToBeRemoved(const QModelIndex &parent, int first, int last)
{
    m_tooManyAt = nullptr;
    m_errorsBefore = m_errors;
    m_warningsBefore = m_warnings;
    MenuNode *opener = m_tree.nodeAt(parent);
    m_shown.levelChanged(opener);
    for (int row = first; row <= last; ++row) {
        const MenuNode *top = opener ? opener->childAt(row) : m_tree.topLevelAt(row);
        m_shown.subtreeRemoved(top);
        removeSubtree(top);
    }
}

void Findings::rowsRemoved(const QModelIndex &parent)
{
    m_tooManyAt = nullptr;
    MenuNode *opener = m_tree.nodeAt(parent);
    if (opener)
        recheckEntry(opener);
    recheckLevel(opener);
    updateMenuCount();
    finishEdit(m_errorsBefore, m_warningsBefore);
}

void Findings::rowsInserted(const QModelIndex &parent, int first, int last)
{
    m_tooManyAt = nullptr;
    const int errors = m_errors;
    const int warnings = m_warnings;
    MenuNode *opener = m_tree.nodeAt(parent);
    m_shown.levelChanged(opener);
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
    m_tooManyAt = nullptr;
    MenuNode *opener = m_tree.nodeAt(from);
    m_shown.levelChanged(opener);
    m_moving.clear();
    m_errorsBefore = m_errors;
    m_warningsBefore = m_warnings;
    for (int row = first; row <= last; ++row) {
        const MenuNode *node = opener ? opener->childAt(row) : m_tree.topLevelAt(row);
        uncountEntry(node);
        m_moving.push_back(node);
    }
}

void Findings::rowsMoved(const QModelIndex &from, const QModelIndex &to)
{
    m_tooManyAt = nullptr;
    for (const MenuNode *node : m_moving) {
        countEntryAgain(node);
        emit nodeChanged(node);
    }
    m_moving.clear();
    MenuNode *source = m_tree.nodeAt(from);
    MenuNode *target = m_tree.nodeAt(to);
    m_shown.levelChanged(target);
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
    for (int row = topLeft.row(); row <= bottomRight.row(); ++row) {
        const MenuNode *node = opener ? opener->childAt(row) : m_tree.topLevelAt(row);
        m_shown.textChanged(node);
        recheckEntry(node);
    }
    recheckLevel(opener);
    updateMenuCount();
    finishEdit(errors, warnings);
}

QString findingsText(const Findings &findings, const MenuNode *node)
{
    // Returns an empty text for nullptr as well, so a caller may pass the lack of a current node
    // straight on.
    if (!node || !findings.hasFindings(node))
        return {};
    QStringList lines;
    for (const NodeFinding &finding : findings.findingsOf(node))
        lines.append((finding.severity == NodeFinding::Severity::Error ? QStringLiteral("Fehler: ")
                                                                       : QStringLiteral("Warnung: "))
                     + finding.message);
    return lines.join(u'\n');
}
