/*
 * Converts between the dialog's HTML sizes 1..7 and point sizes, using one table in both
 * directions.
 */
#include "sectionoptions/sectionoptionsstate.h"

namespace {
constexpr float SizePoints[7] = {7.5f, 9.f, 12.f, 13.5f, 18.f, 24.f, 36.f};
}

float HtmlSizes::points(int htmlSize)
{
    if (htmlSize < 1 || htmlSize > 7)
        return 0;
    return SizePoints[htmlSize - 1];
}

std::optional<QByteArray> HtmlSizes::sizeText(float points)
{
    // Rounds up: 10 points gives "3".
    for (int i = 0; i < 7; ++i) {
        if (points <= SizePoints[i])
            return QByteArray::number(i + 1);
    }
    return std::nullopt;
}
