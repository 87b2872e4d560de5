#pragma once

#include "model/constants.h"

#include <QRect>
#include <QSize>

class QWidget;

// Windows and dialogs are laid out in twips, as their designs give them, and
// drawn at Tw twips to the pixel; a part of a pixel is dropped. Each dialog
// keeps its controls' places in one table of TwipRects and puts its widgets
// there with place().

constexpr int Tw = Geometry::TwipsPerPixel;

constexpr int px(int twips) { return twips / Tw; }

// A control's place: left, top, width and height in twips (inside its parent).
struct TwipRect
{
    int left = 0;
    int top = 0;
    int width = 0;
    int height = 0;

    constexpr QRect pixels() const { return QRect(px(left), px(top), px(width), px(height)); }
    // The same place `dy` twips lower (a control of a repeated row).
    constexpr TwipRect down(int dy) const { return TwipRect{left, top + dy, width, height}; }
};

// A window's size in twips.
struct TwipSize
{
    int width = 0;
    int height = 0;

    constexpr QSize pixels() const { return QSize(px(width), px(height)); }
};

void place(QWidget *widget, const TwipRect &rect);
