#pragma once

#include <QAbstractItemView>
#include <QElapsedTimer>

#include <vector>

class MenuNode;
class MenuTree;

// The window's view of the menu tree. It keeps nothing per node: the expanded state is the
// nodes' own flag, and the rows shown are one list of node pointers, rebuilt in one walk
// the first time they are needed after a change of the tree. So a million expanded nodes
// cost the view 8 bytes each, and removing or moving nodes costs it nothing but the next
// rebuild. Rows are single lines of text, all of one height.
class MenuTreeView : public QAbstractItemView
{
    Q_OBJECT

public:
    explicit MenuTreeView(QWidget *parent = nullptr);
    ~MenuTreeView() override;

    // The model must be a MenuTree.
    void setModel(QAbstractItemModel *model) override;

    QRect visualRect(const QModelIndex &index) const override;
    void scrollTo(const QModelIndex &index, ScrollHint hint = EnsureVisible) override;
    QModelIndex indexAt(const QPoint &point) const override;
    void keyboardSearch(const QString &search) override;
    void doItemsLayout() override;
    void reset() override;

    bool isExpanded(const QModelIndex &index) const;
    void setExpanded(const QModelIndex &index, bool expanded);
    void expand(const QModelIndex &index);
    void collapse(const QModelIndex &index);
    // Expands index and every node below it that has children.
    void expandRecursively(const QModelIndex &index);

    int indentation() const;
    int rowHeight() const;
    // The rows shown: a node is shown when every ancestor of it is expanded.
    int shownRowCount() const;
    // The node in that row, or an invalid index.
    QModelIndex indexOfRow(int row) const;
    // The row of the node, or -1 when it is not shown.
    int rowOfIndex(const QModelIndex &index) const;
    // Where the row's node is drawn, as visualRect gives it, found without a search.
    QRect rowRect(int row) const;
    // The row under a point of the viewport, or -1.
    int rowAt(const QPoint &point) const;
    // Counts the changes of the rows: a row number read under one count names the same node
    // until the count moves on.
    quint64 rowsVersion() const { return m_rowsVersion; }

signals:
    // A key (an arrow, Home, End, a page key, a letter of a node's text) selected another node.
    void nodeSelectedByKey(const QModelIndex &index);
    void expanded(const QModelIndex &index);
    void collapsed(const QModelIndex &index);

protected:
    QModelIndex moveCursor(CursorAction cursorAction, Qt::KeyboardModifiers modifiers) override;
    int horizontalOffset() const override;
    int verticalOffset() const override;
    bool isIndexHidden(const QModelIndex &index) const override;
    void setSelection(const QRect &rect, QItemSelectionModel::SelectionFlags command) override;
    QRegion visualRegionForSelection(const QItemSelection &selection) const override;
    // Once a node is selected, one stays selected, as in the tree control the window was
    // made for: a click beside the nodes or Ctrl with a click selects nothing away, so a
    // function text just typed is still stored by "speichern" and "export".
    QItemSelectionModel::SelectionFlags selectionCommand(const QModelIndex &index,
                                                         const QEvent *event = nullptr) const override;
    void updateGeometries() override;
    void scrollContentsBy(int dx, int dy) override;

    void dataChanged(const QModelIndex &topLeft, const QModelIndex &bottomRight,
                     const QList<int> &roles = QList<int>()) override;
    void rowsInserted(const QModelIndex &parent, int start, int end) override;
    void rowsAboutToBeRemoved(const QModelIndex &parent, int start, int end) override;
    void currentChanged(const QModelIndex &current, const QModelIndex &previous) override;
    void selectionChanged(const QItemSelection &selected, const QItemSelection &deselected) override;

    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void changeEvent(QEvent *event) override;
    bool viewportEvent(QEvent *event) override;

private:
    // The rows are out of date; they are rebuilt when next asked for.
    void rowsChanged();
    const std::vector<MenuNode *> &rows() const;
    void rebuildRows() const;
    // The node's row, or -1 when it is not shown; searches the rows on screen first.
    int rowOf(const MenuNode *node) const;
    int rowAt(int y) const;
    int firstRowOnScreen() const;
    int wholeRowsOnScreen() const;
    int textLeft(int level) const;
    // The branch indicator of the row, where a press expands or collapses the node.
    QRect indicatorRect(int row, const MenuNode *node) const;
    // The node whose indicator is at point, or nullptr.
    MenuNode *indicatorNodeAt(const QPoint &point) const;
    MenuNode *currentNode() const;
    // The current node, or its nearest ancestor that is shown.
    int currentRow() const;
    void toggle(MenuNode *node);
    // A screen reader hears of each node the user opens or closes, but not of each node a
    // walk opens: the walk's new rows are announced once, with the next layout.
    enum class Announce { StateChange, RowsOnly };
    void setNodeExpanded(MenuNode *node, bool expanded, Announce announce = Announce::StateChange);
    void announceRowsReset();

    void drawRow(QPainter &painter, int row, const QStyleOptionViewItem &base) const;
    void drawBranches(QPainter &painter, const QRect &rowRect, const MenuNode *node, int level,
                      const QStyleOptionViewItem &base) const;

    MenuTree *m_tree = nullptr;
    mutable std::vector<MenuNode *> m_rows;
    mutable int m_deepestLevel = 0;
    mutable bool m_rowsOutOfDate = true;
    quint64 m_rowsVersion = 0;
    // The rows changed since the accessibility clients were last told.
    bool m_rowsResetToAnnounce = true;
    bool m_geometryOutOfDate = true;
    mutable int m_rowHeight = 0;
    // A press on an indicator expands or collapses; its move and release select nothing.
    bool m_pressOnIndicator = false;
    // Where the pointer hovers over the viewport; y is -1 while it is elsewhere.
    int m_hoverY = -1;
    QString m_search;
    QElapsedTimer m_searchTime;
};
