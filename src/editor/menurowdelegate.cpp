#include "menurowdelegate.h"

#include "markerimages.h"
#include "menutree.h"
#include "menutreeview.h"

#include <QPainter>

namespace {

// Colours that stand out from the selection's highlight as from the base; the shapes tell the
// two apart without the colours.
const QColor errorColour(0xd3, 0x2f, 0x2f);
const QColor warningColour(0xf0, 0xa0, 0x00);

using Marker = MenuRowDelegate::Marker;

// After the text, or at the row's end where the text reaches it. textLeft is where the text
// starts, laid out from the left; the box comes back mirrored as the view draws it.
void drawMarker(QPainter &painter, const MenuTreeView &view, int textLeft, int top, int height, const QString &text,
                Marker marker, bool hidden)
{
    const int viewportWidth = view.viewport()->width();
    const int size = std::max(6, view.rowHeight() * 3 / 5);
    const int margin = view.style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, &view) + 1;
    const int textEnd = textLeft + 2 * margin + view.fontMetrics().horizontalAdvance(text) + margin;
    const int left = std::max(textLeft, std::min(textEnd, viewportWidth - size - margin));
    const QRectF box = QRectF(QStyle::visualRect(view.layoutDirection(), view.viewport()->rect(),
                                                 QRect(left, top + (height - size) / 2, size, size)));

    MarkerImages::Look look;
    look.marker = marker;
    look.hidden = hidden;
    look.size = size;
    look.colour = marker == Marker::Error ? errorColour : warningColour;
    look.outline = view.palette().color(QPalette::Base);
    look.pixelRatio = painter.device()->devicePixelRatio();
    painter.drawImage(box.topLeft(), MarkerImages::image(look));
}

} // namespace

void MenuRowDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    QStyledItemDelegate::paint(painter, option, index);
    const auto *view = qobject_cast<const MenuTreeView *>(option.widget);
    const auto *tree = qobject_cast<const MenuTree *>(index.model());
    const MenuNode *node = tree ? tree->nodeAt(index) : nullptr;
    if (!view || !node)
        return;
    // The text's rect comes mirrored in a right-to-left layout; its start, laid out from the
    // left, is the mirror of its right edge there.
    const int textLeft = option.direction == Qt::RightToLeft ? view->viewport()->width() - 1 - option.rect.right()
                                                             : option.rect.left();
    int left = textLeft;
    if (const Marker marker = view->markerOf(node); marker != Marker::None) {
        drawMarker(*painter, *view, left, option.rect.top(), option.rect.height(), node->text(), marker, false);
        left += view->rowHeight();
    }
    if (const Marker hidden = view->hiddenMarkerOf(node); hidden != Marker::None)
        drawMarker(*painter, *view, left, option.rect.top(), option.rect.height(), node->text(), hidden, true);
}
