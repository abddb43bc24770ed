/*
 * Builds the standard 256-entry colour-index palette and chooses the colour an index is drawn in
 * against a given background, swapping colours that would not show for black or white.
 */
#include "drawing/palette.h"

#include <algorithm>
#include <cmath>

namespace tambril::drawing {

std::array<QRgb, 256> standardPalette()
{
    std::array<QRgb, 256> p{};
    p[0] = qRgb(0, 0, 0);
    p[1] = qRgb(255, 0, 0);
    p[2] = qRgb(255, 255, 0);
    p[3] = qRgb(0, 255, 0);
    p[4] = qRgb(0, 255, 255);
    p[5] = qRgb(0, 0, 255);
    p[6] = qRgb(255, 0, 255);
    p[7] = qRgb(255, 255, 255);
    p[8] = qRgb(128, 128, 128);
    p[9] = qRgb(192, 192, 192);
    // Shades of each hue, from bright to dark.
    const double values[5] = {255, 165, 127, 76, 38};
    for (int i = 10; i < 250; ++i) {
        // Each run of ten indexes shares a hue 15° apart: 10 to 19 are 0°, 20 to 29 are 15°, and
        // so on up to 345° for 240 to 249.
        const double hue = (i / 10 - 1) * 15.0; // degrees
        // Pairs of indexes share a brightness, so the even index of a pair is fully saturated and
        // the odd one has its lowest channel at half the brightness.
        const double v = values[(i % 10) / 2];
        const double low = (i % 2) ? v / 2 : 0; // odd indexes are half saturated
        const int sector = int(hue / 60) % 6;
        // This is a hue-to-RGB conversion: index 21 has hue 15, v 255 and low 127.5, which puts it
        // in sector 0 with f 0.25, so g is 159.375 and the colour is (255,159,127) after flooring.
        const double f = (hue - sector * 60) / 60;
        const double rising = low + (v - low) * f, falling = low + (v - low) * (1 - f);
        double r = 0, g = 0, b = 0;
        switch (sector) {
        case 0: r = v, g = rising, b = low; break;
        case 1: r = falling, g = v, b = low; break;
        case 2: r = low, g = v, b = rising; break;
        case 3: r = low, g = falling, b = v; break;
        case 4: r = rising, g = low, b = v; break;
        default: r = v, g = low, b = falling; break;
        }
        p[size_t(i)] = qRgb(int(std::floor(r)), int(std::floor(g)), int(std::floor(b)));
    }
    const int greys[6] = {51, 91, 132, 173, 214, 255};
    for (int i = 0; i < 6; ++i)
        p[size_t(250 + i)] = qRgb(greys[i], greys[i], greys[i]);
    return p;
}

QColor drawnColour(const std::array<QRgb, 256> &palette, int index, const QColor &background)
{
    // Indexes outside 0 to 255 are clamped, so a by-layer 256 reads as 255.
    const int i = std::clamp(index, 0, 255);
    QColor c = QColor::fromRgb(palette[size_t(i)]);
    const bool darkPaper = background.lightness() < 128;
    // Index 0, and index 7 when it is pure white, always take the paper's opposite.
    if (i == 0 || (i == 7 && palette[7] == qRgb(255, 255, 255)))
        return darkPaper ? QColor(Qt::white) : QColor(Qt::black);
    // A colour that would vanish into the paper is drawn in the opposite.
    const int dr = c.red() - background.red(), dg = c.green() - background.green(), db = c.blue() - background.blue();
    // Colours within 24 RGB steps of the paper swap to its opposite: index 255, white, on white
    // paper has distance 0 and is drawn black.
    if (dr * dr + dg * dg + db * db < 24 * 24)
        return darkPaper ? QColor(Qt::white) : QColor(Qt::black);
    return c;
}

} // namespace tambril::drawing
