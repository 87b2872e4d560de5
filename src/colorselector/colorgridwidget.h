#pragma once

#include <QWidget>

// The colour selector's grid (objectName "allcolors"): 36 x 6 cells with lines
// between them. A click picks the cell under the pointer's last position over
// the grid (the top left cell when the pointer has not moved over it yet).
class ColorGridWidget : public QWidget
{
    Q_OBJECT
public:
    explicit ColorGridWidget(QWidget *parent = nullptr);

    // The pointer's last position in grid units ((0, 0) to (36, 6)).
    double lastX() const { return m_lastX; }
    double lastY() const { return m_lastY; }

Q_SIGNALS:
    void picked(qint32 color);

protected:
    void paintEvent(QPaintEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    double m_lastX = 0;
    double m_lastY = 0;
};
