#pragma once

#include "design/textmeasurer.h"

#include <QByteArray>
#include <QList>

// The texts the layout of a page measures first, read from its page store
// before the page is loaded, so a measurer can measure them ahead: every
// stored section's paragraph 1 and its shown paragraphs 2 and 3, in their
// stored fonts and widths (a shop item's too: the load lays its texts out
// before the end of its record tells its kind). Only a hint: the layout
// measures whatever it needs either way.
QList<TextMeasurer::Request> StoredPageTexts(const QByteArray &store);
