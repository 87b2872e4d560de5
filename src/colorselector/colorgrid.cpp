/*
 * Maps cells and grid-unit positions to the selector's colours, and colours to their hex text.
 */
#include "colorselector/colorgrid.h"

#include "model/htmlcolor.h"

#include <algorithm>
#include <cmath>

namespace ColorGrid {

qint32 cellColor(int column, int row)
{
    column = std::clamp(column, 0, Columns - 1);
    row = std::clamp(row, 0, Rows - 1);
    // Example: column 14, row 2 gives red 51 * 2 = 102, green 102, blue 51 * (14 % 6) = 102.
    return Colors::fromRgb(51 * (column / 6), 51 * row, 51 * (column % 6));
}

namespace {
int cellAt(double v, int cells)
{
    // NaN, either infinity and negatives all fall into cell 0; large finite values are held to the
    // last cell.
    if (!std::isfinite(v) || v < 0)
        return 0;
    return std::min(static_cast<int>(v), cells - 1);
}
} // namespace

int columnAt(double x) { return cellAt(x, Columns); }
int rowAt(double y) { return cellAt(y, Rows); }
qint32 colorAt(double x, double y) { return cellColor(columnAt(x), rowAt(y)); }

QByteArray hexText(qint32 color)
{
    return HtmlColor(color).mid(1);
}

} // namespace ColorGrid
