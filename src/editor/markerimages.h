#pragma once

#include "menurowdelegate.h"

#include <QColor>
#include <QImage>

// The images of the findings' markers, each drawn once for its look (kind, hollow or filled,
// size, the colours, the screen's pixel ratio) and kept: a row's marker is then copied, where
// drawing its antialiased shape again took longer than painting the rest of the row. The
// images are kept as long as the program runs; the looks are few.
namespace MarkerImages {

struct Look
{
    MenuRowDelegate::Marker marker = MenuRowDelegate::Marker::None;
    // What a closed row hides: the shape hollow, in the marker's colour.
    bool hidden = false;
    // The side of the marker's square in device-independent pixels.
    int size = 0;
    QColor colour;
    // The filled shape's outline, in the colour of the view's base.
    QColor outline;
    qreal pixelRatio = 1;
    bool operator==(const Look &) const = default;
};

// The marker's image, of size × size device-independent pixels at the look's pixel ratio.
const QImage &image(const Look &look);

} // namespace MarkerImages
