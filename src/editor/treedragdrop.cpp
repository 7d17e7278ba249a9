#include "treedragdrop.h"

#include "edithistory.h"
#include "editorstate.h"
#include "menuclip.h"
#include "menuedits.h"
#include "menuoutline.h"
#include "menutreeview.h"

#include <QApplication>
#include <QDrag>
#include <QDropEvent>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>

namespace {

using Place = MenuTree::Place;

// How far from the top or bottom edge the tree scrolls while a drag hovers, in pixels.
constexpr int scrollMargin = 16;
constexpr int scrollInterval = 50;

QByteArray sourceOf(const void *window, const MenuNode *node)
{
    return QByteArray::number(QApplication::applicationPid()) + ' ' + QByteArray::number(quintptr(window), 16) + ' '
           + node->key().toUtf8();
}

bool isInSubtreeOf(const MenuNode *node, const MenuNode *root)
{
    for (; node; node = node->parent()) {
        if (node == root)
            return true;
    }
    return false;
}

} // namespace

// Drawn over the viewport, passing the mouse through: a line between rows, or a frame.
class DropLine : public QWidget
{
public:
    explicit DropLine(QWidget *viewport) : QWidget(viewport)
    {
        setAttribute(Qt::WA_TransparentForMouseEvents);
        setObjectName(QStringLiteral("Ablagestelle"));
        hide();
    }

    void showAt(const QRect &row, Place place)
    {
        m_frame = place == Place::LastChild;
        const int y = place == Place::Before ? row.top() : row.bottom() + 1;
        setGeometry(m_frame ? row : QRect(row.left(), y - 1, row.width(), 3));
        show();
        raise();
        update();
    }
    bool isFrame() const { return m_frame; }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        const QColor color = palette().color(QPalette::Highlight);
        if (m_frame) {
            painter.setPen(QPen(color, 2));
            painter.drawRect(rect().adjusted(1, 1, -1, -1));
        } else {
            painter.fillRect(rect(), color);
        }
    }

private:
    bool m_frame = false;
};

TreeDragDrop::TreeDragDrop(MenuTreeView *view, EditorState &state, EditHistory &history,
                           std::function<void(const QString &)> showFailure, QObject *parent)
    : QObject(parent), m_view(view), m_state(state), m_history(history), m_showFailure(std::move(showFailure)),
      m_line(new DropLine(view->viewport()))
{
    view->viewport()->setAcceptDrops(true);
    view->viewport()->installEventFilter(this);
    m_autoOpen.setSingleShot(true);
    m_autoOpen.setInterval(autoOpenDelay);
    connect(&m_autoOpen, &QTimer::timeout, this, [this] {
        const QModelIndex index = m_view->indexOfRow(m_hoverRow);
        if (index.isValid())
            m_view->expand(index);
    });
    m_scroll.setInterval(scrollInterval);
    connect(&m_scroll, &QTimer::timeout, this, &TreeDragDrop::autoScroll);
}

TreeDragDrop::~TreeDragDrop()
{
    m_view->viewport()->removeEventFilter(this);
}

TreeDragDrop::Landing TreeDragDrop::landingAt(const QPoint &point) const
{
    const int row = m_view->rowAt(point);
    if (row < 0)
        return {};
    const QRect rect = m_view->rowRect(row);
    MenuNode *node = m_state.tree().nodeAt(m_view->indexOfRow(row));
    const int quarter = std::max(1, rect.height() / 4);
    if (point.y() < rect.top() + quarter)
        return {node, Place::Before};
    if (point.y() > rect.bottom() - quarter)
        return {node, Place::After};
    return {node, Place::LastChild};
}

QMimeData *TreeDragDrop::mimeDataOf(const MenuNode *node) const
{
    const MenuOutline outline = MenuOutline::of(node);
    auto *data = new QMimeData;
    if (QString text; MenuClip::plainText(outline, text))
        data->setText(text);
    data->setData(QString::fromLatin1(MenuClip::privateMimeType), MenuClip::privateForm(outline));
    data->setData(QString::fromLatin1(sourceMimeType), sourceOf(this, node));
    return data;
}

MenuNode *TreeDragDrop::ownNodeIn(const QMimeData *data) const
{
    const QList<QByteArray> fields = data->data(QString::fromLatin1(sourceMimeType)).split(' ');
    if (fields.size() != 3)
        return nullptr;
    if (fields.at(0) != QByteArray::number(QApplication::applicationPid())
        || fields.at(1) != QByteArray::number(quintptr(this), 16))
        return nullptr;
    return m_state.tree().find(QString::fromUtf8(fields.at(2)));
}

Qt::DropAction TreeDragDrop::actionFor(const QDropEvent *event) const
{
    const QMimeData *data = event->mimeData();
    const bool entries = data->hasFormat(QString::fromLatin1(MenuClip::privateMimeType)) || data->hasText();
    if (!entries)
        return Qt::IgnoreAction;
    MenuNode *own = ownNodeIn(data);
    if (!own)
        return Qt::CopyAction;
    const bool copy = event->modifiers() & Qt::ControlModifier;
    const Landing landing = landingAt(event->position().toPoint());
    if (!copy && landing.target && isInSubtreeOf(landing.target, own))
        return Qt::IgnoreAction;
    return copy ? Qt::CopyAction : Qt::MoveAction;
}

bool TreeDragDrop::eventFilter(QObject *watched, QEvent *event)
{
    if (watched != m_view->viewport())
        return false;
    switch (event->type()) {
    case QEvent::MouseButtonPress: {
        const auto *press = static_cast<const QMouseEvent *>(event);
        m_pressedOnNode = press->button() == Qt::LeftButton && m_view->indexAt(press->position().toPoint()).isValid();
        m_pressPoint = press->position().toPoint();
        return false;
    }
    case QEvent::MouseMove: {
        const auto *move = static_cast<const QMouseEvent *>(event);
        if (!m_pressedOnNode || !(move->buttons() & Qt::LeftButton))
            return false;
        if ((move->position().toPoint() - m_pressPoint).manhattanLength() < QApplication::startDragDistance())
            return false;
        m_pressedOnNode = false;
        if (MenuNode *node = m_state.tree().nodeAt(m_view->indexAt(m_pressPoint))) {
            startDrag(node);
            return true;
        }
        return false;
    }
    case QEvent::MouseButtonRelease:
        m_pressedOnNode = false;
        return false;
    case QEvent::DragEnter:
    case QEvent::DragMove:
        dragMove(static_cast<QDropEvent *>(event));
        return true;
    case QEvent::DragLeave:
        endHover();
        return true;
    case QEvent::Drop:
        drop(static_cast<QDropEvent *>(event));
        endHover();
        return true;
    default:
        return false;
    }
}

void TreeDragDrop::startDrag(MenuNode *node)
{
    auto *drag = new QDrag(m_view);
    drag->setMimeData(mimeDataOf(node));
    drag->exec(Qt::MoveAction | Qt::CopyAction, Qt::MoveAction);
}

void TreeDragDrop::dragMove(QDropEvent *event)
{
    const QPoint point = event->position().toPoint();
    m_hover = point;
    const Qt::DropAction action = actionFor(event);
    const int row = m_view->rowAt(point);
    if (row != m_hoverRow) {
        m_hoverRow = row;
        m_autoOpen.stop();
        const MenuNode *node = m_state.tree().nodeAt(m_view->indexOfRow(row));
        if (node && node->child() && !node->isExpanded())
            m_autoOpen.start();
    }
    const int height = m_view->viewport()->height();
    if (point.y() < scrollMargin || point.y() > height - scrollMargin) {
        if (!m_scroll.isActive())
            m_scroll.start();
    } else {
        m_scroll.stop();
    }
    if (action == Qt::IgnoreAction) {
        m_line->hide();
        // A drag that starts over its own row enters refused there; the view still takes it in
        // to hear of the moves that follow, each of which says whether it may land.
        const bool entries = event->mimeData()->hasFormat(QString::fromLatin1(MenuClip::privateMimeType))
                             || event->mimeData()->hasText();
        if (event->type() == QEvent::DragEnter && entries) {
            event->setDropAction(Qt::IgnoreAction);
            event->accept();
        } else {
            event->ignore();
        }
        return;
    }
    const Landing landing = landingAt(point);
    if (landing.target)
        m_line->showAt(m_view->visualRect(m_state.tree().indexOf(landing.target)), landing.place);
    else
        m_line->hide();
    event->setDropAction(action);
    event->accept();
}

void TreeDragDrop::drop(QDropEvent *event)
{
    const Qt::DropAction action = actionFor(event);
    if (action == Qt::IgnoreAction) {
        event->ignore();
        return;
    }
    const Landing landing = landingAt(event->position().toPoint());
    const QMimeData *data = event->mimeData();
    MenuNode *own = ownNodeIn(data);
    Outcome outcome = Outcome::success();
    if (own) {
        outcome = m_history.runEdit([&] {
            if (action == Qt::MoveAction)
                MenuEdits::moveNode(m_state, own, landing.target, landing.place);
            else
                MenuEdits::copyNode(m_state, own, landing.target, landing.place);
            return Outcome::success();
        });
    } else {
        MenuOutline outline;
        const QByteArray privateForm = data->data(QString::fromLatin1(MenuClip::privateMimeType));
        Outcome read = !privateForm.isEmpty() ? MenuClip::readPrivateForm(privateForm, outline)
                                              : MenuClip::readPastedText(data->text(), outline);
        if (read) {
            outcome = m_history.runEdit([&] {
                MenuEdits::insertEntries(m_state, outline, landing.target, landing.place);
                return Outcome::success();
            });
        } else {
            outcome = read;
        }
    }
    if (!outcome) {
        event->ignore();
        m_showFailure(outcome.message());
        return;
    }
    // The window a node was moved from keeps it: a move within the window is done here, so
    // the drag's source removes nothing.
    event->setDropAction(own && action == Qt::MoveAction ? Qt::MoveAction : Qt::CopyAction);
    event->accept();
    if (MenuNode *selected = m_state.selectedNode())
        m_view->scrollTo(m_state.tree().indexOf(selected), QAbstractItemView::EnsureVisible);
}

void TreeDragDrop::endHover()
{
    m_line->hide();
    m_autoOpen.stop();
    m_scroll.stop();
    m_hoverRow = -1;
}

void TreeDragDrop::autoScroll()
{
    QScrollBar *bar = m_view->verticalScrollBar();
    bar->setValue(bar->value() + (m_hover.y() < scrollMargin ? -1 : 1) * bar->singleStep());
}
