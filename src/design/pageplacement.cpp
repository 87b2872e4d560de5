/*
 * Places the design window. The design view only moves its left edge, so a main width of 15000
 * gives 7500 - 4830 = 2670; the preview fills the main window less margins.
 */
#include "design/pageplacement.h"

PagePlacement PositionPageForm(bool browserVisible, const QSizeF &mainWindow, const QRectF &current)
{
    PagePlacement out;
    out.window = current;
    if (!browserVisible) {
        out.window.moveLeft(mainWindow.width() / 2 - 4830);
    } else {
        out.preview = true;
        out.window = QRectF(0, current.top(), mainWindow.width() - 173, mainWindow.height() - 1738);
        out.greyMainBackground = true;
    }
    out.browser = QRectF(-50, -50, out.window.width() + 50, out.window.height() + 50);
    return out;
}
