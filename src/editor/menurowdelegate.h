#pragma once

#include <QStyledItemDelegate>

class MenuNode;

// Paints a row's text as the style does and, after it, the markers of the row's findings: a
// red disc for an error, an amber triangle for a warning, and on a closed row the same shapes
// hollow for what its subtree hides. What a row carries the view says (MenuTreeView::markerOf,
// hiddenMarkerOf); this delegate only draws it, so a delegate that edits names (the window's)
// derives from it and keeps the markers.
class MenuRowDelegate : public QStyledItemDelegate
{
    Q_OBJECT

public:
    using QStyledItemDelegate::QStyledItemDelegate;

    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override;

    enum class Marker { None, Warning, Error };
};
