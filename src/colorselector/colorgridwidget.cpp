/*
 * Paints the colour grid and turns a left-button release over it into picked. Pointer moves store
 * the position in grid units, and the release uses that stored position rather than its own, so
 * the colour comes from the last move seen.
 */
#include "colorselector/colorgridwidget.h"

#include "colorselector/colorgrid.h"
#include "model/htmlcolor.h"

#include <QMouseEvent>
#include <QPainter>

ColorGridWidget::ColorGridWidget(QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("allcolors"));
    // Moves are needed without a button held, since the release reads the position they store.
    setMouseTracking(true);
    setAttribute(Qt::WA_OpaquePaintEvent);
}

void ColorGridWidget::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    const double cw = double(width()) / ColorGrid::Columns;
    const double ch = double(height()) / ColorGrid::Rows;
    for (int c = 0; c < ColorGrid::Columns; ++c)
        for (int r = 0; r < ColorGrid::Rows; ++r)
            p.fillRect(QRectF(c * cw, r * ch, cw + 1, ch + 1), Colors::toQColor(ColorGrid::cellColor(c, r)));
    p.setPen(palette().color(QPalette::WindowText));
    for (int c = 1; c < ColorGrid::Columns; ++c)
        p.drawLine(QPointF(c * cw, 0), QPointF(c * cw, height()));
    for (int r = 1; r < ColorGrid::Rows; ++r)
        p.drawLine(QPointF(0, r * ch), QPointF(width(), r * ch));
}

void ColorGridWidget::mouseMoveEvent(QMouseEvent *event)
{
    // Avoids dividing by a zero size; the stored position is then left as it was.
    if (width() <= 0 || height() <= 0)
        return;
    // Example: width 360 and x 95 give 9.5, which falls in column 9.
    m_lastX = event->position().x() * ColorGrid::Columns / width();
    m_lastY = event->position().y() * ColorGrid::Rows / height();
}

void ColorGridWidget::mouseReleaseEvent(QMouseEvent *event)
{
    // A release outside the widget picks nothing, even after a press inside it.
    if (event->button() != Qt::LeftButton || !rect().contains(event->position().toPoint()))
        return;
    Q_EMIT picked(ColorGrid::colorAt(m_lastX, m_lastY));
}
