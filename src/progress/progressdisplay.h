#pragma once

#include <QFrame>
#include <QImage>
#include <QWidget>

// The bar box of the progress display (objectName "barBox"): a bordered box
// that keeps the bar DrawProgress last drew into it.
class ProgressBarBox : public QFrame
{
    Q_OBJECT
public:
    explicit ProgressBarBox(QWidget *parent = nullptr);

    void setForeground(const QColor &color) { m_foreground = color; }
    // Draws the bar and repaints the box at once.
    void draw(double percent);
    void clear();
    const QImage &image() const { return m_image; }
    // The percentage last drawn; -1 when the box is clear.
    double percent() const { return m_percent; }

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    QImage m_image;
    QColor m_foreground = Qt::black;
    double m_percent = -1;
};

// The status line of the progress display (objectName "statusLine"): one line
// of dark blue text on the strip's grey.
class ProgressStatusLine : public QWidget
{
    Q_OBJECT
public:
    explicit ProgressStatusLine(QWidget *parent = nullptr);

    // Clears the line and prints text at its top left; repaints at once.
    void print(const QString &text);
    void clear() { print(QString()); }
    const QString &text() const { return m_text; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QString m_text;
};

// The progress display long runs show in the main window's top strip: the
// status line, the percentage bar and the grey cover (this widget, objectName
// "progress") over the strip's other controls. While it is shown a grey sheet
// ("progressSheet") continues the strip down to the bottom of the main window
// and hides the design window; the window's layout and size are left alone.
// The runs do not return to the event loop, so every step repaints at once
// and takes what the window system asks to be drawn again meanwhile.
class ProgressDisplay : public QWidget
{
    Q_OBJECT
public:
    explicit ProgressDisplay(QWidget *strip);

    // Hides the formatting toolbar ("toolbarHost") and the paragraph-count
    // buttons ("paragraphCountGroup"), shows the bar at 1 percent in blue and
    // the status line, covers the strip and lets the strip's grey fill the main
    // window below it.
    void begin();
    // Clears the status line and prints text on it ("Writing " + page + " ....").
    void setStatus(const QString &text);
    // Draws the bar (DrawProgress).
    void setPercent(double percent);
    // Hides the cover, the status line, the bar and the paragraph-count buttons
    // and the sheet below the strip. The formatting toolbar is left to the main
    // window's deferred work.
    void end();

    bool isRunning() const { return m_running; }
    ProgressBarBox *barBox() const { return m_bar; }
    ProgressStatusLine *statusLine() const { return m_status; }
    QWidget *sheet() const { return m_sheet; }

private:
    // Paints what is pending and flushes it to the screen; with wholeWindow
    // the whole main window is painted again.
    void repaintNow(bool wholeWindow);

    QWidget *m_strip;
    ProgressBarBox *m_bar;
    ProgressStatusLine *m_status;
    QWidget *m_sheet = nullptr;
    bool m_running = false;
};
