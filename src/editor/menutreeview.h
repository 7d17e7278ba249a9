#pragma once

#include "menurowdelegate.h"
#include "shownrows.h"
#include "typeahead.h"

#include <QAbstractItemView>
#include <QElapsedTimer>
#include <QPersistentModelIndex>

#include <optional>

class Findings;
class MenuNode;
class MenuTree;

// The window's view of the menu tree: one column of rows, the shown rows of ShownRows, each
// a single line of text, all of one height. It keeps nothing per node but what ShownRows
// keeps, so a million expanded nodes cost the view 8 bytes each. Screen readers see it
// through menutreeaccessible, which also tells them of its changes.
//
// What it does as a QTreeView of one column does:
// - a branch indicator before each node with children, with the lines of the style; a press
//   on it expands or collapses and selects nothing; a double click on a node toggles it;
// - keys: the arrows, Home, End, Page Up, Page Down; Left closes a node or goes to its
//   parent, Right opens it or goes to its first child; "+", "-", "*" (the node and its whole
//   subtree); typing the start of a node's text goes to the next shown node with it (TypeAhead);
// - scrollTo opens the node's ancestors first and places the row as the hint says;
// - editing in place through the delegate and the base class's edit triggers;
// - hover, focus and selected states painted by the style; right-to-left layouts mirror the
//   indentation, the indicators and the text.
// Beyond a QTreeView: a row whose node has a finding carries a marker after its text, a red
// disc for an error, an amber triangle for a warning, which the view decides and its delegate
// (MenuRowDelegate) draws, and the findings as its tooltip and its accessible description.
// What it does not do that a QTreeView does:
// - no header, no second column, no sorting, no hidden rows, no rows of their own height
//   or wrapped text, no fetchMore for children not yet loaded;
// - no expanded state of its own: it is the node's flag, shared by every view of the tree;
// - no animation, and no drag and drop of its own: TreeDragDrop drags and drops nodes
//   over its viewport;
// - selection keeps one node selected once one is (see selectionCommand); Shift and Ctrl
//   with a key or a click extend nothing in the window's single selection;
// - vertical scrolling is by whole rows and sideways by pixels; the scroll modes are set
//   once and asserted, as every row and offset here counts on them.
class MenuTreeView : public QAbstractItemView
{
    Q_OBJECT

public:
    explicit MenuTreeView(QWidget *parent = nullptr);
    ~MenuTreeView() override;

    // Lays the rows out now when a change of the tree has left that for later; the window
    // calls it before it paints, so that the layout's repaint is part of that paint. Until
    // then an edit that selects or changes rows repaints nothing of its own (nor one that
    // scrolls with scrollToWithLayout), and the layout repaints the rows once.
    void layOutPendingRows() { executeDelayedItemsLayout(); }

    // The model must be a MenuTree.
    void setModel(QAbstractItemModel *model) override;

    QRect visualRect(const QModelIndex &index) const override;
    void scrollTo(const QModelIndex &index, ScrollHint hint = EnsureVisible) override;
    // As scrollTo, but while a change of the rows awaits its layout the row is placed by that
    // layout: the view after an edit, which so repaints once. Until then the view reads the
    // place it had, but for visualRect, which lays the rows out first.
    void scrollToWithLayout(const QModelIndex &index, ScrollHint hint = EnsureVisible);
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

    // The findings the rows show; nullptr shows none. The index must outlive the view or be
    // replaced first.
    void setFindings(const Findings *findings);
    using Marker = MenuRowDelegate::Marker;
    // The marker the node carries, which the delegate draws: an error outweighs a warning.
    Marker markerOf(const MenuNode *node) const;
    Marker markerOfRow(int row) const;
    // The mark of a closed row over what its subtree finds, a ring or a hollow triangle after
    // its own marker: an error below outweighs a warning.
    Marker hiddenMarkerOf(const MenuNode *node) const;
    Marker hiddenMarkerOfRow(int row) const;
    // The node's findings, one a line, each after "Fehler: " or "Warnung: "; empty without.
    // The tree answers them as the node's tooltip and accessible description (Qt::ToolTipRole,
    // Qt::AccessibleDescriptionRole) while the view shows findings.
    QString findingsText(const QModelIndex &index) const;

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
    void installFindingRoles();
    // The rows are out of date; they are rebuilt when next asked for.
    void rowsChanged();
    // A layout will repaint the whole viewport before the next paint.
    void scheduleLayout();
    // The node, its ancestors opened as scrollTo opens them, or nullptr.
    MenuNode *openTo(const QModelIndex &index);
    void scrollToNow(MenuNode *node, ScrollHint hint);
    // The rows changed, and ShownRows has marked them or brought them up to date.
    void rowsMarked();
    // Repaints the rows for a change of their findings with the next layout.
    void findingsChanged();
    // The node's row, or -1 when it is not shown; searches the rows on screen first.
    int rowOf(const MenuNode *node) const;
    int rowAt(int y) const;
    int firstRowOnScreen() const;
    int wholeRowsOnScreen() const;
    // Where the text of a row of that level starts, from the left in a left-to-right layout.
    int textLeft(int level) const;
    // The rect laid out from the left, as it is drawn: mirrored in a right-to-left layout.
    QRect mirrored(const QRect &rect) const;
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

    void drawRow(QPainter &painter, int row, const QStyleOptionViewItem &base) const;
    void drawBranches(QPainter &painter, const QRect &rowRect, const MenuNode *node, int level,
                      const QStyleOptionViewItem &base) const;

    MenuTree *m_tree = nullptr;
    const Findings *m_findings = nullptr;
    ShownRows m_shown;
    quint64 m_rowsVersion = 0;
    // The rows changed since the accessibility clients were last told.
    bool m_rowsResetToAnnounce = true;
    bool m_geometryOutOfDate = true;
    // A layout is scheduled, which repaints the viewport: the rows, the selection and the
    // current row wait for it instead of asking for repaints of their own.
    bool m_layoutPending = true;
    // Where scrollTo asked to be while the layout was pending.
    struct PendingScroll
    {
        QPersistentModelIndex index;
        ScrollHint hint;
    };
    std::optional<PendingScroll> m_pendingScroll;
    // The base class's handlers look no row up for a repaint while the layout is pending.
    bool m_rowRectsWithheld = false;
    mutable int m_rowHeight = 0;
    // A press on an indicator expands or collapses; its move and release select nothing.
    bool m_pressOnIndicator = false;
    // Where the pointer hovers over the viewport; y is -1 while it is elsewhere.
    int m_hoverY = -1;
    TypeAhead m_typeAhead;
    // When the last letter was typed: letters in quick succession make one word.
    QElapsedTimer m_typedTime;
};
