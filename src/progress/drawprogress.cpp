/*
 * Draws the percentage bar into an image. ProgressText picks the label. DrawProgress clears the
 * image, centres that label, then inverts the first part of the width with a raster operation so
 * the bar and the text under it change colour together.
 */
#include "progress/drawprogress.h"

#include <QFontMetricsF>
#include <QImage>
#include <QPainter>
#include <cmath>

QString ProgressText(double percent)
{
    // NaN and the infinities show only "%", as 0 does.
    if (!std::isfinite(percent))
        return QStringLiteral("%");
    const double rounded = std::round(percent); // half away from zero
    // Values strictly between -0.5 and 0.5 round to 0 and show "%"; 0.5 gives "1%" and -0.5 gives
    // "-1%".
    if (rounded == 0)
        return QStringLiteral("%");
    return QString::number(static_cast<qint64>(rounded)) + QLatin1Char('%');
}

void DrawProgress(QImage &box, double percent, const QColor &background, const QColor &foreground,
                  const QFont &font)
{
    if (box.isNull())
        return;
    if (box.format() != QImage::Format_RGB32)
        box = box.convertToFormat(QImage::Format_RGB32);
    box.fill(background);

    QPainter p(&box);
    p.setFont(font);
    const double width = box.width();
    const double height = box.height();
    const QString text = ProgressText(percent);
    const QFontMetricsF metrics(font, &box);
    // Centres the text box. For example, width 200 and advance 40 give x 80; the baseline is drawn
    // ascent below the top y.
    const double x = width / 2 - metrics.horizontalAdvance(text) / 2;
    const double y = (height - metrics.height()) / 2;
    p.setPen(foreground);
    p.drawText(QPointF(x, y + metrics.ascent()), text);

    if (std::isfinite(percent) && percent > 0) {
        // Clamped at 100, so the bar never passes the box; for example, 25 on a 200-pixel box
        // fills 50 pixels.
        const double barWidth = std::min(percent, 100.0) * width / 100.0;
        p.setCompositionMode(QPainter::RasterOp_NotSourceXorDestination);
        p.setRenderHint(QPainter::Antialiasing, false);
        p.fillRect(QRectF(0, 0, barWidth, height), foreground);
    }
}
