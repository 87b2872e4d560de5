#pragma once

#include <QRectF>
#include <QSizeF>

// Where the design window (and the preview browser inside it) stands in the
// main window, in twips.
struct PagePlacement
{
    bool preview = false;
    // Design view: only the left changes (main window width / 2 - 4830); the
    // top, width and height are the window's own. Preview: left 0, width and
    // height from the main window.
    QRectF window;
    // The browser inside the design window, at (-50, -50) and 50 wider and
    // higher than the window, so its border lies outside. In the design view
    // the hidden browser is kept so, ready for the update page.
    QRectF browser;
    // Preview only: the main window's background becomes light grey.
    bool greyMainBackground = false;
};

// browserVisible: whether the preview browser is shown. current: the design
// window's present geometry; mainWindow: the main window's size.
PagePlacement PositionPageForm(bool browserVisible, const QSizeF &mainWindow, const QRectF &current);

constexpr qint32 PreviewBackgroundColor = 0x00C0C0C0;
