#include "markerimages.h"

#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <vector>

namespace {

QImage drawn(const MarkerImages::Look &look)
{
    QImage image(QSize(look.size, look.size) * look.pixelRatio, QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(look.pixelRatio);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    if (look.hidden) {
        painter.setPen(QPen(look.colour, std::max(1.5, look.size / 5.0)));
        painter.setBrush(Qt::NoBrush);
    } else {
        painter.setPen(QPen(look.outline, 1.0));
        painter.setBrush(look.colour);
    }
    const QRectF box(0, 0, look.size, look.size);
    const qreal inset = look.hidden ? painter.pen().widthF() / 2 + 0.5 : 0.5;
    if (look.marker == MenuRowDelegate::Marker::Error) {
        painter.drawEllipse(box.adjusted(inset, inset, -inset, -inset));
    } else {
        QPainterPath triangle;
        triangle.moveTo(box.center().x(), box.top() + inset);
        triangle.lineTo(box.right() - inset, box.bottom() - inset);
        triangle.lineTo(box.left() + inset, box.bottom() - inset);
        triangle.closeSubpath();
        painter.drawPath(triangle);
    }
    return image;
}

} // namespace

namespace MarkerImages {

const QImage &image(const Look &look)
{
    struct Kept
    {
        Look look;
        QImage image;
    };
    // A handful of looks at most: searched in a row.
    static std::vector<Kept> kept;
    const auto found = std::find_if(kept.begin(), kept.end(), [&](const Kept &one) { return one.look == look; });
    if (found != kept.end())
        return found->image;
    kept.push_back({look, drawn(look)});
    return kept.back().image;
}

} // namespace MarkerImages
