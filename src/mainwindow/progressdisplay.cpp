/*
 * Creates the progress display as a child of the given strip and hides it at once.
 */
#include "mainwindow/progressdisplay.h"

ProgressDisplay::ProgressDisplay(QWidget *strip)
    : QWidget(strip)
{
    hide();
}

void ProgressDisplay::begin() {}
void ProgressDisplay::setStatus(const QString &) {}
void ProgressDisplay::setPercent(int) {}
void ProgressDisplay::end() {}
