#pragma once

#include <QByteArray>
#include <QtGlobal>

// The colour selector's grid: 36 columns by 6 rows of the 216 colours whose red,
// green and blue parts are each one of 0, 51, 102, 153, 204 and 255. Red rises
// from block to block of six columns, blue within a block, green from the top
// row to the bottom one. Colours are Windows colour values.
namespace ColorGrid {

constexpr int Columns = 36;
constexpr int Rows = 6;

qint32 cellColor(int column, int row);
// The cell under a position in grid units ((0, 0) top left, (36, 6) bottom
// right); positions on or past the edges fall into the edge cells.
int columnAt(double x);
int rowAt(double y);
qint32 colorAt(double x, double y);

// Red, green and blue as six upper-case hexadecimal digits, without "#".
QByteArray hexText(qint32 color);

} // namespace ColorGrid
