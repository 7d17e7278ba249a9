/*
 * Works out where the window's controls stand, in twips, and converts between twips and pixels.
 * The functions keep no state: laidOut turns a geometry and an outer size into a new geometry, and
 * toPixels rounds to whole pixels only in its result.
 */
#include "windowlayout.h"

#include <QtGlobal>

namespace {

constexpr qreal twipsPerInch = 1440.0;

// What the frame and the margins take from the outer size.
constexpr qreal treeHeightAllowance = 990.0;
constexpr qreal treeWidthAllowance = 240.0;
constexpr qreal fieldTopAllowance = 825.0;

qreal pixels(qreal twips, qreal dpi)
{
    // At 96 dpi, 60 twips give 60 * 96 / 1440 = 4 pixels.
    return twips * dpi / twipsPerInch;
}

qreal twips(qreal pixels, qreal dpi)
{
    return pixels * twipsPerInch / dpi;
}

} // namespace

namespace WindowLayout {

QSizeF storedInnerSize()
{
    return {4635, 3660};
}

WindowGeometry storedGeometry()
{
    return {
        .tree = QRectF(60, 60, 4515, 3075),
        .field = QRectF(840, 3240, 3735, 315),
        .label = QRectF(60, 3270, 1455, 255),
    };
}

WindowGeometry laidOut(const WindowGeometry &geometry, const QSizeF &outerSize, bool minimized)
{
    if (minimized)
        return geometry;
    WindowGeometry result = geometry;
    result.tree.setHeight(qMax(0.0, outerSize.height() - treeHeightAllowance));
    result.tree.setWidth(qMax(0.0, outerSize.width() - treeWidthAllowance));
    // moveTop keeps the field's height. Unlike the tree's size, the position has no lower bound:
    // an outer height of 800 gives -25.
    result.field.moveTop(outerSize.height() - fieldTopAllowance);
    // The label follows the field, at the offset the stored layout gives it.
    const WindowGeometry stored = storedGeometry();
    // The stored offset is 3270 - 3240 = 30, so a field at 3660 puts the label at 3690.
    result.label.moveTop(result.field.top() + stored.label.top() - stored.field.top());
    return result;
}

QRect toPixels(const QRectF &twipsRect, qreal dpiX, qreal dpiY)
{
    return QRectF(pixels(twipsRect.left(), dpiX), pixels(twipsRect.top(), dpiY), pixels(twipsRect.width(), dpiX),
                  pixels(twipsRect.height(), dpiY))
        .toRect();
}

QSize toPixels(const QSizeF &twipsSize, qreal dpiX, qreal dpiY)
{
    return QSizeF(pixels(twipsSize.width(), dpiX), pixels(twipsSize.height(), dpiY)).toSize();
}

QSizeF toTwips(const QSize &pixelSize, qreal dpiX, qreal dpiY)
{
    return {twips(pixelSize.width(), dpiX), twips(pixelSize.height(), dpiY)};
}

} // namespace WindowLayout
