#pragma once

#include <QSize>

// The page background picture is tiled over the design window from its top
// left corner: tiles at x = 0, w, 2w, ... while x is at most the window's width
// in pixels, and likewise down. A picture without a size gives no tiles.
namespace BackgroundTiles {

// The window's size in whole pixels from its size in twips (15 twips a pixel).
int pixelsFromTwips(float twips);

// Columns and rows of tiles; QSize(0, 0) when the tile has no area.
QSize grid(QSize tilePixels, QSize windowPixels);

} // namespace BackgroundTiles
