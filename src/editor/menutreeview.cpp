#include "menutreeview.h"

#include "menurowdelegate.h"

#include "findings.h"
#include "menutreeaccessible.h"
#include "menutree.h"

#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QToolTip>

#include <algorithm>
#include <utility>

namespace {

// Beyond this many selected rows a selection change repaints the whole viewport instead
// of looking up each row.
constexpr int rowsLookedUpForASelection = 64;

} // namespace

MenuTreeView::MenuTreeView(QWidget *parent) : QAbstractItemView(parent)
{
    setHorizontalScrollMode(ScrollPerPixel);
    setVerticalScrollMode(ScrollPerItem);
    setSelectionBehavior(SelectRows);
    viewport()->setAttribute(Qt::WA_Hover);
    // The rows' markers are the delegate's to draw; one that edits derives from it.
    setItemDelegate(new MenuRowDelegate(this));
    installMenuTreeAccessibility();
}

// The tree stops asking for the findings the view showed; a tree already gone the base class
// has let go of.
MenuTreeView::~MenuTreeView()
{
    if (m_tree && model() == m_tree)
        m_tree->setExtraRoles(nullptr);
}

void MenuTreeView::setModel(QAbstractItemModel *model)
{
    if (m_tree && this->model() == m_tree)
        m_tree->setExtraRoles(nullptr);
    m_tree = qobject_cast<MenuTree *>(model);
    Q_ASSERT(m_tree || !model);
    // The rows are marked before the view's own handlers run: those lay the view out after
    // a move or an insertion and look rows up after a removal.
    m_shown.setTree(m_tree, [this] { rowsMarked(); });
    QAbstractItemView::setModel(model);
    installFindingRoles();
    rowsChanged();
}

void MenuTreeView::setFindings(const Findings *findings)
{
    if (m_findings)
        disconnect(m_findings, nullptr, viewport(), nullptr);
    m_findings = findings;
    installFindingRoles();
    // A node's findings can change while the counts stay; a new display width re-checks all.
    if (m_findings) {
        connect(m_findings, &Findings::nodeChanged, viewport(), [this](const MenuNode *node) {
            findingsChanged();
            // A screen reader reads the description of the row it stands on; the others are
            // read when it gets there, so a change of many nodes costs it nothing.
            if (node == currentNode())
                announceDescriptionChange(this, m_tree->indexOf(node));
        });
        connect(m_findings, &Findings::countsChanged, viewport(), [this] { findingsChanged(); });
    }
    viewport()->update();
}

MenuTreeView::Marker MenuTreeView::markerOf(const MenuNode *node) const
{
    if (!node || !m_findings)
        return Marker::None;
    if (m_findings->errorsOf(node) > 0)
        return Marker::Error;
    return m_findings->warningsOf(node) > 0 ? Marker::Warning : Marker::None;
}

MenuTreeView::Marker MenuTreeView::hiddenMarkerOf(const MenuNode *node) const
{
    if (!node || !m_findings || !node->child() || node->isExpanded())
        return Marker::None;
    if (m_findings->errorsBelow(node) > 0)
        return Marker::Error;
    return m_findings->warningsBelow(node) > 0 ? Marker::Warning : Marker::None;
}

MenuTreeView::Marker MenuTreeView::markerOfRow(int row) const
{
    return markerOf(m_shown.nodeAt(row));
}

MenuTreeView::Marker MenuTreeView::hiddenMarkerOfRow(int row) const
{
    return hiddenMarkerOf(m_shown.nodeAt(row));
}

QString MenuTreeView::findingsText(const QModelIndex &index) const
{
    return index.data(Qt::ToolTipRole).toString();
}

// The tree answers a node's tooltip and accessible description with its findings, and with
// what a closed node hides below it.
void MenuTreeView::installFindingRoles()
{
    if (!m_tree)
        return;
    if (!m_findings) {
        m_tree->setExtraRoles(nullptr);
        return;
    }
    const Findings *findings = m_findings;
    m_tree->setExtraRoles([findings](const MenuNode *node, int role) -> QVariant {
        if (role != Qt::ToolTipRole && role != Qt::AccessibleDescriptionRole)
            return {};
        const QString own = ::findingsText(*findings, node);
        const QString below = node->child() && !node->isExpanded() ? findings->belowText(node) : QString();
        const QString text = own.isEmpty() || below.isEmpty() ? own + below : own + u'\n' + below;
        return text.isEmpty() ? QVariant() : QVariant(text);
    });
}

void MenuTreeView::rowsChanged()
{
    m_shown.invalidate();
    rowsMarked();
}

void MenuTreeView::rowsMarked()
{
    ++m_rowsVersion;
    m_rowsResetToAnnounce = true;
    m_geometryOutOfDate = true;
    scheduleLayout();
}

// An edit changes the rows and their findings together, and the findings hear of it first:
// repainting for them at once would paint the viewport before the layout and again after it.
// The layout repaints the whole viewport; without a change of the rows it costs next to nothing.
void MenuTreeView::findingsChanged()
{
    scheduleLayout();
}

void MenuTreeView::scheduleLayout()
{
    m_layoutPending = true;
    scheduleDelayedItemsLayout();
}

int MenuTreeView::shownRowCount() const
{
    return m_shown.count();
}

QModelIndex MenuTreeView::indexOfRow(int row) const
{
    const MenuNode *node = m_shown.nodeAt(row);
    return node ? m_tree->indexOf(node) : QModelIndex();
}

int MenuTreeView::rowOfIndex(const QModelIndex &index) const
{
    return rowOf(m_tree ? m_tree->nodeAt(index) : nullptr);
}

int MenuTreeView::rowOf(const MenuNode *node) const
{
    // The extra row is the one cut off at the bottom edge: a viewport of 210 pixels with rows of
    // 20 holds 10 whole rows and shows part of an 11th.
    return m_shown.rowOf(node, firstRowOnScreen(), wholeRowsOnScreen() + 1);
}

int MenuTreeView::indentation() const
{
    return style()->pixelMetric(QStyle::PM_TreeViewIndentation, nullptr, this);
}

// Measured once and kept; 0 means not yet measured, and changeEvent sets it back to 0 for a new
// font or style. The result is at least 1, which the divisions in rowAt, wholeRowsOnScreen and
// paintEvent rely on.
int MenuTreeView::rowHeight() const
{
    if (m_rowHeight == 0) {
        QStyleOptionViewItem option;
        initViewItemOption(&option);
        // The style counts the text towards the size when this feature is set; the sample text has
        // a tall capital and a descender.
        option.features |= QStyleOptionViewItem::HasDisplay;
        option.text = QStringLiteral("Mg");
        const QSize size = style()->sizeFromContents(QStyle::CT_ItemViewItem, &option, QSize(), this);
        m_rowHeight = std::max({size.height(), fontMetrics().height(), 1});
    }
    return m_rowHeight;
}

int MenuTreeView::firstRowOnScreen() const
{
    return verticalScrollBar()->value();
}

int MenuTreeView::wholeRowsOnScreen() const
{
    // At least 1, so that a viewport lower than one row still gives a page step and Page Up and
    // Page Down still move.
    return std::max(1, viewport()->height() / rowHeight());
}

int MenuTreeView::rowAt(int y) const
{
    // Tested before the division, which rounds towards zero: -5 / 20 is 0 and would name the first
    // row on screen.
    if (y < 0)
        return -1;
    // With row 7 at the top and rows of 20 pixels, y = 45 gives 7 + 2 = 9. A position below the
    // last row gives -1.
    const int row = firstRowOnScreen() + y / rowHeight();
    return row < m_shown.count() ? row : -1;
}

int MenuTreeView::rowAt(const QPoint &point) const
{
    if (point.x() < 0 || point.x() >= viewport()->width() || point.y() >= viewport()->height())
        return -1;
    return rowAt(point.y());
}

int MenuTreeView::textLeft(int level) const
{
    // One indentation more than the level, as the column before the text holds the branch
    // indicator. Level 2 with an indentation of 20, scrolled sideways by 15, starts at 3 * 20 - 15
    // = 45.
    return (level + 1) * indentation() - horizontalOffset();
}

QRect MenuTreeView::mirrored(const QRect &rect) const
{
    // A left-to-right layout gets the rect back as it is. In a right-to-left one and a viewport
    // 200 wide, x = 20 with width 50 becomes x = 130. Callers therefore compute from the left and
    // mirror once, at the end.
    return QStyle::visualRect(layoutDirection(), viewport()->rect(), rect);
}

int MenuTreeView::horizontalOffset() const
{
    return horizontalScrollBar()->value();
}

int MenuTreeView::verticalOffset() const
{
    // The scroll bar counts rows but the base class expects pixels: row 7 at the top with rows of
    // 20 is an offset of 140.
    return verticalScrollBar()->value() * rowHeight();
}

QRect MenuTreeView::visualRect(const QModelIndex &index) const
{
    if (m_rowRectsWithheld)
        return {};
    // The place asked for is where the row will be drawn.
    if (m_pendingScroll)
        const_cast<MenuTreeView *>(this)->executeDelayedItemsLayout();
    const MenuNode *node = m_tree ? m_tree->nodeAt(index) : nullptr;
    return rowRect(rowOf(node));
}

QRect MenuTreeView::rowRect(int row) const
{
    const MenuNode *node = m_shown.nodeAt(row);
    if (!node)
        return {};
    const int left = textLeft(node->level());
    const int minimumWidth = 20 * fontMetrics().averageCharWidth();
    // A row off the screen still gets a rect, outside the viewport: row 3 with row 5 at the top
    // and rows of 20 lies at y = -40. The minimum width leaves a deeply indented row a usable rect
    // where its text starts near or past the right edge.
    return mirrored({left, (row - firstRowOnScreen()) * rowHeight(), std::max(viewport()->width() - left, minimumWidth),
                     rowHeight()});
}

QModelIndex MenuTreeView::indexAt(const QPoint &point) const
{
    // Just the height of the point counts, so the indentation and the space after the text belong
    // to the row too.
    return indexOfRow(rowAt(point.y()));
}

bool MenuTreeView::isIndexHidden(const QModelIndex &) const
{
    return false;
}

bool MenuTreeView::isExpanded(const QModelIndex &index) const
{
    const MenuNode *node = m_tree ? m_tree->nodeAt(index) : nullptr;
    return node && node->isExpanded();
}

void MenuTreeView::setExpanded(const QModelIndex &index, bool expanded)
{
    if (MenuNode *node = m_tree ? m_tree->nodeAt(index) : nullptr)
        setNodeExpanded(node, expanded);
}

void MenuTreeView::expand(const QModelIndex &index)
{
    setExpanded(index, true);
}

void MenuTreeView::collapse(const QModelIndex &index)
{
    setExpanded(index, false);
}

void MenuTreeView::expandRecursively(const QModelIndex &index)
{
    MenuNode *subtree = m_tree ? m_tree->nodeAt(index) : nullptr;
    // The walk follows the nodes' own links and not the shown rows, so rows going stale as nodes
    // open does not disturb it. The expanded signal is still emitted for each node that was
    // closed.
    for (MenuNode *node = subtree; node; node = node->nextInPreOrderWithin(subtree)) {
        if (node->child())
            setNodeExpanded(node, true, Announce::RowsOnly);
    }
}

void MenuTreeView::setNodeExpanded(MenuNode *node, bool expanded, Announce announce)
{
    // A node already in that state causes no signal and no announcement, so callers need not check
    // first.
    if (node->isExpanded() == expanded)
        return;
    m_tree->setExpanded(node, expanded);
    const QModelIndex index = m_tree->indexOf(node);
    if (announce == Announce::StateChange)
        announceExpandedChange(this, index);
    // The parameter hides the signal of the same name, hence this-> for the one and not for the
    // other.
    if (expanded)
        emit this->expanded(index);
    else
        emit collapsed(index);
}

void MenuTreeView::toggle(MenuNode *node)
{
    setNodeExpanded(node, !node->isExpanded());
}

void MenuTreeView::scrollTo(const QModelIndex &index, ScrollHint hint)
{
    m_pendingScroll.reset();
    if (MenuNode *node = openTo(index))
        scrollToNow(node, hint);
}

void MenuTreeView::scrollToWithLayout(const QModelIndex &index, ScrollHint hint)
{
    MenuNode *node = openTo(index);
    if (!node)
        return;
    // Scrolled now, the view would repaint before the layout, and the layout again; a view
    // not shown lays out only when it is.
    if (m_layoutPending && isVisible())
        m_pendingScroll = PendingScroll{QPersistentModelIndex(index), hint};
    else
        scrollToNow(node, hint);
}

MenuNode *MenuTreeView::openTo(const QModelIndex &index)
{
    MenuNode *node = m_tree ? m_tree->nodeAt(index) : nullptr;
    if (!node)
        return nullptr;
    // The node is opened to, as a tree view does, unless the tree is in the middle of a change.
    if (state() == NoState) {
        for (MenuNode *up = node->parent(); up; up = up->parent()) {
            if (!up->isExpanded())
                setNodeExpanded(up, true);
        }
    }
    return node;
}

void MenuTreeView::scrollToNow(MenuNode *node, ScrollHint hint)
{
    const int row = rowOf(node);
    if (row < 0)
        return;
    if (m_geometryOutOfDate)
        updateGeometries();
    const int whole = wholeRowsOnScreen();
    int first = firstRowOnScreen();
    switch (hint) {
    case EnsureVisible:
        if (row < first)
            first = row;
        else if (row >= first + whole)
            first = row - whole + 1;
        break;
    case PositionAtTop:
        first = row;
        break;
    case PositionAtBottom:
        first = row - whole + 1;
        break;
    case PositionAtCenter:
        first = row - whole / 2;
        break;
    }
    verticalScrollBar()->setValue(first);

    const int left = (node->level() + 1) * indentation();
    const int offset = horizontalOffset();
    if (left < offset || left > offset + viewport()->width() * 2 / 3)
        horizontalScrollBar()->setValue(left - viewport()->width() / 3);
}

void MenuTreeView::doItemsLayout()
{
    m_shown.nodes();
    m_layoutPending = false;
    if (m_rowsResetToAnnounce) {
        m_rowsResetToAnnounce = false;
        announceRowsReset(this);
    }
    QAbstractItemView::doItemsLayout();
    if (const std::optional<PendingScroll> pending = std::exchange(m_pendingScroll, std::nullopt)) {
        if (MenuNode *node = m_tree ? m_tree->nodeAt(pending->index) : nullptr)
            scrollToNow(node, pending->hint);
    }
}

void MenuTreeView::reset()
{
    rowsChanged();
    QAbstractItemView::reset();
}

void MenuTreeView::updateGeometries()
{
    // The vertical scroll bar counts rows, the horizontal one pixels.
    Q_ASSERT_X(verticalScrollMode() == ScrollPerItem && horizontalScrollMode() == ScrollPerPixel,
               "MenuTreeView::updateGeometries", "the view scrolls by rows vertically and by pixels sideways");
    m_geometryOutOfDate = false;
    const int rowCount = m_shown.count();
    const int whole = wholeRowsOnScreen();
    QScrollBar *vertical = verticalScrollBar();
    vertical->setSingleStep(1);
    vertical->setPageStep(whole);
    // 100 rows with 12 whole ones on screen give 0 to 88, so the last position ends with the last
    // row. If the rows have become fewer, the new range pulls the value back and the view scrolls
    // with it.
    vertical->setRange(0, std::max(0, rowCount - whole));

    const int indent = indentation();
    // An estimate: room for the deepest indentation and 20 average characters after it. No text is
    // measured, so a long text does not widen the range. A deepest level of 4, an indentation of
    // 20 and characters of 7 pixels give 5 * 20 + 140 = 240.
    const int contentWidth = (m_shown.deepestLevel() + 1) * indent + 20 * fontMetrics().averageCharWidth();
    QScrollBar *horizontal = horizontalScrollBar();
    horizontal->setSingleStep(indent);
    horizontal->setPageStep(viewport()->width());
    horizontal->setRange(0, std::max(0, contentWidth - viewport()->width()));
    QAbstractItemView::updateGeometries();
}

void MenuTreeView::scrollContentsBy(int, int)
{
    // The deltas are not used: the vertical one counts rows, not pixels, and the whole viewport is
    // repainted anyway. An open editor is a widget of its own and has to be moved along with its
    // row.
    viewport()->update();
    updateEditorGeometries();
}

void MenuTreeView::dataChanged(const QModelIndex &topLeft, const QModelIndex &bottomRight, const QList<int> &roles)
{
    // The export writes a tag into every submenu node: no node is looked up for that. An
    // open editor still shows a text changed under it.
    if (topLeft == bottomRight && indexWidget(topLeft))
        QAbstractItemView::dataChanged(topLeft, bottomRight, roles);
    if (!roles.isEmpty() && !roles.contains(Qt::DisplayRole))
        return;
    if (!m_layoutPending)
        viewport()->update();
    // A renamed node (F2, or its undo) is told of; nothing else changes a text one at a time.
    if (topLeft == bottomRight)
        announceRename(this, topLeft);
}

void MenuTreeView::rowsAboutToBeRemoved(const QModelIndex &parent, int start, int end)
{
    // The base class moves the current row off the nodes that go, among the rows that still
    // hold them; the layout repaints both, and the rows lose them once they are gone.
    scheduleLayout();
    QAbstractItemView::rowsAboutToBeRemoved(parent, start, end);
}

void MenuTreeView::currentChanged(const QModelIndex &current, const QModelIndex &previous)
{
    // The rows of both are repainted with the layout. The current row is cleared before its
    // node goes or the tree is replaced, so its repaint waits for the layout of that change.
    if (!current.isValid())
        scheduleLayout();
    m_rowRectsWithheld = m_layoutPending;
    QAbstractItemView::currentChanged(current, previous);
    m_rowRectsWithheld = false;
    announceFocus(this, current);
}

void MenuTreeView::selectionChanged(const QItemSelection &selected, const QItemSelection &deselected)
{
    // The base class only repaints the rows, which the pending layout does.
    if (!m_layoutPending)
        QAbstractItemView::selectionChanged(selected, deselected);
    announceSelectionChange(this, selected, deselected);
}

QItemSelectionModel::SelectionFlags MenuTreeView::selectionCommand(const QModelIndex &index, const QEvent *event) const
{
    // The press has already selected, so the release changes nothing. An invalid index, as from a
    // click below the last row, would otherwise clear the selection.
    if (!index.isValid() || (event && event->type() == QEvent::MouseButtonRelease))
        return QItemSelectionModel::NoUpdate;
    // Neither the key nor the mouse modifiers are looked at: the new row replaces the old
    // selection.
    return QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows;
}

void MenuTreeView::setSelection(const QRect &rect, QItemSelectionModel::SelectionFlags command)
{
    if (!selectionModel() || !m_tree)
        return;
    // A rect that begins above the viewport counts from the first row on screen; one that begins
    // below the last row leaves the selection as it is.
    const int top = rowAt(std::max(0, rect.top()));
    if (top < 0)
        return;
    int bottom = rowAt(rect.bottom());
    if (bottom < 0)
        bottom = shownRowCount() - 1;
    if (selectionMode() == SingleSelection)
        bottom = top;
    QItemSelection selection;
    // One range for each row, because neighbouring rows can have different parents and a selection
    // range covers children of a single parent.
    for (int row = top; row <= bottom; ++row) {
        const QModelIndex index = indexOfRow(row);
        selection.select(index, index);
    }
    selectionModel()->select(selection, command);
}

QRegion MenuTreeView::visualRegionForSelection(const QItemSelection &selection) const
{
    int rowsLookedUp = 0;
    QRegion region;
    for (const QItemSelectionRange &range : selection) {
        if (!range.isValid() || range.model() != m_tree)
            continue;
        // The count runs over all the ranges: 40 rows and then 30 make 70, more than 64, and the
        // whole viewport is returned before the second range is looked up.
        rowsLookedUp += range.height();
        if (rowsLookedUp > rowsLookedUpForASelection)
            return QRegion(viewport()->rect());
        for (int row = range.top(); row <= range.bottom(); ++row) {
            const QRect rect = visualRect(m_tree->index(row, 0, range.parent()));
            // Rows inside collapsed nodes have no valid rect and add nothing. The others count at
            // full width, since drawRow paints the selection behind the indentation as well.
            if (rect.isValid())
                region += QRect(0, rect.y(), viewport()->width(), rect.height());
        }
    }
    return region;
}

MenuNode *MenuTreeView::currentNode() const
{
    return m_tree ? m_tree->nodeAt(currentIndex()) : nullptr;
}

int MenuTreeView::currentRow() const
{
    const MenuNode *node = currentNode();
    if (!node)
        return -1;
    // A node inside a collapsed subtree stands for the nearest ancestor that is shown.
    const MenuNode *shown = node;
    // The walk does not stop at the first collapsed ancestor, since that one may itself be inside
    // a collapsed node. With collapsed ancestors at levels 2 and 1, shown is first the one at
    // level 2 and ends as the one at level 1, above which everything is open.
    for (const MenuNode *up = node->parent(); up; up = up->parent()) {
        if (!up->isExpanded())
            shown = up;
    }
    return rowOf(shown);
}

// Returns the index the cursor should go to and leaves making it current to the caller. Left and
// Right may also change the node's expanded state on the way.
QModelIndex MenuTreeView::moveCursor(CursorAction cursorAction, Qt::KeyboardModifiers)
{
    const auto &shown = m_shown.nodes();
    if (!m_tree || shown.empty())
        return {};
    const int last = int(shown.size()) - 1;
    const int current = currentRow();
    // Without a current row the first key press enters the tree: End at the last row, any other
    // movement at the first.
    if (current < 0)
        return m_tree->indexOf(cursorAction == MoveEnd ? shown.back() : shown.front());
    MenuNode *node = shown[size_t(current)];
    int row = current;
    switch (cursorAction) {
    case MoveUp:
    case MovePrevious:
        row = std::max(0, current - 1);
        break;
    case MoveDown:
    case MoveNext:
        row = std::min(last, current + 1);
        break;
    case MoveHome:
        row = 0;
        break;
    case MoveEnd:
        row = last;
        break;
    case MovePageUp:
        row = std::max(0, current - wholeRowsOnScreen());
        break;
    case MovePageDown:
        row = std::min(last, current + wholeRowsOnScreen());
        break;
    case MoveLeft:
        if (node->isExpanded() && node->child()) {
            // Opening or closing a node makes the rows stale, and shown refers to them. Both cases
            // therefore return at once with the node itself and do not reach the lookup by row at
            // the end.
            setNodeExpanded(node, false);
            return m_tree->indexOf(node);
        }
        // A node without a parent stays current, as does a node without children on Right.
        return m_tree->indexOf(node->parent() ? node->parent() : node);
    case MoveRight:
        if (node->child() && !node->isExpanded()) {
            setNodeExpanded(node, true);
            return m_tree->indexOf(node);
        }
        return m_tree->indexOf(node->child() ? node->child() : node);
    }
    return m_tree->indexOf(shown[size_t(row)]);
}

void MenuTreeView::keyboardSearch(const QString &search)
{
    if (!m_tree)
        return;
    const bool continued = m_typedTime.isValid() && m_typedTime.elapsed() <= QApplication::keyboardInputInterval();
    m_typedTime.start();
    const int row = m_typeAhead.rowFor(search, continued, currentRow(), m_shown.nodes());
    if (row >= 0)
        setCurrentIndex(m_tree->indexOf(m_shown.nodes()[size_t(row)]));
}

QRect MenuTreeView::indicatorRect(int row, const MenuNode *node) const
{
    const int indent = indentation();
    // The column just left of the text: level 2 with an indentation of 20 covers 40 to 59, and
    // textLeft gives 60.
    return mirrored(
        {node->level() * indent - horizontalOffset(), (row - firstRowOnScreen()) * rowHeight(), indent, rowHeight()});
}

MenuNode *MenuTreeView::indicatorNodeAt(const QPoint &point) const
{
    const int row = rowAt(point.y());
    if (row < 0)
        return nullptr;
    MenuNode *node = m_shown.nodeAt(row);
    // A node without children has no indicator, so a press in that column is an ordinary press on
    // its row.
    return node->child() && indicatorRect(row, node).contains(point) ? node : nullptr;
}

void MenuTreeView::mousePressEvent(QMouseEvent *event)
{
    m_pressOnIndicator = false;
    if (event->button() == Qt::LeftButton) {
        if (MenuNode *node = indicatorNodeAt(event->position().toPoint())) {
            // The base class does not see this press, so it changes no selection and starts no
            // edit. The flag then keeps the moves and the release that belong to it from the base
            // class as well.
            m_pressOnIndicator = true;
            toggle(node);
            event->accept();
            return;
        }
    }
    QAbstractItemView::mousePressEvent(event);
}

void MenuTreeView::mouseMoveEvent(QMouseEvent *event)
{
    // A drag from the indicator would otherwise select rows on its way. Moves with no button held
    // pass through.
    if (m_pressOnIndicator && event->buttons() != Qt::NoButton)
        return;
    QAbstractItemView::mouseMoveEvent(event);
}

void MenuTreeView::mouseReleaseEvent(QMouseEvent *event)
{
    if (m_pressOnIndicator) {
        m_pressOnIndicator = false;
        event->accept();
        return;
    }
    QAbstractItemView::mouseReleaseEvent(event);
}

void MenuTreeView::mouseDoubleClickEvent(QMouseEvent *event)
{
    const QPoint point = event->position().toPoint();
    if (event->button() == Qt::LeftButton) {
        // The second of two quick presses arrives as a double click and not as a press. It toggles
        // again, so two fast clicks on an indicator open and close the node, and it sets the flag
        // for the release that follows.
        if (MenuNode *node = indicatorNodeAt(point)) {
            m_pressOnIndicator = true;
            toggle(node);
            event->accept();
            return;
        }
    }
    // Persistent, because the base class emits signals and may start an edit, and a slot may
    // change the tree before the index is used again.
    const QPersistentModelIndex index = indexAt(point);
    QAbstractItemView::mouseDoubleClickEvent(event);
    if (event->button() != Qt::LeftButton || !index.isValid())
        return;
    if (MenuNode *node = m_tree->nodeAt(index); node && node->child())
        toggle(node);
}

void MenuTreeView::keyPressEvent(QKeyEvent *event)
{
    const QModelIndex current = currentIndex();
    // These three keys are taken before the base class, which would pass them to keyboardSearch as
    // typed text. While an editor is open they are left to the base class.
    if (current.isValid() && state() != EditingState) {
        switch (event->key()) {
        case Qt::Key_Asterisk:
            expandRecursively(current);
            event->accept();
            return;
        case Qt::Key_Plus:
            expand(current);
            event->accept();
            return;
        case Qt::Key_Minus:
            collapse(current);
            event->accept();
            return;
        default:
            break;
        }
    }
    // The selection is compared before and after, so a key that changes none, such as Left closing
    // the current node or Up in the first row, emits no signal.
    const QModelIndexList selectedBefore = selectionModel() ? selectionModel()->selectedIndexes() : QModelIndexList();
    QAbstractItemView::keyPressEvent(event);
    if (!selectionModel())
        return;
    const QModelIndexList selected = selectionModel()->selectedIndexes();
    if (!selected.isEmpty() && selected != selectedBefore)
        emit nodeSelectedByKey(selected.first());
}

void MenuTreeView::changeEvent(QEvent *event)
{
    if (event->type() == QEvent::FontChange || event->type() == QEvent::StyleChange) {
        // Dropped before the layout is scheduled, so that the scroll ranges are computed from the
        // new height.
        m_rowHeight = 0;
        rowsChanged();
    }
    QAbstractItemView::changeEvent(event);
}

bool MenuTreeView::viewportEvent(QEvent *event)
{
    switch (event->type()) {
    case QEvent::HoverEnter:
    case QEvent::HoverMove:
        // Just the height is kept, not the row: paintEvent works out the row afresh, so the
        // highlight is right after scrolling under a pointer that stands still.
        m_hoverY = static_cast<const QHoverEvent *>(event)->position().toPoint().y();
        break;
    case QEvent::HoverLeave:
    case QEvent::Leave:
        m_hoverY = -1;
        break;
    case QEvent::ToolTip: {
        // A row's tooltip is its findings, as the tree answers them.
        const auto *help = static_cast<const QHelpEvent *>(event);
        const QString text = findingsText(indexAt(help->pos()));
        if (text.isEmpty()) {
            QToolTip::hideText();
            event->ignore();
        } else {
            // Given the row's rect, the tooltip goes away when the pointer leaves the row.
            QToolTip::showText(help->globalPos(), text, viewport(), rowRect(rowAt(help->pos())));
        }
        return true;
    }
    default:
        break;
    }
    return QAbstractItemView::viewportEvent(event);
}

void MenuTreeView::paintEvent(QPaintEvent *event)
{
    executeDelayedItemsLayout();
    // A layout the base class dropped would leave the rows it was to repaint as they were.
    if (m_layoutPending)
        doItemsLayout();
    const auto &shown = m_shown.nodes();
    if (!m_tree || shown.empty())
        return;
    QPainter painter(viewport());
    QStyleOptionViewItem base;
    initViewItemOption(&base);
    base.viewItemPosition = QStyleOptionViewItem::OnlyOne;
    const int height = rowHeight();
    const int first = firstRowOnScreen();
    const QRect area = event->rect();
    const int from = first + std::max(0, area.top()) / height;
    const int to = std::min(int(shown.size()) - 1, first + area.bottom() / height);
    const int hovered = rowAt(m_hoverY);
    for (int row = from; row <= to; ++row) {
        QStyleOptionViewItem option = base;
        if (row == hovered)
            option.state |= QStyle::State_MouseOver;
        else
            option.state &= ~QStyle::State_MouseOver;
        drawRow(painter, row, option);
    }
}

void MenuTreeView::drawRow(QPainter &painter, int row, const QStyleOptionViewItem &base) const
{
    const MenuNode *node = m_shown.nodes()[size_t(row)];
    const QModelIndex index = m_tree->indexOf(node);
    const int level = node->level();
    const QRect rowRect(0, (row - firstRowOnScreen()) * rowHeight(), viewport()->width(), rowHeight());

    QStyleOptionViewItem option = base;
    option.state &= ~(QStyle::State_Selected | QStyle::State_HasFocus);
    if (selectionModel() && selectionModel()->isSelected(index))
        option.state |= QStyle::State_Selected;
    option.rect = rowRect;
    style()->drawPrimitive(QStyle::PE_PanelItemViewRow, &option, &painter, this);
    drawBranches(painter, rowRect, node, level, option);

    const int left = textLeft(level);
    option.rect = mirrored(QRect(
        left, rowRect.y(), std::max(rowRect.width() - left, 20 * fontMetrics().averageCharWidth()), rowRect.height()));
    if (index == currentIndex() && hasFocus())
        option.state |= QStyle::State_HasFocus;
    itemDelegateForIndex(index)->paint(&painter, option, index);
}

void MenuTreeView::drawBranches(QPainter &painter, const QRect &rowRect, const MenuNode *node, int level,
                                const QStyleOptionViewItem &base) const
{
    // The states that describe the shape of a branch. They are taken out of the base state and set
    // for each column, while the rest, such as selected or enabled, carries over.
    constexpr QStyle::State branchStates = QStyle::State_Item | QStyle::State_Sibling | QStyle::State_Children
                                           | QStyle::State_Open;
    QStyleOptionViewItem option = base;
    const int indent = indentation();
    int left = level * indent - horizontalOffset();

    // The style draws the branch from these states: Item for the line to this row, Sibling for the
    // line down to the next one, Children for the indicator and Open for its expanded form.
    QStyle::State own = QStyle::State_Item;
    if (node->next())
        own |= QStyle::State_Sibling;
    if (node->child())
        own |= QStyle::State_Children;
    if (node->child() && node->isExpanded())
        own |= QStyle::State_Open;
    option.rect = mirrored(QRect(left, rowRect.y(), indent, rowRect.height()));
    option.state = (base.state & ~branchStates) | own;
    style()->drawPrimitive(QStyle::PE_IndicatorBranch, &option, &painter, this);

    // Each ancestor that has a next sibling draws its line down past this row.
    for (const MenuNode *up = node->parent(); up && left > 0; up = up->parent()) {
        // One column to the left for each ancestor: level 2 with an indentation of 20 draws its
        // own branch at 40, the parent's line at 20 and the grandparent's at 0. An ancestor
        // without a next sibling leaves its column empty, and the loop ends once the columns are
        // scrolled out on the left.
        left -= indent;
        if (!up->next() || left + indent <= 0)
            continue;
        option.rect = mirrored(QRect(left, rowRect.y(), indent, rowRect.height()));
        option.state = (base.state & ~branchStates) | QStyle::State_Sibling;
        style()->drawPrimitive(QStyle::PE_IndicatorBranch, &option, &painter, this);
    }
}
