#pragma once

#include <QRect>
#include <QRectF>
#include <QSize>
#include <QSizeF>

// The window's controls in twips (1/1440 inch), measured inside the window from its top
// left corner. Twips keep the fractions the layout rule can produce and make the layout
// the same on every screen.
struct WindowGeometry
{
    QRectF tree;
    QRectF field;
    QRectF label;
};

namespace WindowLayout {

// The inner size the window opens with.
QSizeF storedInnerSize();
// Where the controls stand when the window opens.
WindowGeometry storedGeometry();

// The layout rule, from the window's outer size (frame included): the tree takes the
// height and width the frame leaves, the field follows the bottom edge and its label
// follows the field; nothing else moves. A minimized window keeps its layout; a tree size that would fall below zero is
// held at zero.
WindowGeometry laidOut(const WindowGeometry &geometry, const QSizeF &outerSize, bool minimized);

QRect toPixels(const QRectF &twips, qreal dpiX, qreal dpiY);
QSize toPixels(const QSizeF &twips, qreal dpiX, qreal dpiY);
QSizeF toTwips(const QSize &pixels, qreal dpiX, qreal dpiY);

} // namespace WindowLayout
