/*
 * Puts a widget at a TwipRect converted to pixels.
 */
#include "widgets/twiprect.h"

#include <QWidget>

void place(QWidget *widget, const TwipRect &rect)
{
    widget->setGeometry(rect.pixels());
}
