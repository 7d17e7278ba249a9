#pragma once

#include <QFont>
#include <QString>

// The largest size of font, in steps of half a point down from its own and no smaller than
// smallestFittedPointSize, at which text is at most width pixels wide: for a label in a strip
// meant for a small system font, where a larger default font would run under its neighbour.
//
// Each size measured loads the font anew at that size, a few percent of the window's start-up
// each. The width of a text grows nearly in proportion with the font's size, so fittedFont
// reckons the size from the width at the font's own size, whose font is loaded already, and
// measures only the size reckoned, and the next one up where the reckoning comes too close to
// tell; dpi is the resolution the font is drawn at. fittedFontStepByStep tries one size after the other, down from the font's own.
constexpr qreal smallestFittedPointSize = 6.0;
QFont fittedFont(QFont font, const QString &text, int width, int dpi);
QFont fittedFontStepByStep(QFont font, const QString &text, int width);
