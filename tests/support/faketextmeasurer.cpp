/*
 * Fakes text measurement for tests: textHeight records each call's arguments, then returns the
 * height set for that exact text, or else estimates one from how many wrapped lines it makes.
 */
#include "support/faketextmeasurer.h"

#include <QStringList>
#include <algorithm>
#include <cmath>

float FakeTextMeasurer::textHeight(const QString &text, const TextStyle &style, float widthTwips) const
{
    ++calls;
    lastText = text;
    lastStyle = style;
    lastWidth = widthTwips;
    const auto it = m_heights.constFind(text);
    if (it != m_heights.constEnd())
        return *it;
    QString shown = text;
    shown.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    shown.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    // A width of 1030 gives 10 characters per line; narrower widths still give 1.
    const int perLine = std::max(1, int(std::floor((widthTwips - 30) / 100)));
    int lines = 0;
    // An empty line still counts as one line.
    for (const QString &line : shown.split(QLatin1Char('\n')))
        lines += std::max<qsizetype>(1, (line.size() + perLine - 1) / perLine);
    // Two lines at 10 pt give 2 × 10 × 20 + 30 = 430.
    return float(lines) * style.pointSize * 20 + 30;
}
