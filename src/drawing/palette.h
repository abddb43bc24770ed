// The 256-entry colour-index palette of drawings: 1 red, 2 yellow, 3 green, 4 cyan, 5 blue,
// 6 magenta, 7 white (drawn black on white paper), 8 and 9 greys, 10 to 249 twenty-four hues in
// five shades each at full and half saturation, 250 to 255 greys. Index 0 (by block) and 256 (by
// layer) are not colours; the palette holds black at 0.
#pragma once

#include <QColor>
#include <QRgb>
#include <array>

namespace tambril::drawing {

std::array<QRgb, 256> standardPalette();

// The colour an index is drawn in on a background: 7 (and any colour too close to the paper to
// be seen) becomes the background's opposite, black on white paper, white on a dark screen.
QColor drawnColour(const std::array<QRgb, 256> &palette, int index, const QColor &background);

} // namespace tambril::drawing
