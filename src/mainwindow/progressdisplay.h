#pragma once

#include <QWidget>

// The progress display long runs show in the main window's top strip: the status
// line, the percentage bar and the cover over the strip's other controls.
class ProgressDisplay : public QWidget
{
    Q_OBJECT
public:
    explicit ProgressDisplay(QWidget *strip);

    void begin();                           // show the cover, bar and status line
    void setStatus(const QString &text);    // e.g. "Writing " + page + " ...."
    void setPercent(int percent);           // draws the bar
    void end();                             // hide everything again
};
