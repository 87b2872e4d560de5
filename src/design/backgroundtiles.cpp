/*
 * Converts the window size from twips to pixels and counts the tiles needed to cover it.
 */
#include "design/backgroundtiles.h"

#include "model/constants.h"

#include <cmath>

namespace BackgroundTiles {

int pixelsFromTwips(float twips)
{
    // NaN, infinity, zero and negatives give 0; other values are rounded, divided, capped at 1e9
    // and then truncated.
    if (!std::isfinite(twips) || twips <= 0)
        return 0;
    return int(std::min(std::nearbyint(double(twips)) / Geometry::TwipsPerPixel, 1.0e9));
}

QSize grid(QSize tile, QSize window)
{
    if (tile.width() <= 0 || tile.height() <= 0 || window.width() < 0 || window.height() < 0)
        return QSize(0, 0);
    // Example: window 100 wide, tile 30 gives 100 / 30 + 1 = 4 columns, at 0, 30, 60 and 90.
    return QSize(window.width() / tile.width() + 1, window.height() / tile.height() + 1);
}

} // namespace BackgroundTiles
