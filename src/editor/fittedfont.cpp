#include "fittedfont.h"

#include <QFontMetrics>
#include <QFontMetricsF>

#include <cmath>

namespace {

constexpr qreal sizeStep = 0.5;

int advanceAt(QFont &font, qreal pointSize, const QString &text)
{
    font.setPointSizeF(pointSize);
    return QFontMetrics(font).horizontalAdvance(text);
}

// The smallest size the steps reach: the first at or below the smallest allowed.
qreal lastStep(qreal ownSize)
{
    if (ownSize <= smallestFittedPointSize)
        return ownSize;
    return ownSize - std::ceil((ownSize - smallestFittedPointSize) / sizeStep) * sizeStep;
}

// The pixel size a font of pointSize is drawn at: the font's size in pixels, rounded to a whole
// pixel as Qt does for a font given in points.
int pixelSizeAt(qreal pointSize, int dpi)
{
    return qRound(std::floor(pointSize * dpi / 72 * 100 + 0.5) / 100);
}

} // namespace

QFont fittedFontStepByStep(QFont font, const QString &text, int width)
{
    while (QFontMetrics(font).horizontalAdvance(text) > width && font.pointSizeF() > smallestFittedPointSize)
        font.setPointSizeF(font.pointSizeF() - sizeStep);
    return font;
}

QFont fittedFont(QFont font, const QString &text, int width, int dpi)
{
    const qreal ownSize = font.pointSizeF();
    if (QFontMetrics(font).horizontalAdvance(text) <= width || ownSize <= smallestFittedPointSize)
        return font;
    const qreal ownAdvance = QFontMetricsF(font).horizontalAdvance(text);
    const qreal lowest = lastStep(ownSize);
    const int ownPixels = pixelSizeAt(ownSize, dpi);
    auto reckoned = [&](qreal size) { return ownAdvance * pixelSizeAt(size, dpi) / ownPixels; };

    // The largest step whose width, reckoned and rounded as the measure rounds, fits.
    qreal size = ownSize - sizeStep;
    while (size > lowest && reckoned(size) >= width + 0.5)
        size -= sizeStep;
    // Down, as the steps would go, while the size reckoned is still too wide.
    bool fits = advanceAt(font, size, text) <= width;
    while (!fits && size > lowest) {
        size -= sizeStep;
        fits = advanceAt(font, size, text) <= width;
    }
    // Up while the next step fits too: a step drawn at the same pixel size does; another is
    // measured unless the reckoning says plainly that it does not, by more than it missed here.
    while (fits && size + sizeStep < ownSize) {
        const qreal next = size + sizeStep;
        if (pixelSizeAt(next, dpi) != pixelSizeAt(size, dpi)) {
            const qreal missed = std::abs(QFontMetricsF(font).horizontalAdvance(text) - reckoned(size));
            if (reckoned(next) - 2 * missed > width + 1 || advanceAt(font, next, text) > width)
                break;
        }
        size = next;
    }
    font.setPointSizeF(size);
    return font;
}
