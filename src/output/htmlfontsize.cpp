/*
 * Turns a point size into an HTML font size: HtmlFontSizeText rounds it with RoundPoints, sorts
 * the whole number into GetHtmlFontSize's bands and writes the band's digits, or nothing for 7
 * points or less.
 */
#include "output/htmlfontsize.h"

#include <cmath>
#include <limits>

std::optional<int> GetHtmlFontSize(int points)
{
    if (points > 35)
        return 7;
    if (points > 23)
        return 6;
    if (points > 16)
        return 5;
    if (points > 12)
        return 4;
    if (points > 11)
        return 3;
    if (points > 8)
        return 2;
    if (points > 7)
        return 1;
    return std::nullopt;
}

int RoundPoints(float points)
{
    if (!std::isfinite(points))
        return 0;
    const double r = std::nearbyint(double(points)); // half to even
    // Clamped first, because casting an out-of-range double to int is undefined.
    if (r > std::numeric_limits<int>::max())
        return std::numeric_limits<int>::max();
    if (r < std::numeric_limits<int>::min())
        return std::numeric_limits<int>::min();
    return int(r);
}

QByteArray HtmlFontSizeText(float points)
{
    const auto size = GetHtmlFontSize(RoundPoints(points));
    return size ? QByteArray::number(*size) : QByteArray();
}
