#include "menutree.h"

MenuTree::MenuTree(QObject *parent) : QAbstractItemModel(parent), m_root(QString(), QString()) {}

MenuTree::~MenuTree() = default;

MenuNode *MenuTree::addTopLevel(const QString &key, const QString &text)
{
    return addUnder(&m_root, key, text);
}

MenuNode *MenuTree::addChild(QStringView relativeKey, const QString &key, const QString &text)
{
    MenuNode *relative = find(relativeKey);
    return relative ? addUnder(relative, key, text) : nullptr;
}

MenuNode *MenuTree::addChildTo(MenuNode *parent, const QString &key, const QString &text)
{
    Q_ASSERT(!parent || contains(parent));
    return addUnder(parent ? parent : &m_root, key, text);
}

MenuNode *MenuTree::addUnder(MenuNode *parent, const QString &key, const QString &text)
{
    // One probe of the key index serves both the check and the insertion, which matters when
    // a large file is read.
    auto node = std::make_unique<MenuNode>(key, text);
    if (m_byKey.insert(node.get()))
        return nullptr;
    MenuNode *added = node.get();
    const int row = parent->childCount();
    if (!m_bulkInsertion)
        beginInsertRows(indexOf(parent), row, row);
    added->m_parent = parent;
    added->m_row = row;
    parent->m_children.push_back(std::move(node));
    if (!m_bulkInsertion)
        endInsertRows();
    return added;
}

MenuTree::BulkInsertion::BulkInsertion(MenuTree &tree) : m_tree(tree)
{
    Q_ASSERT(!tree.m_bulkInsertion);
    m_tree.beginResetModel();
    m_tree.m_bulkInsertion = true;
}

MenuTree::BulkInsertion::~BulkInsertion()
{
    m_tree.m_bulkInsertion = false;
    m_tree.endResetModel();
}

void MenuTree::remove(MenuNode *node)
{
    Q_ASSERT(!m_bulkInsertion);
    Q_ASSERT(contains(node));
    MenuNode *parent = node->m_parent;
    const int row = node->row();
    beginRemoveRows(indexOf(parent), row, row);
    forgetKeys(node);
    parent->m_children.erase(parent->m_children.begin() + row);
    parent->renumberChildrenFrom(row);
    endRemoveRows();
}

void MenuTree::forgetKeys(const MenuNode *node)
{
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
    beginResetModel();
    m_root.m_children.clear();
    m_byKey.clear();
    endResetModel();
}

void MenuTree::takeNodesFrom(MenuTree &other)
{
    if (&other == this)
        return;
    beginResetModel();
    other.beginResetModel();
    m_root.m_children = std::move(other.m_root.m_children);
    other.m_root.m_children.clear();
    for (auto &node : m_root.m_children)
        node->m_parent = &m_root;
    m_byKey = std::move(other.m_byKey);
    other.m_byKey.clear();
    other.endResetModel();
    endResetModel();
}

void MenuTree::setText(MenuNode *node, const QString &text)
{
    if (node->m_text == text)
        return;
    node->m_text = text;
    if (m_bulkInsertion)
        return;
    const QModelIndex index = indexOf(node);
    static const QList<int> textRoles{Qt::DisplayRole, Qt::EditRole};
    emit dataChanged(index, index, textRoles);
}

void MenuTree::setTag(MenuNode *node, const QString &tag)
{
    if (node->m_tag == tag)
        return;
    node->m_tag = tag;
    if (m_bulkInsertion)
        return;
    const QModelIndex index = indexOf(node);
    static const QList<int> tagRoles{TagRole};
    emit dataChanged(index, index, tagRoles);
}

void MenuTree::setExpanded(MenuNode *node, bool expanded)
{
    node->m_expanded = expanded;
    emit expandedChanged(indexOf(node), expanded);
}

bool MenuTree::setParent(MenuNode *node, MenuNode *newParent)
{
    Q_ASSERT(!m_bulkInsertion);
    MenuNode *target = newParent ? newParent : &m_root;
    if (target == node || node->isAncestorOf(target))
        return false;
    MenuNode *oldParent = node->m_parent;
    const int row = node->row();
    const int destination = target->childCount();
    if (oldParent == target && row + 1 == destination)
        return true;
    if (!beginMoveRows(indexOf(oldParent), row, row, indexOf(target), destination))
        return false;
    std::unique_ptr<MenuNode> moved = std::move(oldParent->m_children[size_t(row)]);
    oldParent->m_children.erase(oldParent->m_children.begin() + row);
    oldParent->renumberChildrenFrom(row);
    moved->m_parent = target;
    moved->m_row = target->childCount();
    target->m_children.push_back(std::move(moved));
    endMoveRows();
    return true;
}

MenuNode *MenuTree::first() const
{
    return m_root.child();
}

bool MenuTree::contains(const MenuNode *node) const
{
    return node && node != &m_root && m_byKey.find(node->key()) == node;
}

void MenuTree::forEachNode(const std::function<void(MenuNode *)> &visit) const
{
    for (MenuNode *node = first(); node; node = node->nextInPreOrder())
        visit(node);
}

QModelIndex MenuTree::indexOf(const MenuNode *node) const
{
    if (!node || node == &m_root)
        return {};
    return createIndex(node->row(), 0, const_cast<MenuNode *>(node));
}

MenuNode *MenuTree::nodeAt(const QModelIndex &index) const
{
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
    return node ? indexOf(node->parent()) : QModelIndex();
}

int MenuTree::rowCount(const QModelIndex &parent) const
{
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
        return {};
    }
}

bool MenuTree::setData(const QModelIndex &index, const QVariant &value, int role)
{
    MenuNode *node = nodeAt(index);
    if (!node || role != Qt::EditRole)
        return false;
    const QString text = value.toString();
    if (!isStorableText(text))
        return false;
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
    return !text.contains(u'|') && !text.contains(u'\n') && !text.contains(u'\r');
}
