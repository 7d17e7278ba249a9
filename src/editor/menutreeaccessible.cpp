#include "menutreeaccessible.h"

#include "menutreeview.h"
#include "menutree.h"

#include <QAccessibleWidget>
#include <QHash>
#include <QItemSelectionModel>
#include <QPointer>
#include <QWindow>

namespace {

class MenuTreeAccessible;

// One row of the view. It stands for the node that was in its row when it was made, and is
// valid until the rows change; the tree drops it then.
class MenuRowAccessible : public QAccessibleInterface, public QAccessibleTableCellInterface
{
public:
    MenuRowAccessible(MenuTreeView *view, int row) : m_view(view), m_row(row), m_rowsVersion(view->rowsVersion()) {}

    // A row number means nothing once the rows have changed, so the lookups below go through this
    // test, which also covers a view that has been destroyed.
    bool isValid() const override { return m_view && m_view->rowsVersion() == m_rowsVersion; }
    QObject *object() const override { return nullptr; }
    QWindow *window() const override { return m_view ? m_view->window()->windowHandle() : nullptr; }
    // QAccessible caches the interface of the view, so this yields the same object each time;
    // indexOfChild() relies on that when it compares pointers.
    QAccessibleInterface *parent() const override { return QAccessible::queryAccessibleInterface(m_view.data()); }
    QAccessibleInterface *child(int) const override { return nullptr; }
    QAccessibleInterface *childAt(int, int) const override { return nullptr; }
    int childCount() const override { return 0; }
    int indexOfChild(const QAccessibleInterface *) const override { return -1; }
    QAccessible::Role role() const override { return QAccessible::TreeItem; }
    void setText(QAccessible::Text, const QString &) override {}

    QString text(QAccessible::Text type) const override
    {
        const MenuNode *node = this->node();
        if (!node)
            return {};
        if (type == QAccessible::Description)
            return index().data(Qt::AccessibleDescriptionRole).toString();
        return type == QAccessible::Name ? node->text() : QString();
    }

    QRect rect() const override
    {
        if (!isValid())
            return {};
        const QRect local = m_view->rowRect(m_row);
        // rowRect() is in viewport coordinates while clients expect screen coordinates. An invalid
        // rectangle is not translated, so a row without a place stays empty.
        return local.isValid() ? local.translated(m_view->viewport()->mapToGlobal(QPoint(0, 0))) : QRect();
    }

    QAccessible::State state() const override
    {
        QAccessible::State state;
        const MenuNode *node = this->node();
        if (!node) {
            // A client may still hold the row after the tree has changed; it then learns that the
            // row is dead instead of reading the state of whichever node stands there now.
            state.invalid = true;
            return state;
        }
        state.selectable = true;
        state.focusable = true;
        state.selected = isSelected();
        state.focused = m_view->currentIndex() == index();
        // A node without children reports neither expanded nor collapsed, so it is not presented
        // as something that can be opened.
        if (node->child()) {
            state.expandable = true;
            state.expanded = node->isExpanded();
            state.collapsed = !node->isExpanded();
        }
        if (!m_view->viewport()->rect().intersects(m_view->rowRect(m_row)))
            state.offscreen = true;
        return state;
    }

    void *interface_cast(QAccessible::InterfaceType type) override
    {
        // The cast comes before the conversion to void pointer because the cell interface is the
        // second base and lies at another address than the object itself.
        return type == QAccessible::TableCellInterface ? static_cast<QAccessibleTableCellInterface *>(this) : nullptr;
    }

    bool isSelected() const override
    {
        const QItemSelectionModel *selection = isValid() ? m_view->selectionModel() : nullptr;
        return selection && selection->isSelected(index());
    }
    QList<QAccessibleInterface *> columnHeaderCells() const override { return {}; }
    QList<QAccessibleInterface *> rowHeaderCells() const override { return {}; }
    int columnIndex() const override { return 0; }
    int rowIndex() const override { return m_row; }
    int columnExtent() const override { return 1; }
    int rowExtent() const override { return 1; }
    QAccessibleInterface *table() const override { return parent(); }

private:
    // An invalid index for a stale row, from which node() in turn gets no node.
    QModelIndex index() const { return isValid() ? m_view->indexOfRow(m_row) : QModelIndex(); }
    const MenuNode *node() const
    {
        const auto *tree = isValid() ? qobject_cast<const MenuTree *>(m_view->model()) : nullptr;
        return tree ? tree->nodeAt(index()) : nullptr;
    }

    QPointer<MenuTreeView> m_view;
    int m_row;
    quint64 m_rowsVersion;
};

// The view as a tree of one column. A row's interface is made when a client first asks for
// it and kept until the rows change, so a million rows cost nothing until they are looked at.
class MenuTreeAccessible : public QAccessibleWidget, public QAccessibleTableInterface
{
public:
    explicit MenuTreeAccessible(MenuTreeView *view) : QAccessibleWidget(view, QAccessible::Tree) {}
    // The rows are owned by the cache of QAccessible, not by this object, so they have to be
    // deleted here or they would outlive it.
    ~MenuTreeAccessible() override { dropRows(); }

    int childCount() const override { return isValid() ? view()->shownRowCount() : 0; }

    QAccessibleInterface *child(int index) const override
    {
        if (!isValid() || index < 0 || index >= view()->shownRowCount())
            return nullptr;
        // Must come before the lookup: after a change, the row number could otherwise find an
        // interface made for the rows as they were before.
        dropRowsIfStale();
        if (const auto found = m_rows.constFind(index); found != m_rows.constEnd())
            return QAccessible::accessibleInterface(found.value());
        auto *row = new MenuRowAccessible(view(), index);
        // Registering hands the row over to QAccessible; from here on it is deleted by its id, in
        // dropRows().
        m_rows.insert(index, QAccessible::registerAccessibleInterface(row));
        return row;
    }

    int indexOfChild(const QAccessibleInterface *child) const override
    {
        if (!child || child->role() != QAccessible::TreeItem || !child->isValid())
            return -1;
        const auto *row = dynamic_cast<const MenuRowAccessible *>(child);
        // A row of another view passes the cast as well, so its parent is compared too; its number
        // would name a different node here.
        if (!row || row->parent() != this)
            return -1;
        return row->rowIndex();
    }

    QAccessibleInterface *childAt(int x, int y) const override
    {
        if (!isValid())
            return nullptr;
        // The point arrives in screen coordinates and rowAt() takes viewport coordinates; a
        // negative row means there is none at that point.
        const int row = view()->rowAt(view()->viewport()->mapFromGlobal(QPoint(x, y)));
        return row < 0 ? nullptr : child(row);
    }

    QAccessibleInterface *focusChild() const override
    {
        if (!isValid())
            return nullptr;
        const int row = view()->rowOfIndex(view()->currentIndex());
        return row < 0 ? nullptr : child(row);
    }

    void *interface_cast(QAccessible::InterfaceType type) override
    {
        if (type == QAccessible::TableInterface)
            return static_cast<QAccessibleTableInterface *>(this);
        // Other interfaces, such as the actions of a widget, still come from the base class.
        return QAccessibleWidget::interface_cast(type);
    }

    QAccessibleInterface *caption() const override { return nullptr; }
    QAccessibleInterface *summary() const override { return nullptr; }
    QAccessibleInterface *cellAt(int row, int column) const override { return column == 0 ? child(row) : nullptr; }
    int selectedCellCount() const override { return selectedRowCount(); }
    QList<QAccessibleInterface *> selectedCells() const override
    {
        QList<QAccessibleInterface *> cells;
        for (const int row : selectedRows())
            cells.append(child(row));
        return cells;
    }
    QString columnDescription(int) const override { return {}; }
    QString rowDescription(int) const override { return {}; }
    int selectedColumnCount() const override { return 0; }
    int selectedRowCount() const override { return int(selectedRows().size()); }
    int columnCount() const override { return 1; }
    int rowCount() const override { return childCount(); }
    QList<int> selectedColumns() const override { return {}; }
    // The rows come in the order of the selection, not sorted. A selected node that has no shown
    // row is left out, so the list can be shorter than the selection.
    QList<int> selectedRows() const override
    {
        QList<int> rows;
        const QItemSelectionModel *selection = isValid() ? view()->selectionModel() : nullptr;
        if (!selection)
            return rows;
        for (const QModelIndex &index : selection->selectedIndexes()) {
            if (const int row = view()->rowOfIndex(index); row >= 0)
                rows.append(row);
        }
        return rows;
    }
    bool isColumnSelected(int) const override { return false; }
    bool isRowSelected(int row) const override
    {
        const QItemSelectionModel *selection = isValid() ? view()->selectionModel() : nullptr;
        return selection && selection->isSelected(view()->indexOfRow(row));
    }
    bool selectRow(int row) override { return selectRowAs(row, QItemSelectionModel::ClearAndSelect); }
    bool unselectRow(int row) override { return selectRowAs(row, QItemSelectionModel::Deselect); }
    bool selectColumn(int) override { return false; }
    bool unselectColumn(int) override { return false; }

    // The view's own base class reports inserted and removed rows by their place under their
    // parent, not by row shown: every change drops the rows made so far.
    void modelChange(QAccessibleTableModelChangeEvent *) override { dropRows(); }

private:
    // The constructor accepts nothing but a MenuTreeView, which makes the static cast hold. The
    // result is null once the view is gone, so callers test isValid() first.
    MenuTreeView *view() const { return static_cast<MenuTreeView *>(widget()); }

    bool selectRowAs(int row, QItemSelectionModel::SelectionFlags command)
    {
        QItemSelectionModel *selection = isValid() ? view()->selectionModel() : nullptr;
        const QModelIndex index = isValid() ? view()->indexOfRow(row) : QModelIndex();
        if (!selection || !index.isValid())
            return false;
        // Changes the selection alone: the current index, and with it focusChild(), stays where it
        // was.
        selection->select(index, command | QItemSelectionModel::Rows);
        return true;
    }

    void dropRowsIfStale() const
    {
        if (view()->rowsVersion() != m_rowsVersion)
            dropRows();
    }

    // Callable from the const child(), hence the mutable members. Interfaces handed out earlier
    // are deleted here, so no pointer to one may be used afterwards.
    void dropRows() const
    {
        for (const QAccessible::Id id : std::as_const(m_rows))
            QAccessible::deleteAccessibleInterface(id);
        m_rows.clear();
        // The view may already be gone when the destructor calls this. Otherwise the version is
        // noted, so that the next child() does not drop the rows again.
        if (isValid())
            m_rowsVersion = view()->rowsVersion();
    }

    // From row number to interface id, holding just the rows asked for since the last drop. They
    // belong to the version in m_rowsVersion.
    mutable QHash<int, QAccessible::Id> m_rows;
    mutable quint64 m_rowsVersion = 0;
};

MenuTreeListener listener = nullptr;

// Beyond this many rows a selection change is not told row by row.
constexpr int rowsToldOfASelection = 64;

// The event names the view as its object and the row as its child, so a client reaches the row
// through child(). A node without a shown row is passed over silently.
void announceRowEvent(MenuTreeView *view, const QModelIndex &index, QAccessible::Event type)
{
    if (const int row = view->rowOfIndex(index); row >= 0) {
        QAccessibleEvent event(view, type);
        event.setChild(row);
        announceMenuTreeChange(event);
    }
}

QAccessibleInterface *menuTreeAccessibleFactory(const QString &className, QObject *object)
{
    // Qt tries the class name of an object and then those of its base classes, so a class derived
    // from MenuTreeView is served too; nullptr leaves other widgets to other factories.
    if (className != QLatin1String(MenuTreeView::staticMetaObject.className()))
        return nullptr;
    auto *view = qobject_cast<MenuTreeView *>(object);
    return view ? new MenuTreeAccessible(view) : nullptr;
}

} // namespace

void installMenuTreeAccessibility()
{
    // The initializer of a local static runs on the first call alone, so the factory is registered
    // once however often this is called.
    static const bool installed = [] {
        QAccessible::installFactory(menuTreeAccessibleFactory);
        return true;
    }();
    static_cast<void>(installed);
}

bool menuTreeAnnounces()
{
    return listener || QAccessible::isActive();
}

void announceMenuTreeChange(QAccessibleEvent &event)
{
    if (listener)
        listener(&event);
    QAccessible::updateAccessibility(&event);
}

void setMenuTreeListener(MenuTreeListener newListener)
{
    listener = newListener;
}

void announceRowsReset(MenuTreeView *view)
{
    if (!menuTreeAnnounces())
        return;
    // QAccessible also passes this event to modelChange() of the view's interface, which drops the
    // rows made so far.
    QAccessibleTableModelChangeEvent event(view, QAccessibleTableModelChangeEvent::ModelReset);
    announceMenuTreeChange(event);
}

void announceExpandedChange(MenuTreeView *view, const QModelIndex &index)
{
    if (!menuTreeAnnounces())
        return;
    if (const int row = view->rowOfIndex(index); row >= 0) {
        // These flags say which states flipped, not their new values. Opening and closing both
        // flip the two, so both are set either way, and the client reads the new values from
        // state() of the row.
        QAccessible::State changed;
        changed.expanded = true;
        changed.collapsed = true;
        QAccessibleStateChangeEvent event(view, changed);
        event.setChild(row);
        announceMenuTreeChange(event);
    }
}

void announceRename(MenuTreeView *view, const QModelIndex &index)
{
    if (menuTreeAnnounces())
        announceRowEvent(view, index, QAccessible::NameChanged);
}

void announceDescriptionChange(MenuTreeView *view, const QModelIndex &index)
{
    if (menuTreeAnnounces())
        announceRowEvent(view, index, QAccessible::DescriptionChanged);
}

void announceFocus(MenuTreeView *view, const QModelIndex &index)
{
    // Without the focus test, a change of the current node while the user types in another field
    // would draw the screen reader away to the tree.
    if (menuTreeAnnounces() && view->hasFocus())
        announceRowEvent(view, index, QAccessible::Focus);
}

void announceSelectionChange(MenuTreeView *view, const QItemSelection &selected, const QItemSelection &deselected)
{
    if (!menuTreeAnnounces())
        return;
    const auto announce = [view](const QItemSelection &selection, QAccessible::Event type) {
        int rowsTold = 0;
        for (const QModelIndex &index : selection.indexes()) {
            // Counted before the row is looked up, so nodes without a shown row use up the limit
            // too. With 100 indexes the first 64 are handled and the 65th ends the loop; each
            // direction has its own count.
            if (++rowsTold > rowsToldOfASelection)
                return;
            announceRowEvent(view, index, type);
        }
    };
    // Removals go first, so a client that follows the events in order ends with the new selection.
    // In single selection mode, Selection says that the row replaces what was selected; otherwise
    // SelectionAdd says that it joins the rest.
    announce(deselected, QAccessible::SelectionRemove);
    announce(selected, view->selectionMode() == QAbstractItemView::SingleSelection ? QAccessible::Selection
                                                                                   : QAccessible::SelectionAdd);
}
