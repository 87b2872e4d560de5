#pragma once

#include <QByteArray>
#include <QColor>

// Colours are Windows colour values: blue, green, red from the high to the low byte.
namespace Colors {
constexpr qint32 White = 0x00FFFFFF;
constexpr qint32 Black = 0;
constexpr qint32 Grey = 0x00808080;
constexpr qint32 LightGrey = 0x00C0C0C0;
constexpr qint32 Blue = 0x00FF0000;
constexpr qint32 Purple = 0x00C000C0;

inline int red(qint32 c) { return c & 0xFF; }
inline int green(qint32 c) { return (c >> 8) & 0xFF; }
inline int blue(qint32 c) { return (c >> 16) & 0xFF; }
inline qint32 fromRgb(int r, int g, int b) { return (r & 0xFF) | ((g & 0xFF) << 8) | ((b & 0xFF) << 16); }
QColor toQColor(qint32 c);
qint32 fromQColor(const QColor &c);
} // namespace Colors

// "#" followed by red, green and blue as six upper-case hexadecimal digits.
QByteArray HtmlColor(qint32 color);
