#pragma once

#include <QByteArray>
#include <optional>

// HTML font sizes 1..7 of the font tags of a page. The editor's own sizes are
// 7.5, 9, 12, 13.5, 18, 24 and 36 points.

// The font size of a whole number of points: 36 and above 7, 24..35 6,
// 17..23 5, 13..16 4, 12 3, 9..11 2, 8 1; 7 or less has none.
std::optional<int> GetHtmlFontSize(int points);

// A point size rounded to a whole number, a half going to the even neighbour
// (7.5 gives 8, 12.5 gives 12, 13.5 gives 14).
int RoundPoints(float points);

// What a font tag writes after " size=" for a paragraph's point size: the
// digits of GetHtmlFontSize(RoundPoints(points)), or nothing.
QByteArray HtmlFontSizeText(float points);
