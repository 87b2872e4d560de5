#pragma once

#include <QColor>
#include <QFont>
#include <QString>

class QImage;

// The text of a progress bar: the percentage rounded to a whole number and "%";
// no digit at all for 0 ("%"), "1%" for 1, "100%" for 100.
QString ProgressText(double percent);

// Draws a percentage bar into box (its inner area): clears it to background,
// prints the text centred in foreground and then fills the first percent of
// the width with foreground through a NOT-XOR pen, so the bar shows as
// NOT (background XOR foreground) and the text under it turns white.
void DrawProgress(QImage &box, double percent, const QColor &background, const QColor &foreground,
                  const QFont &font);
