#pragma once

#include "keyindex.h"
#include "menunode.h"
#include "menuoutline.h"
#include "treechanges.h"

#include <QAbstractItemModel>

#include <functional>

// The one store of the menu tree, shown by the window's tree view. Nodes are added,
// moved and removed only here; each change is announced with the matching model signals.
// A node pointer serves as the handle of a node for as long as it is in the tree.
class MenuTree : public QAbstractItemModel
{
    Q_OBJECT

public:
    // The node's tag, for views and tests; it is not shown.
    static constexpr int TagRole = Qt::UserRole + 1;
    // Named by dataChanged in place of TagRole where only the menu numbers of tags changed,
    // the export's scratch (TagBatch::Writes::MenuNumbers): nothing that is checked or shown.
    static constexpr int MenuNumberRole = Qt::UserRole + 2;

    explicit MenuTree(QObject *parent = nullptr);
    ~MenuTree() override;

    // The content changes: nodes, keys, texts and tags. While a recorder is set (the edit
    // history sets one around each edit, EditHistory::perform), each of them is recorded for
    // undo; without one, as while a file is read into a scratch tree, none is.

    // Adds a node after the last top-level node. Returns nullptr, changing nothing, when
    // the key is in use.
    [[nodiscard]] MenuNode *addTopLevel(QStringView key, const QString &text);
    // Adds a node as the last child of the node that holds relativeKey. Returns nullptr,
    // changing nothing, when the key is in use or relativeKey names no node.
    [[nodiscard]] MenuNode *addChild(QStringView relativeKey, QStringView key, const QString &text);
    // Adds a node as the last child of parent, or as the last top-level node when parent is
    // nullptr; refused like the others.
    [[nodiscard]] MenuNode *addChildTo(MenuNode *parent, QStringView key, const QString &text);
    // Adds a node with its tag as addChildTo and setTag do, for a reader that has made sure
    // that no node holds key; only while a bulk insertion lasts. The key index takes the node
    // in when it is next asked.
    [[nodiscard]] MenuNode *addWithNewKey(MenuNode *parent, QStringView key, QString text, QStringView tag);
    // The same with a tag of tagSize characters that writeTag writes, given where they go: the
    // reader decodes a tag straight into its node.
    template <typename WriteTag>
    [[nodiscard]] MenuNode *addWithNewKey(MenuNode *parent, QStringView key, QString text, qsizetype tagSize,
                                          WriteTag writeTag)
    {
        auto node = MenuNode::createWithTag(key, std::move(text), tagSize);
        writeTag(reinterpret_cast<QChar *>(node->tagRoomCharacters()));
        return addNewNode(parent, std::move(node));
    }
    // Removes the node with its whole subtree.
    void remove(MenuNode *node);
    void clear();
    // Replaces the whole tree by the nodes of another, which is left empty: one reset for
    // any number of nodes.
    void takeNodesFrom(MenuTree &other);

    // While a bulk insertion lasts, nodes are only added, and views see the whole change as
    // one reset instead of a signal pair per node.
    class BulkInsertion
    {
    public:
        explicit BulkInsertion(MenuTree &tree);
        ~BulkInsertion();
        BulkInsertion(const BulkInsertion &) = delete;
        BulkInsertion &operator=(const BulkInsertion &) = delete;

    private:
        MenuTree &m_tree;
    };
    void reserve(qsizetype nodeCount) { m_byKey.reserve(nodeCount); }
    // Room for count children of parent (the top level when nullptr), while a bulk insertion
    // lasts.
    void reserveChildren(MenuNode *parent, int count);

    // While a tag batch lasts, views hear of changed tags once for each run of siblings, from
    // the first to the last whose tag changed, instead of once a node: the export writes the
    // menu number of every node, one menu after the other. Nodes are not added, moved or
    // removed while it lasts.
    class TagBatch
    {
    public:
        // MenuNumbers: only the menu numbers in front of the tags' "|" are written, and views
        // hear of them with MenuNumberRole.
        enum class Writes { Tags, MenuNumbers };
        explicit TagBatch(MenuTree &tree, Writes writes = Writes::Tags);
        ~TagBatch();
        TagBatch(const TagBatch &) = delete;
        TagBatch &operator=(const TagBatch &) = delete;

    private:
        MenuTree &m_tree;
    };

    void setText(MenuNode *node, const QString &text);
    void setTag(MenuNode *node, QStringView tag);
    // The same as setTag with start followed by the tag from character count on, written in
    // the tag's own buffer where it has room: the export rewrites the menu number of every
    // node, and a new text for each would cost an allocation and scatter the tags.
    void replaceTagStart(MenuNode *node, qsizetype count, QStringView start);
    // Moves the node with its subtree, keys, texts and tags to the end of newParent's
    // children. Returns false, changing nothing, when newParent is the node itself or
    // lies in its subtree.
    bool setParent(MenuNode *node, MenuNode *newParent);
    // Moves all children of from, in order, to the end of to's children, in one step;
    // to must not lie in from's subtree.
    void moveChildren(MenuNode *from, MenuNode *to);

    // Where nodes go, relative to a target node: right before or right after it among its
    // siblings, or as its last children. For LastChild a target of nullptr is the top level;
    // Before and After need a node.
    enum class Place { Before, After, LastChild };

    // Moves count siblings, from first on, with their subtrees, keys, texts and tags, to place
    // relative to target, as one model move. Returns false, changing nothing, when target is
    // one of them or lies in their subtrees, when fewer than count siblings follow first, or
    // for Before and After without a target. A move that leaves them where they stand (after
    // their previous sibling, before their next) changes and records nothing, and gives true.
    bool moveSiblings(MenuNode *first, int count, MenuNode *target, Place place);
    bool move(MenuNode *node, MenuNode *target, Place place) { return moveSiblings(node, 1, target, place); }
    // Swaps the node, with its subtree, with its previous (moveUp) or next sibling. Returns
    // false, changing and recording nothing, at the start or end of its list.
    bool moveUp(MenuNode *node);
    bool moveDown(MenuNode *node);

    // Adds a node at place relative to target. Returns nullptr, changing nothing, when the key
    // is in use, or for Before and After without a target.
    [[nodiscard]] MenuNode *addAt(MenuNode *target, Place place, QStringView key, const QString &text);
    // Adds the outline's entries as new nodes at place relative to target, its heads as
    // siblings in their order, in one model insertion; each node gets the key issueKey gives
    // next, in pre-order, and the entry's text and tag. Returns the first new node; nullptr,
    // changing nothing, for an empty or ill-formed outline, for Before and After without a
    // target, or when issueKey gives a key in use.
    [[nodiscard]] MenuNode *insertOutline(const MenuOutline &outline, MenuNode *target, Place place,
                                          const std::function<QString()> &issueKey);

    // The expanded state is no content: never recorded, whether a recorder is set or not.
    // expandedChanged tells a change only, not a node left as it was.
    void setExpanded(MenuNode *node, bool expanded);
    // Sets the expanded state of first and of every node after it in pre-order.
    void setExpandedFrom(MenuNode *first, bool expanded);

    // While a recorder is set, every content change above is written to it, and nodes that
    // leave the tree are handed to it instead of being destroyed.
    void setRecorder(TreeChanges *changes);

    // The nodes' index slots (MenuNode::indexSlot) serve one index of the tree at a time: true
    // when owner holds them now, false when another one does. The tree only keeps the claim.
    bool claimIndexSlots(const void *owner);
    void releaseIndexSlots(const void *owner);

    // The first top-level node, or nullptr when the tree is empty.
    MenuNode *first() const;
    int topLevelCount() const { return m_root.childCount(); }
    MenuNode *topLevelAt(int row) const { return m_root.childAt(row); }
    MenuNode *find(QStringView key) const { return m_byKey.find(key); }
    bool contains(const MenuNode *node) const;
    qsizetype nodeCount() const { return m_byKey.size(); }
    bool isEmpty() const { return m_root.childCount() == 0; }
    // Visits every node once, in pre-order: a node, its subtree, then its next sibling.
    void forEachNode(const std::function<void(MenuNode *)> &visit) const;

    QModelIndex indexOf(const MenuNode *node) const;
    MenuNode *nodeAt(const QModelIndex &index) const;

    QModelIndex index(int row, int column, const QModelIndex &parent = {}) const override;
    QModelIndex parent(const QModelIndex &child) const override;
    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    // In-place renaming. A text with "|" or a line break is refused: the menu file could
    // not hold it.
    bool setData(const QModelIndex &index, const QVariant &value, int role = Qt::EditRole) override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;

    static bool isStorableText(const QString &text);

    // Roles the tree cannot answer from its nodes, such as a node's findings as its tooltip and
    // accessible description, answered by a layer above that knows them; none by default. Its
    // answers are read as views ask, and it tells them of changes itself.
    using ExtraRoles = std::function<QVariant(const MenuNode *node, int role)>;
    void setExtraRoles(ExtraRoles roles) { m_extraRoles = std::move(roles); }

signals:
    // The node's expanded state, which views show, changed. A node that leaves the tree
    // and comes back (undo) keeps its state and is not announced again.
    void expandedChanged(const QModelIndex &index, bool expanded);

private:
    friend class TreeChanges;

    // The changes as the recorder replays them.
    void attach(std::unique_ptr<MenuNode> node, MenuNode *parent, int row);
    std::unique_ptr<MenuNode> detach(MenuNode *node);
    // Moves count children of from, starting at first, so that the first of them stands
    // at toRow among to's children afterwards.
    void moveRange(MenuNode *from, int first, int count, MenuNode *to, int toRow);
    void rotateWithin(MenuNode *parent, int first, int count, int toRow);
    // The parent and the row, counted before any node leaves, that place relative to target
    // names; false for Before and After without a target.
    bool destinationOf(MenuNode *target, Place place, MenuNode *&parent, int &row);
    // Puts new nodes, with their subtrees and keys indexed, at row among parent's children.
    void insertHeads(MenuNode *parent, int row, std::vector<std::unique_ptr<MenuNode>> heads);
    void swapNodes(std::vector<std::unique_ptr<MenuNode>> &nodes, KeyIndex &keys);
    void writeText(MenuNode *node, const QString &text);
    void writeTag(MenuNode *node, QStringView tag);
    void announceTag(const MenuNode *node);
    void record(TreeChanges::Change change, qsizetype heldNodes = 0);
    // Gives a tree with nodes, or none, in place of the nodes held now, which end up in
    // nodes and keys.
    void replaceNodes(std::vector<std::unique_ptr<MenuNode>> &nodes, KeyIndex &keys);

    MenuNode *addUnder(MenuNode *parent, QStringView key, const QString &text);
    MenuNode *addNewNode(MenuNode *parent, std::unique_ptr<MenuNode> node);
    MenuNode *append(MenuNode *parent, std::unique_ptr<MenuNode> node);
    MenuNode *nodeOrRoot(const QModelIndex &index) const;
    void forgetKeys(const MenuNode *node);

    MenuNode m_root;
    KeyIndex m_byKey;
    bool m_bulkInsertion = false;
    TreeChanges *m_recorder = nullptr;
    // The siblings whose tags changed in a tag batch and are not announced yet.
    struct PendingTags
    {
        const MenuNode *parent = nullptr;
        int first = 0;
        int last = -1;
    };
    void announcePendingTags();
    bool m_tagBatch = false;
    bool m_menuNumbersOnly = false;
    PendingTags m_pendingTags;
    const void *m_indexSlotsOwner = nullptr;
    ExtraRoles m_extraRoles;
};
