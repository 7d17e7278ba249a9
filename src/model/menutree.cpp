#include "menutree.h"

#include <algorithm>
#include <cstring>

namespace {

// Room for more elements, grown as push_back grows it, so that many small insertions stay linear.
template <typename Elements>
void roomFor(Elements &elements, size_t more)
{
    const size_t needed = elements.size() + more;
    if (needed > elements.capacity())
        elements.reserve(std::max(needed, 2 * elements.capacity()));
}

} // namespace

MenuTree::MenuTree(QObject *parent) : QAbstractItemModel(parent) {}

MenuTree::~MenuTree() = default;

bool MenuTree::claimIndexSlots(const void *owner)
{
    // The present owner may claim again and gets true; another one has to wait until the owner
    // releases the slots.
    if (m_indexSlotsOwner && m_indexSlotsOwner != owner)
        return false;
    m_indexSlotsOwner = owner;
    return true;
}

void MenuTree::releaseIndexSlots(const void *owner)
{
    if (m_indexSlotsOwner == owner)
        m_indexSlotsOwner = nullptr;
}

MenuNode *MenuTree::addTopLevel(QStringView key, const QString &text)
{
    return addUnder(&m_root, key, text);
}

MenuNode *MenuTree::addChild(QStringView relativeKey, QStringView key, const QString &text)
{
    MenuNode *relative = find(relativeKey);
    return relative ? addUnder(relative, key, text) : nullptr;
}

MenuNode *MenuTree::addChildTo(MenuNode *parent, QStringView key, const QString &text)
{
    Q_ASSERT(!parent || contains(parent));
    return addUnder(parent ? parent : &m_root, key, text);
}

MenuNode *MenuTree::addUnder(MenuNode *parent, QStringView key, const QString &text)
{
    // One probe of the key index serves both the check and the insertion, which matters when
    // a large file is read.
    auto node = MenuNode::create(key, text);
    // The insertion returns the node that already holds the key. In that case the new node is
    // destroyed on return, before any signal was sent.
    if (m_byKey.insert(node.get()))
        return nullptr;
    return append(parent, std::move(node));
}

MenuNode *MenuTree::addWithNewKey(MenuNode *parent, QStringView key, QString text, QStringView tag)
{
    return addNewNode(parent, MenuNode::create(key, std::move(text), tag));
}

MenuNode *MenuTree::addNewNode(MenuNode *parent, std::unique_ptr<MenuNode> node)
{
    // These preconditions are checked in debug builds only. The insertion below does not report a
    // key in use, and nothing on this path is meant to be recorded.
    Q_ASSERT(m_bulkInsertion);
    Q_ASSERT(!parent || contains(parent));
    Q_ASSERT(!find(node->keyView()));
    Q_ASSERT(!m_recorder);
    m_byKey.insertNew(node.get());
    return append(parent ? parent : &m_root, std::move(node));
}

void MenuTree::reserveChildren(MenuNode *parent, int count)
{
    // The count must not be negative: the conversion to size_t would turn -1 into an enormous
    // request.
    Q_ASSERT(m_bulkInsertion);
    (parent ? parent : &m_root)->m_children.reserve(size_t(count));
}

MenuNode *MenuTree::append(MenuNode *parent, std::unique_ptr<MenuNode> node)
{
    MenuNode *added = node.get();
    const int row = parent->childCount();
    // Qt wants the announcement before the child list grows. In a bulk insertion the surrounding
    // reset stands for it.
    if (!m_bulkInsertion)
        beginInsertRows(indexOf(parent), row, row);
    added->m_parent = parent;
    // A node added at the end shifts no sibling, so its own row is the only one to set: with 3
    // children present it gets row 3.
    added->m_row = row;
    parent->m_children.push_back(std::move(node));
    if (!m_bulkInsertion)
        endInsertRows();
    if (m_recorder)
        record({.kind = TreeChanges::Kind::Added, .node = added, .parent = parent, .row = row});
    return added;
}

MenuTree::BulkInsertion::BulkInsertion(MenuTree &tree) : m_tree(tree)
{
    // Bulk insertions do not nest: the end of an inner one would clear the flag while the outer
    // one still counts on it.
    Q_ASSERT(!tree.m_bulkInsertion);
    m_tree.beginResetModel();
    m_tree.m_bulkInsertion = true;
}

MenuTree::BulkInsertion::~BulkInsertion()
{
    // Cleared before the reset ends, so that a change made by a slot that hears of the reset sends
    // its own signals again.
    m_tree.m_bulkInsertion = false;
    m_tree.endResetModel();
}

MenuTree::TagBatch::TagBatch(MenuTree &tree, Writes writes) : m_tree(tree)
{
    Q_ASSERT(!tree.m_tagBatch);
    m_tree.m_tagBatch = true;
    m_tree.m_menuNumbersOnly = writes == Writes::MenuNumbers;
}

MenuTree::TagBatch::~TagBatch()
{
    m_tree.announcePendingTags();
    m_tree.m_tagBatch = false;
    m_tree.m_menuNumbersOnly = false;
}

void MenuTree::remove(MenuNode *node)
{
    Q_ASSERT(!m_bulkInsertion && !m_tagBatch);
    Q_ASSERT(contains(node));
    // Parent, row and node count are taken before the node is detached, since the record must tell
    // where it stood. The drop in the count is the size of the subtree: 10 nodes before and 6
    // after mean 4 held nodes. Without a recorder the subtree is destroyed when this method
    // returns.
    MenuNode *parent = node->m_parent;
    const int row = node->row();
    const qsizetype nodesBefore = nodeCount();
    std::unique_ptr<MenuNode> removed = detach(node);
    if (m_recorder)
        record(
            {.kind = TreeChanges::Kind::Removed, .node = node, .held = std::move(removed), .parent = parent, .row = row},
            nodesBefore - nodeCount());
}

std::unique_ptr<MenuNode> MenuTree::detach(MenuNode *node)
{
    MenuNode *parent = node->m_parent;
    const int row = node->row();
    // Announced while the node is still in its place, so that views can still look at the rows
    // about to go.
    beginRemoveRows(indexOf(parent), row, row);
    forgetKeys(node);
    // Ownership is moved out first; the erase then drops only an empty pointer and the subtree
    // stays alive.
    std::unique_ptr<MenuNode> detached = std::move(parent->m_children[size_t(row)]);
    parent->m_children.erase(parent->m_children.begin() + row);
    // Later siblings move up by one: with row 2 of 5 gone, the old rows 3 and 4 become 2 and 3.
    parent->renumberChildrenFrom(row);
    endRemoveRows();
    return detached;
}

void MenuTree::attach(std::unique_ptr<MenuNode> node, MenuNode *parent, int row)
{
    MenuNode *attached = node.get();
    beginInsertRows(indexOf(parent), row, row);
    // The whole subtree gets its keys back, as forgetKeys dropped them all when it left. The walk
    // is bounded by the attached node and does not reach siblings.
    for (MenuNode *inSubtree = attached; inSubtree; inSubtree = inSubtree->nextInPreOrderWithin(attached)) {
        // The insertion stands outside the assertion because a release build does not evaluate
        // what Q_ASSERT is given.
        [[maybe_unused]] const MenuNode *holder = m_byKey.insert(inSubtree);
        Q_ASSERT(!holder);
    }
    attached->m_parent = parent;
    parent->m_children.insert(parent->m_children.begin() + row, std::move(node));
    parent->renumberChildrenFrom(row);
    endInsertRows();
}

void MenuTree::forgetKeys(const MenuNode *node)
{
    // A list of pending nodes takes the place of recursion, so a deep menu does not use up the
    // call stack.
    std::vector<const MenuNode *> pending{node};
    while (!pending.empty()) {
        const MenuNode *next = pending.back();
        pending.pop_back();
        m_byKey.remove(next);
        for (const auto &child : next->m_children)
            pending.push_back(child.get());
    }
}

void MenuTree::clear()
{
    // After the swap these hold the old nodes, which go to the recorder if there is one and are
    // destroyed here otherwise.
    std::vector<std::unique_ptr<MenuNode>> none;
    KeyIndex noKeys;
    replaceNodes(none, noKeys);
}

void MenuTree::takeNodesFrom(MenuTree &other)
{
    if (&other == this)
        return;
    other.beginResetModel();
    std::vector<std::unique_ptr<MenuNode>> nodes = other.m_root.m_children.release();
    KeyIndex keys = std::move(other.m_byKey);
    other.m_byKey.clear();
    other.endResetModel();
    replaceNodes(nodes, keys);
}

void MenuTree::replaceNodes(std::vector<std::unique_ptr<MenuNode>> &nodes, KeyIndex &keys)
{
    // Empty replaced by empty is no change: no reset and no record.
    if (nodes.empty() && isEmpty())
        return;
    swapNodes(nodes, keys);
    if (m_recorder) {
        // After the swap, keys describes the nodes that were replaced. The size is read in a
        // statement of its own because the next one moves keys away.
        const qsizetype replacedNodes = keys.size();
        record({.kind = TreeChanges::Kind::Replaced, .otherNodes = std::move(nodes), .otherKeys = std::move(keys)},
               replacedNodes);
    }
}

void MenuTree::swapNodes(std::vector<std::unique_ptr<MenuNode>> &nodes, KeyIndex &keys)
{
    beginResetModel();
    try {
        m_root.m_children.swap(nodes);
    } catch (...) {
        // Nothing changed; the views take up the tree as it was.
        endResetModel();
        throw;
    }
    std::swap(m_byKey, keys);
    for (auto &node : m_root.m_children)
        node->m_parent = &m_root;
    endResetModel();
}

void MenuTree::setText(MenuNode *node, const QString &text)
{
    if (node->m_text == text)
        return;
    // Recorded before the write, while the node still has its old text.
    if (m_recorder)
        record({.kind = TreeChanges::Kind::Text, .node = node, .before = node->m_text, .after = text});
    writeText(node, text);
}

void MenuTree::writeText(MenuNode *node, const QString &text)
{
    node->m_text = text;
    if (m_bulkInsertion)
        return;
    const QModelIndex index = indexOf(node);
    static const QList<int> textRoles{Qt::DisplayRole, Qt::EditRole};
    emit dataChanged(index, index, textRoles);
}

void MenuTree::setTag(MenuNode *node, QStringView tag)
{
    if (node->tagView() == tag)
        return;
    if (m_recorder) {
        std::vector<TreeChanges::Change> &changes = m_recorder->m_changes;
        if (changes.empty() || changes.back().kind != TreeChanges::Kind::Tag)
            record({.kind = TreeChanges::Kind::Tag, .node = node});
        changes.back().tags.push_back({node, node->tag(), tag.toString()});
    }
    writeTag(node, tag);
}

void MenuTree::replaceTagStart(MenuNode *node, qsizetype count, QStringView start)
{
    const QStringView tag = node->tagView();
    // count must lie between 0 and the tag's length. An equal start means that the whole tag stays
    // as it is.
    if (tag.first(count) == start)
        return;
    // A record needs the complete old and new tag, so the new one is put together here: with count
    // 2 and start "7", "12;ab" becomes "7;ab".
    if (m_recorder) {
        QString replaced;
        replaced.reserve(start.size() + tag.size() - count);
        replaced.append(start).append(tag.sliced(count));
        setTag(node, replaced);
        return;
    }
    // The second argument is a view into the node's present tag, not a copy of it.
    node->writeTag(start, tag.sliced(count));
    announceTag(node);
}

void MenuTree::announcePendingTags()
{
    PendingTags &pending = m_pendingTags;
    if (pending.last < 0)
        return;
    const MenuNode *parent = pending.parent;
    const QModelIndex first = indexOf(parent->childAt(pending.first));
    const QModelIndex last = indexOf(parent->childAt(pending.last));
    pending = {};
    static const QList<int> tagRoles{TagRole};
    static const QList<int> menuNumberRoles{MenuNumberRole};
    emit dataChanged(first, last, m_menuNumbersOnly ? menuNumberRoles : tagRoles);
}

void MenuTree::writeTag(MenuNode *node, QStringView tag)
{
    node->writeTag(tag);
    announceTag(node);
}

void MenuTree::announceTag(const MenuNode *node)
{
    if (m_bulkInsertion)
        return;
    if (m_tagBatch) {
        PendingTags &pending = m_pendingTags;
        // Another parent ends the run, since one dataChanged covers rows of a single parent. Under
        // the same parent the range only widens: changes in rows 4, 2 and 7 give 2 to 7, including
        // the unchanged rows between.
        if (node->m_parent != pending.parent || pending.last < 0) {
            announcePendingTags();
            pending = {node->m_parent, node->row(), node->row()};
        } else {
            pending.first = std::min(pending.first, node->row());
            pending.last = std::max(pending.last, node->row());
        }
        return;
    }
    const QModelIndex index = indexOf(node);
    static const QList<int> tagRoles{TagRole};
    emit dataChanged(index, index, tagRoles);
}

void MenuTree::setExpanded(MenuNode *node, bool expanded)
{
    // Views rebuild their rows on the signal; a node already so changes none.
    if (node->m_expanded == expanded)
        return;
    node->m_expanded = expanded;
    emit expandedChanged(indexOf(node), expanded);
}

void MenuTree::setRecorder(TreeChanges *changes)
{
    // One recorder must be taken off with nullptr before another is set. The tree does not own it,
    // so it has to live until then.
    Q_ASSERT(!changes || !m_recorder);
    Q_ASSERT(!m_bulkInsertion);
    m_recorder = changes;
}

void MenuTree::record(TreeChanges::Change change, qsizetype heldNodes)
{
    // Callers test m_recorder first. The change is moved because it may own the nodes that left
    // the tree.
    m_recorder->m_changes.push_back(std::move(change));
    m_recorder->m_heldNodeCount += heldNodes;
}

void MenuTree::setExpandedFrom(MenuNode *first, bool expanded)
{
    for (MenuNode *node = first; node; node = node->nextInPreOrder())
        setExpanded(node, expanded);
}

bool MenuTree::setParent(MenuNode *node, MenuNode *newParent)
{
    Q_ASSERT(!m_bulkInsertion && !m_tagBatch);
    MenuNode *target = newParent ? newParent : &m_root;
    // A node moved below itself would form a cycle cut off from the root.
    if (target == node || node->isAncestorOf(target))
        return false;
    MenuNode *oldParent = node->m_parent;
    const int row = node->row();
    // The row is counted as it will be after the move. Among its own 4 siblings, itself included,
    // the node ends at row 3; under another parent with 4 children it ends at row 4.
    const int destination = oldParent == target ? target->childCount() - 1 : target->childCount();
    // Already last counts as success. Qt's beginMoveRows would refuse such a move.
    if (oldParent == target && row == destination)
        return true;
    moveRange(oldParent, row, 1, target, destination);
    return true;
}

void MenuTree::moveChildren(MenuNode *from, MenuNode *to)
{
    Q_ASSERT(from != to && !from->isAncestorOf(to));
    // Without children the range would end before it starts, which beginMoveRows does not take.
    if (from->childCount() > 0)
        moveRange(from, 0, from->childCount(), to, to->childCount());
}

void MenuTree::moveRange(MenuNode *from, int first, int count, MenuNode *to, int toRow)
{
    // Rows move within one parent too; the view counts the destination before the move.
    const int destinationChild = from == to && toRow > first ? toRow + count : toRow;
    [[maybe_unused]] const bool moving = beginMoveRows(indexOf(from), first, first + count - 1, indexOf(to),
                                                       destinationChild);
    Q_ASSERT(moving);
    MenuNode *firstMoved = from->childAt(first);
    if (from == to) {
        rotateWithin(from, first, count, toRow);
    } else {
        const auto begin = from->m_children.begin() + first;
        std::vector<std::unique_ptr<MenuNode>> moved(std::make_move_iterator(begin),
                                                     std::make_move_iterator(begin + count));
        from->m_children.erase(begin, begin + count);
        from->renumberChildrenFrom(first);
        for (auto &node : moved)
            node->m_parent = to;
        to->m_children.insert(to->m_children.begin() + toRow, std::make_move_iterator(moved.begin()),
                              std::make_move_iterator(moved.end()));
        to->renumberChildrenFrom(toRow);
    }
    endMoveRows();
    if (m_recorder)
        record({.kind = TreeChanges::Kind::Moved,
                .node = firstMoved,
                .parent = from,
                .row = first,
                .to = to,
                .toRow = toRow,
                .count = count});
}

// Up and down in a menu of a million entries: only the rows between the old and the new place
// move and are renumbered.
void MenuTree::rotateWithin(MenuNode *parent, int first, int count, int toRow)
{
    auto &children = parent->m_children;
    const int low = std::min(first, toRow);
    const int high = std::max(first, toRow) + count;
    if (toRow < first)
        std::rotate(children.begin() + toRow, children.begin() + first, children.begin() + first + count);
    else
        std::rotate(children.begin() + first, children.begin() + first + count, children.begin() + toRow + count);
    for (int row = low; row < high; ++row)
        children[size_t(row)]->m_row = row;
}

bool MenuTree::destinationOf(MenuNode *target, Place place, MenuNode *&parent, int &row)
{
    if (place == Place::LastChild) {
        parent = target ? target : &m_root;
        row = parent->childCount();
        return true;
    }
    if (!target)
        return false;
    parent = target->m_parent;
    row = target->row() + (place == Place::After ? 1 : 0);
    return true;
}

bool MenuTree::moveSiblings(MenuNode *first, int count, MenuNode *target, Place place)
{
    Q_ASSERT(!m_bulkInsertion && !m_tagBatch);
    Q_ASSERT(contains(first));
    MenuNode *from = first->m_parent;
    const int row = first->row();
    if (count < 1 || row + count > from->childCount())
        return false;
    // The target, or the ancestor of it that stands in the moved nodes' list.
    for (const MenuNode *up = target; up; up = up->m_parent) {
        if (up->m_parent == from && up->row() >= row && up->row() < row + count)
            return false;
    }
    MenuNode *to = nullptr;
    int toRow = 0;
    if (!destinationOf(target, place, to, toRow))
        return false;
    if (to == from && toRow > row)
        toRow -= count;
    if (to == from && toRow == row)
        return true;
    moveRange(from, row, count, to, toRow);
    return true;
}

bool MenuTree::moveUp(MenuNode *node)
{
    Q_ASSERT(!m_bulkInsertion && !m_tagBatch);
    const int row = node->row();
    if (row == 0)
        return false;
    moveRange(node->m_parent, row, 1, node->m_parent, row - 1);
    return true;
}

bool MenuTree::moveDown(MenuNode *node)
{
    Q_ASSERT(!m_bulkInsertion && !m_tagBatch);
    const int row = node->row();
    if (row + 1 >= node->m_parent->childCount())
        return false;
    moveRange(node->m_parent, row, 1, node->m_parent, row + 1);
    return true;
}

MenuNode *MenuTree::addAt(MenuNode *target, Place place, QStringView key, const QString &text)
{
    Q_ASSERT(!m_bulkInsertion && !m_tagBatch);
    MenuNode *parent = nullptr;
    int row = 0;
    if (!destinationOf(target, place, parent, row))
        return nullptr;
    auto node = MenuNode::create(key, text);
    if (m_byKey.insert(node.get()))
        return nullptr;
    MenuNode *added = node.get();
    std::vector<std::unique_ptr<MenuNode>> heads;
    heads.push_back(std::move(node));
    insertHeads(parent, row, std::move(heads));
    return added;
}

MenuNode *MenuTree::insertOutline(const MenuOutline &outline, MenuNode *target, Place place,
                                  const std::function<QString()> &issueKey)
{
    Q_ASSERT(!m_bulkInsertion && !m_tagBatch);
    MenuNode *parent = nullptr;
    int row = 0;
    if (outline.isEmpty() || !outline.isWellFormed() || !destinationOf(target, place, parent, row))
        return nullptr;
    std::vector<std::unique_ptr<MenuNode>> heads;
    // The node last made on each level, the parent of an entry one level below.
    std::vector<MenuNode *> open;
    std::vector<const MenuNode *> indexed;
    indexed.reserve(outline.entries.size());
    // The new nodes leave the key index again when a key is in use or the memory runs out: the
    // nodes themselves go with heads.
    const auto forgetIndexed = [&] {
        for (const MenuNode *made : indexed)
            m_byKey.remove(made);
    };
    try {
        for (const OutlineEntry &entry : outline.entries) {
            auto node = MenuNode::create(issueKey(), entry.text, entry.tag);
            MenuNode *made = node.get();
            open.resize(size_t(entry.level));
            if (entry.level == 0) {
                heads.push_back(std::move(node));
            } else {
                MenuNode *above = open.back();
                made->m_parent = above;
                made->m_row = above->childCount();
                above->m_children.push_back(std::move(node));
            }
            if (m_byKey.insert(made)) {
                forgetIndexed();
                return nullptr;
            }
            indexed.push_back(made);
            open.push_back(made);
        }
    } catch (...) {
        forgetIndexed();
        throw;
    }
    MenuNode *firstAdded = heads.front().get();
    insertHeads(parent, row, std::move(heads));
    return firstAdded;
}

void MenuTree::insertHeads(MenuNode *parent, int row, std::vector<std::unique_ptr<MenuNode>> heads)
{
    const int count = int(heads.size());
    // Whatever may fail for want of memory fails before the views hear of the insertion.
    std::vector<MenuNode *> added;
    added.reserve(heads.size());
    for (const auto &head : heads)
        added.push_back(head.get());
    roomFor(parent->m_children, heads.size());
    if (m_recorder)
        roomFor(m_recorder->m_changes, heads.size());
    beginInsertRows(indexOf(parent), row, row + count - 1);
    for (auto &head : heads)
        head->m_parent = parent;
    parent->m_children.insert(parent->m_children.begin() + row, std::make_move_iterator(heads.begin()),
                              std::make_move_iterator(heads.end()));
    parent->renumberChildrenFrom(row);
    endInsertRows();
    if (m_recorder) {
        for (int i = 0; i < count; ++i)
            record({.kind = TreeChanges::Kind::Added, .node = added[size_t(i)], .parent = parent, .row = row + i});
    }
}

MenuNode *MenuTree::first() const
{
    return m_root.child();
}

bool MenuTree::contains(const MenuNode *node) const
{
    // Comparing the pointer, not just the key, rules out a node of another tree with the same key.
    // The key is read from the node, so the pointer must still be valid.
    return node && node != &m_root && m_byKey.find(node->keyView()) == node;
}

void MenuTree::forEachNode(const std::function<void(MenuNode *)> &visit) const
{
    // The next node is found from this one after visit returns, so visit must not destroy it.
    for (MenuNode *node = first(); node; node = node->nextInPreOrder())
        visit(node);
}

QModelIndex MenuTree::indexOf(const MenuNode *node) const
{
    // Qt stands for the top level with an invalid index, so the hidden root never gets an index of
    // its own.
    if (!node || node == &m_root)
        return {};
    return createIndex(node->row(), 0, const_cast<MenuNode *>(node));
}

MenuNode *MenuTree::nodeAt(const QModelIndex &index) const
{
    // The internal pointer of another model's index, such as a proxy's, would not be one of these
    // nodes.
    if (!index.isValid() || index.model() != this)
        return nullptr;
    return static_cast<MenuNode *>(index.internalPointer());
}

MenuNode *MenuTree::nodeOrRoot(const QModelIndex &index) const
{
    MenuNode *node = nodeAt(index);
    return node ? node : const_cast<MenuNode *>(&m_root);
}

QModelIndex MenuTree::index(int row, int column, const QModelIndex &parent) const
{
    if (column != 0 || (parent.isValid() && parent.column() != 0))
        return {};
    const MenuNode *parentNode = nodeOrRoot(parent);
    if (row < 0 || row >= parentNode->childCount())
        return {};
    return createIndex(row, 0, parentNode->childAt(row));
}

QModelIndex MenuTree::parent(const QModelIndex &child) const
{
    const MenuNode *node = nodeAt(child);
    // indexOf maps both nullptr and the root to an invalid index, as Qt expects for the parent of
    // a top-level node.
    return node ? indexOf(node->parent()) : QModelIndex();
}

int MenuTree::rowCount(const QModelIndex &parent) const
{
    // An invalid index has column -1 and passes, which yields the top-level count.
    if (parent.column() > 0)
        return 0;
    return nodeOrRoot(parent)->childCount();
}

int MenuTree::columnCount(const QModelIndex &) const
{
    return 1;
}

QVariant MenuTree::data(const QModelIndex &index, int role) const
{
    const MenuNode *node = nodeAt(index);
    if (!node)
        return {};
    switch (role) {
    case Qt::DisplayRole:
    case Qt::EditRole:
        return node->text();
    case TagRole:
        return node->tag();
    default:
        return m_extraRoles ? m_extraRoles(node, role) : QVariant();
    }
}

bool MenuTree::setData(const QModelIndex &index, const QVariant &value, int role)
{
    MenuNode *node = nodeAt(index);
    // Only the edit role writes; the tag cannot be changed through the model interface.
    if (!node || role != Qt::EditRole)
        return false;
    const QString text = value.toString();
    if (!isStorableText(text))
        return false;
    // An unchanged text is accepted too: setText then does nothing, and the result is still true.
    setText(node, text);
    return true;
}

Qt::ItemFlags MenuTree::flags(const QModelIndex &index) const
{
    if (!index.isValid())
        return Qt::NoItemFlags;
    return Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsEditable;
}

bool MenuTree::isStorableText(const QString &text)
{
    // An empty text passes.
    return !text.contains(u'|') && !text.contains(u'\n') && !text.contains(u'\r');
}
